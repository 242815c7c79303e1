#pragma once
// What the test fixtures share: a fresh temporary folder per test, and waiting a few frames for a
// loopback server's answer.
#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// Makes a new, empty folder "<prefix>-XXXXXX" under the system's temporary folder and returns it;
// an empty path when it cannot be made. The fixture removes it in its TearDown.
std::filesystem::path makeTempDir(const std::string& prefix);

// Runs frames (with `runFrame`) until `pred` holds, at most `frames` of them, pausing `pauseMs` of
// real time after each, so that an answer of a loopback server, which comes in real time, arrives
// within the frames counted even on a busy machine. Whether `pred` held in the end.
bool waitFor(const std::function<bool()>& pred, const std::function<void()>& runFrame, int frames, int pauseMs = 2);

}  // namespace testsupport
