#pragma once
// Debug output. Every line carries the bracketed prefix of the component that writes it,
// e.g. log("[BootUp] ", "consent acquired"). Tests capture the lines instead of printing them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Writes one debug line: prefix followed by the message.
void log(std::string_view prefix, std::string_view message);
// Writes one already prefixed line.
void debugLine(std::string_view line);

// While alive, every line is recorded here (and not printed unless echo is set).
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    friend void debugLine(std::string_view line);
    std::vector<std::string> lines_;
    bool echo_;
    LogCapture* previous_;
};

// Outside text (a service's answer, a script's name, a push payload) made safe to quote in a debug
// line: control characters and bytes that are not UTF-8 are written as \n, \t, \r or \xNN, and the
// text is cut after maxChars characters, with the length of the whole noted ("... (12345 bytes)").
std::string quoteOutside(std::string_view text, std::size_t maxChars = 200);

// Silences printing of debug lines (the window host's --quiet, benchmarks).
void setLogEnabled(bool enabled);

}  // namespace rt
