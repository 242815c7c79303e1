#include "runtime/text/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "runtime/core/Log.h"

namespace rt::text {
namespace {

constexpr double kGutter = 2;                // field box inset on every side
constexpr std::size_t kCacheCapacity = 256;  // layouts kept; a scene has far fewer live fields
constexpr double kMaxSize = 2048;            // larger sizes are clamped (glyph rasters get huge)
constexpr double kHiddenSize = 0.1;          // stand-in size of characters whose size is invalid
constexpr guint16 kHiddenAlpha = 1;          // ...which are also drawn (practically) transparent
constexpr double kMaxCoordinate = 1e6;       // keeps design units * PANGO_SCALE inside an int
// Every layout is made with the font its text starts with at this size, and scaled to the field:
// font matching (a fontconfig sort of every installed font, on a thread of Pango's own) then
// happens once per family, weight, style and language instead of once per size, and a text fitted
// by trying size after size costs no new match. Outlines and metrics are unhinted, so a layout
// scales exactly; the main-face probe uses the same size and so the same match.
constexpr double kLayoutSize = 100;
constexpr const char* kFallbackFamilies =
    "Noto Sans, Noto Sans Arabic, Noto Sans Thai, Noto Sans Devanagari, Noto Sans CJK SC, sans-serif";
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool validSize(double size) { return std::isfinite(size) && size > 0; }
double usableSize(double size) { return validSize(size) ? std::min(size, kMaxSize) : kHiddenSize; }

// Design units to Pango units; NaN counts as 0, infinities and huge values are clamped.
int toPango(double units) {
    if (std::isnan(units)) return 0;
    return static_cast<int>(std::lround(std::clamp(units, -kMaxCoordinate, kMaxCoordinate) * PANGO_SCALE));
}
double fromPango(int value) { return static_cast<double>(value) / PANGO_SCALE; }

// Box dimension usable for clipping and alignment: NaN and negative sizes give an empty box.
double boxSize(double units) { return std::isnan(units) ? 0 : std::clamp(units, 0.0, kMaxCoordinate); }

// Calls f(byte offset in the sanitized text, code point start, code point end) for every code point
// of text, where a byte that does not start a valid sequence (or is NUL, which Pango refuses) stands
// for one U+FFFD. Valid UTF-8 goes through unchanged.
template <typename F>
void forEachCodePoint(const std::string& text, F&& f) {
    const char* p = text.data();
    const char* end = p + text.size();
    std::size_t outOffset = 0;
    while (p < end) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || c == 0) {
            f(outOffset, kReplacement, kReplacement + 3);
            outOffset += 3;
            ++p;
            continue;
        }
        const char* next = g_utf8_next_char(p);
        f(outOffset, p, next);
        outOffset += next - p;
        p = next;
    }
}

// Valid UTF-8 copy of text; offsets receives the byte offset of every code point, then the length.
std::string sanitize(const std::string& text, std::vector<int>& offsets) {
    std::string out;
    out.reserve(text.size());
    offsets.clear();
    offsets.reserve(text.size() + 1);
    forEachCodePoint(text, [&](std::size_t offset, const char* begin, const char* end) {
        offsets.push_back(static_cast<int>(offset));
        out.append(begin, end);
    });
    offsets.push_back(static_cast<int>(out.size()));
    return out;
}

// Pango family list of a field font: device font names map to fontconfig aliases, every font gets
// the Noto families behind it so any script the game shows finds glyphs.
std::string familyList(const std::string& font) {
    if (font.empty() || font == "_sans") return kFallbackFamilies;
    std::string first = font == "_serif" ? "serif" : font == "_typewriter" ? "monospace" : font;
    if (!g_utf8_validate(first.data(), static_cast<gssize>(first.size()), nullptr)) {
        std::vector<int> unused;
        first = sanitize(first, unused);
    }
    return first + ", " + kFallbackFamilies;
}

bool rightToLeftScript(GUnicodeScript script) {
    switch (script) {
        case G_UNICODE_SCRIPT_ARABIC:
        case G_UNICODE_SCRIPT_HEBREW:
        case G_UNICODE_SCRIPT_SYRIAC:
        case G_UNICODE_SCRIPT_THAANA:
        case G_UNICODE_SCRIPT_NKO:
        case G_UNICODE_SCRIPT_SAMARITAN:
        case G_UNICODE_SCRIPT_MANDAIC:
        case G_UNICODE_SCRIPT_ADLAM:
            return true;
        default:
            return false;
    }
}

