#pragma once
// The tooth-task game's own sound manager: it loops the tune Sfx_bgMusic, plays eleven numbered
// effects with per-effect cool-downs counted in frames by its own per-frame handler, and holds the
// effects and music switches. Switched off, the tune keeps playing at volume 0, so switching on
// makes it audible again where it has got to. Only the first manager made in a run takes effect;
// it is never torn down.
//
// Effects stay silent while the shell has the sound off: an advertisement or the rating prompt
// on screen (the root's busy flag), the resume dialog waiting, or the root showing another game.
#include <array>
#include <memory>
#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/media/Sound.h"

namespace game::taskgame {

class SoundManager : public rt::EventDispatcher {
public:
    static constexpr const char* MUSIC = "Sfx_bgMusic";
    static constexpr double MUSIC_VOLUME = 0.7;
    static constexpr double SFX_VOLUME = 1;
    static constexpr int MUSIC_LOOPS = 5000;
    static constexpr int EFFECTS = 11;
    // Art sounds by effect number.
    static const std::array<const char*, EFFECTS>& effectNames();

    static inline std::shared_ptr<SoundManager> INS;

    // Makes a manager; the first one made becomes INS and starts the tune, a later one does nothing.
    static void create();

    // Plays effect n once when effects are on and its cool-down has run out, then holds it back
    // for coolDown frames. Anything else (off, cooling down, a number out of range) is dropped.
    void sfx(int n, int coolDown = 0);
    bool sfxEnabled() const { return _sfxEnabled; }
    void setSfxEnabled(bool on) { _sfxEnabled = on; }
    bool musEnabled() const { return _musEnabled; }
    void setMusEnabled(bool on);
    double musicVolume() const { return _musEnabled ? MUSIC_VOLUME : 0; }
    const std::shared_ptr<rt::SoundChannel>& musicChannel() const { return _musChan; }
    int coolDownLeft(int n) const { return n >= 0 && n < EFFECTS ? _arrSndTimer[n] : 0; }

    SoundManager();

private:
    void start();
    void onFrame();
    static bool shellSoundOn();

    bool _sfxEnabled = true;
    bool _musEnabled = true;
    std::shared_ptr<rt::Sound> _music;
    std::shared_ptr<rt::SoundChannel> _musChan;
    std::array<std::shared_ptr<rt::Sound>, EFFECTS> _arrSnd{};
    std::array<int, EFFECTS> _arrSndTimer{};
};

}  // namespace game::taskgame
