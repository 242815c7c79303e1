// BitmapData and the display filters: pixel rules, rectangle operations, noise, and each filter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Filters.h"

namespace {

using rt::BitmapData;
using rt::Point;
using rt::Rect;

// NaN compares false with any number, so a bounds check written only as a rejection lets it
// through; the tables below pass it as a coordinate, a size and a filter setting.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sum of premultiplied alpha and premultiplied red over an image.
struct Mass {
    // Alpha counts whole opaque pixels and red stays on the 0 to 255 scale. One 0x80FF0000 pixel
    // adds about 0.502 to alpha and 128 to red.
    double alpha = 0, red = 0;
};
// Pixels are stored as ARGB with plain colour, so red is weighted by its own alpha here. Without
// that weight a nearly transparent red pixel would count as much as a solid one.
Mass massOf(const BitmapData& b) {
    Mass m;
    for (std::uint32_t p : b.pixels()) {
        double a = (p >> 24) / 255.0;
        m.alpha += a;
        m.red += a * ((p >> 16) & 0xFF);
    }
    return m;
}

// Each row builds an image filled with start, writes one pixel through one of the two setters, and
// reads it back both with and without alpha.
TEST(BitmapData, PixelAlphaRules) {
    struct Case {
        bool transparent;
        bool use32;
        std::uint32_t start, write, expect;
    };
    const Case cases[] = {
        {true, false, 0x80112233, 0xAABBCCDD, 0x80BBCCDD},  // setPixel keeps alpha, drops the top byte
        {true, true, 0x80112233, 0x40BBCCDD, 0x40BBCCDD},   // setPixel32 writes all 32 bits
        {false, true, 0x00112233, 0x40BBCCDD, 0xFFBBCCDD},  // opaque images stay opaque
        {false, false, 0x00112233, 0x00BBCCDD, 0xFFBBCCDD},
    };
    for (const Case& c : cases) {
        BitmapData b(3, 2, c.transparent, c.start);
        // An opaque image forces alpha to 255 from construction: start 0x00112233 reads back as
        // 0xFF112233.
        EXPECT_EQ(b.getPixel32(1, 1), c.transparent ? c.start : (c.start | 0xFF000000));
        auto v = b.version();
        if (c.use32) b.setPixel32(1, 1, c.write);
        else b.setPixel(1, 1, c.write);
        EXPECT_EQ(b.getPixel32(1, 1), c.expect);
        EXPECT_EQ(b.getPixel(1, 1), c.expect & 0xFFFFFF);
        // The version must grow after a write, but the size of the step is left open.
        EXPECT_GT(b.version(), v);
    }
    BitmapData b(2, 2, true, 0x12345678);
    auto v = b.version();
    // Four probes, one just past each edge of the 2x2 image. Writes there are dropped and reads
    // give 0, which differs from the fill colour, so a stray read of a real pixel would show.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
        b.setPixel32(x, y, 0xFFFFFFFF);
        EXPECT_EQ(b.getPixel32(x, y), 0u);
    }
    // A dropped write must not look like a change, so the version stays the same as well as the
    // pixels.
    EXPECT_EQ(b.version(), v);
    for (std::uint32_t p : b.pixels()) EXPECT_EQ(p, 0x12345678u);
}

