#include "game/localization/LocalizationDictionary.h"

#include <algorithm>
#include <unordered_set>

#include "game/localization/LanguageFile.h"
#include "runtime/core/Log.h"
#include "runtime/text/TextLayout.h"

namespace game {
namespace {

// The first n code points of a UTF-8 text (an invalid byte counts as one).
std::string firstCodePoints(const std::string& text, int n) {
    std::size_t i = 0;
    for (int count = 0; count < n && i < text.size(); ++count) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        for (std::size_t k = 1; k < len; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) len = k;
        i += len;
    }
    return text.substr(0, i);
}

}  // namespace

void LocalizationDictionary::parseAndFillDic(const std::string& text, const std::string& source) {
    _dic.clear();
    const std::string where = source.empty() ? std::string() : source + ": ";
    std::size_t lineNo = 0, pos = 0;
    // The reader drops the byte-order mark; text handed in from elsewhere may still carry it.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) pos = 3;
    bool sawClosingLine = false, sawBareLf = false;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        const bool lastLine = end == std::string::npos;
        if (lastLine) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (lastLine && line.empty()) break;  // the file ended with its line end
        // The line end is CR LF; only a CR that is really there is cut, so a file with bare LF line
        // ends (or a last line without any) keeps the last letter of every text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        else if (!lastLine) sawBareLf = true;
        if (line == CLOSING_LINE) sawClosingLine = true;
        if (rt::text::codePointCount(line) <= 3 || line[0] == '/' || line[0] == ' ') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            rt::debugLine(std::string(errMsg) + where + "sign '=' not exist in line:" + std::to_string(lineNo));
            continue;
        }
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        const int length = rt::text::codePointCount(value);
        if (length > MAX_TEXT_LENGTH) {
            value = firstCodePoints(value, MAX_TEXT_LENGTH);
            rt::debugLine(std::string(errMsg) + where + "the text of " + key + " is " + std::to_string(length) +
                          " characters long; cut to " + std::to_string(MAX_TEXT_LENGTH));
        }
        std::replace(value.begin(), value.end(), '\\', '\n');
        if (_generateConstByTrace)
            rt::debugLine("static constexpr const char* " + key + " = \"" + key + "\";");
        _dic[std::move(key)] = std::move(value);
    }
    if (!text.empty() && !sawClosingLine)
        rt::debugLine(std::string(errMsg) + where + "the closing line \"" + CLOSING_LINE + "\" is missing");
    if (sawBareLf) rt::debugLine(std::string(errMsg) + where + "lines end with LF only (CR LF expected)");
    _generateConstByTrace = false;
}

std::string LocalizationDictionary::textIn(const std::string& fileText, const std::string& key,
                                          const std::string& source) {
    // Only the key's own lines are parsed (the last one wins, as in a whole file): the names of the
    // 27 languages are read at start-up, and parsing 27 whole files for them took most of its first
    // frame. The lines keep their text; each is given the CR LF end and the file its closing line,
    // so nothing but the lines themselves can be reported.
    const std::string prefix = key + "=";
    std::string lines;
    std::size_t pos = fileText.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (pos < fileText.size()) {
        std::size_t end = fileText.find('\n', pos);
        if (end == std::string::npos) end = fileText.size();
        if (fileText.compare(pos, prefix.size(), prefix) == 0) {
            lines.append(fileText, pos, end - pos);
            if (lines.back() != '\r') lines += '\r';
            lines += '\n';
        }
        pos = end + 1;
    }
    lines += std::string(CLOSING_LINE) + "\r\n";
    LocalizationDictionary dic;
    dic.parseAndFillDic(lines, source);
    if (const std::string* text = dic.entry(key)) return *text;
    rt::log(errMsg, source + " has no text for " + key);
    return "";
}

std::string LocalizationDictionary::getTxt(const std::string& key) const {
    auto it = _dic.find(key);
    if (it != _dic.end() && !it->second.empty()) return it->second;
    rt::debugLine(std::string(errMsg) + "::getTxt text is absent: " + key);
    if (_reserveDictionary) return _reserveDictionary->getTxt(key);
    return it != _dic.end() ? it->second : std::string();
}

const std::string* LocalizationDictionary::entry(const std::string& key) const {
    auto it = _dic.find(key);
    return it == _dic.end() ? nullptr : &it->second;
}

std::vector<std::string> LocalizationDictionary::entryKeys() const {
    std::vector<std::string> out;
    out.reserve(_dic.size());
    for (const auto& [k, v] : _dic) out.push_back(k);
    std::sort(out.begin(), out.end());
    return out;
}

void LocalizationDictionary::reserveDictionary(const std::string& dataClass) {
    reserveDictionaryFromText(langfile::read(dataClass), dataClass);
}

void LocalizationDictionary::reserveDictionaryFromText(const std::string& text, const std::string& source) {
    if (!_reserveDictionary) _reserveDictionary = std::make_unique<LocalizationDictionary>();
    _reserveDictionary->parseAndFillDic(text, source);
}

void LocalizationDictionary::checkForError(const std::vector<std::string>& list) const {
    const std::string err = errMsg;
    for (std::size_t i = list.size(); i-- > 0;)
        for (std::size_t j = 0; j < i; ++j)
            if (list[j] == list[i]) {
                rt::debugLine(err + "same constant value: " + list[j] + " " + list[i]);
                break;
            }
    for (std::size_t i = list.size(); i-- > 0;) {
        auto it = _dic.find(list[i]);
        if (it == _dic.end() || it->second.empty()) rt::debugLine(err + "text absent for constant: " + list[i]);
    }
    const std::unordered_set<std::string> known(list.begin(), list.end());
    for (const std::string& key : entryKeys())
        if (!known.count(key)) rt::debugLine(err + "useless text: " + key);
}

}  // namespace game
