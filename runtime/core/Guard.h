#pragma once
// Contains an error thrown by one piece of game code (a listener, a frame script, a timer, an
// answer callback) so that the rest of the frame goes on, as the original player reports an
// uncaught error and keeps playing. Each caught error writes one debug line:
//   <prefix>uncaught error in <where>: <the error's text>
// Tests turn such lines into failures through the log capture.
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

namespace rt {

// The text of the error in flight (call from a catch block).
std::string currentErrorText();
void reportUncaught(std::string_view prefix, std::string_view where);

// Runs fn; an error it throws is reported and swallowed. Returns false when fn threw. `where` is
// a text, or a function giving it, called only when there is an error to report.
template <class W, class F>
bool guarded(std::string_view prefix, W&& where, F&& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        if constexpr (std::is_invocable_v<W>) reportUncaught(prefix, std::string(where()));
        else reportUncaught(prefix, std::string_view(where));
        return false;
    }
}

// Marker text of the debug line, for tests that fail on uncaught errors.
inline constexpr std::string_view UNCAUGHT_ERROR = "uncaught error in ";

}  // namespace rt
