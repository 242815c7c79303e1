#include "runtime/text/LaidOutText.h"

#include <algorithm>
#include <cmath>

#include "runtime/text/LongWords.h"
#include "runtime/text/PangoFormat.h"

namespace rt::text::detail {
namespace {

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

double units(double pangoUnits) { return pangoUnits / PANGO_SCALE; }

}  // namespace

LaidOutText::LaidOutText(const TextContent& key, std::size_t hash, FontSource& fonts)
    : key_(key), hash_(hash), fonts_(fonts) {
    const TextContent& c = key_;
    const TextFormat& d = c.defaultFormat;
    text_ = sanitize(c.text, offsets_);
    if (c.wordWrap) openLongWords(text_, offsets_, fonts_.pangoLanguage());
    const int n = count();

    ranges_.reserve(c.runs.size());
    int reached = 0;
    for (const TextRun& run : c.runs) {
        const int begin = std::clamp(run.begin, 0, n);
        const int end = std::clamp(run.end, begin, n);
        if (begin < reached) sortedRuns_ = false;
        reached = std::max(reached, end);
        ranges_.emplace_back(begin, end);
    }

    // Base font: the default format's, or the first drawable run's when the default has no valid
    // size (it then only sizes empty lines; undecorated characters are hidden).
    baseSize_ = d.size;
    if (!validSize(baseSize_)) {
        for (std::size_t i = 0; i < ranges_.size(); ++i) {
            if (ranges_[i].first < ranges_[i].second && validSize(c.runs[i].format.size)) {
                baseSize_ = c.runs[i].format.size;
                break;
            }
        }
    }
    // The scale comes from the size the text starts with, so a field whose whole text was given
    // one size (a fitted text) is laid out at kLayoutSize throughout.
    double startSize = baseSize_;
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        if (ranges_[i].first == 0 && ranges_[i].second > 0 && validSize(c.runs[i].format.size)) {
            startSize = c.runs[i].format.size;
            break;
        }
    }
    scale_ = usableSize(startSize) / kLayoutSize;
    desc_ = fontDescription(d, usableSize(baseSize_) / scale_);
    spacing_ = fromPango(toPango(d.leading / scale_)) * scale_;
    context_ = fonts_.context(baseDirection(text_));
    alignAll_ = !c.wordWrap && (d.align == Align::Center || d.align == Align::Right);
}

LaidOutText::~LaidOutText() {
    for (Block& b : blocks_)
        if (b.layout) g_object_unref(b.layout);
    if (desc_) pango_font_description_free(desc_);
}

int LaidOutText::indexOfByte(int byte) const {
    return static_cast<int>(std::upper_bound(offsets_.begin(), offsets_.end(), byte) - offsets_.begin()) - 1;
}

// The format of the character at a code point index: the first run holding it, else the default.
const TextFormat& LaidOutText::formatAt(int index) const {
    const auto& runs = key_.runs;
    if (sortedRuns_) {
        // The last run starting at or before the index is the only one that can hold it.
        auto it = std::upper_bound(ranges_.begin(), ranges_.end(), index,
                                   [](int v, const std::pair<int, int>& r) { return v < r.first; });
        if (it != ranges_.begin() && index < std::prev(it)->second)
            return runs[static_cast<std::size_t>(std::prev(it) - ranges_.begin())].format;
        return key_.defaultFormat;
    }
    for (std::size_t i = 0; i < ranges_.size(); ++i)
        if (index >= ranges_[i].first && index < ranges_[i].second) return runs[i].format;
    return key_.defaultFormat;
}

// A paragraph ends before byte `at` (0 < at < text length): after "\n", or after "\r" not
// followed by "\n". Pango lays out paragraphs apart from each other, so blocks may end there.
bool LaidOutText::paragraphEndsAt(int at) const {
    const char before = text_[static_cast<std::size_t>(at - 1)];
    return before == '\n' || (before == '\r' && text_[static_cast<std::size_t>(at)] != '\n');
}

