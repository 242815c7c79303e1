// BitmapData::perlinNoise: classic gradient noise summed over octaves.
//
// Each channel has its own shuffled lattice (seeded from the random seed and the channel), so the
// channels are independent. Octave o samples the lattice at 2^o times the base frequency with
// amplitude 0.5^o. With stitching the frequency of every octave is nudged so that a whole number
// of lattice cells spans the image and lattice indices wrap, which makes the result tile.
#include <array>
#include <numeric>

#include "runtime/display/BitmapData.h"
#include "runtime/display/PixelOps.h"

namespace rt {

using namespace pixel;

namespace {

constexpr int kMaxOctaves = 32;       // later octaves would add less than one part in 2^32
constexpr double kMaxFrequency = 1024;  // lattice cells per pixel; beyond one it is aliasing anyway

// One channel's lattice: a permutation of 0..255 drawn from the seed, doubled to skip a wrap.
class Lattice {
public:
    explicit Lattice(long long seed) {
        ParkMiller rng(seed);
        std::array<std::uint8_t, 256> p;
        std::iota(p.begin(), p.end(), std::uint8_t(0));
        for (int i = 255; i > 0; --i) std::swap(p[i], p[rng.below(std::uint32_t(i + 1))]);
        for (int i = 0; i < 512; ++i) perm_[i] = p[i & 255];
    }
    int hash(long long ix, long long iy) const { return perm_[perm_[ix & 255] + (iy & 255)]; }

private:
    std::array<std::uint8_t, 512> perm_;
};

// Gradient dot product for one of eight unit directions (axes and diagonals).
double grad(int h, double x, double y) {
    constexpr double d = 0.70710678118654752;
    static constexpr double gx[8] = {1, -1, 0, 0, d, -d, d, -d};
    static constexpr double gy[8] = {0, 0, 1, -1, d, d, -d, -d};
    return gx[h & 7] * x + gy[h & 7] * y;
}

double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Frequency and lattice period along one axis for one octave.
struct Axis {
    double frequency = 0;  // lattice cells per pixel
    long long period = 0;  // lattice indices wrap here (stitching); 0 means the hash's own 256
};

Axis makeAxis(double base, int octave, bool stitch, int size) {
    Axis a;
    if (!(base > 0) || !std::isfinite(base)) return a;  // invalid base: constant along this axis
    a.frequency = std::min(std::ldexp(1.0 / base, octave), kMaxFrequency);
    if (stitch && size > 0) {
        double cells = std::max(1.0, std::round(a.frequency * size));
        a.frequency = cells / size;
        a.period = (long long)cells;
    }
    return a;
}

// Reduces a lattice coordinate into one period, so huge offsets keep full precision and the
// integer parts stay small. The reduction is exact, so it never changes the result.
double reduce(double v, long long period) {
    double p = double(period > 0 ? period : 256);
    double r = std::fmod(v, p);
    return r < 0 ? r + p : r;
}

long long wrapIndex(long long i, long long period) {
    if (period <= 0) return i;
    i %= period;
    return i < 0 ? i + period : i;
}

// Gradient noise at lattice coordinates (x, y), roughly in [-1, 1].
double gradientNoise(const Lattice& lat, double x, double y, const Axis& ax, const Axis& ay, int octave) {
    x = reduce(x, ax.period);
    y = reduce(y, ay.period);
    double fx = std::floor(x), fy = std::floor(y);
    double tx = x - fx, ty = y - fy;
    long long x0 = wrapIndex((long long)fx, ax.period), x1 = wrapIndex((long long)fx + 1, ax.period);
    long long y0 = wrapIndex((long long)fy, ay.period), y1 = wrapIndex((long long)fy + 1, ay.period);
    // Shift the lattice per octave (after wrapping, so stitching survives) to decorrelate octaves.
    long long sx = octave * 59, sy = octave * 113;
    double n00 = grad(lat.hash(x0 + sx, y0 + sy), tx, ty);
    double n10 = grad(lat.hash(x1 + sx, y0 + sy), tx - 1, ty);
    double n01 = grad(lat.hash(x0 + sx, y1 + sy), tx, ty - 1);
    double n11 = grad(lat.hash(x1 + sx, y1 + sy), tx - 1, ty - 1);
    double u = fade(tx), v = fade(ty);
    double top = n00 + u * (n10 - n00), bottom = n01 + u * (n11 - n01);
    // Unit gradients reach at most sqrt(1/2); scale to about [-1, 1].
    return (top + v * (bottom - top)) * 1.41421356237309505;
}

double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }

}  // namespace

void BitmapData::perlinNoise(double baseX, double baseY, int numOctaves, int randomSeed, bool stitch,
                             bool fractalNoise, unsigned channels, bool grayScale, const std::vector<Point>& offsets) {
    if (pixels_->empty()) return;
    int octaves = std::clamp(numOctaves, 0, kMaxOctaves);

    // Lattices for red, green, blue and alpha; grey uses the red one.
    const int used[4] = {grayScale || (channels & RED) ? 1 : 0, !grayScale && (channels & GREEN) ? 1 : 0,
                         !grayScale && (channels & BLUE) ? 1 : 0, (channels & ALPHA) && transparent_ ? 1 : 0};
    std::vector<Lattice> lattices;
    for (int c = 0; c < 4; ++c) lattices.emplace_back((long long)randomSeed + 7919LL * c);

    std::vector<Axis> ax(octaves), ay(octaves);
    std::vector<Point> off(octaves);
    for (int o = 0; o < octaves; ++o) {
        ax[o] = makeAxis(baseX, o, stitch, width_);
        ay[o] = makeAxis(baseY, o, stitch, height_);
        if (std::size_t(o) < offsets.size()) off[o] = {finiteOr0(offsets[o].x), finiteOr0(offsets[o].y)};
    }

    // One channel's value at a pixel: fractal sums signed octaves and maps [-1, 1] onto 0..255;
    // turbulence sums the absolute value of each octave.
    auto channelValue = [&](const Lattice& lat, int px, int py) {
        double sum = 0, amplitude = 1;
        for (int o = 0; o < octaves; ++o, amplitude *= 0.5) {
            double n = gradientNoise(lat, (px + off[o].x) * ax[o].frequency, (py + off[o].y) * ay[o].frequency,
                                     ax[o], ay[o], o);
            sum += amplitude * (fractalNoise ? n : std::abs(n));
        }
        return fractalNoise ? clampByte((sum + 1) * 127.5) : clampByte(sum * 255);
    };

    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            std::uint32_t v[4] = {0, 0, 0, 255};
            for (int c = 0; c < 4; ++c)
                if (used[c]) v[c] = channelValue(lattices[c], x, y);
            if (grayScale) v[1] = v[2] = v[0];
            (*pixels_)[std::size_t(y) * width_ + x] = pack(v[3], v[0], v[1], v[2]);
        }
    }
    touch();
}

}  // namespace rt