TEST(BitmapData, FillRectClips) {
    struct Case {
        Rect r;
        int expectCount;
    };
    // Counts come from clipping to 4x4. {-2, -2, 4, 4} covers -2 to 2, so columns and rows 0 and 1
    // remain: 4 pixels. An infinite width fills the one row it spans, while a negative width or a
    // NaN coordinate fills nothing.
    const Case cases[] = {
        {{1, 1, 2, 2}, 4}, {{-2, -2, 4, 4}, 4}, {{3, 3, 10, 10}, 1}, {{-5, 0, 100, 1}, 4},
        {{4, 0, 2, 2}, 0}, {{0, 0, -1, 2}, 0},  {{kNaN, 0, 2, 2}, 0}, {{0, 0, INFINITY, 1}, 4},
    };
    for (const Case& c : cases) {
        BitmapData b(4, 4, true, 0);
        b.fillRect(c.r, 0x80FF0000);
        int n = 0;
        // The comparison binds tighter than the addition, so each matching pixel adds 1.
        for (std::uint32_t p : b.pixels()) n += p == 0x80FF0000;
        EXPECT_EQ(n, c.expectCount) << c.r.x << "," << c.r.y << " " << c.r.width << "x" << c.r.height;
    }
    BitmapData opaque(2, 2, false, 0);
    // The fill colour has alpha 0, yet the opaque image stores it with alpha 255; the colour
    // replaces the pixel and is not blended, or the image would stay black.
    opaque.fillRect(opaque.rect(), 0x00123456);
    EXPECT_EQ(opaque.getPixel32(1, 1), 0xFF123456u);
}

