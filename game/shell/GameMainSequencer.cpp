// The step sequencer on the home frame: exactly one step alive inside the container "main", swapped
// on the bus messages behind a fading white cover; the interstitial pacing of MID_LOADING; the rate
// timer that offers the rating prompt a while after the player reaches the mode-select step.
#include <exception>

#include "game/ads/AdMobAsV3.h"
#include "game/ads/RateBoxExample.h"
#include "game/shell/GameMain.h"
#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/CursorManager.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/component/Slider.h"
#include "game/webgame/gameHelp/FadeScreenHelp.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"

namespace game {

namespace {
constexpr const char* kLog = "[GameMain] ";
}

using webgame::API;
using webgame::BusEvent;
using webgame::GameType;

void GameMain::setStartScript() {
    m_mainContainer = child<rt::DisplayObjectContainer>("main");
    --m_currentStep;
    __nextGame(nullptr);
    if (auto slider = child<webgame::Slider>("slider")) {
        slider->addEventListener(rt::Event::CHANGE, [](rt::Event&) {});
        slider->setMaximum(1);
        slider->setMinimum(0);
        slider->setSnapInterval(0.05);
        slider->setValue(0.5);
        webgame::CursorManager::getInstance().addStatic(slider);
    }
    if (auto music = btnMusic()) webgame::CursorManager::getInstance().addStatic(music);
}

void GameMain::ensureMainContainer() {
    if (!m_mainContainer) m_mainContainer = child<rt::DisplayObjectContainer>("main");
}

int GameMain::nextIndexFor(const BusEvent* event, bool& clearsCheckNrom) const {
    clearsCheckNrom = false;
    if (!event) return m_currentStep + 1;
    const std::string type = event->dataType.value_or("");
    if (type == "add") return m_currentStep + event->intData();
    if (type == "remove") return m_currentStep - event->intData();
    if (type == "stay") return event->intData();
    if (check_nrom) {
        clearsCheckNrom = true;
        return 1;
    }
    return m_currentStep + 1;
}

void GameMain::disposeCurrentStep() {
    if (!m_gameStep) return;
    auto step = m_gameStep;
    m_gameStep.reset();
    step->dispose();
}

bool GameMain::showCurrentStep(bool withFade) {
    ensureMainContainer();
    const std::string& cls = m_clzList[size_t(m_currentStep)];
    auto obj = rt::art::Library::instance().create(cls);
    auto step = std::dynamic_pointer_cast<webgame::IGameStep>(obj);
    if (!obj || !step) {
        rt::log(kLog, "step " + std::to_string(m_currentStep) + ": no step class " + cls + "; skipped");
        return false;
    }
    m_gameStep = step;
    if (m_mainContainer) m_mainContainer->removeChildren();
    if (withFade) webgame::FadeScreenHelp().start();
    if (m_mainContainer)
        m_mainContainer->addChild(obj);
    else
        rt::log(kLog, "the home frame has no container main; the step is not shown");
    return true;
}

// A change to an index outside the step list is refused before anything changes: the error is
// logged and the current step stays alive and shown, instead of a disposed step left in "main".
void GameMain::__nextGame(const BusEvent* event) {
    bool clears = false;
    const int next = nextIndexFor(event, clears);
    if (!validIndex(next)) {
        rt::log(kLog, "m_currentStep: length" + std::to_string(next));
        return;
    }
    disposeCurrentStep();
    if (clears) check_nrom = false;
    m_currentStep = next;
    if (!showCurrentStep(true)) return;
    applyRateTimerRules();
}

void GameMain::__onlyShowNextGame(const BusEvent*) {
    const int next = m_currentStep + 1;
    if (!validIndex(next)) {
        rt::log(kLog, "m_currentStep: length" + std::to_string(next));
        return;
    }
    disposeCurrentStep();
    m_currentStep = next;
    showCurrentStep(false);
}

void GameMain::__nextlevel(const BusEvent*) {
    disposeCurrentStep();
    gotoAndStop(11);
}

void GameMain::__moreGame(const BusEvent*) { btnLinkHandler(nullptr); }

void GameMain::__skipGame(const BusEvent& event) {
    const int target = event.intData();
    if (target == m_currentStep) return;
    if (!validIndex(target)) {
        rt::log(kLog, "m_currentStep: length" + std::to_string(target));
        return;
    }
    m_currentStep = target - 1;
    __nextGame(nullptr);
}

// A rate timer is started on entering the mode-select step and stopped on leaving the step game's
// first steps. Only one is kept: a new one replaces the one running, so the prompt can never come
// from an older timer after the player has left the mode-select step's range.
void GameMain::applyRateTimerRules() {
    if (m_currentStep >= 1 && m_currentStep <= 4) {
        if (m_currentStep != 1) return;
        if (!adMob || !adMob->isSupported() || !rateBox || rateBox->isRatingControllerLimitReached()) return;
        if (myTimerRateUs) {
            myTimerRateUs->stop();
            myTimerRateUs->removeAllEventListeners();
        }
        myTimerRateUs = std::make_shared<rt::Timer>(delay, repeat);
        std::weak_ptr<GameMain> weak = weakSelf();
        myTimerRateUs->addEventListener(rt::TimerEvent::TIMER_COMPLETE, [weak](rt::Event&) {
            if (auto s = weak.lock()) s->completeHandler();
        });
        myTimerRateUs->start();
    } else if (myTimerRateUs && myTimerRateUs->running()) {
        myTimerRateUs->stop();
    }
}

void GameMain::completeHandler() {
    if (myTimerRateUs) myTimerRateUs->stop();
    if (adMob && adMob->isSupported() && !isBusy(preloaderActive) && rateBox) rateBox->showRatingDialog();
}

void GameMain::__showMid(const BusEvent& event) {
    const bool ads = adMob && adMob->isSupported();
    if (ads) adMob->destroyAd();
    ++admobCounter;
    if (ads && admobCounter % 2 == 0) {
        preloaderActive = 1;
        activateSound(false);
        std::weak_ptr<GameMain> weak = weakSelf();
        auto done = [weak](rt::Event&) {
            if (auto s = weak.lock()) s->adMobclosedFnLoading();
        };
        adMob->addEventListener(ads::AdMobAsV3::SCREEN_DISMISSED, rt::ListenerKey{this, "adMobclosedFnLoading"}, done);
        adMob->addEventListener(ads::AdMobAsV3::FAILED_LOAD, rt::ListenerKey{this, "adMobclosedFnLoading"}, done);
        adMob->showInterstitialAd(true);
    }
    // The next step is built at once, behind the ad's overlay.
    if (event.copyEvent && !event.copyEvent->empty())
        API::eventListener().send(*event.copyEvent, event.data, event.dataType);
    else
        rt::log(kLog, "MID_LOADING without a message to send on");
}

void GameMain::adMobclosedFnLoading() {
    activateSound(true);
    if (adMob) {
        adMob->removeEventListener(ads::AdMobAsV3::SCREEN_DISMISSED, rt::ListenerKey{this, "adMobclosedFnLoading"});
        adMob->removeEventListener(ads::AdMobAsV3::FAILED_LOAD, rt::ListenerKey{this, "adMobclosedFnLoading"});
    }
    preloaderActive = 0;
}

void GameMain::in_level_to_normol() {
    check_nrom = true;
    m_currentStep = 4;
}

}  // namespace game
