/*
 * Runs the menu from its first appearance to the hand-over to the treatment screen. Coming onto
 * the stage triggers start(), which places and wires the buttons, sets the delayed hand-over and
 * reports the showing to the root. Main is looked up again at each use, so a click or delay that
 * finds none does nothing.
 */
#include "game/taskgame/MainMenu.h"

#include "game/ads/AdMobAsV3.h"
#include "game/ads/RateBoxExample.h"
#include "game/shell/GameMain.h"
#include "game/taskgame/Main.h"
#include "game/taskgame/SimButton.h"
#include "runtime/display/InputEvents.h"

namespace game::taskgame {

MainMenu::MainMenu() {
    setName("menu");
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        // Children's events can reach this listener too, hence the target test; started_ keeps a
        // second adding from wiring everything again.
        if (e.target() == this && !started_) start();
    });
}

MainMenu::~MainMenu() { free(); }

void MainMenu::start() {
    started_ = true;
    _inited = true;
    layOutSoundButtons();
    // The delay is never cancelled: it only holds the menu weakly.
    std::weak_ptr<MainMenu> weak = selfAs<MainMenu>();
    rt::setTimeout(
        [weak] {
            if (auto m = weak.lock()) m->call_first();
        },
        DELAY_MS);
    btnMg_ = getChildByName("btnMg");
    if (btnMg_)
        mgId_ = btnMg_->addEventListener(rt::MouseEvent::CLICK, [](rt::Event&) {
            if (auto m = Main::INS.lock()) m->moreGamesBtn();
        });
    if (auto clip = child<rt::MovieClip>("btnSfx")) sfx_ = BtnSfx::make(clip);
    if (auto clip = child<rt::MovieClip>("btnMus")) mus_ = BtnMus::make(clip);
    // Offered before countPlay goes up, so its even-number test sees the count without this
    // showing.
    offerRating();
    if (GameMain::instance) ++GameMain::instance->countPlay;
}

void MainMenu::layOutSoundButtons() {
    auto mus = getChildByName("btnMus");
    auto sfx = getChildByName("btnSfx");
    const double s = scaleY() != 0 ? scaleY() : 1;
    // Converts to the menu's own units: at scale 0.5 the width becomes 2730 and the margin 30, so
    // both come out the same once scaled.
    const int W = int(Main::DESIGN_WIDTH / s);
    const int x0 = int(x() / s);
    const int m = int(15 / s);
    if (mus) {
        mus->setX(W - x0 - mus->width() - m);
        mus->setY(m + 240 / s);
    }
    if (sfx) {
        sfx->setX(W - x0 - sfx->width() - m);
        sfx->setY((mus ? mus->y() + mus->height() : 0) + m);
    }
}

void MainMenu::offerRating() {
    GameMain* root = GameMain::instance;
    if (!root || !root->adMob || !root->adMob->isSupported() || root->rate_box_ctrl || !root->rateBox) return;
    if (root->rateBox->areRatingConditionsMet() && !root->rateBox->didRateCurrentVersion() &&
        root->countPlay % 2 == 0) {
        root->rate_box_ctrl = true;
        root->rateBox->showRatingDialog();
    }
    // Counted even when the prompt is held back; after it has shown, the check at the top returns
    // before this.
    root->rateBox->incrementEventCounter();
}

void MainMenu::call_first() {
    if (auto m = Main::INS.lock()) m->zatToGame();
}

void MainMenu::free() {
    // The destructor calls this again, so a repeat call must do nothing.
    if (!_inited) return;
    _inited = false;
    setVisible(false);
    if (btnMg_ && mgId_) btnMg_->removeEventListener(mgId_);
    mgId_ = 0;
    if (sfx_) sfx_->free();
    if (mus_) mus_->free();
}

}  // namespace game::taskgame
