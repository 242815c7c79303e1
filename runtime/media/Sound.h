#pragma once
// Sounds made by class name from the art's sound descriptions, and the channels they play on.
//
//   auto snd = rt::Sound::create("pop");            // nullptr (and a "[Sound] " line) when missing
//   auto ch = snd->play(0, 1, {0.7});               // once, at volume 0.7; nullptr when no channel is free
//   ch->addEventListener(rt::Event::SOUND_COMPLETE, [](rt::Event&) { ... });
//   ch->setSoundTransform({0});                     // takes effect at once
//   ch->stop();                                     // no completion event
//
// Each art sound is synthesised once into PCM (see media/Synth.h) and cached by name.
// Repeat counts: 0 and 1 play once, n > 1 plays n times in all, a negative count (-1) is the
// largest count there is: in effect without end.
// A channel that ends by itself dispatches SOUND_COMPLETE on the main thread, between frames, from
// Audio::poll() (see media/Audio.h). The audio system holds a playing channel, so a caller may drop
// its pointer and still hear the completion through a listener it added.
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/art/SoundDescription.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/media/Synth.h"

namespace rt {

namespace media {
class Audio;
}

struct SoundTransform {
    double volume = 1;  // 0 .. 1
    double pan = 0;     // -1 (left) .. 1 (right)
};

class SoundChannel : public EventDispatcher {
public:
    struct Private;
    SoundChannel(const Private&, std::string soundName, double lengthMs, double startMs, int loops,
                 SoundTransform transform);

    // Stops the channel; it dispatches no SOUND_COMPLETE. Stopping twice does nothing.
    void stop();
    SoundTransform soundTransform() const { return transform_; }
    // Volume clamped to 0..1 and pan to -1..1; heard at once.
    void setSoundTransform(const SoundTransform& t);
    // Where in the sound the channel is, in ms (each repeat starts again at the start position).
    // Frozen when stopped; the sound's length once it has ended by itself.
    double position() const;
    // Still sounding (not stopped and not ended).
    bool playing() const { return slot_ >= 0; }

    const std::string& soundName() const { return soundName_; }
    int loops() const { return loops_; }     // as asked for
    int plays() const { return plays_; }     // total number of times the sound plays
    std::uint64_t id() const { return id_; }
    // Clock time (ms) at which a channel that is not stopped ends by itself.
    double endTimeMs() const { return endMs_; }

private:
    friend class media::Audio;
    std::string soundName_;
    double lengthMs_, startMs_;
    int loops_, plays_;
    SoundTransform transform_;
    double startedAt_ = 0, endMs_ = 0;
    double frozenPosition_ = 0;
    int slot_ = -1;
    std::uint64_t id_;
};

class Sound {
public:
    // A sound of an art class; nullptr with a "[Sound] " debug line when the art has none.
    static std::shared_ptr<Sound> create(const std::string& className);
    // A sound of a description that is not in the art (tests, generated sounds); cached under name.
    static std::shared_ptr<Sound> fromDescription(const std::string& name, const art::SoundDescription& desc);
    // Forgets the synthesised PCM of every sound (playing channels keep theirs).
    static void clearCache();

    const std::string& name() const { return name_; }
    // Length in ms, as the description gives it.
    double length() const { return lengthMs_; }
    const media::Pcm& pcm() const { return *pcm_; }
    const std::shared_ptr<const media::Pcm>& pcmPtr() const { return pcm_; }

    // Plays from startMs (clamped to the length) loops times; nullptr (logged) when all channels
    // are busy.
    std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0, SoundTransform transform = {}) const;

    Sound(std::string name, double lengthMs, std::shared_ptr<const media::Pcm> pcm)
        : name_(std::move(name)), lengthMs_(lengthMs), pcm_(std::move(pcm)) {}

private:
    std::string name_;
    double lengthMs_;
    std::shared_ptr<const media::Pcm> pcm_;
};

// Every channel at once.
class SoundMixer {
public:
    // Stops every playing channel; none dispatches SOUND_COMPLETE.
    static void stopAll();
    // Global volume 0..1, multiplied into every channel's volume, heard at once.
    static double volume();
    static void setVolume(double v);
};

}  // namespace rt
