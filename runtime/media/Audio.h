#pragma once
// The audio system behind Sound and SoundChannel: 32 channels over one of two backends.
//
//   Sdl     SDL2_mixer on the audio device (44.1 kHz, 16-bit stereo). A channel's end is noticed by
//           SDL on its audio thread; the callback only sets an atomic flag, read by poll().
//   Silent  no device; a channel ends when the runtime clock reaches
//           start + (length - start position) * plays. Tests and headless runs use it.
// Both keep the same log of what was played (log()), for tests to read.
//
// Per frame: poll() delivers SOUND_COMPLETE of every channel that has ended, on the main thread.
// The audio system calls it itself from an enterFrame listener made at init(), so hosts need do
// nothing more. A host may also call poll() at another point between frames (for instance as an
// answer pump of the player): calling it twice is harmless, a completion is delivered only once.
// Completions of one poll are delivered in the order the channels ended (then the order they started).
//
// Start-up and exit: the host calls init(Backend::Sdl) (window) or init(Backend::Silent) (headless,
// tests) once, and shutdown() before it quits SDL. Before init() (or after shutdown()) the first
// play starts the silent backend.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/media/Sound.h"

namespace rt::media {

enum class Backend { Sdl, Silent };

struct SoundLogEntry {
    double timeMs = 0;       // runtime clock when it happened
    std::string event;       // "play", "stop", "complete", "transform" (a channel's volume/pan set),
                             // "mixerVolume" (the global volume set; sound is "")
    std::string sound;       // sound name
    int loops = 0;           // repeat count as asked for
    double volume = 1, pan = 0;  // the channel's own transform (mixerVolume: the global volume)
    std::uint64_t channel = 0;   // SoundChannel::id(), 0 for mixerVolume
    // "t=1000 play pop loops=1 volume=0.7 pan=0 ch=3"
    std::string text() const;
};

class Audio {
public:
    static constexpr int kChannels = 32;
    // After this long with no channel playing, the sound device is closed until the next sound.
    static constexpr double kRestAfterMs = 5000;

    // Starts a backend, after stopping every channel of the previous one silently and clearing the
    // log and the global volume. Sdl falls back to Silent with a "[Sound] " line when the device
    // cannot be opened. Returns the backend in use.
    static Backend init(Backend wanted);
    // Stops every channel silently and closes the device.
    static void shutdown();
    static Backend backend();

    // Delivers the completions of channels that ended by now (see above).
    static void poll();

    // Channels now sounding.
    static int activeChannels();

    static const std::vector<SoundLogEntry>& log();
    static void clearLog();
    // One line per entry (SoundLogEntry::text), for test failure messages.
    static std::string logText();

private:
    friend class rt::SoundChannel;
    friend class rt::Sound;
    friend class rt::SoundMixer;
    static std::shared_ptr<SoundChannel> play(const Sound& sound, double startMs, int loops, SoundTransform t);
    static void stop(SoundChannel& ch);
    static void transformChanged(SoundChannel& ch);
    static void stopAll();
    static double mixerVolume();
    static void setMixerVolume(double v);
};

// The same log, under the name of the backend that tests use.
struct SilentAudio {
    static const std::vector<SoundLogEntry>& log() { return Audio::log(); }
    static void clearLog() { Audio::clearLog(); }
};

}  // namespace rt::media