TEST(BitmapData, CopyPixelsClipsAndMerges) {
    // Each source pixel names its own position in its low byte, row in the high hex digit and
    // column in the low one: (x 2, y 1) holds 0x12. An expected value therefore tells which source
    // pixel was copied.
    BitmapData src(4, 4, true, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.setPixel32(x, y, 0xFF000000u | std::uint32_t(y * 16 + x));
    struct Case {
        Rect from;
        Point to;
        int probeX, probeY;
        std::uint32_t expect;
    };
    // A probe at p reads source p - to + from. In the first row (3, 3) - (2, 2) gives source (1,
    // 1), so 0x11; in the fifth, (0, 0) + (1, 1) + (1, 1) gives (2, 2), so 0x22. A NaN destination
    // copies nothing.
    const Case cases[] = {
        {{0, 0, 4, 4}, {2, 2}, 3, 3, 0xFF000011},   // partly off the destination
        {{0, 0, 4, 4}, {2, 2}, 1, 1, 0x00000000},   // untouched
        {{-2, -2, 4, 4}, {0, 0}, 2, 2, 0xFF000000},  // clipped source keeps relative position
        {{-2, -2, 4, 4}, {0, 0}, 1, 1, 0x00000000},
        {{1, 1, 2, 2}, {-1, -1}, 0, 0, 0xFF000022},
        {{0, 0, 4, 4}, {kNaN, 0}, 0, 0, 0x00000000},
    };
    for (const Case& c : cases) {
        BitmapData dst(4, 4, true, 0);
        dst.copyPixels(src, c.from, c.to);
        EXPECT_EQ(dst.getPixel32(c.probeX, c.probeY), c.expect) << c.from.x << " -> " << c.to.x;
    }

    // Source-over with non-premultiplied maths.
    struct Merge {
        std::uint32_t top, bottom, expect;
    };
    // Last row: both alphas are 128/255 = 0.502, so the result has 0.502 + 0.502 * 0.498 = 0.752,
    // or 0xC0. Red is 255 * 0.502 / 0.752 = 170 (0xAA) and blue gets the remaining 85 (0x55). The
    // division by the result's alpha is what keeps the colour unpremultiplied.
    const Merge merges[] = {
        {0x80FF0000, 0xFF0000FF, 0xFF80007F},
        {0x00FF0000, 0xFF0000FF, 0xFF0000FF},
        {0xFF00FF00, 0x800000FF, 0xFF00FF00},
        {0x80FF0000, 0x00000000, 0x80FF0000},
        {0x80FF0000, 0x800000FF, 0xC0AA0055},
    };
    for (const Merge& m : merges) {
        // The same pair is copied twice, so the blended result and the plain overwrite, which
        // takes over the top pixel's alpha too, can be told apart.
        BitmapData top(1, 1, true, m.top), dst(1, 1, true, m.bottom), plain(1, 1, true, m.bottom);
        dst.copyPixels(top, top.rect(), {0, 0}, true);
        plain.copyPixels(top, top.rect(), {0, 0}, false);
        EXPECT_EQ(dst.getPixel32(0, 0), m.expect) << std::hex << m.top << " over " << m.bottom;
        EXPECT_EQ(plain.getPixel32(0, 0), m.top);
    }

    // Overlapping copy within one image.
    BitmapData self = *src.clone();
    // Source and target overlap along the diagonal. A plain ascending copy would overwrite (1, 1)
    // and (2, 2) before reading them and carry 0x00 down to (3, 3); the expected 0x22 needs the
    // pixels as they were before the copy.
    self.copyPixels(self, {0, 0, 3, 3}, {1, 1});
    EXPECT_EQ(self.getPixel32(3, 3), 0xFF000022u);
    EXPECT_EQ(self.getPixel32(1, 1), 0xFF000000u);
}

TEST(BitmapData, CloneDisposeAndEmptyImages) {
    BitmapData a(3, 3, true, 0x11223344);
    auto c = a.clone();
    // Changing the original after cloning shows that the clone has its own pixels.
    a.setPixel32(0, 0, 0);
    EXPECT_EQ(c->getPixel32(0, 0), 0x11223344u);
    a.dispose();
    EXPECT_TRUE(a.disposed());
    EXPECT_EQ(a.width(), 0);
    EXPECT_EQ(a.height(), 0);
    EXPECT_TRUE(a.pixels().empty());

    // One dimension of zero or less empties both: a 0 by 7 image reports height 0, not 7.
    for (auto [w, h] : {std::pair{0, 0}, {-3, 5}, {5, -3}, {0, 7}}) {
        BitmapData e(w, h);
        EXPECT_EQ(e.width(), 0);
        EXPECT_EQ(e.height(), 0);
    }

    // Every operation is harmless on empty and disposed images and with NaN inputs.
    BitmapData empty(0, 0), full(4, 4, true, 0xFF336699);
    rt::BlurFilter blur(kNaN, 8, 3);
    rt::GlowFilter glow(0xFF, kNaN, 6, 6, kNaN);
    rt::DropShadowFilter shadow(kNaN, kNaN);
    // No map bitmap is assigned to this filter, so the loop below also runs it with that field at
    // its default.
    rt::DisplacementMapFilter disp;
    disp.scaleX = kNaN;
    disp.mapPoint = {kNaN, kNaN};
    rt::ColorMatrixFilter cm;
    cm.matrix[0] = kNaN;
    const rt::BitmapFilter* filters[] = {&blur, &glow, &shadow, &disp, &cm};
    // The three targets are a disposed image, an empty one and a 4x4 one. On the last pass img is
    // full itself, so the copies and filters also run with source and target being the same image.
    for (BitmapData* img : {&a, &empty, &full}) {
        img->setPixel(0, 0, 1);
        img->fillRect({kNaN, kNaN, kNaN, kNaN}, 0);
        img->copyPixels(a, {0, 0, 5, 5}, {0, 0}, true);
        img->copyPixels(full, {0, 0, kNaN, 5}, {0, 0});
        // Low is above high and both lie outside 0 to 255. On the 4x4 image this replaces the
        // pixels, so the results are not compared; the point is that the calls return.
        img->noise(1, 300, -20, 15, true);
        img->perlinNoise(kNaN, 0, 99, 3, true, false, 15, false, {{kNaN, INFINITY}});
        img->perlinNoise(1e-300, 1e300, 4, 3, true, true);
        img->colorTransform(img->rect(), {kNaN, 1, 1, 1, INFINITY, 0, 0, 0});
        for (const rt::BitmapFilter* f : filters) {
            img->applyFilter(full, full.rect(), {0, 0}, *f);
            img->applyFilter(a, {0, 0, 10, 10}, {kNaN, 0}, *f);
            // For the disposed and empty targets this output is 0x0, so the second apply below has
            // a 4x4 source and no room to write to.
            BitmapData out(img->width(), img->height());
            f->apply(*img, out);
            f->apply(full, out);
            (void)f->outputRect({kNaN, 0, 1, 1});
        }
    }
    // None of the calls may give a disposed or empty image its pixels back.
    EXPECT_TRUE(a.disposed());
    EXPECT_EQ(a.width(), 0);
    EXPECT_TRUE(empty.pixels().empty());
}

TEST(BitmapData, NoiseIsSeededAndHonoursChannels) {
    BitmapData a(16, 16), b(16, 16), c(16, 16);
    a.noise(42);
    b.noise(42);
    c.noise(43);
    EXPECT_EQ(a.pixels(), b.pixels());
    EXPECT_NE(a.pixels(), c.pixels());

    struct Case {
        unsigned channels;
        bool gray;
        int low, high;
    };
    // Gray overrides the choice among red, green and blue: the third row names only BLUE, yet all
    // three must be 100. Its low and high are equal, so it is also the row whose image must be
    // uniform.
    const Case cases[] = {
        {BitmapData::RED, false, 0, 255},
        {BitmapData::GREEN | BitmapData::ALPHA, false, 10, 20},
        {BitmapData::BLUE, true, 100, 100},
        {BitmapData::RED | BitmapData::GREEN | BitmapData::BLUE | BitmapData::ALPHA, true, 50, 60},
    };
    for (const Case& k : cases) {
        BitmapData img(32, 32);
        img.noise(7, k.low, k.high, k.channels, k.gray);
        bool varies = false;
        for (std::uint32_t p : img.pixels()) {
            // The order matches flags below, with alpha last because it follows another rule: an
            // unselected colour channel is 0, but unselected alpha is 255.
            std::uint32_t ch[4] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24};
            const unsigned flags[4] = {BitmapData::RED, BitmapData::GREEN, BitmapData::BLUE, BitmapData::ALPHA};
            for (int i = 0; i < 3; ++i) {
                bool chosen = k.gray || (k.channels & flags[i]);
                if (chosen) {
                    EXPECT_GE(ch[i], std::uint32_t(k.low));
                    EXPECT_LE(ch[i], std::uint32_t(k.high));
                } else {
                    EXPECT_EQ(ch[i], 0u);
                }
            }
            if (k.gray) {
                EXPECT_TRUE(ch[0] == ch[1] && ch[1] == ch[2]);
            }
            if (k.channels & BitmapData::ALPHA) {
                EXPECT_GE(ch[3], std::uint32_t(k.low));
                EXPECT_LE(ch[3], std::uint32_t(k.high));
            } else {
                EXPECT_EQ(ch[3], 255u);
            }
            varies = varies || p != img.pixels()[0];
        }
        // With low below high, some of the 1024 pixels must differ from the first; with low equal
        // to high, none may.
        EXPECT_EQ(varies, k.low != k.high);
    }
}

