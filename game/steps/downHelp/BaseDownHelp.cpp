/*
 * Drives a tool that is picked up from a button and held over targets. A press shows the hand and
 * starts a per-frame search; the first target under the pointer ends the search and starts a
 * per-frame disappear step, which subclasses supply. Release or disposal goes through stopTool,
 * which clears the hand, the box and the hooks. The search and disappear hooks replace each other,
 * so a held tool is in one phase at a time.
 */
#include "game/steps/downHelp/BaseDownHelp.h"

#include <algorithm>
#include <stdexcept>

#include "game/webgame/API.h"
#include "game/webgame/common/MouseManager.h"
#include "game/webgame/common/MusicController.h"
#include "game/webgame/common/MusicNameDefined.h"
#include "runtime/core/Event.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"

namespace game::steps {

using webgame::API;
using webgame::MusicController;

namespace {
const char* const kLog = "[BaseDownHelp] ";
}

BaseDownHelp::~BaseDownHelp() {
    // A tool that goes away while held takes its hand with it.
    if (m_handMC && API::mouseManager().hand() == m_handMC) API::mouseManager().RemoveHand();
}

void BaseDownHelp::setData(const std::shared_ptr<rt::Sprite>& goodMC, std::vector<std::shared_ptr<rt::MovieClip>> downList) {
    m_goodMC = goodMC;
    m_downList = std::move(downList);
    if (m_goodMC) {
        m_goodMC->setButtonMode(true);
        m_goodMC->setMouseChildren(false);
    }
}

void BaseDownHelp::start() {
    if (!m_goodMC) {
        rt::log(kLog, "no tool button for " + m_handClz + "; skipped");
        return;
    }
    pressHook_.on(m_goodMC.get(), rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { onPress(); });
    // The total is taken from the list as it is now, so setData must come before start.
    setTotal(static_cast<int>(m_downList.size()));
    if (m_downList.empty()) {
        rt::log(kLog, m_goodMC->name() + " has no targets; counted complete");
        // Only the flag is set for an empty list; no COMPLETE event is sent from here.
        m_isComplete = true;
    }
}

void BaseDownHelp::onPress() {
    if (disposed_ || m_lock) return;
    // A press that comes while the tool is still held (its release never arrived) starts afresh.
    if (searchHook_.active() || disappearHook_.active() || m_findMC) stopTool();
    rt::Event open(OPEN);
    dispatchEvent(open);
    // A listener of the open event may dispose the tool, and going on would add a hand and hooks
    // that nothing takes away again.
    if (disposed_) return;
    setBoxVisible(true);
    m_handMC = API::mouseManager().addHandClass(m_handClz, m_handClz);
    if (m_handMC) m_handMC->gotoAndStop(1);
    // The release is heard on the stage because the pointer has usually left the button by then.
    // If the button is off the stage, no release listener is set.
    if (auto* stage = m_goodMC ? m_goodMC->stage() : nullptr)
        releaseHook_.on(stage, rt::MouseEvent::MOUSE_UP, [this](rt::Event&) { onRelease(); });
    searchHook_.on(m_goodMC.get(), rt::Event::ENTER_FRAME, [this](rt::Event&) { searchStep(); });
    freshProgressBar();
    MusicController::getInstance().playSound(webgame::MusicNameDefined::SELECT_TOOL, 1);
}

void BaseDownHelp::searchStep() {
    if (disposed_ || m_downList.empty()) return;
    auto& mouse = API::mouseManager();
    const double px = mouse.MouseX(), py = mouse.MouseY();
    for (const auto& t : m_downList) {
        auto* stage = t ? t->stage() : nullptr;
        // Bounds and pointer are compared in stage coordinates. Where targets overlap, the earlier
        // one in the list wins. The return right after found matters: its SELECT listeners may
        // change the list, which would break the running loop.
        if (stage && t->getBounds(stage).contains(px, py)) {
            found(t);
            return;
        }
    }
}

void BaseDownHelp::found(const std::shared_ptr<rt::MovieClip>& target) {
    // Set before anything else, as onHasFind and the disappear step work on m_findMC, and a press
    // also reads it as a sign that the tool is still held.
    m_findMC = target;
    searchHook_.off();
    API::mouseManager().setLockMove(true);
    disappearHook_.on(m_goodMC.get(), rt::Event::ENTER_FRAME, [this](rt::Event&) { disappearStep(); });
    if (m_handMC) m_handMC->gotoAndStop(2);
    onHasFind();
    rt::Event select(SELECT);
    dispatchEvent(select);
    auto& music = MusicController::getInstance();
    // A sound that is still playing is not started again, so quick finds do not stack it.
    if (!m_itemSoundName.empty() && !music.isActive(m_itemSoundName)) music.playSound(m_itemSoundName, 1);
}

void BaseDownHelp::onHasFind() { rt::log(kLog, "found " + (m_findMC ? m_findMC->name() : std::string("?"))); }

// The base version only throws: a subclass without its own disappearStep fails on the first frame
// step after a find.
void BaseDownHelp::disappearStep() { throw std::logic_error("this method must be override by subclasses"); }

void BaseDownHelp::onRelease() {
    if (disposed_) return;
    stopTool();
}

void BaseDownHelp::stopTool() {
    AbstractHelp::stopTool();
    releaseHook_.off();
    searchHook_.off();
    disappearHook_.off();
    // Only this tool's own hand goes: another tool's hand is none of its business.
    if (m_handMC && API::mouseManager().hand() == m_handMC) {
        rt::Point origin;
        if (m_goodMC) origin = m_goodMC->localToGlobal({0, 0});
        // The hand is given the button's stage position, or 0, 0 when there is no button.
        API::mouseManager().RemoveHand(origin);
    }
    m_handMC.reset();
    m_findMC.reset();
    setBoxVisible(false);
}

void BaseDownHelp::dispose() {
    if (disposed_) return;
    // Stopping first frees a tool disposed while held. The press hook is taken off only here,
    // since stopTool leaves it in place so that the tool can be picked up again after each
    // release.
    stopTool();
    if (!m_itemSoundName.empty()) MusicController::getInstance().stopSound(m_itemSoundName);
    pressHook_.off();
    disposed_ = true;
}

}  // namespace game::steps
