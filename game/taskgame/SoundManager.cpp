#include "game/taskgame/SoundManager.h"

#include <cstdlib>

namespace game::taskgame {

void SoundManager::create() {
    if (INS) return;
    INS = std::make_shared<SoundManager>();
    // Its channel is an event dispatcher: let it go before the runtime's statics at exit.
    static const bool released = (std::atexit([] { INS.reset(); }), true);
    (void)released;
}

SoundManager::SoundManager() {
    _music = rt::Sound::create(MUSIC);
    if (_music) _musChan = _music->play(0, MUSIC_LOOPS, {MUSIC_VOLUME});
}

void SoundManager::setMusEnabled(bool on) {
    _musEnabled = on;
    if (_musChan) _musChan->setSoundTransform({musicVolume()});
}

}  // namespace game::taskgame
