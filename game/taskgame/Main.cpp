/*
 * Owns the task game's screens and switches between the main menu and the treatment screen, one at
 * a time. Start-up runs once, on first reaching the stage, and ends in the menu. The zat methods
 * pass a change to the _zat clip, which is told by its toGame flag where to go; toGame() and
 * toMainMenu() do the actual swap. It also listens for the app's deactivation.
 */
#include "game/taskgame/Main.h"

#include <cstdlib>

#include "game/shell/GameMain.h"
#include "game/taskgame/GM1.h"
#include "game/taskgame/Game.h"
#include "game/taskgame/MainMenu.h"
#include "game/taskgame/Mobile.h"
#include "game/taskgame/SoundManager.h"
#include "game/taskgame/Zat.h"
#include "game/taskgame/SimButton.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/display/Stage.h"

namespace game::taskgame {

Main::Main() {
    setName("taskGame");
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        // The target test ignores the same event coming from a child, and started_ keeps a second
        // arrival from starting everything again.
        if (e.target() == this && !started_) start();
    });
    addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() != this) return;
        if (deactivateId_) rt::device::NativeApplication::instance().removeEventListener(deactivateId_);
        deactivateId_ = 0;
    });
}

Main::~Main() {
    // The application object outlives this one and its listener holds a bare this, so the listener
    // must be gone by now.
    if (deactivateId_) rt::device::NativeApplication::instance().removeEventListener(deactivateId_);
}

void Main::start() {
    started_ = true;
    auto* stage = this->stage();
    if (stage) stage->setAlign("TL");
    INS = selfAs<Main>();
    addChildAt(std::make_shared<Mobile>(), 0);
    MOBILE = true;
    if (stage) {
        widthStage = stage->stageWidth();
        heightStage = stage->stageHeight();
    }
    SoundManager::create();
    if (GameMain::instance) GameMain::instance->sound_ctrl3_on();
    deactivateId_ = rt::device::NativeApplication::instance().addEventListener(
        rt::Event::DEACTIVATE, [this](rt::Event&) { onDeactivate(); });
    toMainMenu();
    // Created after the menu, so it lies in front; place() keeps it there for later screens.
    _zat = rt::art::Library::instance().createAs<Zat>("McZatWin");
    if (_zat) place(_zat);
}

void Main::onDeactivate() {
    GameMain* root = GameMain::instance;
    if (root && root->currentFrame() == 15 && musicButtonOn()) root->sound_form = true;
}

// Reads the state from the button's frame, where 1 and 2 mean on. The game's button comes before
// the menu's and may sit inside the level window. Without a button the sound manager's setting
// decides.
bool Main::musicButtonOn() const {
    std::shared_ptr<rt::MovieClip> mus;
    if (_game) {
        mus = _game->child<rt::MovieClip>("btnMus");
        if (!mus)
            if (auto w = _game->win()) mus = w->child<rt::MovieClip>("btnMus");
    } else if (_menu) {
        mus = _menu->child<rt::MovieClip>("btnMus");
    }
    if (!mus) return SoundManager::INS && SoundManager::INS->musEnabled();
    return mus->currentFrame() == 1 || mus->currentFrame() == 2;
}

void Main::zatToGame() {
    // Without the transition art the change is made directly.
    if (!_zat) {
        toGame();
        return;
    }
    _zat->toGame = true;
    _zat->show();
}

void Main::zatToMenu() {
    if (!_zat) {
        toMainMenu();
        return;
    }
    _zat->toGame = false;
    _zat->show();
}

// Each screen is freed while it is still a child, then removed and released. Either may be absent,
// so this works before the first screen as well.
void Main::removeScreens() {
    if (_game) {
        _game->free();
        if (_game->parent() == this) removeChild(_game.get());
        _game.reset();
    }
    if (_menu) {
        _menu->free();
        if (_menu->parent() == this) removeChild(_menu.get());
        _menu.reset();
    }
}

void Main::toGame() {
    removeScreens();
    _game = rt::art::Library::instance().createAs<Game>("McGame");
    if (!_game) return;
    Game::INS = _game;
    // The newest screen outlives its Main; let it go before the runtime's statics at exit.
    static const bool released = (std::atexit([] { Game::INS.reset(); }), true);
    (void)released;
    place(_game);
}

void Main::toMainMenu() {
    removeScreens();
    _menu = rt::art::Library::instance().createAs<MainMenu>("McMainMenu");
    if (_menu) place(_menu);
}

void Main::place(const std::shared_ptr<rt::DisplayObject>& screen) {
    screen->setX(0);
    screen->setY(0);
    addChild(screen);
    // Adding a child again moves it to the front, which keeps the transition above the new screen.
    if (_zat && _zat.get() != screen.get() && _zat->parent() == this) addChild(_zat);
}

void Main::moreGamesBtn(rt::Event*) {
    if (SoundManager::INS) SoundManager::INS->sfx(1);
    if (GameMain::instance) GameMain::instance->btnLinkHandler(nullptr);
}

}  // namespace game::taskgame
