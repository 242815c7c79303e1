// Interstitials: the two ways of asking for one, the cap per run, the 7000 ms rule after an
// activation, the timed wait, the loading overlay that fills a bar for three seconds before the ad,
// and the black cover that hides the game while the ad is up and fades after it.
//
// After an overlay request whose ad was shown, from the close: the black cover with the overlay
// under it; 900 ms later the overlay fades over 0.1 s and goes; 900 ms after that the cover fades and
// goes; a safety timer started with the overlay's fade closes both again 2000 ms after its start.
#include "game/ads/AdMobAsV3.h"
#include "game/ads/AdMobShared.h"
#include "game/privacy/ServiceLinks.h"
#include "runtime/art/Library.h"
#include "runtime/core/Clock.h"
#include "runtime/display/TextField.h"
#include "runtime/tween/Ease.h"

namespace game::ads {
namespace {

using rt::services::AdEvent;
using rt::services::AdFormat;
using rt::services::AdNetwork;

void removeFromParent(const rt::DisplayObjectPtr& obj) {
    if (obj && obj->parent()) obj->parent()->removeChild(obj.get());
}

}  // namespace

void AdMobAsV3::subscribeInterstitial() {
    interstitial->addEventListener(AdEvent::LOADED, [](rt::Event&) { adLog("Interstitial Received"); });
    // A failed load is learnt by the loaded state staying false; only logged here.
    interstitial->addEventListener(AdEvent::FAILED_TO_LOAD, [](rt::Event& e) {
        adLog("Interstitial failed to load, error code: '" + adErrorCode(e) + "'");
    });
    interstitial->addEventListener(AdEvent::FAILED_TO_SHOW, [this](rt::Event& e) {
        adLog("ERROR receiving Interstitial Ad, error code: '" + adErrorCode(e) + "'");
        failedLoad();
        dropOverlay();
        // The failed show emptied the object: load the next one, or nothing would show again.
        if (_preloadInterstitial) {
            adLog("preloading next interstitial");
            loadInterstitialAd(false, 0, true);
        }
    });
    interstitial->addEventListener(AdEvent::SHOWN, [this](rt::Event&) {
        adLog("Interstitial Opened");
        // Counted when it really showed, so failed shows leave the run's allowance alone.
        ++interstialShowedUp;
        dispatchEvent(rt::Event(SCREEN_PRESENTED));
        adLog("Adding black transition scene");
        auto* st = stage();
        if (!st) return;
        removeFromParent(_transitionRec);
        _transitionRec = std::make_shared<rt::Shape>();
        _transitionRec->setName("transitionRec");
        _transitionRec->graphics().beginFill(0x000000);
        _transitionRec->graphics().drawRect(0, 0, st->stageWidth(), st->stageHeight());
        _transitionRec->graphics().endFill();
        st->addChild(_transitionRec);
        // Only the overlay's background stays behind the cover.
        if (loadingMc && loadingMc->stage()) {
            for (int i = 0; i < loadingMc->numChildren(); ++i) {
                auto child = loadingMc->getChildAt(i);
                if (std::dynamic_pointer_cast<rt::TextField>(child) || std::dynamic_pointer_cast<rt::MovieClip>(child))
                    child->setVisible(false);
            }
        }
    });
    interstitial->addEventListener(AdEvent::DISMISSED, [this](rt::Event&) {
        adLog("Interstitial Closed.");
        dispatchEvent(rt::Event(SCREEN_DISMISSED));
        if (_preloadInterstitial) {
            showAds = true;
            adLog("preloading next interstitial");
            loadInterstitialAd(false, 0, true);
        }
        if (loadingMc && loadingMc->stage()) {
            std::weak_ptr<AdMobAsV3> weak = std::static_pointer_cast<AdMobAsV3>(shared_from_this());
            rt::setTimeout(
                [weak] {
                    auto self = weak.lock();
                    if (!self) return;
                    adLog("start tweening");
                    self->fadeOverlayThenClose(0);
                    self->timerBlackScreen = std::make_shared<rt::Timer>(2000, 1);
                    self->timerBlackScreen->addEventListener(rt::TimerEvent::TIMER_COMPLETE, [weak](rt::Event&) {
                        adLog("forcing close");
                        if (auto s = weak.lock()) s->closeMcLoading();
                    });
                    self->timerBlackScreen->start();
                },
                _transitionStartDelay);
        } else {
            fadeCover(_transitionStartDelay);
        }
    });
}

// The comparison is strict: after an activation at 20000 ms the test fails at 27000 and passes
// from 27001. Before the first activation timerLastActivate is 0, so the first 7000 ms of the
// clock are refused too.
bool AdMobAsV3::interstitialShowTest() const {
    return interstitial && interstitial->isLoaded() && showAds && adNowMs() - timerLastActivate > ACTIVATE_TIME_DELAY;
}

bool AdMobAsV3::showInterstitialNow() {
    std::string err;
    if (interstitial && interstitial->show(&err)) return true;
    adLog("interstitial not shown: " + rt::quoteOutside(err));
    return false;
}

// Leaves out the 7000 ms rule, so an ad reported ready here can still be refused by
// interstitialShowTest.
bool AdMobAsV3::isInterstitialReady() {
    const bool ready = showAds && interstitial && interstitial->isLoaded();
    adLog(ready ? "pending interstitial ready!" : "pending interstitial not ready!");
    return ready;
}

void AdMobAsV3::showInterstitialAd(bool displayLoadMc) {
    if (!showAds) {
        dropRequest();
        return;
    }
    if (!supported_ || !AdNetwork::instance().isFormatSupported(AdFormat::Interstitial)) {
        adLog("Interstitials not supported");
        failedLoad();
        return;
    }
    adLog("pending interstitial showed!");
    destroyAd();
    if (!displayLoadMc) {
        if (!interstitialShowTest() || !showInterstitialNow()) {
            adLog("interstitial not ready or loadinterstitial was set autodisplay to true");
            failedLoad();
        }
        return;
    }
    // The safety close of an earlier ad's covers must not take this overlay.
    if (timerBlackScreen) {
        timerBlackScreen->stop();
        timerBlackScreen.reset();
    }
    // One overlay at a time: a second request replaces the first.
    dropOverlay();
    _frameLoaded = _percentage = 0;
    loadingMc = rt::art::Library::instance().createAs<rt::MovieClip>("Loading");
    auto* st = stage();
    if (!loadingMc || !st) {
        adLog("showLoadingCallBack error");
        loadingMc.reset();
        overlayRefused();
        return;
    }
    loadingMc->setX(0);
    loadingMc->setY(0);
    loadingMc->setWidth(_stageWidth);
    loadingMc->setHeight(_stageHeight);
    loadingMc->setName(OVERLAY_NAME);
    st->addChild(loadingMc);
    overlayListener_ = loadingMc->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { overlayStep(); });
}

