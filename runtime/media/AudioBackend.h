#pragma once
// Internal: what a backend does for the audio system. Slots are the channel numbers 0..31; the
// audio system chooses the slot, keeps the timing and the log, and asks the backend only to make
// the sound heard.
#include <memory>

#include "runtime/media/Synth.h"

namespace rt::media {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Plays pcm from frame `fromFrame` `plays` times (plays < 0: without end) at the given volume
    // (global volume included) and pan. False when the device refused.
    virtual bool play(int slot, const std::shared_ptr<const Pcm>& pcm, std::size_t fromFrame, int plays,
                      double volume, double pan) = 0;
    virtual void stop(int slot) = 0;
    virtual void setTransform(int slot, double volume, double pan) = 0;
    // Device backends: whether the slot's sound has ended since it was played (the flag is cleared).
    // Clock-timed backends return false and let the audio system decide from the clock.
    virtual bool takeFinished(int slot) = 0;
    // True when the end of a channel comes from the clock rather than from a device.
    virtual bool clockTimed() const = 0;
    // Nothing has played for a while: a device backend lets go of the device (so its thread stops
    // waking) and opens it again with the next play.
    virtual void rest() {}
};

// The SDL2_mixer backend; nullptr (with a "[Sound] " line saying why) when no device opens.
std::unique_ptr<AudioBackend> openSdlBackend();

}  // namespace rt::media
