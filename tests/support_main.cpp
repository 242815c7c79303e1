// Shared main of every test program. Pins the test environment (fonts, SDL's dummy drivers) unless
// the caller set it, and keeps debug output quiet unless DENTIST_TEST_VERBOSE is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/core/Log.h"

int main(int argc, char** argv) {
    const std::string dir = DENTIST_TEST_DIR;
    setenv("FONTCONFIG_FILE", (dir + "/data/fonts.conf").c_str(), 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("DENTIST_TEST_MODE", "1", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DENTIST_TEST_VERBOSE")) rt::setLogEnabled(false);
    return RUN_ALL_TESTS();
}
