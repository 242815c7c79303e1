/*
 * Keeps a text field's string and its format runs in step, and converts both from and to a small
 * HTML subset. Setters that change text, box or wrapping end in changed(), which repairs the runs
 * and refits the box, so they may leave gaps or overshooting ends behind. Run positions count code
 * points while the string holds UTF-8 bytes, so positions are converted wherever bytes are cut.
 * Measuring and point lookup are left to the text layout functions, which work from content_.
 */
#include "runtime/display/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "runtime/core/Log.h"

namespace rt {
namespace {

// Bytes of the UTF-8 sequence a lead byte starts (a stray byte counts as one).
size_t sequenceLength(unsigned char c) { return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1; }

// Byte offset of a code point index in UTF-8 text.
size_t byteOffset(const std::string& s, int cp) {
    size_t i = 0;
    int n = 0;
    while (i < s.size() && n < cp) {
        i += sequenceLength(static_cast<unsigned char>(s[i]));
        ++n;
    }
    // A sequence cut short at the end of the text can carry i past it, so the result is capped to
    // stay usable with substr.
    return std::min(i, s.size());
}

// Byte offsets of code point indexes asked for in ascending order, found in one walk through the
// text (an index below the last one asked for starts the walk again).
class Utf8Cursor {
public:
    // Holds a reference: the string must outlive the cursor and stay unchanged while it is used.
    explicit Utf8Cursor(const std::string& s) : s_(s) {}
    size_t byteAt(int cp) {
        if (cp < cp_) {
            cp_ = 0;
            byte_ = 0;
        }
        while (byte_ < s_.size() && cp_ < cp) {
            byte_ += sequenceLength(static_cast<unsigned char>(s_[byte_]));
            ++cp_;
        }
        return std::min(byte_, s_.size());
    }

private:
    const std::string& s_;
    int cp_ = 0;
    size_t byte_ = 0;
};

// Text as HTML: the markup characters escaped, and line breaks as <br> when `breaks`.
std::string escapeHtml(std::string_view s, bool breaks) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        // With no special character left, find_first_of gives npos, the largest size_t, and min
        // turns that into the end of the text. Plain stretches are thus copied whole.
        const std::size_t special = std::min(s.find_first_of(breaks ? "&<>\"\n\r" : "&<>\"", i), s.size());
        out.append(s, i, special - i);
        if (special == s.size()) break;
        switch (s[special]) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // Reached only when `breaks` is set, as line ends are not searched for otherwise. A
            // "\r\n" pair gives two <br>.
            default: out += "<br>";  // '\n' or '\r'
        }
        i = special + 1;
    }
    return out;
}

// The name must be passed in lower case, because it is looked for in a lowered copy; the value is
// cut from the original tag and keeps its case. A missing attribute and an empty one both give "".
std::string attr(const std::string& tag, const std::string& name) {
    // Finds name="value" or name='value' (case-insensitive name).
    std::string lower = tag;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t p = 0;
    while ((p = lower.find(name, p)) != std::string::npos) {
        size_t q = p + name.size();
        while (q < tag.size() && tag[q] == ' ') ++q;
        if (q < tag.size() && tag[q] == '=') {
            ++q;
            while (q < tag.size() && tag[q] == ' ') ++q;
            if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
                char quote = tag[q];
                size_t e = tag.find(quote, q + 1);
                // A quote that is never closed takes the rest of the tag as the value.
                if (e == std::string::npos) return tag.substr(q + 1);
                return tag.substr(q + 1, e - q - 1);
            }
            size_t e = q;
            while (e < tag.size() && tag[e] != ' ' && tag[e] != '>') ++e;
            return tag.substr(q, e - q);
        }
        // No '=' followed this match, so it was not the attribute; the search goes on behind it.
        p = q;
    }
    return "";
}

