// The image filters: each against its reference picture, plus the properties that matter (blocks,
// borders left alone, alpha kept, the input never changed, no division by zero) and the glow.
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "RefImage.h"
#include "WebgameFixture.h"
#include "game/webgame/utils/DisplayObjectFilter.h"
#include "runtime/display/Filters.h"
#include "runtime/display/Sprite.h"
#include "runtime/tween/Property.h"

using namespace game::webgame;
using F = DisplayObjectFilter;

namespace webgame_test {
namespace {

// A 128 x 96 picture with smooth and hard edges, fine detail and a corner that fades out.
std::shared_ptr<rt::BitmapData> testPicture() {
    auto img = std::make_shared<rt::BitmapData>(128, 96, true, 0);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x) {
            std::uint32_t r = 90 + y, g = 170 + y / 2, b = 230 - x / 3, a = 255;
            double tx = (x - 40) / 22.0, ty = (y - 48) / 26.0, d = tx * tx + ty * ty;
            if (d <= 1) r = g = b = d > 0.8 ? 170 : 255;                      // a tooth with a grey rim
            if ((x - 88) * (x - 88) + (y - 30) * (y - 30) <= 14 * 14) r = 231, g = 76, b = 60;
            if (y >= 70 && y < 80 && x >= 60) r = 60, g = 198, b = 90;          // a green bar
            if (x < 16 && y < 16) r = g = b = ((x / 4 + y / 4) % 2) ? 255 : 30; // a chequer
            if (x >= 100 && y >= 60) a = std::uint32_t(255 * (127 - x) / 27);   // fading corner
            img->setPixel32(x, y, (a << 24) | (r << 16) | (g << 8) | b);
        }
    return img;
}

std::shared_ptr<rt::Sprite> toothSprite() {
    auto s = std::make_shared<rt::Sprite>();
    auto& g = s->graphics();
    g.beginFill(0xBFE8FF);
    g.drawRect(0, 0, 120, 90);
    g.lineStyle(4, 0x2B2B3A);
    g.beginFill(0xFFFFFF);
    g.drawEllipse(20, 10, 56, 70);
    g.lineStyle();
    g.beginFill(0xE74C3C);
    g.drawCircle(92, 30, 16);
    g.endFill();
    return s;
}

bool samePixels(const rt::BitmapData& a, const rt::BitmapData& b) {
    return a.width() == b.width() && a.height() == b.height() && a.pixels() == b.pixels();
}

}  // namespace