// Direction of a whole field: that of its first explicit direction mark or letter; LTR without
// any. The whole field shares it so its alignment stays visual (left means left) on every line.
PangoDirection baseDirection(const std::string& validText) {
    for (const char* p = validText.c_str(); *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        switch (c) {
            case 0x200F: case 0x202B: case 0x202E: case 0x2067: case 0x061C:
                return PANGO_DIRECTION_RTL;
            case 0x200E: case 0x202A: case 0x202D: case 0x2066:
                return PANGO_DIRECTION_LTR;
            default:
                break;
        }
        if (!g_unichar_isalpha(c)) continue;
        const GUnicodeScript script = g_unichar_get_script(c);
        if (script == G_UNICODE_SCRIPT_COMMON || script == G_UNICODE_SCRIPT_INHERITED) continue;
        return rightToLeftScript(script) ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
    }
    return PANGO_DIRECTION_LTR;
}

bool isLineBreak(gunichar c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

// Runs clamped to the text's code points, empty ones dropped.
std::vector<std::pair<int, int>> clampedRanges(const TextContent& content, int count) {
    std::vector<std::pair<int, int>> ranges;
    ranges.reserve(content.runs.size());
    for (const TextRun& run : content.runs) {
        const int begin = std::clamp(run.begin, 0, count);
        const int end = std::clamp(run.end, begin, count);
        ranges.emplace_back(begin, end);
    }
    return ranges;
}

// True when no character (nor, for an empty text, the empty line) has a drawable size: such a field
// has zero metrics and draws nothing, with no Pango layout behind it.
bool isBlank(const TextContent& content) {
    if (validSize(content.defaultFormat.size) && content.runs.empty()) return false;
    const int count = codePointCount(content.text);
    if (count == 0) return !validSize(content.defaultFormat.size);
    std::vector<std::pair<int, int>> covered;
    const auto ranges = clampedRanges(content, count);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].first == ranges[i].second) continue;
        if (validSize(content.runs[i].format.size)) return false;
        covered.push_back(ranges[i]);
    }
    if (!validSize(content.defaultFormat.size)) return true;
    // Default size valid: blank only when the invalid runs cover every character.
    std::sort(covered.begin(), covered.end());
    int reached = 0;
    for (const auto& [begin, end] : covered) {
        if (begin > reached) return false;
        reached = std::max(reached, end);
    }
    return reached >= count;
}

// --- cache key -----------------------------------------------------------------------------------

void mix(std::size_t& hash, std::size_t value) {
    hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
}
void mixDouble(std::size_t& hash, double value) { mix(hash, std::hash<double>{}(value)); }

void mixFormat(std::size_t& hash, const TextFormat& f) {
    mix(hash, std::hash<std::string>{}(f.font));
    mixDouble(hash, f.size);
    mix(hash, (f.bold ? 1u : 0u) | (f.italic ? 2u : 0u) | (f.underline ? 4u : 0u));
    mix(hash, f.color);
    mix(hash, static_cast<std::size_t>(f.align));
    mixDouble(hash, f.leading);
    mixDouble(hash, f.letterSpacing);
    mix(hash, std::hash<std::string>{}(f.url));
}

std::size_t hashOf(const TextContent& c) {
    std::size_t hash = std::hash<std::string>{}(c.text);
    for (const TextRun& run : c.runs) {
        mix(hash, static_cast<std::size_t>(run.begin));
        mix(hash, static_cast<std::size_t>(run.end));
        mixFormat(hash, run.format);
    }
    mixFormat(hash, c.defaultFormat);
    mixDouble(hash, c.width);
    mixDouble(hash, c.height);
    mix(hash, (c.multiline ? 1u : 0u) | (c.wordWrap ? 2u : 0u));
    return hash;
}

// NaN never compares equal, so a content holding one would miss the cache forever; such contents
// are looked up (and stored) with every NaN replaced by 0, which lays out the same.
bool hasNaN(const TextFormat& f) {
    return std::isnan(f.size) || std::isnan(f.leading) || std::isnan(f.letterSpacing);
}
void clearNaN(TextFormat& f) {
    for (double* d : {&f.size, &f.leading, &f.letterSpacing})
        if (std::isnan(*d)) *d = 0;
}
bool hasNaN(const TextContent& c) {
    if (std::isnan(c.width) || std::isnan(c.height) || hasNaN(c.defaultFormat)) return true;
    return std::any_of(c.runs.begin(), c.runs.end(), [](const TextRun& r) { return hasNaN(r.format); });
}
TextContent withoutNaN(TextContent c) {
    if (std::isnan(c.width)) c.width = 0;
    if (std::isnan(c.height)) c.height = 0;
    clearNaN(c.defaultFormat);
    for (TextRun& run : c.runs) clearNaN(run.format);
    return c;
}