TEST(BitmapData, PerlinNoiseIsSeededTilesAndHonoursChannels) {
    // The argument order differs from perlinNoise, which takes stitch before fractal; both are
    // bools, so a swap would compile unnoticed. The 16 by 12 base size fits the 32 by 24 image
    // exactly twice along each axis, which suits stitching.
    auto make = [](int seed, bool fractal, unsigned channels, bool gray, bool stitch = false) {
        auto b = std::make_shared<BitmapData>(32, 24);
        b->perlinNoise(16, 12, 3, seed, stitch, fractal, channels, gray);
        return b;
    };
    const unsigned rgb = BitmapData::RED | BitmapData::GREEN | BitmapData::BLUE;
    for (bool fractal : {true, false}) {
        EXPECT_EQ(make(5, fractal, rgb, false)->pixels(), make(5, fractal, rgb, false)->pixels());
        EXPECT_NE(make(5, fractal, rgb, false)->pixels(), make(6, fractal, rgb, false)->pixels());
    }

    // Both images share seed 9 and the fractal setting, so their red channels can be compared
    // pixel by pixel.
    auto rgbImg = make(9, true, rgb, false), redOnly = make(9, true, BitmapData::RED, false);
    auto gray = make(9, false, rgb | BitmapData::ALPHA, true);
    bool channelsDiffer = false, alphaVaries = false;
    for (std::size_t i = 0; i < rgbImg->pixels().size(); ++i) {
        std::uint32_t p = rgbImg->pixels()[i], r = redOnly->pixels()[i], g = gray->pixels()[i];
        EXPECT_EQ(p >> 24, 255u);
        channelsDiffer = channelsDiffer || ((p >> 16) & 0xFF) != ((p >> 8) & 0xFF);
        // Green and blue were not requested and must be 0; the next check also covers the alpha
        // byte, which stays 255.
        EXPECT_EQ(r & 0xFFFF, 0u);
        EXPECT_EQ(r & 0xFFFF0000, p & 0xFFFF0000);  // the red channel does not depend on the others
        EXPECT_TRUE(((g >> 16) & 0xFF) == ((g >> 8) & 0xFF) && (g & 0xFF) == ((g >> 8) & 0xFF));
        // When ALPHA is chosen in gray mode, alpha carries noise too, instead of the fixed 255
        // seen in the colour image.
        alphaVaries = alphaVaries || (g >> 24) != (gray->pixels()[0] >> 24);
    }
    EXPECT_TRUE(channelsDiffer);
    EXPECT_TRUE(alphaVaries);

    // Stitched noise continues smoothly across the edges: the step from the last column to the
    // first is no bigger than the steps inside the image.
    auto stitched = make(3, true, BitmapData::RED, false, true);
    // The cast to int matters because the steps below can be negative; unsigned subtraction would
    // wrap round to a huge value.
    auto red = [&](int x, int y) { return int((stitched->getPixel(x, y) >> 16) & 0xFF); };
    int maxInner = 0, maxWrap = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x + 1 < 32; ++x) maxInner = std::max(maxInner, std::abs(red(x + 1, y) - red(x, y)));
        // Column 31 is next to column 0 when the image is repeated sideways, so this is the step
        // across the seam.
        maxWrap = std::max(maxWrap, std::abs(red(0, y) - red(31, y)));
    }
    EXPECT_LE(maxWrap, maxInner + 2);
}

