#pragma once
// A small 64-bit hash builder for the renderer's cache keys and draw-list signatures.
//
// Values are folded in one by one with a multiply and rotate (cheap: the renderer hashes every drawn
// object every frame) and the result gets a full avalanche at the end, so the order matters and
// similar inputs spread well. Doubles are hashed by their bits, with -0 folded into 0 and every NaN
// into one value, so equal numbers always hash equally.
#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/display/Geometry.h"

namespace rt::render {

class Hasher {
public:
    explicit Hasher(std::uint64_t seed = 0x9E3779B97F4A7C15ull) : h_(seed) {}

    Hasher& add(std::uint64_t v) {
        h_ = (h_ ^ (v * 0xFF51AFD7ED558CCDull)) * 0x9E3779B97F4A7C15ull;
        h_ = (h_ << 29) | (h_ >> 35);
        return *this;
    }
    Hasher& add(double v) {
        if (v == 0) v = 0;  // folds -0 into +0
        std::uint64_t bits;
        if (v != v) bits = 0x7FF8000000000000ull;
        else std::memcpy(&bits, &v, sizeof bits);
        return add(bits);
    }
    Hasher& add(bool v) { return add(std::uint64_t(v ? 1 : 2)); }
    Hasher& add(int v) { return add(std::uint64_t(std::int64_t(v))); }
    Hasher& add(std::uint32_t v) { return add(std::uint64_t(v)); }
    Hasher& add(const void* p) { return add(std::uint64_t(reinterpret_cast<std::uintptr_t>(p))); }
    Hasher& add(const std::string& s) {
        // FNV-1a over the bytes, then mixed in with the length.
        std::uint64_t f = 0xCBF29CE484222325ull;
        for (unsigned char c : s) {
            f ^= c;
            f *= 0x100000001B3ull;
        }
        return add(f).add(std::uint64_t(s.size()));
    }
    Hasher& add(const Matrix& m) { return add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty); }
    Hasher& add(const ColorTransform& c) {
        return add(c.redMultiplier).add(c.greenMultiplier).add(c.blueMultiplier).add(c.alphaMultiplier)
            .add(c.redOffset).add(c.greenOffset).add(c.blueOffset).add(c.alphaOffset);
    }

    std::uint64_t value() const { return mix(h_); }

private:
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t h_;
};

}  // namespace rt::render
