#pragma once
// A sound described in the art catalogue, synthesised at load (the repository has no audio files).
#include <string>
#include <vector>

namespace rt::art {

struct SoundNote {
    double hz = 0;  // 0: a rest
    double ms = 0;
};

struct SoundDescription {
    std::string wave = "sine";    // sine, square, triangle, saw, noise
    double hzFrom = 440, hzTo = 440;  // pitch glide over the length
    double ms = 200;
    double volume = 0.5;
    std::vector<SoundNote> notes;  // a tune (music loops): played one after another with the wave
    double attackMs = 5, releaseMs = 30;
    // Length of the whole sound.
    double lengthMs() const;
};

// Parses a note name ("C4", "F#5", "Bb3", "-" rest) or a number of hertz; false when malformed.
bool parseNote(const std::string& text, double& hz);

}  // namespace rt::art