void AdMobAsV3::overlayStep() {
    auto overlay = loadingMc;
    if (!overlay) return;
    auto stopStep = [this, overlay] {
        overlay->removeEventListener(overlayListener_);
        overlayListener_ = 0;
    };
    try {
        const double toFill = (stage() ? stage()->frameRate() : 30) * 3;
        // In the background the bar stands still.
        if (!deactivateMode) _frameLoaded += 1;
        _percentage = _frameLoaded / toFill;
        auto bar = overlay->child<rt::DisplayObjectContainer>("progress_bar");
        auto fill = bar ? bar->getChildByName("bar") : nullptr;
        if (!fill) throw std::runtime_error("the overlay has no progress_bar.bar");
        fill->setScaleX(std::min(1.0, _percentage));
        if (static_cast<int>(_percentage * 100) < 100) return;
        stopStep();
        if (interstitialShowTest()) {
            adLog("show interstitial now");
            if (auto* root = privacy::AppRoot::installed()) root->setBusyFlag(1);
            if (showInterstitialNow()) return;  // the overlay stays until the ad is dismissed
        }
        overlayRefused();
    } catch (const std::exception& e) {
        adLog(std::string("showLoadingCallBack error: ") + e.what());
        stopStep();
        overlayRefused();
    }
}

// The one ending for an overlay request that shows no ad: FAILED_LOAD, then TIMER_ENDED, then the
// overlay stays for 900 ms and fades.
void AdMobAsV3::overlayRefused() {
    adLog("interstitial not ready or loadinterstitial was set autodisplay to true");
    failedLoad();
    dispatchEvent(rt::Event(TIMER_ENDED));
    if (loadingMc && loadingMc->stage()) fadeOverlayThenClose(_transitionStartDelay);
}

