#pragma once
// The step game's one sound player: a looping background music from the library sound "bgAudio"
// and effect sounds played by library class name, each held under a key while it plays so callers
// can ask whether it still sounds, stop it or change its volume. It owns the volume and the on/off
// switch of all of them, and the mute/restore pair used around full-screen ads.
//
// Volumes: a channel gets m_volumeSize while switched on and 0 while off; every volume given to a
// channel also centres its balance.
//
// A channel replaced under its key by a newer one plays on to its end, no longer held under the
// key, but it still follows the volume (mute, off) and stops with stopSound of its key and with
// stopAllSound, so no sound escapes the switch.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/art/SoundDescription.h"
#include "runtime/media/Sound.h"

namespace game::webgame {

class MusicController : public std::enable_shared_from_this<MusicController> {
public:
    static MusicController& getInstance();
    // Drops the single object (its channels are stopped); the next getInstance makes a new one.
    static void resetForTests();

    bool isRunning() const { return m_isRunning; }
    // The player's switch; starts the loop at its first write.
    void setIsRunning(bool value);
    // Starts a new background loop from "bgAudio" (stopping one that plays) at the current volume.
    void on_music();
    void setBgSoundVolume(double value);
    double soundVolume() const { return m_volumeSize; }

    // Plays a library sound; loop -1 (the default) plays it without end. A missing sound writes
    // "soundError:" and the name.
    void playSound(const std::string& name, int loop = -1);
    void play(const std::string& name, int loop = -1) { playSound(name, loop); }
    // As playSound, holding the channel under key (under the name when key is empty); failures
    // are skipped without a line.
    void playKeySound(const std::string& name, const std::string& key = "", int loop = -1);

    bool isActive(const std::string& key) const { return m_soundDic.count(key) != 0; }
    std::shared_ptr<rt::SoundChannel> getSoundChannel(const std::string& key) const;
    void stopSound(const std::string& key);
    void stop(const std::string& key) { stopSound(key); }
    // The held channel's volume, -1 when none is held.
    double getSoundVolume(const std::string& key) const;
    void setSoundVolume(const std::string& key, double volume);
    void stopAllSound();
    // 0 mutes (remembering whether music was on), 1 restores; nothing when music was off.
    void muteSound(int value);

    bool bgIsRunning = true;
    bool previousSoundState = false;
    const std::string bgMusicName = "bgAudio";
    // The library's description of bgMusicName, null when the art has none.
    const rt::art::SoundDescription* clz = nullptr;

    // For tests and the dump: the loop channel (null until started).
    const std::shared_ptr<rt::SoundChannel>& bgChannel() const { return m_channel; }

    MusicController();
    ~MusicController();

private:
    enum class Report { Log, Silent };
    void start(const std::string& name, const std::string& key, int loop, Report report);
    double effectVolume() const { return m_isRunning ? m_volumeSize : 0; }
    void applyVolumes();
    void forget(const rt::SoundChannel* channel);

    bool m_isRunning = true;
    std::shared_ptr<rt::Sound> m_bgSound;
    std::shared_ptr<rt::SoundChannel> m_channel;
    double m_volumeSize = 1;
    std::map<std::string, std::shared_ptr<rt::SoundChannel>> m_soundDic;
    // Channels replaced under their key while still playing.
    std::vector<std::pair<std::string, std::shared_ptr<rt::SoundChannel>>> m_replaced;

    static std::shared_ptr<MusicController> instance;
};

}  // namespace game::webgame
