#pragma once
// What a popup script may reach by path. A path goes down from its start object (an element, or
// the controller for the script's parameters) through the object's named parts and its art's named
// children, never up (no parent, root or stage), and ends in a display property, a text field's
// `text`, `frameS`/`frameP` of a clip, or one of the object's own script properties. Anything
// else fails as a missing member (ScriptError).
#include <optional>
#include <string>

#include "runtime/core/Value.h"
#include "runtime/display/DisplayObject.h"

namespace game::privacy {

// An object with script properties and named parts of its own.
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    // Sets an own property; false when it has none of that name. May throw ScriptError when the
    // property cannot take the value now.
    virtual bool setScriptProperty(const std::string&, const rt::Value&) { return false; }
    // An own property's value; nothing when it has none of that name.
    virtual std::optional<rt::Value> scriptProperty(const std::string&) { return std::nullopt; }
    // A part by member name ("mc", "txt", "bg" ...); null when it has none.
    virtual rt::DisplayObjectPtr scriptPart(const std::string&) { return nullptr; }
};

// Conversions of a script value to a property's type: a value from a property block or a
// parameter is a text (a yes/no property is then true for any non-empty text).
int scriptInt(const rt::Value& v);
double scriptReal(const rt::Value& v);
std::string scriptText(const rt::Value& v);
bool scriptBool(const rt::Value& v);

// Sets a path on an object; throws ScriptError naming what is missing.
void setPath(rt::DisplayObject& start, const std::string& path, const rt::Value& value);
// Reads a path from an object; throws ScriptError naming what is missing.
rt::Value getPath(rt::DisplayObject& start, const std::string& path);

}  // namespace game::privacy
