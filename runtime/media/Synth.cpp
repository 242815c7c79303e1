/*
 * Turns a sound description into PCM samples. synthesise allocates the full length as silence,
 * then has renderTone fill frame ranges of it, once for a plain glide or once per note. The phase,
 * noise level and generator belong to synthesise and are passed by reference, so the wave runs on
 * from one tone to the next. Equal descriptions and seeds therefore give equal samples.
 */
#include "runtime/media/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt::media {
namespace {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

Wave waveOf(const std::string& name) {
    if (name == "square") return Wave::Square;
    if (name == "triangle") return Wave::Triangle;
    if (name == "saw") return Wave::Saw;
    if (name == "noise") return Wave::Noise;
    // Unknown names fall back to a sine too.
    return Wave::Sine;
}

// xorshift32: small, fast and the same on every platform.
class NoiseSource {
public:
    // Zero would stay zero through every shift and xor, so it is replaced.
    explicit NoiseSource(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / 2147483647.5 - 1.0;  // [-1, 1]
    }

private:
    std::uint32_t state_;
};

struct Tone {
    double hzFrom, hzTo;
    std::size_t begin, end;  // frames
};

// One tone into out[begin, end), carrying the phase (and noise level) across tones.
void renderTone(const Tone& tone, const art::SoundDescription& d, Wave wave, NoiseSource& noise, double& phase,
                double& level, std::vector<std::int16_t>& out) {
    const std::size_t n = tone.end - tone.begin;
    if (n == 0) return;
    if (tone.hzFrom <= 0 && tone.hzTo <= 0) return;  // a rest stays silent
    const double sr = Pcm::kSampleRate;
    double attack = std::max(0.0, d.attackMs) * sr / 1000.0;
    double release = std::max(0.0, d.releaseMs) * sr / 1000.0;
    // Shortens both ramps to fit: 441 frames with attack 441 and release 882 give k = 1/3, so 147
    // and 294.
    if (attack + release > double(n)) {
        double k = double(n) / (attack + release);
        attack *= k;
        release *= k;
    }
    const double volume = std::clamp(d.volume, 0.0, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        // The glide stops one step short of hzTo: 100 to 200 Hz over 4 frames gives 100, 125, 150,
        // 175.
        double f = tone.hzFrom + (tone.hzTo - tone.hzFrom) * (double(i) / double(n));
        double v = 0;
        switch (wave) {
            case Wave::Sine: v = std::sin(2 * std::numbers::pi * phase); break;
            case Wave::Square: v = phase < 0.5 ? 1.0 : -1.0; break;
            case Wave::Triangle:
                v = phase < 0.25 ? 4 * phase : (phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4);
                break;
            case Wave::Saw: v = phase < 0.5 ? 2 * phase : 2 * phase - 2; break;
            case Wave::Noise: v = level; break;
        }
        double env = 1.0;
        // A ramp under one frame is skipped, which also avoids dividing by zero.
        if (attack >= 1.0) env = std::min(env, double(i) / attack);
        if (release >= 1.0) env = std::min(env, double(n - 1 - i) / release);
        double s = std::clamp(v * env * volume, -1.0, 1.0);
        out[tone.begin + i] = static_cast<std::int16_t>(std::lround(s * 32767.0));

        double before = phase;
        phase += std::max(0.0, f) / sr;
        if (wave == Wave::Noise) {
            // A new level at each half-cycle boundary crossed (at least one per sample at high pitch).
            if (std::floor(before * 2) != std::floor(phase * 2)) level = noise.next();
        }
        // Wrap only after the noise test: at 44100 Hz the phase advances one whole cycle per
        // sample, and wrapped values would look unchanged.
        phase -= std::floor(phase);
    }
}

}  // namespace

std::size_t framesForMs(double ms) {
    // The negated test also turns NaN into 0 frames.
    if (!(ms > 0)) return 0;
    return static_cast<std::size_t>(std::llround(ms * Pcm::kSampleRate / 1000.0));
}

Pcm synthesise(const art::SoundDescription& d, std::uint32_t seed) {
    Pcm pcm;
    pcm.samples.assign(framesForMs(d.lengthMs()), 0);
    const Wave wave = waveOf(d.wave);
    NoiseSource noise(seed);
    double phase = 0;
    double level = noise.next();
    if (d.notes.empty()) {
        renderTone({d.hzFrom, d.hzTo, 0, pcm.samples.size()}, d, wave, noise, phase, level, pcm.samples);
        return pcm;
    }
    // Note boundaries from the running total, so rounding never drifts and the sum is the length.
    double at = 0;
    for (const auto& note : d.notes) {
        std::size_t begin = std::min(framesForMs(at), pcm.samples.size());
        // A negative length counts as 0, so end never falls before begin. Three notes of 0.3 ms
        // end at frames 13, 26 and 40; rounding each alone would total 39.
        at += std::max(0.0, note.ms);
        std::size_t end = std::min(framesForMs(at), pcm.samples.size());
        renderTone({note.hz, note.hz, begin, end}, d, wave, noise, phase, level, pcm.samples);
    }
    return pcm;
}

std::uint32_t seedForName(std::string_view name) {
    std::uint32_t h = 2166136261u;
    // Unsigned, so bytes above 127 are not sign-extended into the hash.
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 16777619u;
    }
    return h;
}

}  // namespace rt::media
