/*
 * Carries out reads and writes on dotted paths that popup scripts name. A path is split at its
 * dots, walk steps from the start object through every part but the last, and the last part is
 * then tried as a member of the object reached. An object's own script properties are asked before
 * the built-in display ones, in both directions. Whatever is not found on the way ends in a
 * ScriptError that quotes the missing part, and the value is converted only when a matching
 * property takes it.
 */
#include "game/privacy/ScriptPaths.h"

#include "game/privacy/ScriptText.h"
#include "game/privacy/TypedValues.h"
#include "runtime/core/Log.h"
#include "runtime/core/Strings.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace game::privacy {

int scriptInt(const rt::Value& v) { return rt::toInt(v); }
double scriptReal(const rt::Value& v) { return rt::toNumber(v); }
// Uses textForm so that floating numbers are written by rt::numberToString; other values get the
// form of rt::toString.
std::string scriptText(const rt::Value& v) { return textForm(v); }
bool scriptBool(const rt::Value& v) { return rt::truthy(v); }

namespace {

// The next object down a path: a named part, else a named child of the art. Nothing else.
rt::DisplayObject* down(rt::DisplayObject& obj, const std::string& name) {
    // A named part wins over an art child of the same name. The pointer handed back is bare, so
    // the part must be kept alive by something other than the local handle.
    if (auto* t = dynamic_cast<ScriptTarget*>(&obj))
        if (auto part = t->scriptPart(name)) return part.get();
    if (auto* c = obj.asContainer())
        if (auto child = c->getChildByName(name)) return child.get();
    return nullptr;
}

// False means the object has no such property, which lets setPath report it as missing. The name
// "text" counts only on a text field.
bool setDisplayProperty(rt::DisplayObject& obj, const std::string& name, const rt::Value& v) {
    if (name == "x") obj.setX(scriptReal(v));
    else if (name == "y") obj.setY(scriptReal(v));
    else if (name == "scaleX") obj.setScaleX(scriptReal(v));
    else if (name == "scaleY") obj.setScaleY(scriptReal(v));
    else if (name == "alpha") obj.setAlpha(scriptReal(v));
    else if (name == "rotation") obj.setRotation(scriptReal(v));
    else if (name == "width") obj.setWidth(scriptReal(v));
    else if (name == "height") obj.setHeight(scriptReal(v));
    else if (name == "visible") obj.setVisible(scriptBool(v));
    else if (auto* tf = dynamic_cast<rt::TextField*>(&obj); tf && name == "text") tf->setText(scriptText(v));
    else return false;
    return true;
}

std::optional<rt::Value> displayProperty(rt::DisplayObject& obj, const std::string& name) {
    if (name == "x") return obj.x();
    if (name == "y") return obj.y();
    if (name == "scaleX") return obj.scaleX();
    if (name == "scaleY") return obj.scaleY();
    if (name == "alpha") return obj.alpha();
    if (name == "rotation") return obj.rotation();
    if (name == "width") return obj.width();
    if (name == "height") return obj.height();
    if (name == "visible") return obj.visible();
    if (auto* tf = dynamic_cast<rt::TextField*>(&obj); tf && name == "text") return tf->text();
    // currentFrame can be read here but has no counterpart in setDisplayProperty; a script moves a
    // clip through frameS and frameP.
    if (auto* mc = dynamic_cast<rt::MovieClip*>(&obj); mc && name == "currentFrame") return mc->currentFrame();
    return std::nullopt;
}

// A clip shows a frame by number (from a command) or by label (from a text).
void showFrame(rt::MovieClip& clip, const rt::Value& v, bool play) {
    // The kind of value decides, not its look: the number 3 means frame 3, while the text "3" is
    // looked up as a label.
    if (v.is_number()) {
        int f = rt::toInt(v);
        // Frames count from 1, so on a clip of 10 frames 1 and 10 pass and 0 and 11 throw. The
        // check comes before the clip is moved, which leaves it as it was on failure.
        if (f < 1 || f > clip.totalFrames()) throw ScriptError("no frame " + rt::quoteOutside(textForm(v)));
        play ? clip.gotoAndPlay(f) : clip.gotoAndStop(f);
        return;
    }
    std::string label = scriptText(v);
    if (clip.timeline()->frameOfLabel(label) == 0) throw ScriptError("no frame label '" + rt::quoteOutside(label) + "'");
    play ? clip.gotoAndPlay(label) : clip.gotoAndStop(label);
}

// Walks all parts of a path but the last; throws when one is missing.
rt::DisplayObject& walk(rt::DisplayObject& start, const std::vector<std::string>& parts) {
    rt::DisplayObject* obj = &start;
    // For "mc.txt.text" this steps to mc and then txt and leaves "text" to the caller; for "alpha"
    // it takes no step and the start object itself is returned.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        obj = down(*obj, parts[i]);
        if (!obj) throw ScriptError("no member '" + rt::quoteOutside(parts[i]) + "'");
    }
    return *obj;
}

}  // namespace

void setPath(rt::DisplayObject& start, const std::string& path, const rt::Value& value) {
    auto parts = rt::splitText(path, '.');
    rt::DisplayObject& obj = walk(start, parts);
    const std::string& last = parts.back();
    // Needs at least one step before the frame name, so a bare "frameS" on the start object is
    // treated as an ordinary property. On a clip this case comes before the clip's own script
    // properties; on anything else the name falls through to them.
    if (parts.size() >= 2 && (last == "frameS" || last == "frameP")) {
        if (auto* mc = dynamic_cast<rt::MovieClip*>(&obj)) {
            showFrame(*mc, value, last == "frameP");
            return;
        }
    }
    if (auto* t = dynamic_cast<ScriptTarget*>(&obj))
        if (t->setScriptProperty(last, value)) return;
    if (setDisplayProperty(obj, last, value)) return;
    throw ScriptError("no member '" + rt::quoteOutside(last) + "'");
}

rt::Value getPath(rt::DisplayObject& start, const std::string& path) {
    auto parts = rt::splitText(path, '.');
    rt::DisplayObject& obj = walk(start, parts);
    const std::string& last = parts.back();
    // The test is whether a value is present, not whether it is true, so an own property holding
    // false or null is still returned and does not fall through to the display properties.
    if (auto* t = dynamic_cast<ScriptTarget*>(&obj))
        if (auto v = t->scriptProperty(last)) return *v;
    if (auto v = displayProperty(obj, last)) return *v;
    throw ScriptError("no member '" + rt::quoteOutside(last) + "'");
}

}  // namespace game::privacy