// The callbacks hold weak pointers, so a wrapper or overlay destroyed during the pause is skipped
// and not kept alive. The wrapper itself must be owned by a shared_ptr for shared_from_this to
// work.
void AdMobAsV3::fadeOverlayThenClose(double pauseMs) {
    std::weak_ptr<AdMobAsV3> weak = std::static_pointer_cast<AdMobAsV3>(shared_from_this());
    std::weak_ptr<rt::MovieClip> overlayWeak = loadingMc;
    auto fade = [weak, overlayWeak] {
        auto self = weak.lock();
        auto overlay = overlayWeak.lock();
        if (!self || !overlay) return;
        self->myTween = rt::tween::Tween::to(overlay, self->_transitionDelay, {{"alpha", 0}},
                                             {.ease = rt::tween::ease::linear, .onComplete = [weak, overlayWeak] {
                                                  auto s = weak.lock();
                                                  auto o = overlayWeak.lock();
                                                  if (!s) return;
                                                  // A later overlay is not this one's to close.
                                                  if (o && s->loadingMc != o) {
                                                      removeFromParent(o);
                                                      return;
                                                  }
                                                  s->closeMcLoading();
                                              }});
    };
    if (pauseMs <= 0)
        fade();
    else
        rt::setTimeout(fade, pauseMs);
}

void AdMobAsV3::closeMcLoading(rt::Event*) {
    adLog("closeMcLoading called");
    fadeCover(_transitionStartDelay, true);
    dropOverlay();
}

void AdMobAsV3::dropOverlay() {
    if (!loadingMc) return;
    if (overlayListener_) loadingMc->removeEventListener(overlayListener_);
    overlayListener_ = 0;
    removeFromParent(loadingMc);
    loadingMc.reset();
}

void AdMobAsV3::fadeCover(double pauseMs, bool logRemoval) {
    std::weak_ptr<AdMobAsV3> weak = std::static_pointer_cast<AdMobAsV3>(shared_from_this());
    // The cover of now: a later ad's new cover is not this fade's.
    std::weak_ptr<rt::Shape> recWeak = _transitionRec;
    rt::setTimeout(
        [weak, recWeak, logRemoval] {
            auto self = weak.lock();
            if (!self) return;
            if (logRemoval) adLog("removing _transitionRec");
            auto rec = recWeak.lock();
            // The usual case after a refused overlay: no ad was shown, so no cover was put on the
            // stage and there is nothing to fade.
            if (!rec || !rec->parent()) {
                adLog("transitionRec doesnt exist");
                return;
            }
            // The completion holds the shape itself, not a weak pointer, so the cover can still be
            // taken off the stage if _transitionRec is replaced during the fade.
            self->myTween = rt::tween::Tween::to(rec, self->_transitionDelay, {{"alpha", 0}},
                                                 {.ease = rt::tween::ease::linear, .onComplete = [rec] {
                                                      if (rec->parent())
                                                          removeFromParent(rec);
                                                      else
                                                          adLog("transitionRec doesnt exist");
                                                  }});
        },
        pauseMs);
}

