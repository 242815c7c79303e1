/*
 * Sends each debug line to the current LogCapture, to stderr, or to both, and escapes outside text
 * for quoting in such lines. log joins prefix and message and passes the result to debugLine,
 * whose mutex keeps a line and its newline together when several threads write.
 */
#include "runtime/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace rt {
namespace {
LogCapture* g_capture = nullptr;
bool g_enabled = true;
std::mutex g_lineMutex;  // lines may come from a loading thread while the window opens
}  // namespace

void log(std::string_view prefix, std::string_view message) {
    std::string line;
    line.reserve(prefix.size() + message.size());
    line.append(prefix);
    line.append(message);
    debugLine(line);
}

void debugLine(std::string_view line) {
    std::lock_guard<std::mutex> lock(g_lineMutex);
    if (g_capture) {
        g_capture->lines_.emplace_back(line);
        // Recording happens whether or not printing is enabled; an echoing capture goes on to the
        // g_enabled test below.
        if (!g_capture->echo_) return;
    }
    if (!g_enabled) return;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

// Captures nest through previous_: the inner one takes the lines and the outer gets none
// meanwhile, so they must be destroyed in reverse order of creation.
LogCapture::LogCapture(bool echo) : echo_(echo), previous_(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

namespace {
// Length of the UTF-8 sequence that starts at text[i], 0 when none starts there.
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the length: 0xE2 & 0xF0 is 0xE0, so 3. A continuation
    // byte such as 0x85 matches no pattern and gives 0.
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    if (n == 2 && b < 0xC2) return 0;  // overlong
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}
}  // namespace

std::string quoteOutside(std::string_view text, std::size_t maxChars) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(text.size(), maxChars) + 16);
    std::size_t chars = 0, i = 0;
    // The limit counts characters read, not written: an escape byte counts once though it comes
    // out as the four characters \x1b.
    for (; i < text.size() && chars < maxChars; ++chars) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t n = utf8Length(text, i);
        // A C1 control (U+0080-U+009F) is a character that terminals act on: escaped byte by byte.
        if (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) n = 0;
        if (n == 1 && b >= 0x20 && b != 0x7F) {
            out += char(b);
        } else if (n > 1) {
            out.append(text.substr(i, n));
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '\r') {
            out += "\\r";
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        // A rejected byte advances by one, so the bytes after it are judged afresh: C2 85 comes
        // out as \xc2\x85 and counts twice.
        i += n > 1 ? n : 1;
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

void setLogEnabled(bool enabled) { g_enabled = enabled; }

}  // namespace rt
