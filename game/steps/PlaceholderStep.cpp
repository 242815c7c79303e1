/*
 * Gives a step its tap buttons and its bus messages. onTap resolves a dotted path, arms the clip
 * it finds and records the listener in taps_, which dispose uses to take them all off again.
 */
#include "game/steps/PlaceholderStep.h"

#include <sstream>

#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"

namespace game::steps {

using webgame::API;
using webgame::GameType;

PlaceholderStep::PlaceholderStep() {
    addFrameScript(1, [this] { stop(); });
}

void PlaceholderStep::onTap(const std::string& path, std::function<void()> action) {
    rt::DisplayObject* cur = this;
    std::stringstream ss(path);
    std::string part;
    std::shared_ptr<rt::DisplayObject> found;
    // For "panel.btn" this finds panel among the step's children, then btn inside panel. A missing
    // part makes cur null, so the remaining parts also find nothing; an empty path ends with
    // nothing found too.
    while (std::getline(ss, part, '.')) {
        auto* c = cur ? cur->asContainer() : nullptr;
        found = c ? c->getChildByName(part) : nullptr;
        cur = found.get();
    }
    if (!found) {
        rt::log("[Step] ", className() + " has no " + path + "; skipped");
        return;
    }
    if (auto* sp = dynamic_cast<rt::Sprite*>(found.get())) {
        sp->setButtonMode(true);
        sp->setMouseChildren(false);
    }
    auto id = found->addEventListener(rt::MouseEvent::CLICK, [this, action](rt::Event&) {
        if (!disposed_ && action) action();
    });
    // The weak reference does not keep a removed button alive; dispose skips those already gone.
    taps_.emplace_back(found, id);
}

void PlaceholderStep::dispose() {
    // Set before the listeners go, so a click handler that still runs sees a disposed step.
    disposed_ = true;
    for (auto& [obj, id] : taps_)
        if (auto o = obj.lock()) o->removeEventListener(id);
    taps_.clear();
}

void PlaceholderStep::postNextGame() { API::eventListener().send(GameType::NEXT_GAME); }

void PlaceholderStep::postNextGame(int data, const std::string& dataType) {
    API::eventListener().send(GameType::NEXT_GAME, rt::Value(data), dataType);
}

void PlaceholderStep::postMidLoading() {
    API::eventListener().send(GameType::MID_LOADING, {}, std::nullopt, std::string(GameType::NEXT_GAME));
}

}  // namespace game::steps