TEST(Filters, ColorMatrix) {
    const std::array<double, 20> grey = {0.3086, 0.6094, 0.082, 0, 0, 0.3086, 0.6094, 0.082, 0, 0,
                                         0.3086, 0.6094, 0.082, 0, 0, 0, 0, 0, 1, 0};
    // Each row of five holds four multipliers and an offset on the 0 to 255 scale. For (200, 100,
    // 50), red is 2 * 200 + 50 = 450, clamped to 255, green is 100 - 300 = -200, clamped to 0, and
    // blue is multiplied by 0.
    std::array<double, 20> bright = {2, 0, 0, 0, 50, 0, 1, 0, 0, -300, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0};
    std::array<double, 20> nan = {};
    // Index 4 is the offset of the red row, and a NaN result must become 0. Index 18 is alpha's
    // own multiplier, kept at 1 so that the pixel stays opaque.
    nan[4] = kNaN;
    nan[18] = 1;
    struct Case {
        std::array<double, 20> m;
        std::uint32_t in, expect;
    };
    // Grey of (200, 100, 50): 0.3086 * 200 + 0.6094 * 100 + 0.082 * 50 = 126.76 -> 127.
    const Case cases[] = {
        {grey, 0x80C86432, 0x807F7F7F},
        {bright, 0xFFC86432, 0x80FF0000},  // clamped high and low; alpha halved (127.5 -> 128)
        {nan, 0xFF112233, 0xFF000000},
    };
    for (const Case& c : cases) {
        BitmapData src(1, 1, true, c.in), dst(1, 1, true, 0);
        rt::ColorMatrixFilter(c.m).apply(src, dst);
        EXPECT_EQ(dst.getPixel32(0, 0), c.expect) << std::hex << c.expect;
    }
    // The identity leaves pixels alone; applyFilter routes through the same code.
    BitmapData img(2, 2, true, 0x7F102030);
    // The image is both source and destination here, and the matrix is the grey one from the
    // table.
    img.applyFilter(img, img.rect(), {0, 0}, rt::ColorMatrixFilter(grey));
    EXPECT_EQ(img.getPixel32(1, 1), 0x7F1C1C1Cu);  // 0.3086*16 + 0.6094*32 + 0.082*48 = 28.4
}

