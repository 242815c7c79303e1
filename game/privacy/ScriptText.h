#pragma once
// The text layers of the consent-popup script, read without running anything: the cut at
// "popup_group", the quoted name:'value' pairs, the name:{body} objects, the pieces of a command
// text and the tokens of one command. Every reader is a bounded left-to-right scan: unbalanced
// quotes, braces or brackets end the reading (or fail it), never loop or recurse.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace game::privacy {

// A command, a path or a script piece that cannot be carried out. The consent controller catches it
// where the script language says a failure stops, and writes a debug line.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScriptPair {
    std::string name;
    std::string value;
};

struct ScriptObject {
    std::string name;
    std::string body;
};

namespace script {

// The parameter part (before the first "popup_group") and the group part (from it to the end).
std::pair<std::string, std::string> splitGroup(const std::string& text);

// The name:'value' pairs in text order. An opening quote without its closing one ends the list
// (unclosed is then set).
std::vector<ScriptPair> pairs(const std::string& text, bool* unclosed = nullptr);

// The top-level name:{body} objects in text order. An opening brace without its matching one ends
// the list (unbalanced is then set).
std::vector<ScriptObject> objects(const std::string& text, bool* unbalanced = nullptr);

// The deepest nesting of braces in a text (quotes are not looked at, as for objects).
std::size_t braceDepth(const std::string& text);

// Index of the bracket that closes the one at `open` ('[' / ']' or '(' / ')'), nested ones
// counted; npos when it is not closed.
std::size_t matching(const std::string& text, std::size_t open);

// The pieces of a command text (each ends with ";" or one character after a bracket list); text
// after the last piece is not a piece. Throws ScriptError for a "[" without its "]".
std::vector<std::string> pieces(const std::string& text);

bool isSeparator(char c);
// The token that ends just before `end` (separators right before it skipped).
std::string tokenBefore(const std::string& text, std::size_t end);
// The token that starts at the first non-separator from `begin`; empty when none.
std::string tokenFrom(const std::string& text, std::size_t begin);

}  // namespace script
}  // namespace game::privacy
