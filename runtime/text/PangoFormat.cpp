/*
 * Translates text formats and raw strings into what Pango accepts. insertFormat drives the format
 * side: it divides sizes by the layout scale, gets a font description built on familyList, and
 * attaches one attribute per property to a byte range. sanitize repairs text and also serves
 * familyList for malformed font names.
 */
#include "runtime/text/PangoFormat.h"

#include <cstdint>

namespace rt::text::detail {
namespace {

constexpr const char* kFallbackFamilies =
    "Noto Sans, Noto Sans Arabic, Noto Sans Thai, Noto Sans Devanagari, Noto Sans CJK SC, sans-serif";

// The list takes ownership of attr, so callers must not free it. Indexes are bytes, end exclusive.
void insert(PangoAttrList* list, PangoAttribute* attr, guint begin, guint end) {
    attr->start_index = begin;
    attr->end_index = end;
    pango_attr_list_insert(list, attr);
}

PangoAttribute* colorAttr(std::uint32_t rgb) {
    // Multiplying by 257 spreads 8 bits over 16 exactly: 0xFF becomes 65535, 0x80 becomes 0x8080.
    auto channel = [rgb](int shift) { return static_cast<guint16>(((rgb >> shift) & 0xFF) * 257); };
    return pango_attr_foreground_new(channel(16), channel(8), channel(0));
}

}  // namespace

int toPango(double units) {
    // clamp would let NaN through, and lround has no defined result for it.
    if (std::isnan(units)) return 0;
    return static_cast<int>(std::lround(std::clamp(units, -kMaxCoordinate, kMaxCoordinate) * PANGO_SCALE));
}

double boxSize(double units) { return std::isnan(units) ? 0 : std::clamp(units, 0.0, kMaxCoordinate); }

std::string sanitize(const std::string& text, std::vector<int>& offsets) {
    std::string out;
    out.reserve(text.size());
    offsets.clear();
    offsets.reserve(text.size() + 1);
    forEachCodePoint(text, [&](std::size_t offset, const char* begin, const char* end) {
        // Offsets count bytes of out, not of text: "a", a stray 0xFF, "b" gives 0, 1, 4, 5, since
        // the replacement takes three bytes.
        offsets.push_back(static_cast<int>(offset));
        out.append(begin, end);
    });
    offsets.push_back(static_cast<int>(out.size()));
    return out;
}

std::string familyList(const std::string& font) {
    if (font.empty() || font == "_sans") return kFallbackFamilies;
    std::string first = font == "_serif" ? "serif" : font == "_typewriter" ? "monospace" : font;
    if (!g_utf8_validate(first.data(), static_cast<gssize>(first.size()), nullptr)) {
        std::vector<int> unused;
        first = sanitize(first, unused);
    }
    return first + ", " + kFallbackFamilies;
}

PangoFontDescription* fontDescription(const TextFormat& f, double size) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, familyList(f.font).c_str());
    pango_font_description_set_absolute_size(desc, toPango(size));
    pango_font_description_set_weight(desc, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return desc;
}

// With scale 0.5, a size of 50 is set as 100 and a letter spacing of 2 as 4; scaling the layout by
// 0.5 restores both.
void insertFormat(PangoAttrList* list, const TextFormat& f, guint begin, guint end, double scale) {
    PangoFontDescription* desc = fontDescription(f, usableSize(f.size) / scale);
    // The attribute copies desc, so this function still has to free its own.
    insert(list, pango_attr_font_desc_new(desc), begin, end);
    pango_font_description_free(desc);
    insert(list, colorAttr(f.color), begin, end);
    insert(list, pango_attr_foreground_alpha_new(validSize(f.size) ? 65535 : kHiddenAlpha), begin, end);
    insert(list, pango_attr_underline_new(f.underline ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE),
           begin, end);
    insert(list, pango_attr_letter_spacing_new(toPango(f.letterSpacing / scale)), begin, end);
}

}  // namespace rt::text::detail
