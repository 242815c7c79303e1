/*
 * Routes each debug line to the innermost capture, to stderr, or to both when that capture echoes.
 * Switching the log off silences stderr only; a capture still records.
 */
#include "runtime/core/Log.h"

#include <cstdio>

namespace rt {
namespace {
LogCapture* g_capture = nullptr;
bool g_enabled = true;
}  // namespace

void log(std::string_view prefix, std::string_view message) {
    std::string line;
    line.reserve(prefix.size() + message.size());
    line.append(prefix);
    line.append(message);
    debugLine(line);
}

void debugLine(std::string_view line) {
    if (g_capture) {
        g_capture->lines_.emplace_back(line);
        if (!g_capture->echo_) return;
    }
    if (!g_enabled) return;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

LogCapture::LogCapture(bool echo) : echo_(echo), previous_(g_capture) { g_capture = this; }
// Brings back the capture that was active before, so nested captures must end in reverse order.
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void setLogEnabled(bool enabled) { g_enabled = enabled; }

}  // namespace rt