TEST(Filters, BlurKeepsMassAndGrowsOutput) {
    BitmapData src(40, 40, true, 0), out(40, 40, true, 0);
    // The square lies 16 pixels from each edge, further than the blur reaches, so no mass is lost
    // off the image. Replacing the middle 4x4 with half alpha leaves 48 + 16 * 0.502, about 56
    // opaque pixels' worth.
    src.fillRect({16, 16, 8, 8}, 0xFFFF0000);
    src.fillRect({18, 18, 4, 4}, 0x80FF0000);
    rt::BlurFilter blur(6, 4, 2);
    blur.apply(src, out);
    Mass before = massOf(src), after = massOf(out);
    // The 2 percent margin leaves room for rounding to whole bytes in each pixel.
    EXPECT_NEAR(after.alpha, before.alpha, before.alpha * 0.02);
    EXPECT_NEAR(after.red, before.red, before.red * 0.02);
    // No dark fringe: every visible pixel stays pure red.
    for (std::uint32_t p : out.pixels())
        if (p >> 24) {
            // Averaging has to weight colour by alpha; otherwise the transparent black around the
            // square would pull red below 255.
            EXPECT_EQ(p & 0xFFFFFF, 0xFF0000u);
        }
    EXPECT_GT(out.getPixel32(14, 20) >> 24, 0u);  // spread outside the square
    // Blur 6 reaches 3 pixels per pass, so two passes reach 6, to column 10. Column 9 is the first
    // one that must stay empty.
    EXPECT_EQ(out.getPixel32(9, 20), 0u);         // but not further than the passes reach

    struct Case {
        double bx, by;
        int q;
        Rect expect;
    };
    // Each side grows by half the blur, rounded up, times the quality. For {6, 3, 2} that is 3 * 2
    // = 6 across and 2 * 2 = 4 down. In the last row quality 20 counts as 15, giving 3 * 15 = 45,
    // and the NaN blur adds nothing.
    const Case cases[] = {
        {4, 4, 1, {8, 18, 24, 24}}, {6, 3, 2, {4, 16, 32, 28}}, {1, 8, 3, {10, 8, 20, 44}},
        {8, 8, 0, {10, 20, 20, 20}}, {kNaN, 5, 20, {10, 20 - 45, 20, 20 + 90}},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::BlurFilter(c.bx, c.by, c.q).outputRect({10, 20, 20, 20}), c.expect);

    // quality <= 0 and blur <= 1 change nothing.
    for (auto f : {rt::BlurFilter(8, 8, 0), rt::BlurFilter(1, 0.5, 3)}) {
        // The output starts blank, so a filter with nothing to do must still copy the source
        // across.
        BitmapData same(40, 40, true, 0);
        f.apply(src, same);
        EXPECT_EQ(same.pixels(), src.pixels());
    }
}

