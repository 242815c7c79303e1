/*
 * Cuts script text into smaller texts by index scans and hands back copies, without interpreting
 * any of them. The pair and object readers share one way of finding the name in front of a quote
 * or brace, and each goes on after the last closing mark it used. Command texts are cut into
 * pieces with the help of the bracket matcher, and single tokens are then picked out around a
 * position. Nested objects stay uncut inside a body, so a caller reads them by scanning that body
 * again.
 */
#include "game/privacy/ScriptText.h"

#include <algorithm>

namespace game::privacy::script {

namespace {

// Differs from isSeparator: here a comma parts names and a semicolon does not.
bool isNameSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The name that stands before `before` (an opening quote or brace), looking no further back than
// `from`: it starts after the nearest space, tab or comma before the last colon and ends at the
// first colon after its start. Empty when no colon stands there.
std::string nameBefore(const std::string& text, std::size_t from, std::size_t before) {
    // With before at 0, before - 1 would wrap round and rfind would search the whole text.
    if (before == 0) return "";
    std::size_t colon = text.rfind(':', before - 1);
    if (colon == std::string::npos || colon < from) return "";
    std::size_t start = from;
    // In "a:1, mc:'x'" the last colon is at 7 and the space at 4, so the name starts at 5 and is
    // "mc".
    for (std::size_t i = colon; i > from; --i) {
        if (isNameSeparator(text[i - 1])) {
            start = i;
            break;
        }
    }
    // Always finds a colon, since the one found above is not before start. In "a:b:'x'" the name
    // starts at 0 and ends at the first colon, giving "a".
    std::size_t end = text.find(':', start);
    return text.substr(start, end - start);
}

}  // namespace

std::pair<std::string, std::string> splitGroup(const std::string& text) {
    std::size_t at = text.find("popup_group");
    if (at == std::string::npos) return {text, ""};
    return {text.substr(0, at), text.substr(at)};
}

std::vector<ScriptPair> pairs(const std::string& text, bool* unclosed) {
    std::vector<ScriptPair> out;
    if (unclosed) *unclosed = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t open = text.find('\'', pos);
        if (open == std::string::npos) break;
        std::size_t close = text.find('\'', open + 1);
        if (close == std::string::npos) {
            if (unclosed) *unclosed = true;
            break;
        }
        // The name is sought only from pos, so a colon inside the previous value cannot be taken
        // for this one's. A value without a name is still listed, with an empty name.
        out.push_back({nameBefore(text, pos, open), text.substr(open + 1, close - open - 1)});
        pos = close + 1;
    }
    return out;
}

std::vector<ScriptObject> objects(const std::string& text, bool* unbalanced) {
    std::vector<ScriptObject> out;
    if (unbalanced) *unbalanced = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t open = text.find('{', pos);
        if (open == std::string::npos) break;
        std::size_t depth = 0, close = std::string::npos;
        // Depth starts at 1 on the opening brace and the scan stops when it returns to 0, so it
        // never drops below zero. "a:{b:{c}}" gives the name "a" and the body "b:{c}".
        for (std::size_t i = open; i < text.size(); ++i) {
            if (text[i] == '{') ++depth;
            else if (text[i] == '}' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close == std::string::npos) {
            if (unbalanced) *unbalanced = true;
            break;
        }
        out.push_back({nameBefore(text, pos, open), text.substr(open + 1, close - open - 1)});
        pos = close + 1;
    }
    return out;
}

std::size_t braceDepth(const std::string& text) {
    std::size_t depth = 0, deepest = 0;
    for (char c : text) {
        // Unclosed braces still count towards the depth, and a stray closing one is ignored so
        // that the unsigned counter cannot wrap. "{a{b}}{c}" gives 2.
        if (c == '{') deepest = std::max(deepest, ++depth);
        else if (c == '}' && depth > 0) --depth;
    }
    return deepest;
}

std::size_t matching(const std::string& text, std::size_t open) {
    // Also catches npos, so the result of a failed find can be passed in directly.
    if (open >= text.size()) return std::string::npos;
    char o = text[open];
    char c = o == '[' ? ']' : o == '(' ? ')' : o == '{' ? '}' : 0;
    if (!c) return std::string::npos;
    std::size_t depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        // Only brackets of the opening one's kind are counted: in "[(]" the bracket at 0 closes at
        // 2.
        if (text[i] == o) ++depth;
        else if (text[i] == c && --depth == 0) return i;
    }
    return std::string::npos;
}

std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        // A bracket list is taken whole, so semicolons inside it do not cut: "set [a;b]; go;"
        // gives "set [a;b];" and " go;".
        if (text[i] == '[') {
            // Searches from start, not i, because i begins one past start after a cut and may have
            // skipped a bracket that opens the piece.
            std::size_t open = text.find('[', start);
            std::size_t close = matching(text, open);
            if (close == std::string::npos) throw ScriptError("a '[' without its ']'");
            // The piece takes the one character after the "]" as well.
            std::size_t end = std::min(close + 2, text.size());
            out.push_back(text.substr(start, end - start));
            start = end;
            i = start + 1;
        } else if (text[i] == ';') {
            out.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
            i = start + 1;
        } else {
            ++i;
        }
    }
    return out;
}

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ';'; }

std::string tokenBefore(const std::string& text, std::size_t end) {
    // Walks back over separators, then over the token: in "a bc ;" with end 5 the result is "bc".
    // Empty when only separators stand before end.
    std::size_t e = std::min(end, text.size());
    while (e > 0 && isSeparator(text[e - 1])) --e;
    std::size_t b = e;
    while (b > 0 && !isSeparator(text[b - 1])) --b;
    return text.substr(b, e - b);
}

std::string tokenFrom(const std::string& text, std::size_t begin) {
    // Unlike the end in tokenBefore, begin is not clamped. It may equal the text's size, which
    // gives an empty token, but past that substr throws std::out_of_range.
    std::size_t b = begin;
    while (b < text.size() && isSeparator(text[b])) ++b;
    std::size_t e = b;
    while (e < text.size() && !isSeparator(text[e])) ++e;
    return text.substr(b, e - b);
}

}  // namespace game::privacy::script
