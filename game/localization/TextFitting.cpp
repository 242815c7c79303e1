// Writing and fitting texts into their fields (locText, writeInArea and the line breaking).
#include <glib.h>
#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/localization/LocalizationBase.h"
#include "runtime/core/Log.h"
#include "runtime/text/TextLayout.h"

namespace game {
namespace {

// Horizontal over vertical scale of the field's full transform on the screen.
double scaleRatio(const rt::TextField& field) {
    const rt::Matrix m = field.concatenatedMatrix();
    const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    if (!(sy > 0) || !std::isfinite(sx / sy)) return 1;
    return sx / sy;
}

// Fields squeezed to 0.75 or 0.8 of their height horizontally measure their texts 10% wider, so
// the breaking leaves room for what the squeeze does to the bold glyphs.
double widthFactorFor(double ratio) {
    const long pct = static_cast<long>(std::floor(ratio * 100 + 0.5));
    return pct == 75 || pct == 80 ? 1.1 : 1.0;
}

int clampLines(int n) { return std::clamp(n, 1, 999); }

// Byte length of the UTF-8 sequence that starts with c.
std::size_t seqLen(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

// Scripts written without spaces between words: a line may break between their characters.
bool withoutSpaces(gunichar c) {
    switch (g_unichar_get_script(c)) {
        case G_UNICODE_SCRIPT_HAN:
        case G_UNICODE_SCRIPT_HIRAGANA:
        case G_UNICODE_SCRIPT_KATAKANA:
        case G_UNICODE_SCRIPT_BOPOMOFO:
        case G_UNICODE_SCRIPT_THAI:
        case G_UNICODE_SCRIPT_LAO:
        case G_UNICODE_SCRIPT_KHMER:
        case G_UNICODE_SCRIPT_MYANMAR:
            return true;
        default:
            return false;
    }
}

std::string fromUnichar(gunichar c) {
    char buf[8];
    const gint n = g_unichar_to_utf8(c, buf);
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

std::string LocalizationBase::changeCase(const std::string& text, const std::string& caseMode,
                                         const std::string& languageCode) {
    const bool turkish = languageCode == "TR";
    if (caseMode == CASE_UP) {
        std::string src = text;
        if (turkish) {
            // Turkish dotted i has a dotted capital.
            std::string t;
            for (char c : src) t += c == 'i' ? std::string("\xC4\xB0") : std::string(1, c);
            src = t;
        }
        gchar* up = g_utf8_strup(src.c_str(), static_cast<gssize>(src.size()));
        std::string out(up);
        g_free(up);
        return out;
    }
    if (caseMode == CASE_LOW) {
        std::string src = text;
        if (turkish) {
            std::string t;
            for (std::size_t i = 0; i < src.size(); ++i) {
                if (src[i] == 'I') t += "\xC4\xB1";  // dotless i
                else if (src.compare(i, 2, "\xC4\xB0") == 0) { t += 'i'; ++i; }
                else t += src[i];
            }
            src = t;
        }
        gchar* low = g_utf8_strdown(src.c_str(), static_cast<gssize>(src.size()));
        std::string out(low);
        g_free(low);
        return out;
    }
    if (caseMode != CASE_UP_FIRST && caseMode != CASE_UP_FIRST_ALL) return text;
    const bool firstOnly = caseMode == CASE_UP_FIRST;
    std::string out;
    out.reserve(text.size() + 4);
    bool afterSpace = true;  // the text counts as if a space stood before it
    bool done = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = std::min(seqLen(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string ch = text.substr(i, n);
        i += n;
        if (ch == " ") {
            out += ch;
            afterSpace = true;
            continue;
        }
        if (afterSpace && !done) {
            const gunichar c = g_utf8_get_char_validated(ch.c_str(), static_cast<gssize>(ch.size()));
            if (c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2)) {
                gunichar u = turkish && c == 'i' ? 0x130 : g_unichar_toupper(c);
                out += fromUnichar(u);
            } else {
                out += ch;
            }
            if (firstOnly) done = true;
        } else {
            out += ch;
        }
        afterSpace = false;
    }
    return out;
}

void LocalizationBase::lcTxt(rt::TextField& field, const std::string& key, int maxLine, const std::string& caseMode) {
    locText(field, key, maxLine, true, caseMode, true);
}

void LocalizationBase::locText(rt::TextField& field, const std::string& key, int maxLine, bool setY,
                               const std::string& caseMode, bool toCenter) {
    if (!_langNow) return;  // before the first choice the field keeps its art text
    int startSize = static_cast<int>(field.getTextFormat().size) + 1;
    ListedText* listed = findText(field);
    std::string k = key, mode = caseMode;
    int limit = maxLine, centre = static_cast<int>(field.y() + field.height() / 2);
    bool recentre = toCenter;
    if (listed) {
        // A field is bound to its first write: the record takes over whatever this call passes.
        const TextRecord& r = listed->rec;
        k = r.key;
        centre = r.centre;
        limit = r.lineLimit;
        mode = r.caseMode;
        startSize = r.startSize;
        recentre = r.toCenter;
    } else if (setY) {
        limit = clampLines(maxLine);
        if (auto sp = owned(field)) {
            std::erase_if(_redrawList, [](const ListedText& e) { return e.field.expired(); });
            _redrawList.push_back({sp, TextRecord{k, centre, limit, mode, startSize, recentre}});
        } else {
            rt::log(_logPrefix, "a text field not held by a shared pointer is written but not recorded: " + k);
        }
    }
    // Without a record (a one-off write) the arguments stand, with the field's own centre.
    limit = clampLines(limit);
    std::string text = getTxt(k);
    if (text.empty()) text = "!!!" + k + "!!!";
    text = changeCase(text, mode, _langNow->shortCode);
    writeInArea(field, text, limit, startSize, false, false, true);
    if (recentre) field.setY(centre - 2 - field.textHeight() * scaleRatio(field) / 2);
}

void LocalizationBase::writeInArea(rt::TextField& field, const std::string& text, int maxLine, int size,
                                   bool toCenter, bool setY, bool fromLoc) {
    rt::TextFormat format = field.getTextFormat();
    format.bold = true;  // every fitted text is bold
    const int w = static_cast<int>(field.width());
    const int h = static_cast<int>(field.height());
    double centre = field.y() + field.height() / 2;
    ListedArea* listed = fromLoc ? nullptr : findArea(field);
    const bool record = setY && !fromLoc && !listed;
    int startSize = size == -1 ? static_cast<int>(format.size) + 1 : size + 1;
    int limit = maxLine;
    bool recentre = toCenter;
    if (listed) {
        const AreaRecord& r = listed->rec;
        centre = r.centre;
        limit = r.lineLimit;
        startSize = r.startSize;
        recentre = r.toCenter;
    }
    if (startSize < 0) startSize = 30;
    limit = clampLines(limit);

    const double ratio = scaleRatio(field);
    const double k = widthFactorFor(ratio);
    _dSclX = k;

    // One point smaller per pass until the text fits its lines and the box less 5 units; never below
    // MIN_FONT_SIZE. A text that fits at no size is shown unbroken at the last size tried.
    int trySize = std::max(startSize - 1, MIN_FONT_SIZE);
    for (int pass = 1;; ++pass) {
        field.setText(text);
        format.size = trySize;
        field.setTextFormat(format);
        const int lines = claclLen(field, format, k);
        const bool overflow = lines > limit || field.textHeight() + 5 > h || field.textWidth() * k + 5 > w;
        if (!overflow) break;
        if (pass >= MAX_FIT_PASSES || trySize <= MIN_FONT_SIZE) {
            field.setText(text);
            field.setTextFormat(format);
            break;
        }
        --trySize;
    }
    const std::string fitted = field.text();
    format.size = std::max(static_cast<int>(format.size) + sizeAdditive(), MIN_FONT_SIZE);
    field.setTextFormat(format);

    if (record) {
        if (auto sp = owned(field)) {
            std::erase_if(_redrawListAreas, [](const ListedArea& e) { return e.field.expired(); });
            _redrawListAreas.push_back({sp, AreaRecord{fitted, text, centre, limit, startSize, recentre}});
        } else {
            rt::log(_logPrefix, "a text field not held by a shared pointer is fitted but not recorded");
        }
    } else if (listed) {
        listed->rec.fittedText = fitted;
        listed->rec.givenText = text;
    }
    if (recentre) field.setY(centre - 2 - field.textHeight() * ratio / 2);
}

// The line count of the field's text at the format. A text that fits the field's width stays as it
// is (1). Otherwise it is built again character by character; whenever the line being built grows
// wider than the field, it is broken at its last space (the space becomes the line break) or, in
// scripts written without spaces (Chinese, Japanese, Thai, ...), at its last break opportunity
// between two characters, whichever is later. A line with nowhere to break holds a word wider than
// the field: 1000 is added to the count, which no line limit allows, so the caller shrinks the text
// further and a word is never split. Breaks the text already holds stay and are not counted. The
// field is left showing the text with the breaks made.
int LocalizationBase::claclLen(rt::TextField& field, const rt::TextFormat& format, double k) {
    const std::string text = field.text();
    field.setText("");
    const int W = static_cast<int>(field.width());
    field.setText(text);
    field.setTextFormat(format);
    if (static_cast<int>(field.textWidth() * k) + WIDTH_MARGIN <= W) return 1;

    // Code points of the text, and where a line may break before each one in a script without spaces.
    struct Char {
        std::string bytes;
        bool cjkBreakBefore = false;
    };
    std::vector<Char> chars;
    std::vector<gunichar> cps;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = std::min(seqLen(static_cast<unsigned char>(text[i])), text.size() - i);
        chars.push_back({text.substr(i, n)});
        const gunichar c = g_utf8_get_char_validated(text.c_str() + i, static_cast<gssize>(n));
        cps.push_back(c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) ? 0xFFFD : c);
        i += n;
    }
    if (g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) {
        std::vector<PangoLogAttr> attrs(chars.size() + 1);
        pango_get_log_attrs(text.c_str(), static_cast<int>(text.size()), -1, pango_language_get_default(),
                            attrs.data(), static_cast<int>(attrs.size()));
        for (std::size_t i = 1; i < chars.size(); ++i)
            chars[i].cjkBreakBefore = attrs[i].is_line_break && (withoutSpaces(cps[i]) || withoutSpaces(cps[i - 1]));
    }

    int lines = 1;
    std::string done;         // the lines finished so far, each with its line break
    std::vector<Char> line;   // the line being built
    rt::text::TextContent probe = field.content();  // the field's box and flags, one line at a time
    auto joined = [](const std::vector<Char>& cs, std::size_t from, std::size_t to) {
        std::string s;
        for (std::size_t i = from; i < to; ++i) s += cs[i].bytes;
        return s;
    };
    auto show = [&] {
        field.setText(done + joined(line, 0, line.size()));
        field.setTextFormat(format);
    };
    for (const Char& ch : chars) {
        if (ch.bytes == "\n" || ch.bytes == "\r") {
            done += joined(line, 0, line.size()) + ch.bytes;
            line.clear();
            continue;
        }
        line.push_back(ch);
        // Earlier lines were already made to fit, so the current line decides the text's width.
        probe.text = joined(line, 0, line.size());
        probe.runs.assign(1, rt::text::TextRun{0, rt::text::codePointCount(probe.text), format});
        const int width = static_cast<int>(rt::text::measure(probe).textWidth * k) + WIDTH_MARGIN;
        if (width <= W) continue;
        ++lines;
        std::size_t space = 0, cjk = 0;  // 0: none (a break before the first character helps nothing)
        for (std::size_t j = line.size(); j-- > 1;) {
            if (!space && line[j].bytes == " ") space = j;
            if (!cjk && line[j].cjkBreakBefore) cjk = j;
            if (space && cjk) break;
        }
        if (!space && !cjk) {
            show();
            return lines + 1000;
        }
        if (space >= cjk) {
            done += joined(line, 0, space) + "\n";
            line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(space) + 1);
        } else {
            done += joined(line, 0, cjk) + "\n";
            line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(cjk));
        }
    }
    show();
    return lines;
}

}  // namespace game
