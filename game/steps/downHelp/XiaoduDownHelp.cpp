/*
 * Narrows the search of a held tool to the inside of a lens and replaces the base's disappearing
 * with a fade timed by the hand's find animation. A hit in searchStep goes to the base's found;
 * onHasFind works on m_findMC and hands the following frames to fadeStep. With or without an
 * animation, the find finishes in endFind, which takes the target off the list, counts it and
 * drops the tool. m_downList shrinks with the finds, and its running empty is what completes the
 * tool.
 */
#include "game/steps/downHelp/XiaoduDownHelp.h"

#include <algorithm>

#include "game/webgame/API.h"
#include "game/webgame/common/MouseManager.h"
#include "game/webgame/common/MusicController.h"
#include "runtime/core/Event.h"
#include "runtime/core/Log.h"
#include "runtime/display/Stage.h"

namespace game::steps {

using webgame::API;
using webgame::MusicController;

namespace {
const char* const kLog = "[XiaoduDownHelp] ";
}

void XiaoduDownHelp::setLook(const std::shared_ptr<rt::MovieClip>& lookMC, double lookRadius) {
    m_lookMC = lookMC;
    m_lookRadius = lookRadius;
}

void XiaoduDownHelp::searchStep() {
    if (disposed_ || m_downList.empty() || !m_handMC) return;
    auto* stage = m_handMC->stage();
    auto inner = m_lookMC ? m_lookMC->getChildByName("innerCircle") : nullptr;
    // Without a lens or its inner circle nothing can be found. The stage is needed because the
    // boxes compared below belong to clips with different parents and are measured in its
    // coordinates.
    if (!stage || !inner) return;
    if (!m_handMC->getBounds(stage).intersects(inner->getBounds(stage))) {
        // Said once each time the hand leaves the lens, not on every frame it stays outside.
        if (!outOfLens_) rt::log(kLog, "the hand is outside the lens");
        outOfLens_ = true;
        return;
    }
    outOfLens_ = false;
    auto hit = m_handMC->getChildByName("hit");
    if (!hit) return;
    const rt::Rect tip = hit->getBounds(stage);
    for (const auto& t : m_downList) {
        // Targets off the stage are passed over. When the tip touches several, the earliest in the
        // list wins and the search ends there.
        if (t && t->stage() && t->getBounds(stage).intersects(tip)) {
            found(t);
            return;
        }
    }
}

void XiaoduDownHelp::onHasFind() {
    if (!m_findMC) return;
    m_findMC->gotoAndStop(2);
    // The fade takes the disappear step's place, and a release during it does not drop the tool.
    disappearHook_.off();
    releaseHook_.off();
    findAnimation_ = nullptr;
    if (m_handMC && m_handMC->numChildren() > 0)
        findAnimation_ = std::dynamic_pointer_cast<rt::MovieClip>(m_handMC->getChildAt(0));
    if (!findAnimation_) {
        // A hand without its animation: the find ends at once.
        rt::log(kLog, m_handClz + " has no find animation; the find ends at once");
        endFind();
        return;
    }
    // Frame 1 is the animation's resting frame, to which endFind returns it, so the play starts on
    // frame 2.
    findAnimation_->gotoAndPlay(2);
    fadeHook_.on(findAnimation_.get(), rt::Event::ENTER_FRAME, [this](rt::Event&) { fadeStep(); });
}

void XiaoduDownHelp::fadeStep() {
    if (disposed_ || !m_findMC || !findAnimation_) return;
    // The end of the find lets go of the hand and its animation, whose dispatch this is.
    auto keepHand = m_handMC;
    auto keepAnimation = findAnimation_;
    auto& music = MusicController::getInstance();
    // Asking isActive first keeps one sound running through the fade instead of starting another
    // each frame; it is started again if it ends early.
    if (!m_itemSoundName.empty() && !music.isActive(m_itemSoundName)) music.playSound(m_itemSoundName, 1);
    const int frames = std::max(1, findAnimation_->totalFrames());
    // An animation of 20 frames takes 0.05 off the alpha per step. Since it starts on frame 2, the
    // steps need not add up to a full fade, so the last one sets the alpha to 0 outright.
    m_findMC->setAlpha(m_findMC->alpha() - 1.0 / frames);
    if (findAnimation_->currentFrame() == findAnimation_->totalFrames()) {
        fadeHook_.off();
        m_findMC->setAlpha(0);
        endFind();
    }
}

void XiaoduDownHelp::endFind() {
    if (findAnimation_) findAnimation_->gotoAndStop(1);
    if (m_handMC) m_handMC->gotoAndStop(1);
    API::mouseManager().setLockMove(false);
    auto it = std::find(m_downList.begin(), m_downList.end(), m_findMC);
    if (it != m_downList.end()) m_downList.erase(it);
    setIndex(m_index + 1);
    freshProgressBar();
    auto& music = MusicController::getInstance();
    if (!m_itemSoundName.empty() && music.isActive(m_itemSoundName)) music.stopSound(m_itemSoundName);
    music.playSound(m_comleteSoundName, 1);
    // The tool is marked complete and dropped before COMPLETE goes out, so listeners meet it in
    // its final state.
    if (m_downList.empty()) {
        m_isComplete = true;
        stopTool();
        rt::Event complete(COMPLETE);
        dispatchEvent(complete);
        return;
    }
    stopTool();
}

// Also ends a fade cut short from outside: with the hook off, no later frame can reach endFind and
// count the target.
void XiaoduDownHelp::stopTool() {
    fadeHook_.off();
    findAnimation_.reset();
    BaseDownHelp::stopTool();
}

}  // namespace game::steps