// Reads one to six hex digits after an optional '#' or "0x": "#FF8000" gives 0xFF8000. The length
// and digit checks come before std::stoul, which would throw on text without digits or on a value
// too large.
std::uint32_t parseColor(const std::string& s, std::uint32_t fallback) {
    std::string t = s;
    if (!t.empty() && t[0] == '#') t = t.substr(1);
    else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
    if (t.empty() || t.size() > 6) return fallback;
    for (char c : t)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return fallback;
    return static_cast<std::uint32_t>(std::stoul(t, nullptr, 16));
}

// Takes the name without '&' and ';'. A numeric one is encoded as UTF-8: "#233" is 0xE9, below
// 0x800, so it becomes the two bytes C3 A9. A number outside 1 to 0x10FFFF gives nothing, while an
// unknown name is put back as it was written.
std::string decodeEntity(const std::string& name) {
    if (name == "amp") return "&";
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "quot") return "\"";
    if (name == "apos") return "'";
    if (name == "nbsp") return "\xC2\xA0";
    if (!name.empty() && name[0] == '#') {
        long cp = name.size() > 1 && (name[1] == 'x' || name[1] == 'X') ? std::strtol(name.c_str() + 2, nullptr, 16)
                                                                          : std::strtol(name.c_str() + 1, nullptr, 10);
        if (cp <= 0 || cp > 0x10FFFF) return "";
        std::string out;
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
        else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
        return out;
    }
    return "&" + name + ";";
}

}  // namespace

TextField::TextField() {
    content_.width = 100;
    content_.height = 100;
    content_.defaultFormat.font = "_sans";
    content_.defaultFormat.size = 12;
}

// The order matters: measuring takes the runs along with the text, so they are repaired first, and
// the content is bumped once the box has its new size.
void TextField::changed() {
    normaliseRuns();
    applyAutoSize();
    bumpContent();
}

// Makes the runs cover 0..n without gaps or overlaps, joining neighbours of equal format. They
// must come in ascending order of begin. For ten characters and a single run 3..20, the result is
// 0..3 in the default format and 3..10 in the run's own.
void TextField::normaliseRuns() {
    int n = text::codePointCount(content_.text);
    auto& runs = content_.runs;
    if (n == 0) {
        runs.clear();
        return;
    }
    std::vector<text::TextRun> out;
    int pos = 0;
    for (auto r : runs) {
        // Where two runs overlap, the earlier one keeps the shared part, since pos is already at
        // its end.
        r.begin = std::max(r.begin, pos);
        r.end = std::min(r.end, n);
        // Drops runs that are empty, lie past the text or are covered by earlier ones.
        if (r.end <= r.begin) continue;
        if (r.begin > pos) out.push_back({pos, r.begin, content_.defaultFormat});
        if (!out.empty() && out.back().end == r.begin && out.back().format == r.format)
            out.back().end = r.end;
        else
            out.push_back(r);
        pos = r.end;
    }
    if (pos < n) {
        if (!out.empty() && out.back().format == content_.defaultFormat)
            out.back().end = n;
        else
            out.push_back({pos, n, content_.defaultFormat});
    }
    runs = std::move(out);
}

void TextField::setText(const std::string& t) {
    std::string s = t;
    // Cuts at a code point, so no character is split; a limit of 0 or less means none. With a
    // limit of 2, "éab" keeps the three bytes of "éa".
    if (maxChars_ > 0 && text::codePointCount(s) > maxChars_) s = s.substr(0, byteOffset(s, maxChars_));
    content_.text = s;
    // With no runs left, changed() gives the whole text one run in the default format.
    content_.runs.clear();
    changed();
}

std::shared_ptr<TextField> TextField::withText(const std::string& t) const {
    auto f = std::make_shared<TextField>();
    f->content_ = content_;
    f->autoSize_ = autoSize_;
    f->selectable_ = selectable_;
    f->border_ = border_;
    f->background_ = background_;
    f->embedFonts_ = embedFonts_;
    f->borderColor_ = borderColor_;
    f->backgroundColor_ = backgroundColor_;
    f->maxChars_ = maxChars_;
    // Comes last, because it applies the length limit and the auto-size mode copied above.
    // Position, scale and parent are not copied; hintTextSoon passes the original field's matrix
    // instead.
    f->setText(t);
    return f;
}

