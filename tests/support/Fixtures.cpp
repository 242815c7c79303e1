/*
 * Creates a temporary folder per test and polls a condition between frames.
 */
#include "support/Fixtures.h"

#include <stdlib.h>

#include <chrono>
#include <thread>

namespace testsupport {

std::filesystem::path makeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so pattern then holds the real path.
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

bool waitFor(const std::function<bool()>& pred, const std::function<void()>& runFrame, int frames, int pauseMs) {
    for (int i = 0; i < frames; ++i) {
        if (pred()) return true;
        runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    // Checks once more, since the last frame and pause may have made it true.
    return pred();
}

}  // namespace testsupport
