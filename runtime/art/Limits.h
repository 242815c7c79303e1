#pragma once
// Limits of what a catalogue may ask for. Every number of a catalogue is checked against the range
// of its kind when it is read, so no later conversion to a whole number, multiplication or memory
// reservation meets a value it cannot hold. The ranges leave wide room around the real art (a
// 1365 x 768 stage, fonts up to about 100 points, sounds of a second or so).
#include <cstddef>

namespace rt::art {

// A closed range of numbers [lo, hi].
struct Range {
    double lo, hi;
};

inline constexpr double kMaxCoordinate = 100000;  // |x| and |y| of any point, in design units
inline constexpr Range kCoordinateRange{-kMaxCoordinate, kMaxCoordinate};
inline constexpr Range kExtentRange{0, kMaxCoordinate};  // widths, heights, radii, a symbol's size
inline constexpr Range kFrameRange{1, 100000};           // frame numbers and frame counts
inline constexpr Range kScaleRange{-1000, 1000};         // negative mirrors
inline constexpr Range kTurnRange{-3600, 3600};          // degrees (rotations, gradient angles): ten turns
inline constexpr Range kAlphaRange{0, 1};                // refused outside, not clamped: it is a typo
inline constexpr Range kStrokeRange{0, 1000};            // line width
inline constexpr Range kFontSizeRange{1, 1000};          // points
inline constexpr Range kGradientRatioRange{0, 255};      // where a colour stop sits
inline constexpr Range kPitchRange{0, 24000};            // hertz, up to the top of a 48 kHz device; 0 is silent
inline constexpr Range kVolumeRange{0, 1};

inline constexpr double kMaxSoundMs = 60000;           // one sound, or all notes of a tune
inline constexpr std::size_t kMaxNotes = 10000;        // notes of one tune
inline constexpr std::size_t kMaxPlacementDepth = 100; // symbols placed inside symbols
inline constexpr std::size_t kMaxJsonDepth = 100;      // arrays and objects inside each other in a file

}  // namespace rt::art