void TextField::appendText(const std::string& t) {
    int before = length();
    content_.text += t;
    // The run starts at the length taken before the append. changed() joins it to the previous run
    // when the formats match, and drops it when t is empty.
    content_.runs.push_back({before, before + text::codePointCount(t), content_.defaultFormat});
    changed();
}

int TextField::length() const { return text::codePointCount(content_.text); }

void TextField::setDefaultTextFormat(const TextFormat& f) {
    content_.defaultFormat = f;
    // Text already in the field keeps its look, because its runs carry their own copies of the
    // format.
    if (content_.text.empty()) content_.runs.clear();
    bumpContent();
}

TextFormat TextField::getTextFormat(int begin, int end) const {
    if (content_.runs.empty()) return content_.defaultFormat;
    if (begin < 0) begin = 0;
    for (const auto& r : content_.runs)
        if (r.end > begin) return r.format;
    (void)end;
    return content_.runs.back().format;
}

void TextField::setTextFormat(const TextFormat& f, int begin, int end) {
    int n = length();
    // A negative begin means the whole text, whatever end is; a begin without an end means that
    // one character.
    if (begin < 0) { begin = 0; end = n; }
    else if (end < 0) end = begin + 1;
    begin = std::clamp(begin, 0, n);
    // With begin as the lower limit, a reversed range becomes empty and does nothing to existing
    // text.
    end = std::clamp(end, begin, n);
    if (begin == end) {
        if (n == 0) {
            // An empty field: the format becomes the one used for the text set later.
            content_.defaultFormat = f;
            bumpContent();
        }
        return;
    }
    // Cuts the range out of the old runs, then adds it as one new run. Formatting 3..6 inside a
    // run 0..10 leaves 0..3 and 6..10 with the old format and puts 3..6 between them.
    std::vector<text::TextRun> out;
    if (content_.runs.empty()) content_.runs.push_back({0, n, content_.defaultFormat});
    for (const auto& r : content_.runs) {
        if (r.end <= begin || r.begin >= end) {
            out.push_back(r);
            continue;
        }
        if (r.begin < begin) out.push_back({r.begin, begin, r.format});
        if (r.end > end) out.push_back({end, r.end, r.format});
    }
    out.push_back({begin, end, f});
    // The new run was added at the end, but normaliseRuns needs text order. The runs do not
    // overlap here, so no two share a begin.
    std::sort(out.begin(), out.end(), [](const text::TextRun& a, const text::TextRun& b) { return a.begin < b.begin; });
    content_.runs = std::move(out);
    changed();
}