PangoLayout* LaidOutText::makeLayout(int begin, int end) {
    const TextContent& c = key_;
    const TextFormat& d = c.defaultFormat;
    PangoLayout* layout = pango_layout_new(context_);
    // The field's direction comes from its context; per-paragraph direction would mirror the
    // alignment of right-to-left paragraphs.
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_text(layout, text_.data() + begin, end - begin);
    pango_layout_set_font_description(layout, desc_);

    PangoAttrList* attrs = pango_attr_list_new();
    insertFormat(attrs, d, 0, G_MAXUINT, scale_);
    auto add = [&](std::size_t i) {
        const auto [first, last] = ranges_[i];
        if (first == last) return;
        const int from = std::max(offsets_[first], begin), to = std::min(offsets_[last], end);
        if (from >= to) return;
        insertFormat(attrs, c.runs[i].format, static_cast<guint>(from - begin), static_cast<guint>(to - begin), scale_);
    };
    if (sortedRuns_) {
        // Only the runs that reach into the block.
        const int firstIndex = indexOfByte(begin);
        auto it = std::upper_bound(ranges_.begin(), ranges_.end(), firstIndex,
                                   [](int v, const std::pair<int, int>& r) { return v < r.second; });
        for (; it != ranges_.end() && offsets_[it->first] < end; ++it) add(static_cast<std::size_t>(it - ranges_.begin()));
    } else {
        for (std::size_t i = 0; i < ranges_.size(); ++i) add(i);
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    pango_layout_set_spacing(layout, toPango(d.leading / scale_));
    pango_layout_set_justify(layout, d.align == Align::Justify);
    switch (d.align) {
        case Align::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case Align::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case Align::Left:
        case Align::Justify: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }
    if (c.wordWrap) {
        const double available = boxSize(c.width) - 2 * kGutter;
        pango_layout_set_width(layout, toPango(std::max(1.0, available) / scale_));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);  // words longer than a line break too
    } else {
        pango_layout_set_width(layout, -1);
    }
    return layout;
}

void LaidOutText::unite(double x, double width) {
    // As Pango unites its lines' logical extents into the layout's.
    if (unionWidth_ == 0) {
        unionX_ = x;
        unionWidth_ = width;
        return;
    }
    const double left = std::min(unionX_, x);
    unionWidth_ = std::max(unionX_ + unionWidth_, x + width) - left;
    unionX_ = left;
}

// Lines are as tall as the main face's ascent plus descent at their largest size, whatever
// fallback face draws them: Noto Sans Arabic's line spacing is half as tall again as Noto Sans's,
// and a field would otherwise fit Arabic, Thai or Devanagari texts much smaller than Latin ones.
// Every line's baseline stands at the main face's ascent below its top, where a Latin line's
// does, so scripts mixed on one line share it; Arabic's deep descenders reach below the line.
void LaidOutText::placeLine(PangoLayoutIter* it, int block, int begin) {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    double asc = 0, dsc = 0;
    auto take = [&](const TextFormat& f, double size) {
        const auto [a, d] = fonts_.mainFace(f);
        asc = std::max(asc, a * size);
        dsc = std::max(dsc, d * size);
    };
    for (GSList* l = line->runs; l; l = l->next) {
        const auto* run = static_cast<PangoGlyphItem*>(l->data);
        const TextFormat& f = formatAt(indexOfByte(begin + run->item->offset));
        if (validSize(f.size)) take(f, usableSize(f.size));
        for (int g = 0; g < run->glyphs->num_glyphs; ++g)
            if (run->glyphs->glyphs[g].glyph & PANGO_GLYPH_UNKNOWN_FLAG) ++unknown_;
    }
    if (asc + dsc <= 0) {
        const int start = indexOfByte(begin + line->start_index);
        const TextFormat& f = formatAt(std::min(start, std::max(0, count() - 1)));
        take(f, usableSize(validSize(f.size) ? f.size : baseSize_));
    }
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    Line placed;
    placed.line = line;
    placed.block = block;
    placed.top = top_;
    placed.height = asc + dsc;
    placed.pangoBaseline = fromPango(pango_layout_iter_get_baseline(it)) * scale_;
    placed.shift = top_ + asc - placed.pangoBaseline;
    placed.x = logical.x;
    placed.width = logical.width;
    lines_.push_back(placed);
    unite(placed.x, placed.width);
    maxLineHeight_ = std::max(maxLineHeight_, placed.height);
    top_ += asc + dsc + spacing_;
}

