#pragma once
// The tooth-task game's own sound manager: it loops the tune Sfx_bgMusic and holds the music switch.
// Switched off, the tune keeps playing at volume 0, so switching on makes it audible again where it
// has got to. Only the first manager made in a run takes effect; it is never torn down.
#include <memory>

#include "runtime/media/Sound.h"

namespace game::taskgame {

class SoundManager {
public:
    static constexpr const char* MUSIC = "Sfx_bgMusic";
    static constexpr double MUSIC_VOLUME = 0.7;
    static constexpr int MUSIC_LOOPS = 5000;

    static inline std::shared_ptr<SoundManager> INS;

    // Makes a manager; the first one made becomes INS and starts the tune, a later one does nothing.
    static void create();

    bool musEnabled() const { return _musEnabled; }
    void setMusEnabled(bool on);
    double musicVolume() const { return _musEnabled ? MUSIC_VOLUME : 0; }
    const std::shared_ptr<rt::SoundChannel>& musicChannel() const { return _musChan; }

    SoundManager();

private:
    bool _musEnabled = true;
    std::shared_ptr<rt::Sound> _music;
    std::shared_ptr<rt::SoundChannel> _musChan;
};

}  // namespace game::taskgame