// --- layouts -------------------------------------------------------------------------------------

struct Layout {
    TextContent key;
    std::size_t hash = 0;
    PangoLayout* layout = nullptr;
    std::string text;          // sanitized text the layout holds
    std::vector<int> offsets;  // byte offset of each code point, then the text length
    Metrics metrics;
    double originX = kGutter;  // field x of the layout's origin (gutter plus alignment shift)
    double scale = 1;          // field units per layout unit (the starting size over kLayoutSize)
    // Per line: where the line's box starts in the field's text block, and how far its baseline
    // moves from where Pango put it (lines are spaced by the main face, see placeLines).
    std::vector<double> lineTop;
    std::vector<double> lineShift;

    Layout() = default;
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    ~Layout() {
        if (layout) g_object_unref(layout);
    }
    int count() const { return static_cast<int>(offsets.size()) - 1; }
    gunichar charAt(int index) const { return g_utf8_get_char(text.data() + offsets[index]); }
    int indexOfByte(int byte) const {
        return static_cast<int>(std::upper_bound(offsets.begin(), offsets.end(), byte) - offsets.begin()) - 1;
    }
};

PangoFontDescription* fontDescription(const TextFormat& f, double size) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, familyList(f.font).c_str());
    pango_font_description_set_absolute_size(desc, toPango(size));
    pango_font_description_set_weight(desc, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return desc;
}

void insert(PangoAttrList* list, PangoAttribute* attr, guint begin, guint end) {
    attr->start_index = begin;
    attr->end_index = end;
    pango_attr_list_insert(list, attr);
}

PangoAttribute* colorAttr(std::uint32_t rgb) {
    auto channel = [rgb](int shift) { return static_cast<guint16>(((rgb >> shift) & 0xFF) * 257); };
    return pango_attr_foreground_new(channel(16), channel(8), channel(0));
}

// Character attributes of one format over a byte range, in layout units (field units / scale).
// Every attribute is set (also to its neutral value) so a run fully overrides the whole-text
// defaults below it.
void insertFormat(PangoAttrList* list, const TextFormat& f, guint begin, guint end, double scale) {
    PangoFontDescription* desc = fontDescription(f, usableSize(f.size) / scale);
    insert(list, pango_attr_font_desc_new(desc), begin, end);
    pango_font_description_free(desc);
    insert(list, colorAttr(f.color), begin, end);
    insert(list, pango_attr_foreground_alpha_new(validSize(f.size) ? 65535 : kHiddenAlpha), begin, end);
    insert(list, pango_attr_underline_new(f.underline ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE),
           begin, end);
    insert(list, pango_attr_letter_spacing_new(toPango(f.letterSpacing / scale)), begin, end);
}

class Engine {
public:
    Engine() {
        // A cairo font map of our own at 72 dpi, so 1 pt = 1 design unit whatever the default map is.
        fontMap_ = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap_), 72);
        // Unhinted outlines with unhinted metrics: positions do not depend on the target's transform,
        // so measuring and drawing (at any scale) agree and pictures are reproducible.
        options_ = cairo_font_options_create();
        cairo_font_options_set_antialias(options_, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_OFF);
        ltr_ = makeContext(PANGO_DIRECTION_LTR);
        rtl_ = makeContext(PANGO_DIRECTION_RTL);
    }

    std::mutex mutex;
    Stats stats;

    // Cached layout of content (most recently used from now on), nullptr when it is blank.
    Layout* acquire(const TextContent& content) {
        if (isBlank(content)) return nullptr;
        TextContent cleaned;
        const TextContent* key = &content;
        if (hasNaN(content)) {
            cleaned = withoutNaN(content);
            key = &cleaned;
        }
        const std::size_t hash = hashOf(*key);
        auto [first, last] = index_.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            if (it->second->key == *key) {
                lru_.splice(lru_.begin(), lru_, it->second);
                ++stats.layoutCacheHits;
                return &lru_.front();
            }
        }
        lru_.emplace_front();
        Layout& entry = lru_.front();
        entry.key = *key;
        entry.hash = hash;
        build(entry);
        ++stats.layoutsBuilt;
        index_.emplace(hash, lru_.begin());
        if (lru_.size() > kCacheCapacity) evictOldest();
        return &entry;
    }

    void clear() {
        index_.clear();
        lru_.clear();
    }

    const cairo_font_options_t* options() const { return options_; }

    void setLanguage(const std::string& tag) {
        const std::string t = tag.empty() ? "en" : tag;
        if (t == language_) return;
        language_ = t;
        PangoLanguage* lang = pango_language_from_string(language_.c_str());
        pango_context_set_language(ltr_, lang);
        pango_context_set_language(rtl_, lang);
        clear();  // glyph forms and fallback fonts depend on the language
    }
    const std::string& language() const { return language_; }

