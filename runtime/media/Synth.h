#pragma once
// Synthesis of the art's sound descriptions into PCM (the repository carries no audio files).
//
// 44.1 kHz, signed 16-bit, mono. A plain sound is one tone of the description's wave whose pitch
// glides linearly from hzFrom to hzTo over its length; a sound with notes plays each note in turn
// at its own pitch (0 Hz is a rest: silence). Every tone gets a linear attack and release (the
// description's attackMs / releaseMs, shortened in proportion when the tone is shorter than both)
// so it starts and ends at zero without a click. Samples are wave * envelope * volume.
//
// Waves, from the phase p in [0, 1) of the current cycle, each starting at 0 or at its edge:
//   sine      sin(2 pi p)
//   square    +1 for the first half cycle, -1 for the second
//   triangle  rises 0 -> 1 -> 0 -> -1 -> 0
//   saw       rises 0 -> 1, jumps to -1, rises to 0
//   noise     a new random level in [-1, 1] every half cycle, so the pitch sets the colour of the
//             noise (22050 Hz or more is white noise); the generator is seeded, so the same
//             description and seed always give the same samples.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/art/SoundDescription.h"

namespace rt::media {

struct Pcm {
    static constexpr int kSampleRate = 44100;
    int sampleRate = kSampleRate;
    int channels = 1;
    std::vector<std::int16_t> samples;  // interleaved when channels > 1

    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
    double lengthMs() const { return sampleRate > 0 ? double(frames()) * 1000.0 / sampleRate : 0.0; }
};

// Frames for a length in ms: round(ms * 44.1).
std::size_t framesForMs(double ms);

Pcm synthesise(const art::SoundDescription& desc, std::uint32_t seed);

// Stable seed for a sound's noise, from its name (FNV-1a).
std::uint32_t seedForName(std::string_view name);

}  // namespace rt::media
