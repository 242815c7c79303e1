// The loading screen of root frame 1: the please-wait panel while consent is settled, then a bar
// that fills over five seconds' worth of counted frames, then a once-a-second check that moves the
// root to the home frame once the five-second timer has ended, the resume dialog is closed and the
// app is in the foreground.
#include <cmath>
#include <exception>

#include "game/localization/LocalizationGAMETITLE.h"
#include "game/privacy/BootUp.h"
#include "game/publisher/VobRelix.h"
#include "game/shell/GameMain.h"
#include "game/shell/LeaveUi.h"
#include "runtime/core/Log.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"

namespace game {

namespace {
constexpr const char* kLog = "[GameMain] ";
}

void GameMain::startLoadingScreen() {
    std::weak_ptr<GameMain> weak = weakSelf();
    if (progressListener_) removeEventListener(progressListener_);
    progressListener_ = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { progressing(); });
    totalFrameToLoad = 0;
    frameLoaded = 0;
    percentage = 0;
    delaycount = 5;
    if (auto bar = bar_content()) {
        if (auto t = bar->child<rt::TextField>("Loader_txt")) t->setText("");
        if (auto lb = bar->child<rt::DisplayObjectContainer>("loadbar"))
            if (auto b = lb->getChildByName("bar")) b->setScaleX(0);
    }
    interstitialSkip = 0;
    preloaderActive = true;
    timerPreloader = std::make_shared<rt::Timer>(delaycount * 1000.0, 1);
    timerPreloader->addEventListener(rt::TimerEvent::TIMER_COMPLETE, [weak](rt::Event&) {
        if (auto s = weak.lock()) s->startGamePreloader();
    });
    timerPreloader->start();
}

void GameMain::writeLoadingTexts() {
    auto bar = bar_content();
    if (!bar) {
        rt::log(kLog, "the loading screen has no bar_content; its texts are skipped");
        return;
    }
    // The title clip writes itself on its first frame; that frame may have run before the catalogue
    // was made.
    if (auto title = child<rt::MovieClip>("title"))
        if (auto f = title->child<rt::TextField>("txt")) locTx(*f, LocalizationGAMETITLE::IDS_TR_GAMENAME, 1, true, "caseNo");
    if (auto f = bar->child<rt::TextField>("loading")) locTx(*f, LocalizationGAMETITLE::IDS_TR_LOADING, 1, true, "caseUp");
    if (auto f = bar->child<rt::TextField>("wait")) locTx(*f, LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT, 1);
    bar->gotoAndStop(2);
    if (auto f = bar->child<rt::TextField>("wait2")) locTx(*f, LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT, 1);
}

void GameMain::startGamePreloader() {
    timerPreloader->removeAllEventListeners();
    interstitialSkip = 1;
}

void GameMain::progressing() {
    if (!privacy::BootUp::hasInstance() || !privacy::BootUp::instance()->isInit()) return;
    try {
        publisher::VobRelix::initByEvent();
    } catch (const std::exception& e) {
        rt::log(kLog, std::string("loading: the publisher client did not start: ") + e.what());
    }
    auto* st = stage();
    totalFrameToLoad = (st ? st->frameRate() : 30) * delaycount;
    frameLoaded += 1;
    percentage = frameLoaded / totalFrameToLoad;
    const int shown = int(std::floor(percentage * 100));

    // The bar and its percentage are drawing only: a part missing from the art is logged once and
    // skipped, and the count goes on to its end all the same.
    auto bar = bar_content();
    auto text = bar ? bar->child<rt::TextField>("Loader_txt") : nullptr;
    auto loadbar = bar ? bar->child<rt::DisplayObjectContainer>("loadbar") : nullptr;
    auto fill = loadbar ? loadbar->getChildByName("bar") : nullptr;
    if (text) text->setText(std::to_string(shown) + "%");
    if (fill) fill->setScaleX(std::min(1.0, percentage));
    if ((!text || !fill) && !loadingDisplayFaultLogged_) {
        loadingDisplayFaultLogged_ = true;
        rt::log(kLog, "loading: the bar or its percentage is missing from the loading screen; not drawn");
    }

    if (shown >= 100) {
        removeEventListener(progressListener_);
        progressListener_ = 0;
        std::weak_ptr<GameMain> weak = weakSelf();
        intervalWaitLoadGame = rt::setInterval(
            [weak] {
                if (auto s = weak.lock()) s->doLoadGame();
            },
            1000);
    }
}

void GameMain::doLoadGame() {
    const bool dialogHolds = leaveui && (leaveui->resumeOn || leaveui->backgroundMode);
    if (interstitialSkip != 1 || dialogHolds) return;
    preloaderActive = false;
    rt::clearInterval(intervalWaitLoadGame);
    intervalWaitLoadGame = 0;
    gotoAndStop(2);
}

}  // namespace game
