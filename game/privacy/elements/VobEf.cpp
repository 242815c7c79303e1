/*
 * Runs the command texts of popup elements through the controller CtrlEU::INS. A press sets
 * clicked and then hands the onPress text to parseCmdList(), while onEf is only stored here for
 * the controller to read. Derived elements try their own property names first and pass the rest on
 * to this base, where false or nullopt means that the name is unknown.
 */
#include "game/privacy/elements/VobEf.h"

#include "game/privacy/CtrlEU.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"

namespace game::privacy {

VobPopup::VobPopup() { setName("curPopUp"); setClassName("VobPopup"); }

void VobPopup::dispose() {
    while (numChildren() > 0) removeChildAt(numChildren() - 1);
}

VobEf::VobEf() {
    setClassName("VobEf");
    pressListener_ = addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { pressed(); });
}

VobEf::~VobEf() = default;

// Clearing the id makes a second call harmless.
void VobEf::dispose() {
    if (pressListener_) removeEventListener(pressListener_);
    pressListener_ = 0;
}

void VobEf::pressed() {
    // A goto in the press text disposes this element: it stays alive until the handler returns.
    auto keep = self();
    // Set before the commands run, so they already see it, and set even when there are none.
    clicked = true;
    if (!onPress_ || onPress_->empty() || !CtrlEU::INS) return;
    try {
        CtrlEU::INS->parseCmdList(*onPress_);
    } catch (const std::exception& e) {
        CtrlEU::log_trace("press on '" + rt::quoteOutside(name()) + "' stopped: " + rt::quoteOutside(e.what(), 400));
    }
}

// Unlike in pressed(), an exception from the commands passes to the caller.
void VobEf::setOnStart(const std::string& text) {
    if (CtrlEU::INS) CtrlEU::INS->parseCmdList(text);
}

bool VobEf::setScriptProperty(const std::string& name, const rt::Value& v) {
    if (name == "clicked") clicked = scriptBool(v);
    else if (name == "onStart") setOnStart(scriptText(v));
    else if (name == "onPress") setOnPress(scriptText(v));
    else if (name == "onEf") setOnEf(scriptText(v));
    else return false;
    return true;
}

std::optional<rt::Value> VobEf::scriptProperty(const std::string& name) {
    if (name == "clicked") return clicked;
    if (name == "onEf") return onEf_ ? rt::Value(*onEf_) : rt::Value(nullptr);
    return std::nullopt;
}

}  // namespace game::privacy
