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
#include "runtime/text/LaidOutText.h"
#include "runtime/text/PangoFormat.h"

namespace rt::text {
namespace {

using detail::LaidOutText;
using detail::boxSize;
using detail::validSize;

constexpr std::size_t kCacheCapacity = 256;  // layouts kept; a scene has far fewer live fields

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
// The field's height only clips the drawing: it is no part of the key, so a field made as tall as
// its text keeps the layout that measured it.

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
    mix(hash, (c.multiline ? 1u : 0u) | (c.wordWrap ? 2u : 0u));
    return hash;
}

bool sameLayout(const TextContent& a, const TextContent& b) {
    return a.width == b.width && a.multiline == b.multiline && a.wordWrap == b.wordWrap &&
           a.defaultFormat == b.defaultFormat && a.runs == b.runs && a.text == b.text;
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

// --- the engine ----------------------------------------------------------------------------------

class Engine final : public detail::FontSource {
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

    // Cached layout of content (most recently used from now on), nullptr when it is blank. A new
    // one has nothing laid out yet: its queries lay out as far as they need.
    LaidOutText* acquire(const TextContent& content) {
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
            if (sameLayout(it->second->key(), *key)) {
                lru_.splice(lru_.begin(), lru_, it->second);
                ++stats.layoutCacheHits;
                return &lru_.front();
            }
        }
        lru_.emplace_front(*key, hash, *this);
        ++stats.layoutsBuilt;
        index_.emplace(hash, lru_.begin());
        if (lru_.size() > kCacheCapacity) evictOldest();
        return &lru_.front();
    }

    // One debug line per font and language whose text shows boxes for want of an installed font.
    void reportMissingGlyphs(const LaidOutText& layout) {
        if (layout.unknownGlyphsSoFar() == 0) return;
        const std::string font = layout.key().defaultFormat.font;
        if (!missingReported_.insert({font, language_}).second) return;
        rt::log("[Text] ", "no installed font has glyphs for some characters of font '" + font + "' (" +
                               detail::familyList(font) + ") in language '" + language_ +
                               "'; they show as boxes (install the Noto fonts: scripts/setup)");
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

    PangoContext* context(PangoDirection direction) override { return direction == PANGO_DIRECTION_RTL ? rtl_ : ltr_; }
    PangoLanguage* pangoLanguage() override { return pango_language_from_string(language_.c_str()); }

    // Ascent and descent per unit of size of a format's main face: the face its family list opens
    // with (Noto Sans for "_sans"), not the fallback a script is drawn with.
    std::pair<double, double> mainFace(const TextFormat& f) override {
        const auto key = std::make_tuple(f.font, f.bold, f.italic);
        if (auto it = faces_.find(key); it != faces_.end()) return it->second;
        constexpr double kProbe = detail::kLayoutSize;
        std::pair<double, double> ratio{1.069, 0.293};  // Noto Sans, should no font open at all
        PangoFontDescription* desc = detail::fontDescription(f, kProbe);
        if (PangoFont* font = pango_font_map_load_font(fontMap_, ltr_, desc)) {
            PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
            const double asc = detail::fromPango(pango_font_metrics_get_ascent(m)) / kProbe;
            const double dsc = detail::fromPango(pango_font_metrics_get_descent(m)) / kProbe;
            if (asc > 0 && dsc >= 0) ratio = {asc, dsc};
            pango_font_metrics_unref(m);
            g_object_unref(font);
        }
        pango_font_description_free(desc);
        faces_.emplace(key, ratio);
        return ratio;
    }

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
        auto [first, last] = index_.equal_range(oldest->hash());
        for (auto it = first; it != last; ++it) {
            if (it->second == oldest) {
                index_.erase(it);
                break;
            }
        }
        lru_.pop_back();
    }

    PangoFontMap* fontMap_ = nullptr;
    cairo_font_options_t* options_ = nullptr;
    PangoContext* ltr_ = nullptr;
    PangoContext* rtl_ = nullptr;
    std::string language_ = "en";
    std::map<std::tuple<std::string, bool, bool>, std::pair<double, double>> faces_;
    std::set<std::pair<std::string, std::string>> missingReported_;
    std::list<LaidOutText> lru_;  // most recently used first
    std::unordered_multimap<std::size_t, std::list<LaidOutText>::iterator> index_;
};

// Never destroyed: text may still be measured or drawn while other statics are torn down.
Engine& engine() {
    static Engine* instance = new Engine();
    return *instance;
}

// Runs a query on the content's layout under the engine's lock, then reports missing glyphs among
// what the query laid out; blank contents give `blank`.
template <typename R, typename F>
R withLayout(const TextContent& content, R blank, F&& query) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    LaidOutText* layout = e.acquire(content);
    if (!layout) return blank;
    R result = query(*layout);
    e.reportMissingGlyphs(*layout);
    return result;
}

}  // namespace

Metrics measure(const TextContent& content) {
    return withLayout(content, Metrics{}, [](LaidOutText& l) { return l.metrics(); });
}

bool prepareLayout(const TextContent& content, std::size_t maxBytes) {
    return withLayout(content, true, [maxBytes](LaidOutText& l) { return l.layOutMore(maxBytes); });
}

Box charBoundaries(const TextContent& content, int index) {
    return withLayout(content, Box{}, [index](LaidOutText& l) { return l.charBoundaries(index); });
}

int charIndexAtPoint(const TextContent& content, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return -1;
    return withLayout(content, -1, [x, y](LaidOutText& l) { return l.charIndexAtPoint(x, y); });
}

void draw(cairo_t* cr, const TextContent& content) {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
    const cairo_font_options_t* options = nullptr;
    {
        Engine& e = engine();
        std::lock_guard lock(e.mutex);
        options = e.options();
    }
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, boxSize(content.width), boxSize(content.height));
    cairo_clip(cr);
    // The layout was made on the measuring context, whose font options are the ones set here: the
    // drawn glyphs are the measured ones. Cairo renders the unhinted outlines at the target's own
    // transform, so the context needs no update per target and the cached layout stays valid.
    cairo_set_font_options(cr, options);
    // Line by line, each at the baseline placeLine gave it, the layout scaled to the field's size.
    withLayout(content, 0, [cr](LaidOutText& l) {
        l.draw(cr);
        return 0;
    });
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
    detail::forEachCodePoint(utf8, [&count](std::size_t, const char*, const char*) { ++count; });
    return count;
}

int missingGlyphCount(const TextContent& content) {
    return withLayout(content, 0, [](LaidOutText& l) { return l.unknownGlyphs(); });
}

}  // namespace rt::text