void LaidOutText::layOutBlock() {
    const int n = static_cast<int>(text_.size());
    const int begin = next_;
    int end = n;
    bool last = true, endsWithBreak = false, continues = false;
    if (n - begin > kBlockBytes) {
        last = false;
        const int limit = begin + kBlockBytes;
        int at = limit;
        while (at > begin && !paragraphEndsAt(at)) --at;
        if (at > begin) {
            end = at;
            endsWithBreak = true;
        } else if (!key_.wordWrap) {
            // An unwrapped line is one line however long: the block runs to its end.
            at = limit + 1;
            while (at < n && !paragraphEndsAt(at)) ++at;
            end = at;
            last = at >= n;
            endsWithBreak = !last;
        } else {
            end = limit;
            while (end > begin + 1 && (static_cast<unsigned char>(text_[static_cast<std::size_t>(end)]) & 0xC0) == 0x80) --end;
            continues = true;
        }
    }
    PangoLayout* layout = makeLayout(begin, end);
    const int lineCount = pango_layout_get_line_count(layout);
    int keep = lineCount;
    int nextBegin = end;
    // A block that ends with a line break has an empty line after it that belongs to the next
    // block; one that ends inside a paragraph ends with a line cut short, laid out again as the
    // next block's first.
    if ((endsWithBreak || continues) && lineCount > 1) keep = lineCount - 1;
    if (continues && lineCount > 1) nextBegin = begin + pango_layout_get_line_readonly(layout, lineCount - 1)->start_index;

    const int index = static_cast<int>(blocks_.size());
    Block block;
    block.layout = layout;
    block.begin = begin;
    block.firstLine = static_cast<int>(lines_.size());
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    block.width = logical.width;
    blocks_.push_back(block);

    PangoLayoutIter* it = pango_layout_get_iter(layout);
    for (int i = 0; i < keep; ++i) {
        placeLine(it, index, begin);
        if (!pango_layout_iter_next_line(it)) break;
    }
    pango_layout_iter_free(it);
    if (begin == 0 && last) {
        // The whole text in one layout: its extents are Pango's own.
        unionX_ = logical.x;
        unionWidth_ = logical.width;
    }
    next_ = nextBegin;
    done_ = last;
    if (done_ && alignAll_ && blocks_.size() > 1) alignUnwrappedBlocks();
}

// Pango aligns an unwrapped block's lines against its own widest line; the field's lines align
// against the widest of all, so each block moves by what it lacks of that width.
void LaidOutText::alignUnwrappedBlocks() {
    double widest = 0;
    for (const Block& b : blocks_) widest = std::max(widest, b.width);
    const double part = key_.defaultFormat.align == Align::Center ? 0.5 : 1.0;
    for (Block& b : blocks_) b.shiftX = (widest - b.width) * part;
    unionX_ = unionWidth_ = 0;
    for (const Line& l : lines_) unite(l.x + blocks_[static_cast<std::size_t>(l.block)].shiftX, l.width);
}

void LaidOutText::layOutAll() {
    while (!done_) layOutBlock();
}

bool LaidOutText::layOutMore(std::size_t bytes) {
    const auto target = static_cast<std::size_t>(next_) + bytes;
    while (!done_ && static_cast<std::size_t>(next_) < target) layOutBlock();
    return done_;
}

void LaidOutText::layOutToByte(int byte) {
    if (alignAll_) layOutAll();
    while (!done_ && next_ <= byte) layOutBlock();
}

void LaidOutText::layOutToY(double y) {
    if (alignAll_) layOutAll();
    while (!done_ && top_ <= y) layOutBlock();
}

double LaidOutText::originX() const {
    if (key_.wordWrap) return kGutter;
    // Without a wrap width Pango aligns lines against the widest one; the whole block is then
    // placed in the field by the same alignment. Text wider than the field starts at the left.
    const TextFormat& d = key_.defaultFormat;
    const double slack = boxSize(key_.width) - 2 * kGutter - units(unionWidth_) * scale_;
    const double shift = d.align == Align::Center ? slack / 2 : d.align == Align::Right ? slack : 0;
    return kGutter + std::max(0.0, shift) - units(unionX_) * scale_;
}

Metrics LaidOutText::metrics() {
    layOutAll();
    return {units(unionWidth_) * scale_, std::max(0.0, top_ - spacing_), static_cast<int>(lines_.size())};
}