private:
    PangoContext* makeContext(PangoDirection direction) {
        PangoContext* context = pango_font_map_create_context(fontMap_);
        pango_cairo_context_set_font_options(context, options_);
        pango_cairo_context_set_resolution(context, 72);
        pango_context_set_round_glyph_positions(context, FALSE);
        // The game's language, never the user's locale: font fallback and CJK glyph forms follow it.
        pango_context_set_language(context, pango_language_from_string(language_.c_str()));
        pango_context_set_base_dir(context, direction);
        return context;
    }

    void evictOldest() {
        auto oldest = std::prev(lru_.end());
        auto [first, last] = index_.equal_range(oldest->hash);
        for (auto it = first; it != last; ++it) {
            if (it->second == oldest) {
                index_.erase(it);
                break;
            }
        }
        lru_.pop_back();
    }

    // Ascent and descent per unit of size of a format's main face: the face its family list opens
    // with (Noto Sans for "_sans"), not the fallback a script is drawn with.
    std::pair<double, double> mainFace(const TextFormat& f) {
        const auto key = std::make_tuple(f.font, f.bold, f.italic);
        if (auto it = faces_.find(key); it != faces_.end()) return it->second;
        constexpr double kProbe = kLayoutSize;
        std::pair<double, double> ratio{1.069, 0.293};  // Noto Sans, should no font open at all
        PangoFontDescription* desc = fontDescription(f, kProbe);
        if (PangoFont* font = pango_font_map_load_font(fontMap_, ltr_, desc)) {
            PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
            const double asc = fromPango(pango_font_metrics_get_ascent(m)) / kProbe;
            const double dsc = fromPango(pango_font_metrics_get_descent(m)) / kProbe;
            if (asc > 0 && dsc >= 0) ratio = {asc, dsc};
            pango_font_metrics_unref(m);
            g_object_unref(font);
        }
        pango_font_description_free(desc);
        faces_.emplace(key, ratio);
        return ratio;
    }

    // The format of the character at a code point index.
    static const TextFormat& formatAt(const TextContent& c, const std::vector<std::pair<int, int>>& ranges, int index) {
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (index >= ranges[i].first && index < ranges[i].second) return c.runs[i].format;
        return c.defaultFormat;
    }

    // Lines are as tall as the main face's ascent plus descent at their largest size, whatever
    // fallback face draws them: Noto Sans Arabic's line spacing is half as tall again as Noto Sans's,
    // and a field would otherwise fit Arabic, Thai or Devanagari texts much smaller than Latin ones.
    // Every line's baseline stands at the main face's ascent below its top, where a Latin line's
    // does, so scripts mixed on one line share it; Arabic's deep descenders reach below the line.
    void placeLines(Layout& entry, double baseSize, double spacing) {
        const TextContent& c = entry.key;
        const auto ranges = clampedRanges(c, entry.count());
        entry.lineTop.clear();
        entry.lineShift.clear();
        double top = 0;
        PangoLayoutIter* it = pango_layout_get_iter(entry.layout);
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
            double asc = 0, dsc = 0;
            auto take = [&](const TextFormat& f, double size) {
                const auto [a, d] = mainFace(f);
                asc = std::max(asc, a * size);
                dsc = std::max(dsc, d * size);
            };
            for (GSList* l = line->runs; l; l = l->next) {
                const PangoItem* item = static_cast<PangoGlyphItem*>(l->data)->item;
                const TextFormat& f = formatAt(c, ranges, entry.indexOfByte(item->offset));
                if (validSize(f.size)) take(f, usableSize(f.size));
            }
            if (asc + dsc <= 0) {
                const int start = entry.indexOfByte(line->start_index);
                const TextFormat& f = formatAt(c, ranges, std::min(start, std::max(0, entry.count() - 1)));
                take(f, usableSize(validSize(f.size) ? f.size : baseSize));
            }
            const double pangoBaseline = fromPango(pango_layout_iter_get_baseline(it)) * entry.scale;
            const double baseline = top + asc;
            entry.lineTop.push_back(top);
            entry.lineShift.push_back(baseline - pangoBaseline);
            top += asc + dsc + spacing;
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        entry.metrics.textHeight = std::max(0.0, top - spacing);
    }

    // One debug line per font and language whose text shows boxes for want of an installed font.
    void reportMissingGlyphs(const Layout& entry) {
        if (pango_layout_get_unknown_glyphs_count(entry.layout) == 0) return;
        const std::string font = entry.key.defaultFormat.font;
        if (!missingReported_.insert({font, language_}).second) return;
        rt::log("[Text] ", "no installed font has glyphs for some characters of font '" + font + "' (" +
                               familyList(font) + ") in language '" + language_ +
                               "'; they show as boxes (install the Noto fonts: scripts/setup)");
    }

    void build(Layout& entry) {
        const TextContent& c = entry.key;
        const TextFormat& d = c.defaultFormat;
        entry.text = sanitize(c.text, entry.offsets);
        const int count = entry.count();

        PangoContext* context = baseDirection(entry.text) == PANGO_DIRECTION_RTL ? rtl_ : ltr_;
        PangoLayout* layout = pango_layout_new(context);
        entry.layout = layout;
        // The field's direction comes from its context; per-paragraph direction would mirror the
        // alignment of right-to-left paragraphs.
        pango_layout_set_auto_dir(layout, FALSE);
        pango_layout_set_text(layout, entry.text.data(), static_cast<int>(entry.text.size()));

        // Base font: the default format's, or the first drawable run's when the default has no
        // valid size (it then only sizes empty lines; undecorated characters are hidden below).
        double baseSize = d.size;
        const auto ranges = clampedRanges(c, count);
        if (!validSize(baseSize)) {
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                if (ranges[i].first < ranges[i].second && validSize(c.runs[i].format.size)) {
                    baseSize = c.runs[i].format.size;
                    break;
                }
            }
        }
        // The scale comes from the size the text starts with, so a field whose whole text was given
        // one size (a fitted text) is laid out at kLayoutSize throughout.
        double startSize = baseSize;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            if (ranges[i].first == 0 && ranges[i].second > 0 && validSize(c.runs[i].format.size)) {
                startSize = c.runs[i].format.size;
                break;
            }
        }
        entry.scale = usableSize(startSize) / kLayoutSize;
        const double scale = entry.scale;
        PangoFontDescription* desc = fontDescription(d, usableSize(baseSize) / scale);
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);

        PangoAttrList* attrs = pango_attr_list_new();
        insertFormat(attrs, d, 0, G_MAXUINT, scale);
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const auto [begin, end] = ranges[i];
            if (begin == end) continue;
            insertFormat(attrs, c.runs[i].format, static_cast<guint>(entry.offsets[begin]),
                         static_cast<guint>(entry.offsets[end]), scale);
        }
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);

        pango_layout_set_spacing(layout, toPango(d.leading / scale));
        pango_layout_set_justify(layout, d.align == Align::Justify);
        switch (d.align) {
            case Align::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
            case Align::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
            case Align::Left:
            case Align::Justify: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
        }
        const double available = boxSize(c.width) - 2 * kGutter;
        if (c.wordWrap) {
            pango_layout_set_width(layout, toPango(std::max(1.0, available) / scale));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);  // words longer than a line break too
        } else {
            pango_layout_set_width(layout, -1);
        }

        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        entry.metrics.textWidth = fromPango(logical.width) * scale;
        entry.metrics.textHeight = fromPango(logical.height) * scale;
        entry.metrics.numLines = pango_layout_get_line_count(layout);
        placeLines(entry, baseSize, fromPango(pango_layout_get_spacing(layout)) * scale);
        reportMissingGlyphs(entry);
        entry.originX = kGutter;
        if (!c.wordWrap) {
            // Without a wrap width Pango aligns lines against the widest one; the whole block is then
            // placed in the field by the same alignment. Text wider than the field starts at the left.
            const double slack = available - entry.metrics.textWidth;
            const double shift = d.align == Align::Center ? slack / 2 : d.align == Align::Right ? slack : 0;
            entry.originX += std::max(0.0, shift) - fromPango(logical.x) * scale;
        }
    }

    PangoFontMap* fontMap_ = nullptr;
    cairo_font_options_t* options_ = nullptr;
    PangoContext* ltr_ = nullptr;
    PangoContext* rtl_ = nullptr;
    std::string language_ = "en";
    std::map<std::tuple<std::string, bool, bool>, std::pair<double, double>> faces_;
    std::set<std::pair<std::string, std::string>> missingReported_;
    std::list<Layout> lru_;  // most recently used first
    std::unordered_multimap<std::size_t, std::list<Layout>::iterator> index_;
};

