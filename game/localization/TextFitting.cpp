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
// the breaking leaves room for what the squeeze does to the bold glyphs. Compared as a double: a
// ratio of any size is a percentage no whole-number type may hold.
double widthFactorFor(double ratio) {
    const double pct = std::floor(ratio * 100 + 0.5);
    return pct == 75 || pct == 80 ? 1.1 : 1.0;
}

// A measure (a width, a height, a font size, a centre) cut to a whole number, as the fitting has
// always counted. Fields, formats and sizes may come from the art, a language file or a caller:
// NaN counts as 0 and anything beyond kMaxWhole is held there, so neither the cut nor the sums
// made with its result can overflow.
constexpr double kMaxWhole = 1e6;
int whole(double v) { return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -kMaxWhole, kMaxWhole)); }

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
    int startSize = whole(field.getTextFormat().size) + 1;
    ListedText* listed = findText(field);
    std::string k = key, mode = caseMode;
    int limit = maxLine, centre = whole(field.y() + field.height() / 2);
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
    const int w = whole(field.width());
    const int h = whole(field.height());
    double centre = field.y() + field.height() / 2;
    ListedArea* listed = fromLoc ? nullptr : findArea(field);
    const bool record = setY && !fromLoc && !listed;
    int startSize = (size == -1 ? whole(format.size) : whole(size)) + 1;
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
        const int lines = claclLen(field, format, k, limit);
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
    format.size = std::max(whole(format.size) + sizeAdditive(), MIN_FONT_SIZE);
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
// is (1). Otherwise each line is made as long as fits: the first character at which the line grows
// wider than the field is found by doubling and then halving the line's length (a few measurements
// per line, not one per character), and the line is broken at its last space before it (the space
// becomes the line break) or, in scripts written without spaces (Chinese, Japanese, Thai, ...), at
// its last break opportunity between two characters, whichever is later. A line with nowhere to
// break holds a word wider than the field: 1000 is added to the count, which no line limit allows,
// so the caller shrinks the text further and a word is never split. Breaks the text already holds
// stay and are not counted. The breaking stops once the count passes lineLimit, since the caller
// then shrinks the text anyway. The field is left showing the text with the breaks made.
int LocalizationBase::claclLen(rt::TextField& field, const rt::TextFormat& format, double k, int lineLimit) {
    const std::string text = field.text();
    field.setText("");
    const int W = whole(field.width());
    field.setText(text);
    field.setTextFormat(format);
    if (whole(field.textWidth() * k) + WIDTH_MARGIN <= W) return 1;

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

    rt::text::TextContent probe = field.content();  // the field's box and flags, one line at a time
    auto joined = [&chars](std::size_t from, std::size_t to) {
        std::string s;
        for (std::size_t i = from; i < to; ++i) s += chars[i].bytes;
        return s;
    };
    // Whether the characters [from, to) on one line are wider than the field.
    auto tooWide = [&](std::size_t from, std::size_t to) {
        probe.text = joined(from, to);
        probe.runs.assign(1, rt::text::TextRun{0, rt::text::codePointCount(probe.text), format});
        return whole(rt::text::measure(probe).textWidth * k) + WIDTH_MARGIN > W;
    };
    auto isHardBreak = [&chars](std::size_t i) { return chars[i].bytes == "\n" || chars[i].bytes == "\r"; };

    int lines = 1;
    std::string done;  // the lines finished so far, each with its line break
    auto show = [&](const std::string& shown) {
        field.setText(shown);
        field.setTextFormat(format);
    };
    // Where each character's paragraph ends: at the next break the text holds.
    std::vector<std::size_t> paragraphEnd(chars.size());
    for (std::size_t i = chars.size(), next = chars.size(); i-- > 0;) {
        if (isHardBreak(i)) next = i;
        paragraphEnd[i] = next;
    }
    std::size_t start = 0;
    while (start < chars.size()) {
        const std::size_t end = paragraphEnd[start];
        // The line [start, over] is the shortest that is too wide; found by doubling, then halving.
        std::size_t fits = start, over = end + 1;  // [start, fits) fits; [start, over) does not
        for (std::size_t len = 1; start + len <= end; len *= 2) {
            if (tooWide(start, start + len)) {
                over = start + len;
                break;
            }
            fits = start + len;
        }
        if (over > end && fits < end) {
            if (tooWide(start, end)) over = end;
            else fits = end;
        }
        if (fits == end) {  // the rest of the paragraph fits its line
            done += joined(start, end);
            if (end < chars.size()) done += chars[end].bytes;
            start = end + 1;
            continue;
        }
        while (over - fits > 1) {
            const std::size_t mid = fits + (over - fits) / 2;
            (tooWide(start, mid) ? over : fits) = mid;
        }
        // The line grew too wide with the character at over - 1: break it before that.
        ++lines;
        std::size_t space = 0, cjk = 0;  // 0: none (a break before the first character helps nothing)
        for (std::size_t j = over; j-- > start + 1;) {
            if (!space && chars[j].bytes == " ") space = j;
            if (!cjk && chars[j].cjkBreakBefore) cjk = j;
            if (space && cjk) break;
        }
        if (!space && !cjk) {
            show(done + joined(start, over));
            return lines + 1000;
        }
        if (space >= cjk) {
            done += joined(start, space) + "\n";
            start = space + 1;
        } else {
            done += joined(start, cjk) + "\n";
            start = cjk;
        }
        if (lines > lineLimit) {
            show(done + joined(start, chars.size()));
            return lines;
        }
    }
    show(done);
    return lines;
}

}  // namespace game