TEST(Filters, GlowColoursAroundAnOpaqueSquare) {
    BitmapData src(30, 30, true, 0);
    src.fillRect({10, 10, 10, 10}, 0xFFFFFFFF);
    struct Case {
        bool inner, knockout;
        std::uint32_t centre;  // pixel in the middle of the square
        bool edgeInsideGreen;  // just inside the square's edge is tinted
        bool outsideGreen;     // just outside the square is tinted
    };
    const Case cases[] = {
        {false, false, 0xFFFFFFFF, false, true},
        {false, true, 0x00000000, false, true},
        {true, false, 0xFFFFFFFF, true, false},
        {true, true, 0x00000000, true, false},
    };
    for (const Case& c : cases) {
        BitmapData out(30, 30, true, 0);
        rt::GlowFilter(0x00FF00, 1, 6, 6, 2, 1, c.inner, c.knockout).apply(src, out);
        EXPECT_EQ(out.getPixel32(15, 15), c.centre);
        // The square covers columns 10 to 19, so column 10 is its first and column 8 lies two
        // pixels outside, within the glow's reach of 3.
        std::uint32_t edge = out.getPixel32(10, 15), outside = out.getPixel32(8, 15);
        // Tinted means visible, not plain white, and greener than red. The alpha test keeps a
        // knocked-out, transparent edge from counting.
        EXPECT_EQ(edge != 0xFFFFFFFF && (edge >> 24) > 0 && ((edge >> 8) & 0xFF) > ((edge >> 16) & 0xFF),
                  c.edgeInsideGreen)
            << std::hex << edge;
        EXPECT_EQ((outside >> 24) > 0 && (outside & 0xFFFFFF) == 0x00FF00, c.outsideGreen) << std::hex << outside;
    }
    // Blur 6 adds 3 pixels per side, so 10 becomes 16. An inner glow stays within the shape and
    // keeps the rectangle as it is.
    EXPECT_EQ(rt::GlowFilter(0, 1, 6, 6).outputRect({0, 0, 10, 10}), (Rect{-3, -3, 16, 16}));
    EXPECT_EQ(rt::GlowFilter(0, 1, 6, 6, 2, 1, true).outputRect({0, 0, 10, 10}), (Rect{0, 0, 10, 10}));
}

TEST(Filters, DropShadowOffsetsTheShadow) {
    BitmapData src(30, 30, true, 0);
    src.fillRect({10, 10, 5, 5}, 0xFFFFFFFF);
    struct Case {
        bool hide, knockout;
        std::uint32_t atSquare;
    };
    // The columns are hide then knockout, while the constructor takes knockout first. Hiding the
    // object reveals the black shadow beneath it; knockout clears the object's area, shadow
    // included.
    const Case cases[] = {{false, false, 0xFFFFFFFF}, {true, false, 0xFF000000}, {false, true, 0x00000000}};
    for (const Case& c : cases) {
        BitmapData out(30, 30, true, 0);
        rt::DropShadowFilter(4, 0, 0x000000, 1, 0, 0, 1, 1, false, c.knockout, c.hide).apply(src, out);
        // The square covers columns 10 to 14 and its shadow 14 to 18, so column 14 is the one they
        // share. With no blur the shadow ends sharply, and column 19 is empty.
        EXPECT_EQ(out.getPixel32(14, 12), c.atSquare);  // covered by both square and shadow
        EXPECT_EQ(out.getPixel32(17, 12), 0xFF000000u);  // shadow only, shifted 4 px right
        EXPECT_EQ(out.getPixel32(19, 12), 0u);
        EXPECT_EQ(out.getPixel32(12, 16), 0u);
    }
    // Angle 90 points down. The shadow moves to y 4 to 14 and blur 4 widens it by 2 per side, to x
    // -2 to 12 and y 2 to 16; joined with the original rectangle, the top returns to 0.
    EXPECT_EQ(rt::DropShadowFilter(4, 90, 0, 1, 4, 4).outputRect({0, 0, 10, 10}), (Rect{-2, 0, 14, 16}));
}