TEST_F(WebgameTest, EachFilterMatchesItsReferencePicture) {
    auto pic = testPicture();
    auto original = pic->clone();
    ASSERT_TRUE(matchesReference(*pic, "input"));
    struct Case {
        const char* name;
        std::function<F::Image()> run;
    };
    const Case cases[] = {
        {"mosaic", [&] { return F::mosaicFilter(*pic, 8); }},
        {"mosaic2", [&] { return F::mosaicFilter2(*toothSprite(), 0.2); }},
        {"noise", [&] { rt::Random::global().seed(3); return F::noiseFilter(*pic, 40); }},
        {"sketch", [&] { return F::sketchFilter(*pic, 10); }},
        {"watercolor", [&] { return F::waterColorFilter(*pic, 12, 12); }},
        {"diffuse", [&] { return F::diffuseFilter(*pic, 8, 8); }},
        {"spherize", [&] { return F::spherizeFilter(*pic, 64, 48); }},
        {"pinch", [&] { return F::pinchFilter(*pic, 64, 48); }},
        {"lighting", [&] { return F::lightingFilter(*pic, 40, 40, 60); }},
        {"threshold", [&] { return F::thresholdFilter(*pic); }},
        {"oilpainting", [&] { return F::oilPaintingFilter(*pic, 2, 12); }},
        {"oldpicture", [&] { return F::oldPictureFilter(*pic); }},
        {"negative", [&] {
             auto out = pic->clone();
             out->applyFilter(*pic, pic->rect(), {0, 0}, rt::ColorMatrixFilter(F::DIGITAL_NEGATIVE_MATRIX));
             return out;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = c.run();
        ASSERT_TRUE(out);
        EXPECT_TRUE(matchesReference(*out, std::string("filter-") + c.name));
        EXPECT_TRUE(samePixels(*pic, *original)) << "the input changed";
    }
}

TEST(FilterProperties, MosaicBlocksAverageTheirOwnPixels) {
    rt::BitmapData img(7, 7, false);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) img.setPixel(x, y, std::uint32_t(x * 30) << 16 | std::uint32_t(y * 30) << 8);
    auto out = F::mosaicFilter(img, 5);
    // Blocks 5x5, 2x5, 5x2 and 2x2, each filled with its own average (cut to whole numbers).
    EXPECT_EQ(out->getPixel32(0, 0), 0xFF3C3C00u);
    EXPECT_EQ(out->getPixel32(4, 4), 0xFF3C3C00u);
    EXPECT_EQ(out->getPixel32(5, 0), 0xFFA53C00u);
    EXPECT_EQ(out->getPixel32(0, 6), 0xFF3CA500u);
    EXPECT_EQ(out->getPixel32(6, 6), 0xFFA5A500u);

    // With an alpha channel the blocks keep their average alpha and stay visible.
    rt::BitmapData clear(4, 4, true, 0x80FF0000);
    clear.setPixel32(0, 0, 0x00000000);
    auto soft = F::mosaicFilter(clear, 4);
    EXPECT_EQ(soft->getPixel32(3, 3), 0x78EF0000u);
    // A block of zero or less is one pixel, never a division by zero.
    EXPECT_TRUE(samePixels(*F::mosaicFilter(img, 0), img));
}

TEST(FilterProperties, ThresholdEnds) {
    auto pic = testPicture();
    auto none = F::thresholdFilter(*pic, 255);
    for (auto p : none->pixels()) ASSERT_EQ(p, 0xFF000000u);
    rt::BitmapData opaque(3, 1, false);
    opaque.setPixel(0, 0, 0x000000);
    opaque.setPixel(1, 0, 0x000001);
    opaque.setPixel(2, 0, 0x808080);
    auto all = F::thresholdFilter(opaque, -20);  // clamped to 0
    EXPECT_EQ(all->getPixel32(0, 0), 0xFF000000u);
    EXPECT_EQ(all->getPixel32(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(all->getPixel32(2, 0), 0x00FFFFFFu);
}

TEST(FilterProperties, RemapsLeaveTheLastRowAndColumnAndNeverDivideByZero) {
    auto pic = testPicture();
    const std::function<F::Image()> runs[] = {
        [&] { return F::sketchFilter(*pic); },          [&] { return F::spherizeFilter(*pic, 64, 48); },
        [&] { return F::pinchFilter(*pic, 64, 48); },   [&] { return F::spherizeFilter(*pic, 0, 0); },
        [&] { return F::spherizeFilter(*pic, -5, -9); }, [&] { return F::pinchFilter(*pic, 0, 0, 1e9); },
    };
    for (auto& run : runs) {
        auto out = run();
        for (int x = 0; x < 128; ++x) ASSERT_EQ(out->getPixel32(x, 95), pic->getPixel32(x, 95));
        for (int y = 0; y < 96; ++y) ASSERT_EQ(out->getPixel32(127, y), pic->getPixel32(127, y));
        for (int y = 0; y < 95; ++y)
            for (int x = 0; x < 127; ++x) ASSERT_EQ(out->getPixel32(x, y) >> 24, pic->getPixel32(x, y) >> 24);
    }
    // At the target itself the spherize radius is 0 / 0 with a target at the origin.
    EXPECT_EQ(F::spherizeFilter(*pic, 0, 0)->getPixel(0, 0), pic->getPixel(0, 0));
    EXPECT_EQ(F::lightingFilter(rt::BitmapData(0, 0), 0, 0)->width(), 0);
}

TEST(FilterProperties, ColourMatricesKeepAlphaAndEmbossKernel) {
    rt::BitmapData px(1, 1, true, 0x64102030);
    rt::BitmapData out(1, 1, true, 0);
    out.applyFilter(px, px.rect(), {0, 0}, rt::ColorMatrixFilter(F::DIGITAL_NEGATIVE_MATRIX));
    EXPECT_EQ(out.getPixel32(0, 0), 0x64EFDFCFu);
    out.applyFilter(px, px.rect(), {0, 0}, rt::ColorMatrixFilter(F::GRAY_SCALE_MATRIX));
    EXPECT_EQ(out.getPixel32(0, 0) >> 24, 0x64u);
    EXPECT_EQ(F::oldPictureFilter(px)->getPixel32(0, 0) >> 24, 80u);  // alpha x 0.8
    EXPECT_EQ(F::getEmbossMatrix(2), (F::Kernel{-2, -1, 0, -1, 1, 1, 0, 1, 2}));
    EXPECT_EQ(F::EDGE_DETECT_MATRIX[4], 4);
    EXPECT_EQ(F::SHARPEN_MATRIX[4], 5);
}

TEST(FilterProperties, NoiseIsBoundedAndOilPaintUsesTheWholeWindow) {
    rt::Random::global().seed(11);
    rt::BitmapData grey(40, 40, true, 0x80808080);
    auto noisy = F::noiseFilter(grey, 10);
    int changed = 0;
    for (auto p : noisy->pixels()) {
        int r = int((p >> 16) & 0xFF);
        ASSERT_GE(r, 0x80 - 10);
        ASSERT_LT(r, 0x80 + 10);
        ASSERT_EQ(p >> 24, 0x80u);
        ASSERT_EQ((p >> 16) & 0xFF, p & 0xFF);  // one value for the three channels
        changed += r != 0x80;
    }
    EXPECT_GT(changed, 1000);
    // A bright bottom row under a dark image: a two-pixel brush on the bottom row sees two dark
    // rows above and the bright row itself, so it turns dark. Its left neighbours were painted
    // dark already and count in the dark class, with their own (bright) colour.
    rt::BitmapData rows(5, 5, false, 0xFF202020);
    for (int x = 0; x < 5; ++x) rows.setPixel(x, 4, 0xF0F0F0);
    auto oil = F::oilPaintingFilter(rows, 2, 8);
    EXPECT_EQ(oil->getPixel(0, 4), 0x202020u);
    EXPECT_EQ(oil->getPixel(2, 4), 0x424242u);  // (10 x 0x20 + 2 x 0xF0) / 12
    EXPECT_EQ(F::oilPaintingFilter(rows, -3, -1)->getPixel(2, 4), 0xF0F0F0u);  // brush of its own pixel
}

TEST_F(WebgameTest, MosaicOfAnObjectClampsItsScale) {
    auto obj = toothSprite();
    auto one = F::mosaicFilter2(*obj, 0);  // works as 0.0001: one reduced pixel
    ASSERT_EQ(one->width(), int(obj->width()));
    ASSERT_EQ(one->height(), int(obj->height()));
    // One block of one colour (the renderer leaves a sliver of the top-left edge uncovered).
    std::map<std::uint32_t, int> colours;
    for (auto p : one->pixels())
        if (p >> 24) ++colours[p];
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_GT(colours.begin()->second, int(one->pixels().size() * 9 / 10));
    auto full = F::mosaicFilter2(*obj, 3);  // works as 1: the object as it is drawn
    EXPECT_EQ(full->getPixel(92, 30), 0xE74C3Cu);
    EXPECT_EQ(full->getPixel(48, 45), 0xFFFFFFu);
    EXPECT_EQ(full->getPixel(5, 5), 0xBFE8FFu);
}

TEST_F(WebgameTest, GrayReplacesFiltersAndTheGlowPulsesUntilRemoved) {
    auto obj = toothSprite();
    root->addChild(obj);
    obj->setFilters({std::make_shared<rt::BlurFilter>(), std::make_shared<rt::GlowFilter>()});
    F::gray(*obj);
    ASSERT_EQ(obj->filters().size(), 1u);
    auto* cm = dynamic_cast<rt::ColorMatrixFilter*>(obj->filters()[0].get());
    ASSERT_TRUE(cm);
    EXPECT_EQ(cm->matrix, F::GRAY_SCALE_MATRIX);

    obj->setFilters({});
    F::gradualGlow(obj, 4, 20, 0xFFD400, 0.8, 3, true);
    auto blur = [&] { return rt::tween::glowOf(*obj) ? rt::tween::glowOf(*obj)->blurX : -1.0; };
    driver.runFrames(framesFor(0.1) + 1);
    EXPECT_EQ(blur(), 20);
    const rt::GlowFilter* g = rt::tween::glowOf(*obj);
    EXPECT_EQ(g->color, 0xFFD400u);
    EXPECT_DOUBLE_EQ(g->alpha, 0.8);
    EXPECT_TRUE(g->inner);
    double low = 100, high = 0;
    for (int i = 0; i < framesFor(4); ++i) {
        driver.runFrames(1);
        low = std::min(low, blur());
        high = std::max(high, blur());
    }
    EXPECT_EQ(low, 4);
    EXPECT_EQ(high, 20);
    F::removeGradualGlow(obj);
    driver.runFrames(framesFor(0.1) + 1);
    EXPECT_FALSE(rt::tween::glowOf(*obj));
    EXPECT_FALSE(rt::tween::Tween::isTweening(obj));
}

}  // namespace webgame_test