void AdMobAsV3::loadInterstitialAd(bool autoDisplay, int maxDelaySecond, bool preload) {
    if (!showAds) {
        adLog("show ads false");
        // A caller waits for the outcome of a timed wait; a preload has none.
        if (!autoDisplay && !preload) dropRequest();
        return;
    }
    if (!supported_ || !AdNetwork::instance().isFormatSupported(AdFormat::Interstitial)) {
        adLog("Interstitials Ad not supported");
        failedLoad();
        return;
    }
    if (interstialShowedUp >= interstialShowedUpMax) {
        adLog("reached Maximum Interstitial Limit");
        failedLoad();
        return;
    }
    auto startLoad = [this](std::string& err) {
        if (!interstitial) {
            err = "no interstitial object: the SDK has not started";
            return false;
        }
        return interstitial->load(buildAdRequest(), &err);
    };
    std::string err;
    if (!autoDisplay && preload) {
        if (isInterstitialReady()) {
            adLog("preloading ad load interstitial already ready");
            return;
        }
        if (!startLoad(err)) {
            adLog("error preloading ad load interstitial , error : " + rt::quoteOutside(err));
            failedLoad();
            return;
        }
        adLog("preloading ad load interstitial");
        return;
    }
    if (!autoDisplay) {
        if (isInterstitialReady()) {
            adLog("interstitial ready");
            startWait(3000, 1);
            return;
        }
        if (!startLoad(err)) {
            adLog("error to load interstitial, error : " + rt::quoteOutside(err));
            failedLoad();
            return;
        }
        adLog("load interstitial");
        startWait(1000, maxDelaySecond);
        return;
    }
    // Immediate: the ad is loaded and counted, not shown when it arrives.
    if (!startLoad(err)) {
        adLog("error to load interstitial, error : " + rt::quoteOutside(err));
        failedLoad();
        return;
    }
    ++interstialShowedUp;
}

void AdMobAsV3::startWait(double delayMs, int ticks) {
    stopWait();
    waitLimit_ = ticks;
    // The timer repeats without a count of its own; the limit is kept in waitLimit_ because the
    // handler has to raise it while the timer runs.
    timer = std::make_shared<rt::Timer>(delayMs, 0);
    timer->addEventListener(rt::TimerEvent::TIMER, [this](rt::Event& e) { timerHandlerEndShowInterstitial(e); });
    timer->start();
}

// Sends no event, so a caller that gives up the wait must answer it. Emptying the pointer matters:
// onActivate takes a running timer as a request still to be answered.
void AdMobAsV3::stopWait() {
    if (!timer) return;
    timer->stop();
    timer->removeAllEventListeners();
    timer.reset();
}

void AdMobAsV3::timerHandlerEndShowInterstitial(rt::Event& event) {
    if (interstitial && interstitial->isLoaded() && showAds) {
        // The wait ends before the show, so a later tick cannot ask a second time. The show still
        // applies the 7000 ms rule and answers FAILED_LOAD if the last activation is too recent.
        stopWait();
        showInterstitialAd();
        adLog("timer interstitial stopped");
        return;
    }
    if (!showAds && deactivateMode) {
        // Time in the background does not use up the wait.
        adLog("timer is extended");
        // The count and the limit rise together: at count 2 of 5 three ticks remain, and after a
        // background tick it is 3 of 6, still three.
        if (waitLimit_ > 0) ++waitLimit_;
    } else {
        adLog("timer interstitial not ready");
    }
    if (timer && waitLimit_ > 0 && timer->currentCount() >= waitLimit_) {
        stopWait();
        timerHandlerEndShowInterstitialStopped(event);
    }
}

// Sends the same pair, in the same order, as onActivate does when it cuts a wait: first the answer
// to the request, then the end of the timer.
void AdMobAsV3::timerHandlerEndShowInterstitialStopped(rt::Event&) {
    failedLoad();
    dispatchEvent(rt::Event(TIMER_ENDED));
    adLog("Timer interstitial ended");
}

}  // namespace game::ads