// Never destroyed: text may still be measured or drawn while other statics are torn down.
Engine& engine() {
    static Engine* instance = new Engine();
    return *instance;
}

}  // namespace

Metrics measure(const TextContent& content) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    const Layout* layout = e.acquire(content);
    return layout ? layout->metrics : Metrics{};
}

Box charBoundaries(const TextContent& content, int index) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    const Layout* layout = e.acquire(content);
    if (!layout || index < 0 || index >= layout->count() || isLineBreak(layout->charAt(index))) return {};
    PangoRectangle r;
    pango_layout_index_to_pos(layout->layout, layout->offsets[index], &r);
    int line = 0, x = 0;
    pango_layout_index_to_line_x(layout->layout, layout->offsets[index], FALSE, &line, &x);
    const double shift =
        line >= 0 && line < static_cast<int>(layout->lineShift.size()) ? layout->lineShift[line] : 0;
    if (r.width < 0) {  // right-to-left characters come with a negative width
        r.x += r.width;
        r.width = -r.width;
    }
    const double s = layout->scale;
    return {layout->originX + fromPango(r.x) * s, kGutter + fromPango(r.y) * s + shift, fromPango(r.width) * s,
            fromPango(r.height) * s};
}

int charIndexAtPoint(const TextContent& content, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return -1;
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    const Layout* layout = e.acquire(content);
    if (!layout) return -1;
    int byte = 0;
    int trailing = 0;
    // Above or below the lines: no character. Otherwise the point moves into Pango's place of its
    // line (lines stand where placeLines put them).
    double ly = y - kGutter;
    if (ly < 0 || ly >= layout->metrics.textHeight) return -1;
    const auto line = std::upper_bound(layout->lineTop.begin(), layout->lineTop.end(), ly) - layout->lineTop.begin();
    if (line > 0) ly -= layout->lineShift[static_cast<std::size_t>(line - 1)];
    // False when the point is beside the text (Pango then reports the nearest position).
    const double s = layout->scale;
    if (!pango_layout_xy_to_index(layout->layout, toPango((x - layout->originX) / s), toPango(ly / s), &byte,
                                  &trailing))
        return -1;
    const int index = layout->indexOfByte(byte);
    if (index < 0 || index >= layout->count() || isLineBreak(layout->charAt(index))) return -1;
    return index;
}

