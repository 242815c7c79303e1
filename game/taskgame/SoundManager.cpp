/*
 * Plays the looping tune and the numbered effects. create() builds the shared instance, and
 * start() loads the sounds, sets the tune going and hooks the frame event that runs the
 * cool-downs. An effect request passes the manager's own checks first, then the shell's.
 */
#include "game/taskgame/SoundManager.h"

#include <cstdlib>

#include "game/shell/GameMain.h"
#include "game/shell/LeaveUi.h"
#include "runtime/core/Event.h"

namespace game::taskgame {

const std::array<const char*, SoundManager::EFFECTS>& SoundManager::effectNames() {
    static const std::array<const char*, EFFECTS> names{"Sfx_clix",    "Sfx_clickLink", "Sfx_win",  "Sfx_win2",
                                                        "Sfx_brush",   "Sfx_stn",       "Sfx_shprich", "Sfx_bubble",
                                                        "Sfx_nit1",    "Sfx_nit2",      "Sfx_der"};
    return names;
}

void SoundManager::create() {
    if (INS) return;
    INS = std::make_shared<SoundManager>();
    INS->start();
    // Its channels are event dispatchers: let them go before the runtime's statics at exit.
    static const bool released = (std::atexit([] { INS.reset(); }), true);
    (void)released;
}

SoundManager::SoundManager() = default;

void SoundManager::start() {
    _music = rt::Sound::create(MUSIC);
    if (_music) _musChan = _music->play(0, MUSIC_LOOPS, {MUSIC_VOLUME});
    for (int i = 0; i < EFFECTS; ++i) _arrSnd[i] = rt::Sound::create(effectNames()[i]);
    addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
}

// Stops at 0, the one value sfx() accepts as ready.
void SoundManager::onFrame() {
    for (int& t : _arrSndTimer)
        if (t > 0) --t;
}

bool SoundManager::shellSoundOn() {
    GameMain* root = GameMain::instance;
    // With no root there is no shell to ask, so effects play.
    if (!root) return true;
    if (root->currentFrame() != 15) return false;
    if (GameMain::isBusy(root->preloaderActive)) return false;
    return !(root->leaveui && root->leaveui->resumeOn);
}

void SoundManager::sfx(int n, int coolDown) {
    if (n < 0 || n >= EFFECTS || !_sfxEnabled || _arrSndTimer[n] != 0) return;
    if (!shellSoundOn()) return;
    if (_arrSnd[n]) _arrSnd[n]->play(0, 0, {SFX_VOLUME});
    // Reached only when both checks pass, so a dropped request does not restart the wait; with 30,
    // the effect is ready again after 30 frame events.
    _arrSndTimer[n] = coolDown;
}

void SoundManager::setMusEnabled(bool on) {
    // The flag goes first because musicVolume() reads it: 0.7 when on, 0 when off.
    _musEnabled = on;
    if (_musChan) _musChan->setSoundTransform({musicVolume()});
}

}  // namespace game::taskgame
