#pragma once
// The popup containers and the base of every popup element. An element is a clip that the script
// names, places and configures through its script properties, with three command texts: onStart
// (run when set), onPress (run on every press on the element or anything inside it) and onEf (run
// by the controller on every displayed frame). The "ctrl" kind is this base itself: no art.
#include <optional>
#include <string>

#include "game/privacy/ScriptPaths.h"
#include "runtime/display/MovieClip.h"

namespace game::privacy {

class IPopupElement {
public:
    virtual ~IPopupElement() = default;
    // Releases the element's listeners and art; called once, when its popup goes.
    virtual void dispose() = 0;
};

class IPopupEnterFramable : public IPopupElement {
public:
    virtual void setOnEf(const std::string& text) = 0;
    virtual const std::optional<std::string>& onEf() const = 0;
};

// The display container of the current popup's elements ("this" to the script).
class VobPopup : public rt::MovieClip, public IPopupElement, public ScriptTarget {
public:
    VobPopup();
    // Takes every child away, the last first; the children are disposed by the controller.
    void dispose() override;
};

class VobEf : public rt::MovieClip, public IPopupEnterFramable, public ScriptTarget {
public:
    VobEf();
    ~VobEf() override;

    // Set by every press on the element or inside it; the element never clears it.
    bool clicked = false;

    void dispose() override;
    void setOnStart(const std::string& text);
    void setOnPress(const std::string& text) { onPress_ = text; }
    void setOnEf(const std::string& text) override { onEf_ = text; }
    const std::optional<std::string>& onEf() const override { return onEf_; }

    bool setScriptProperty(const std::string& name, const rt::Value& v) override;
    std::optional<rt::Value> scriptProperty(const std::string& name) override;

    // A press on the element runs commands (its own, or those of a part such as a text's link).
    virtual bool runsCommandsOnPress() const { return onPress_ && !onPress_->empty(); }
    // A control that a player presses to answer (a button, a link, a gate), whose state per-frame
    // commands may watch.
    virtual bool isControl() const { return false; }

protected:
    // The element's part for a member name, made public to the script (the "mc", "bg" ...).
    static rt::DisplayObjectPtr partIf(const std::string& name, const char* member, rt::DisplayObjectPtr part) {
        return name == member ? part : nullptr;
    }

private:
    void pressed();

    std::optional<std::string> onPress_;
    std::optional<std::string> onEf_;
    rt::ListenerId pressListener_ = 0;
};

}  // namespace game::privacy