void draw(cairo_t* cr, const TextContent& content) {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    const Layout* layout = e.acquire(content);
    if (!layout) return;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, boxSize(content.width), boxSize(content.height));
    cairo_clip(cr);
    // The layout was made on the measuring context, whose font options are the ones set here: the
    // drawn glyphs are the measured ones. Cairo renders the unhinted outlines at the target's own
    // transform, so the context needs no update per target and the cached layout stays valid.
    cairo_set_font_options(cr, e.options());
    // Line by line, each at the baseline placeLines gave it, the layout scaled to the field's size.
    PangoLayoutIter* it = pango_layout_get_iter(layout->layout);
    const double s = layout->scale;
    std::size_t index = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        const double shift = index < layout->lineShift.size() ? layout->lineShift[index] : 0;
        cairo_save(cr);
        cairo_translate(cr, layout->originX + fromPango(logical.x) * s,
                        kGutter + fromPango(pango_layout_iter_get_baseline(it)) * s + shift);
        cairo_scale(cr, s, s);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(it));
        cairo_restore(cr);
        ++index;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    cairo_restore(cr);
}

void prepareFonts() { engine(); }

Stats& stats() { return engine().stats; }

void setLanguage(const std::string& tag) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.setLanguage(tag);
}

std::string language() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    return e.language();
}

void clearLayoutCache() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.clear();
}

int codePointCount(const std::string& utf8) {
    if (g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr))
        return static_cast<int>(g_utf8_strlen(utf8.data(), static_cast<gssize>(utf8.size())));
    int count = 0;
    forEachCodePoint(utf8, [&count](std::size_t, const char*, const char*) { ++count; });
    return count;
}

int missingGlyphCount(const TextContent& content) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    const Layout* layout = e.acquire(content);
    return layout ? pango_layout_get_unknown_glyphs_count(layout->layout) : 0;
}

}  // namespace rt::text
