/*
 * Holds the one shared generator, seeded with 1 until reseeded.
 */
#include "runtime/core/Random.h"

namespace rt {
Random& Random::global() {
    static Random r(1);
    return r;
}
}  // namespace rt
