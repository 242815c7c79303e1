#pragma once
// Seeded randomness; nothing else in the program draws random numbers.
#include <cstdint>
#include <optional>
#include <random>

namespace rt {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void seed(std::uint64_t s) { engine_.seed(s); }
    // Uniform in [0, 1), like Math.random().
    double next() { return std::generate_canonical<double, 53>(engine_); }
    // Uniform whole number in [0, n); 0 when n <= 0.
    int nextInt(int n) { return n <= 0 ? 0 : static_cast<int>(next() * n); }
    std::uint32_t nextU32() { return static_cast<std::uint32_t>(engine_()); }

    static Random& global();

private:
    std::mt19937_64 engine_;
};

// Math.random() on the global seeded generator.
inline double random() { return Random::global().next(); }

// A seed from the system's entropy, different at every call: what a start without a given seed uses,
// so that each install and each start draws its own questions and plans.
std::uint64_t entropySeed();

// Seeds the global generator at the start of a run: with `given` exactly when there is one (a test,
// a reproduced run), else with entropySeed(). Returns the seed used; an entropy seed is logged, so
// the run can be repeated with it.
std::uint64_t seedGlobalRandom(std::optional<std::uint64_t> given);

}  // namespace rt