int LaidOutText::unknownGlyphs() {
    layOutAll();
    return unknown_;
}

Box LaidOutText::charBoundaries(int index) {
    if (index < 0 || index >= count() || isLineBreak(charAt(index))) return {};
    const int byte = offsets_[static_cast<std::size_t>(index)];
    layOutToByte(byte);
    const auto b = std::upper_bound(blocks_.begin(), blocks_.end(), byte,
                                    [](int v, const Block& blk) { return v < blk.begin; }) - blocks_.begin() - 1;
    if (b < 0) return {};
    const Block& block = blocks_[static_cast<std::size_t>(b)];
    PangoRectangle r;
    pango_layout_index_to_pos(block.layout, byte - block.begin, &r);
    int line = 0, x = 0;
    pango_layout_index_to_line_x(block.layout, byte - block.begin, FALSE, &line, &x);
    const std::size_t lastLine = static_cast<std::size_t>(b) + 1 < blocks_.size()
                                     ? static_cast<std::size_t>(blocks_[static_cast<std::size_t>(b) + 1].firstLine)
                                     : lines_.size();
    const std::size_t global = static_cast<std::size_t>(block.firstLine + line);
    const double shift = line >= 0 && global < lastLine ? lines_[global].shift : 0;
    if (r.width < 0) {  // right-to-left characters come with a negative width
        r.x += r.width;
        r.width = -r.width;
    }
    const double s = scale_;
    return {originX() + units(r.x + block.shiftX) * s, kGutter + fromPango(r.y) * s + shift, fromPango(r.width) * s,
            fromPango(r.height) * s};
}

int LaidOutText::charIndexAtPoint(double x, double y) {
    // Above or below the lines: no character. Otherwise the point moves into Pango's place of its
    // line (lines stand where placeLine put them).
    double ly = y - kGutter;
    if (ly < 0) return -1;
    layOutToY(ly);
    if (lines_.empty() || (done_ && ly >= std::max(0.0, top_ - spacing_))) return -1;
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), ly,
                                        [](double v, const Line& l) { return v < l.top; });
    if (after == lines_.begin()) return -1;
    const Line& line = *std::prev(after);
    const Block& block = blocks_[static_cast<std::size_t>(line.block)];
    ly -= line.shift;
    // False when the point is beside the text (Pango then reports the nearest position).
    const double s = scale_;
    int byte = 0, trailing = 0;
    const double lx = x - originX() - units(block.shiftX) * s;
    if (!pango_layout_xy_to_index(block.layout, toPango(lx / s), toPango(ly / s), &byte, &trailing)) return -1;
    const int index = indexOfByte(block.begin + byte);
    if (index < 0 || index >= count() || isLineBreak(charAt(index))) return -1;
    return index;
}

void LaidOutText::draw(cairo_t* cr) {
    // Only the lines that reach into the clip; a glyph's ink may stand out of its line's box by
    // up to about a line (accents, deep descenders), so lines that near are drawn too.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    const double from = y0 - kGutter, to = y1 - kGutter;
    if (alignAll_) layOutAll();
    while (!done_ && top_ <= to + 3 * maxLineHeight_) layOutBlock();
    const double margin = 3 * maxLineHeight_;
    // Tops ascend unless the leading is negative; lines above `from` by more than the margin
    // and a line's height cannot reach into the clip.
    const bool ascending = spacing_ >= 0;
    auto it = lines_.begin();
    if (ascending)
        it = std::lower_bound(lines_.begin(), lines_.end(), from - margin - maxLineHeight_,
                              [](const Line& l, double v) { return l.top < v; });
    const double s = scale_;
    const double ox = originX();
    for (; it != lines_.end(); ++it) {
        if (it->top - margin > to) {
            if (ascending) break;
            continue;
        }
        if (it->top + it->height + margin < from) continue;
        const Block& block = blocks_[static_cast<std::size_t>(it->block)];
        cairo_save(cr);
        cairo_translate(cr, ox + units(it->x + block.shiftX) * s, kGutter + it->pangoBaseline + it->shift);
        cairo_scale(cr, s, s);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout_line(cr, it->line);
        cairo_restore(cr);
    }
}

}  // namespace rt::text::detail
