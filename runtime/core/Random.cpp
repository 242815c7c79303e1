/*
 * Supplies the generator shared by the whole program and the seed it starts from. seedGlobalRandom
 * belongs before the first draw, since until then the generator runs from the fixed seed 1 and
 * repeats the same sequence in every run.
 */
#include "runtime/core/Random.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "runtime/core/Log.h"

namespace rt {

namespace {
constexpr std::string_view kPrefix = "[Random] ";
}  // namespace

Random& Random::global() {
    static Random r(1);
    return r;
}

std::uint64_t entropySeed() {
    std::uint64_t seed = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&seed);
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal (EINTR); both
    // continue from got. Other errors leave the seed incomplete and lead to the clock fallback.
    while (got < sizeof seed) {
        const ssize_t n = ::getrandom(bytes + got, sizeof seed - got, 0);
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    if (got == sizeof seed) return seed;
    // No entropy source (a very old kernel, a sandbox refusing the call): the clock and the process
    // id still make every start different, which is all the draws need.
    rt::log(kPrefix, std::string("no system entropy (") + std::strerror(errno) + "); seeding from the clock");
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
                     std::chrono::system_clock::now().time_since_epoch().count();
    // seed_seq works on 32-bit words, so the 64-bit clock value goes in as two halves.
    std::seed_seq mix{static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(static_cast<std::uint64_t>(now) >> 32),
                      static_cast<std::uint32_t>(::getpid())};
    std::uint32_t words[2];
    mix.generate(words, words + 2);
    return (static_cast<std::uint64_t>(words[0]) << 32) | words[1];
}

std::uint64_t seedGlobalRandom(std::optional<std::uint64_t> given) {
    // Presence decides, not the value: a given seed of 0 is used as it is.
    const std::uint64_t seed = given ? *given : entropySeed();
    if (!given) rt::log(kPrefix, "seeded from the system's entropy: " + std::to_string(seed) + " (--seed repeats the run)");
    Random::global().seed(seed);
    return seed;
}

}  // namespace rt
