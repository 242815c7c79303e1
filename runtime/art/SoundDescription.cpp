/*
 * Works out how long a sound lasts and turns note names into equal-tempered frequencies.
 */
#include "runtime/art/SoundDescription.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace rt::art {

double SoundDescription::lengthMs() const {
    // Once there are notes, ms is ignored and rests count towards the total.
    if (notes.empty()) return ms;
    double total = 0;
    for (auto& n : notes) total += n.ms;
    return total;
}

bool parseNote(const std::string& text, double& hz) {
    if (text == "-" || text == "rest") {
        hz = 0;
        return true;
    }
    if (text.size() < 2) return false;
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G') return false;
    int semi = semis[letter - 'A'];
    size_t i = 1;
    if (text[i] == '#') { ++semi; ++i; }
    else if (text[i] == 'b') { --semi; ++i; }
    if (i >= text.size()) return false;
    char* end = nullptr;
    long octave = std::strtol(text.c_str() + i, &end, 10);
    if (*end != '\0' || octave < 0 || octave > 9) return false;
    // "A4" gives (4 + 1) * 12 + 9 = 69, hence 440 Hz; "Cb4" gives 59, the same pitch as "B3".
    int midi = int(octave + 1) * 12 + semi;
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

}  // namespace rt::art
