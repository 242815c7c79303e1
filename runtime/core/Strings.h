#pragma once
// Small text helpers.
#include <string>
#include <vector>

namespace rt {

// Splits at every separator; an empty text gives one empty part, as the original's split does.
inline std::vector<std::string> splitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

}  // namespace rt