TEST(Filters, DisplacementShiftsAndFillsOutside) {
    BitmapData src(8, 8, true, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) src.setPixel32(x, y, 0xFF000000u | std::uint32_t(y << 8 | x));
    // Red 192 -> (192 - 128) * 8 / 256 = +2 in x; green 96 -> (96 - 128) * 16 / 256 = -2 in y.
    auto map = std::make_shared<BitmapData>(8, 8, true, 0xFFC06000);
    struct Case {
        rt::DisplacementMapFilter::Mode mode;
        int x, y;
        std::uint32_t expect;
    };
    using M = rt::DisplacementMapFilter::Mode;
    // Green holds the source row and blue the column. (3, 4) reads (5, 2), hence 0x0205. (7, 0)
    // would read (9, -2): Wrap turns that into (1, 6), Clamp into (7, 0), Ignore keeps the pixel's
    // own value, and Color gives the fill at half alpha.
    const Case cases[] = {
        {M::Wrap, 3, 4, 0xFF000205},   {M::Wrap, 7, 0, 0xFF000601},  {M::Clamp, 7, 0, 0xFF000007},
        {M::Ignore, 7, 0, 0xFF000007}, {M::Color, 7, 0, 0x800000FF}, {M::Color, 1, 5, 0xFF000303},
    };
    for (const Case& c : cases) {
        rt::DisplacementMapFilter f;
        f.mapBitmap = map;
        f.componentX = BitmapData::RED;
        f.componentY = BitmapData::GREEN;
        f.scaleX = 8;
        f.scaleY = 16;
        f.mode = c.mode;
        f.color = 0x0000FF;
        f.alpha = 0.5;
        BitmapData out(8, 8, true, 0);
        f.apply(src, out);
        EXPECT_EQ(out.getPixel32(c.x, c.y), c.expect) << int(c.mode) << " " << c.x << "," << c.y;
    }
    // Outside the map (moved away by mapPoint) nothing is displaced.
    rt::DisplacementMapFilter f;
    f.mapBitmap = map;
    // The map now starts at column 4. Pixel (1, 1) lies left of it and keeps its own value, while
    // (4, 1) reads (6, 1), the same +2 as in the table.
    f.mapPoint = {4, 0};
    f.scaleX = 8;
    BitmapData out(8, 8, true, 0);
    f.apply(src, out);
    EXPECT_EQ(out.getPixel32(1, 1), src.getPixel32(1, 1));
    EXPECT_EQ(out.getPixel32(4, 1), src.getPixel32(6, 1));
}

TEST(BitmapData, ColorTransformApplyFilterAndDrawHook) {
    BitmapData b(4, 4, true, 0x80402010);
    // Four multipliers are followed by four offsets, applied to columns 0 and 1. From 0x80402010,
    // red is 64 * 2 + 10 = 138 (0x8A), green is 32 * 0.5 = 16 and blue is 16 + 300, clamped to
    // 255.
    b.colorTransform({0, 0, 2, 4}, {2, 0.5, 1, 1, 10, 0, 300, -200});
    EXPECT_EQ(b.getPixel32(0, 0), 0x008A10FFu);  // alpha 128 - 200 clamps to 0 but colour is kept
    EXPECT_EQ(b.getPixel32(2, 0), 0x80402010u);

    // applyFilter crops the source rectangle and writes the result at destPoint.
    BitmapData src(4, 4, true, 0xFF112233), dst(6, 6, true, 0);
    // The source rectangle runs past the 4x4 image, so a 2x2 piece is left. It lands on (1, 1) to
    // (2, 2), and (3, 3) stays blank.
    dst.applyFilter(src, {2, 2, 4, 4}, {1, 1}, rt::ColorMatrixFilter());
    EXPECT_EQ(dst.getPixel32(1, 1), 0xFF112233u);
    EXPECT_EQ(dst.getPixel32(2, 2), 0xFF112233u);
    EXPECT_EQ(dst.getPixel32(3, 3), 0u);

    int calls = 0;
    // All zeros is not the identity, so the check after the first draw passes only if the hook
    // really received a matrix.
    rt::Matrix seen{0, 0, 0, 0, 0, 0};
    // The hook belongs to the class, not to one image, and it captures calls and seen by
    // reference.
    BitmapData::setDrawHook([&](BitmapData&, const rt::DisplayObject&, const rt::Matrix& m) {
        ++calls;
        seen = m;
    });
    const auto& obj = *reinterpret_cast<const rt::DisplayObject*>(&src);  // the hook never touches it
    rt::Matrix m{2, 0, 0, 2, 5, 5};
    // Without a matrix argument, the hook must be given the identity.
    b.draw(obj);
    EXPECT_TRUE(seen.isIdentity());
    b.draw(obj, &m);
    EXPECT_EQ(seen, m);
    // Removing the hook keeps later draws from writing to locals that are gone once this test
    // ends. The draw that follows must then leave the count at 2.
    BitmapData::setDrawHook(nullptr);
    b.draw(obj);
    EXPECT_EQ(calls, 2);
}

}  // namespace