// One pass over the html. Text and decoded entities gather in pending and become a run when a tag
// is met. The format stack starts with the default format and stays one entry longer than
// tagStack, so stack.back() is valid throughout.
void TextField::setHtmlText(const std::string& html) {
    std::string textOut;
    std::vector<text::TextRun> runs;
    std::vector<TextFormat> stack{content_.defaultFormat};
    std::vector<std::string> tagStack;
    int cp = 0;
    auto emit = [&](const std::string& piece) {
        if (piece.empty()) return;
        int len = text::codePointCount(piece);
        textOut += piece;
        runs.push_back({cp, cp + len, stack.back()});
        cp += len;
    };
    size_t i = 0;
    std::string pending;
    auto flush = [&] { emit(pending); pending.clear(); };
    while (i < html.size()) {
        char c = html[i];
        if (c == '<') {
            size_t e = html.find('>', i);
            // A '<' that no '>' follows is kept as text, along with all that comes after it.
            if (e == std::string::npos) { pending += html.substr(i); break; }
            std::string tag = html.substr(i + 1, e - i - 1);
            i = e + 1;
            // Must come before the tag is handled: the text gathered so far belongs to the format
            // in force before it. In "a<b>c</b>", "a" is written plain and "c" bold.
            flush();
            bool closing = !tag.empty() && tag[0] == '/';
            std::string nameLower;
            for (size_t k = closing ? 1 : 0; k < tag.size() && tag[k] != ' ' && tag[k] != '/'; ++k)
                nameLower += char(std::tolower(static_cast<unsigned char>(tag[k])));
            // Handled before the push, as a <br> has no closing tag that would pop its entry.
            if (nameLower == "br") { emit("\n"); continue; }
            if (closing) {
                // Written before the pop, so the line break carries the paragraph's own format. A
                // closing </p> before there is text adds none.
                if (nameLower == "p" && !textOut.empty()) emit("\n");
                // A closing tag ends the innermost open one without comparing names. A surplus one
                // is ignored, which keeps the default format at the bottom.
                if (stack.size() > 1 && !tagStack.empty()) {
                    stack.pop_back();
                    tagStack.pop_back();
                }
                continue;
            }
            // Starts from the enclosing format, so nested tags add up. Unknown tags push an
            // unchanged copy, which gives their closing tag an entry to pop.
            TextFormat f = stack.back();
            if (nameLower == "b") f.bold = true;
            else if (nameLower == "i") f.italic = true;
            else if (nameLower == "u") f.underline = true;
            else if (nameLower == "a") f.url = attr(tag, "href");
            else if (nameLower == "font") {
                std::string col = attr(tag, "color"), size = attr(tag, "size"), face = attr(tag, "face");
                if (!col.empty()) f.color = parseColor(col, f.color);
                if (!size.empty()) {
                    double v = std::atof(size.c_str());
                    // A sign makes the size relative: inside size 12, "+2" gives 14 and "-3" gives
                    // 9, while "20" replaces it. Text that is no number reads as 0 and leaves the
                    // size alone.
                    if (size[0] == '+' || size[0] == '-') f.size += v;
                    else if (v > 0) f.size = v;
                }
                if (!face.empty()) f.font = face;
            } else if (nameLower == "p") {
                std::string al = attr(tag, "align");
                if (al == "center") f.align = TextAlign::Center;
                else if (al == "right") f.align = TextAlign::Right;
                else if (al == "left") f.align = TextAlign::Left;
                else if (al == "justify") f.align = TextAlign::Justify;
            }
            bool selfClosing = !tag.empty() && tag.back() == '/';
            if (!selfClosing) {
                stack.push_back(f);
                tagStack.push_back(nameLower);
            }
        } else if (c == '&') {
            // An entity's name is short: its ';' is looked for among the next ten characters only.
            const size_t within = std::string_view(html).substr(i, 11).find(';');
            // Without a ';' near enough, the '&' stands for itself and reading goes on right
            // behind it.
            if (within == std::string_view::npos) { pending += c; ++i; continue; }
            const size_t e = i + within;
            pending += decodeEntity(html.substr(i + 1, e - i - 1));
            i = e + 1;
        } else {
            // Plain text up to the next tag or entity.
            const size_t special = std::min(html.find_first_of("<&", i), html.size());
            pending.append(html, i, special - i);
            i = special;
        }
    }
    flush();
    // A trailing paragraph break adds nothing visible.
    content_.text = textOut;
    content_.runs = std::move(runs);
    changed();
}

std::string TextField::htmlText() const {
    std::string out;
    auto runs = content_.runs;
    if (runs.empty() && !content_.text.empty()) runs.push_back({0, length(), content_.defaultFormat});
    // Runs are in text order: one walk through the text finds every run's bytes.
    Utf8Cursor cursor(content_.text);
    for (const auto& r : runs) {
        // Begin is asked for before end, and each run starts where the last one ended, so the
        // cursor never has to start over.
        size_t b = cursor.byteAt(r.begin), e = cursor.byteAt(r.end);
        std::string withBr = escapeHtml(std::string_view(content_.text).substr(b, e - b), true);
        char col[16];
        // %06X sets only a minimum width; the mask keeps bits above the low 24 from adding digits.
        std::snprintf(col, sizeof col, "#%06X", r.format.color & 0xFFFFFF);
        std::string s = "<font face=\"" + r.format.font + "\" size=\"" + std::to_string(int(r.format.size)) +
                        "\" color=\"" + col + "\">";
        // Wraps from the inside out: <b> lies innermost, then <i>, then <a>, with <font> around
        // them all.
        if (r.format.bold) withBr = "<b>" + withBr + "</b>";
        if (r.format.italic) withBr = "<i>" + withBr + "</i>";
        if (!r.format.url.empty()) withBr = "<a href=\"" + escapeHtml(r.format.url, false) + "\">" + withBr + "</a>";
        out += s + withBr + "</font>";
    }
    return out;
}

// NaN and infinity are ignored, and a negative width becomes 0. With auto-size on and word wrap
// off, changed() at once replaces this width by the text's own.
void TextField::setBoxWidth(double w) {
    if (!std::isfinite(w)) return;
    content_.width = std::max(0.0, w);
    changed();
}

void TextField::setBoxHeight(double h) {
    if (!std::isfinite(h)) return;
    content_.height = std::max(0.0, h);
    changed();
}

void TextField::setWidth(double w) {
    // The width is given as scaled, the box in own units: 200 at scale 2 makes a box of 100. A
    // mirrored field counts by its absolute scale, and at scale 0 the value is taken as it is,
    // avoiding a division by zero.
    double s = std::fabs(scaleX());
    setBoxWidth(s > 0 ? w / s : w);
}

void TextField::setHeight(double h) {
    double s = std::fabs(scaleY());
    setBoxHeight(s > 0 ? h / s : h);
}

double TextField::textWidth() const { return text::measure(content_).textWidth; }
double TextField::textHeight() const { return text::measure(content_).textHeight; }
// An empty field still counts as one line.
int TextField::numLines() const { return std::max(1, text::measure(content_).numLines); }
bool TextField::prepareLayout(std::size_t maxBytes) const { return text::prepareLayout(content_, maxBytes); }

void TextField::setMultiline(bool v) { content_.multiline = v; changed(); }
void TextField::setWordWrap(bool v) { content_.wordWrap = v; changed(); }
void TextField::setAutoSize(AutoSize a) { autoSize_ = a; changed(); }

// Fits the box to the text plus the 2-unit gutter on both sides. With word wrap the width is what
// the lines are broken at, so only the height follows.
void TextField::applyAutoSize() {
    if (autoSize_ == AutoSize::None) return;
    text::Metrics m = text::measure(content_);
    double newH = m.textHeight + 4;
    if (!content_.wordWrap) {
        double newW = m.textWidth + 4;
        double oldW = content_.width;
        // Keeps the centre in place, or the right edge below. When a box of 100 shrinks to 60 at
        // scale 1, x moves by 20 for Center and by 40 for Right. The scale turns box units into
        // the parent's.
        if (autoSize_ == AutoSize::Center) setX(x() + (oldW - newW) / 2 * scaleX());
        else if (autoSize_ == AutoSize::Right) setX(x() + (oldW - newW) * scaleX());
        content_.width = newW;
    }
    content_.height = newH;
}

Rect TextField::getCharBoundaries(int index) const {
    text::Box b = text::charBoundaries(content_, index);
    return {b.x, b.y, b.width, b.height};
}

int TextField::getCharIndexAtPoint(double x, double y) const { return text::charIndexAtPoint(content_, x, y); }

std::string TextField::linkAtPoint(Point local) const {
    int idx = getCharIndexAtPoint(local.x, local.y);
    if (idx < 0) return "";
    // The index and the run bounds both count code points, so they compare directly. A run without
    // a link gives its empty url.
    for (const auto& r : content_.runs)
        if (idx >= r.begin && idx < r.end) return r.format.url;
    return "";
}

}  // namespace rt
