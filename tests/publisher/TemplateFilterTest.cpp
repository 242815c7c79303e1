// The interstitial template's element filters held to what draws in bounded time and memory, and
// picture names with sub-folders asked for as written but never outside the uploads folder.
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "PublisherViewFixture.h"
#include "game/publisher/construct/InterstitialTemplate.h"
#include "game/publisher/utils/Path.h"
#include "runtime/core/Log.h"
#include "runtime/display/Filters.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"
#include "support/LoopbackServer.h"

namespace {

namespace tpl = game::publisher::interstitial;
using game::publisher::Path;
using L = tpl::FilterLimits;

// Blur, quality, distance and strength of a glow or shadow, whichever the filter is.
struct Knobs {
    // The case table and knobsOf fill this struct by position, in the order blurX, blurY,
    // strength, distance, quality. Swapping two of the doubles would still compile, but would
    // compare the wrong values.
    double blurX = 0, blurY = 0, strength = 0, distance = 0;
    int quality = 0;
};
// Tries the two filter types in turn and copies the fields into one form, so that a single table
// can check both. A glow has no distance, so 0 stands in for it. Another type fails the test but
// returns zeros, so the caller runs on.
Knobs knobsOf(const rt::BitmapFilter& f) {
    if (auto* g = dynamic_cast<const rt::GlowFilter*>(&f)) return {g->blurX, g->blurY, g->strength, 0, g->quality};
    if (auto* d = dynamic_cast<const rt::DropShadowFilter*>(&f))
        return {d->blurX, d->blurY, d->strength, d->distance, d->quality};
    ADD_FAILURE() << "not a glow or shadow";
    return {};
}

// Pastes the array text unescaped into an object under the key filtersArr, so the text must be
// valid JSON by itself: "[]" becomes {"filtersArr":[]}.
rt::FilterList parse(const std::string& filtersArr) {
    return tpl::filtersOf(rt::Value::parse(R"({"filtersArr":)" + filtersArr + "}"));
}

TEST(TemplateFilter, ValuesHeldToLimits) {
    struct Case {
        const char* name;
        const char* filtersArr;
        // Fields the JSON leaves out are expected at their defaults: blur 6 and strength 2 for a
        // glow, blur 4 and strength 1 for a shadow.
        Knobs expected;
    };
    // The lower ends differ: a distance of -1e9 stops at -MAX_DISTANCE, a strength of -4 at 0 and
    // a quality of 0 at 1.
    const Case cases[] = {
        {"glow at the old maxima", R"([{"type":"glow","blurX":255,"blurY":255,"quality":15,"strength":255}])",
         {L::MAX_BLUR, L::MAX_BLUR, L::MAX_STRENGTH, 0, L::MAX_QUALITY}},
        {"shadow far out", R"([{"type":"shadow","distance":1000,"blurX":255,"blurY":255,"quality":15}])",
         {L::MAX_BLUR, L::MAX_BLUR, 1, L::MAX_DISTANCE, L::MAX_QUALITY}},
        {"shadow far out the other way, values as text",
         R"([{"type":"shadow","distance":"-1e9","blurX":"1e300","quality":"15","strength":"-4"}])",
         {L::MAX_BLUR, 4, 0, -L::MAX_DISTANCE, L::MAX_QUALITY}},
        {"ordinary values kept", R"([{"type":"glow","blurX":8,"blurY":3,"quality":2,"strength":1.5}])",
         {8, 3, 1.5, 0, 2}},
        {"quality zero still blurs once", R"([{"type":"glow","quality":0}])", {6, 6, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto filters = parse(c.filtersArr);
        // Fatal on a mismatch, because filters[0] is read next and an empty list has no such
        // element.
        ASSERT_EQ(filters.size(), 1u);
        Knobs k = knobsOf(*filters[0]);
        EXPECT_DOUBLE_EQ(k.blurX, c.expected.blurX);
        EXPECT_DOUBLE_EQ(k.blurY, c.expected.blurY);
        EXPECT_DOUBLE_EQ(k.strength, c.expected.strength);
        EXPECT_DOUBLE_EQ(k.distance, c.expected.distance);
        EXPECT_EQ(k.quality, c.expected.quality);
    }
}

TEST(TemplateFilter, LongListCutWithOneLogLine) {
    rt::LogCapture log;
    std::string arr = "[";
    // Even entries are shadows and odd ones glows, with a comma before each but the first.
    for (int i = 0; i < 40; ++i) arr += std::string(i ? "," : "") + (i % 2 ? R"({"type":"glow"})" : R"({"type":"shadow"})");
    // This makes 41 entries, so the exact size expected below can only be met while MAX_FILTERS is
    // at most 41.
    auto filters = parse(arr + R"(,{"type":"blur"}])");
    EXPECT_EQ(filters.size(), L::MAX_FILTERS);
    // Counts the matching lines instead of looking for one, so a message for each dropped entry
    // would fail.
    int lines = 0;
    for (const auto& line : log.lines())
        if (line.find("[VOBRELIX] ") != std::string::npos && line.find("filters") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

// Flushes first so that pending drawing has reached memory. The stride is in bytes, so the row is
// added to the byte pointer before the cast, and x then counts whole 32-bit pixels. The caller
// keeps x and y inside the surface.
std::uint32_t pixelAt(const rt::render::Renderer& r, int x, int y) {
    cairo_surface_t* s = r.surface();
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    return reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(s))[x];
}

// A 256-unit square drawn 1:1 in the middle of a 1365 x 768 stage with the template's filters: the
// renderer's images stay a small multiple of the element's own, and the glow or shadow still shows.
TEST(TemplateFilter, HostileFiltersDrawOnBoundedImages) {
    constexpr int kSide = 256, kX = 550, kY = 250;
    struct Case {
        const char* name;
        const char* filtersArr;
        int probeX, probeY;  // a stage pixel outside the square that the effect colours
    };
    const std::string big = R"("blurX":255,"blurY":255,"quality":15,"strength":255)";
    const std::string glow = R"({"type":"glow",)" + big + "}";
    const std::string shadow = R"({"type":"shadow","distance":1000,)" + big + "}";
    // The cases keep c_str() pointers into these strings, so the vector must outlive them and stay
    // unchanged.
    const std::vector<std::string> arrays = {"[" + glow + "]", "[" + shadow + "]", "[" + shadow + "," + glow + "]",
                                             "[" + glow + "," + glow + "," + shadow + "," + glow + "," + shadow + "]"};
    // The square covers x 550 to 806 and y 250 to 506. The glow is probed at (546, 378), left of
    // it, and the lone shadow at (810, 510), past its lower right corner.
    const Case cases[] = {
        {"glow", arrays[0].c_str(), kX - 4, kY + kSide / 2},
        {"shadow", arrays[1].c_str(), kX + kSide + 4, kY + kSide + 4},
        {"shadow then glow", arrays[2].c_str(), kX - 4, kY + kSide / 2},
        {"a long list", arrays[3].c_str(), kX - 4, kY + kSide / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Stage stage(1365, 768);
        auto element = std::make_shared<rt::Sprite>();
        element->graphics().beginFill(0x2040C0);
        element->graphics().drawRect(0, 0, kSide, kSide);
        element->graphics().endFill();
        element->setX(kX);
        element->setY(kY);
        element->setFilters(parse(c.filtersArr));
        stage.addChild(element);

        // A new renderer for each case keeps the images of one case out of the next one's counts.
        rt::render::Renderer renderer(1365, 768);
        renderer.render(stage);
        const auto stats = renderer.stats();
        EXPECT_EQ(stats.groupsRendered, 1u);
        // The element's own raster and its filtered image: the latter at most 1024 x 1024 (an
        // unbounded glow made a 4096 x 4096 one, the shadow far larger).
        const std::size_t own = std::size_t(kSide) * kSide * 4;
        // The bound is 262,144 + 4,194,304 = 4,456,448 bytes; a 4096 x 4096 image alone would take
        // 67,108,864.
        EXPECT_LE(stats.cacheBytes, own + std::size_t(1024) * 1024 * 4);
        // Keeps the memory bound from being met by simply dropping the effect: the probed pixel
        // must differ from opaque white.
        EXPECT_NE(pixelAt(renderer, c.probeX, c.probeY), 0xFFFFFFFFu) << "the effect did not show";
    }
}

TEST(TemplatePictureName, SubFoldersKeptDotSegmentsDropped) {
    struct Case {
        const char* id;
        const char* name;  // what follows "images/uploads/"
        bool logged;       // the name tried to leave the folder
    };
    // Dot segments are dropped, not resolved, so "2024/../../../etc/passwd" keeps its 2024. A
    // percent sign is itself escaped, so "%2e%2e" stays literal text after one decoding. A doubled
    // slash inside a name is closed up silently, while a leading slash or a "." segment is logged.
    const Case cases[] = {
        {"i.png", "i.png", false},
        {"2024/i.png", "2024/i.png", false},
        {"2024/05/icon 1.png", "2024/05/icon%201.png", false},
        {"a?b/c#d&e.png", "a%3Fb/c%23d%26e.png", false},
        {"a//b.png", "a/b.png", false},
        {"%2e%2e/x.png", "%252e%252e/x.png", false},
        {"..\\x.png", "..%5Cx.png", false},
        {"...png", "...png", false},
        {"../secret.png", "secret.png", true},
        {"2024/../../../etc/passwd", "2024/etc/passwd", true},
        {"/etc/passwd", "etc/passwd", true},
        {"a/./b.png", "a/b.png", true},
        {"..", "", true},
    };
    Path::baseAddress() = "http://127.0.0.1:9/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Made anew for each name, so that a line logged for one case does not count for the next.
        rt::LogCapture log;
        EXPECT_EQ(Path::icon(c.id), std::string("http://127.0.0.1:9/images/uploads/") + c.name);
        EXPECT_EQ(log.contains("[VOBRELIX] "), c.logged);
    }
    // The base address is shared state that later tests would otherwise inherit. The checks above
    // are not fatal, so this line is reached even when they fail.
    Path::resetForTests();
}

class TemplatePictureFetch : public pubtest::PublisherViewTest {};

// The picture of a sub-folder name arrives from that sub-folder of the service.
TEST_F(TemplatePictureFetch, SubFolderNameFetchedAsWritten) {
    testsupport::LoopbackServer server;
    server.on("GET", "/images/uploads/2024/i.png",
              testsupport::Reply::bytes(pubtest::picturePNG(8, 0xFF336699), "image/png"));
    // Must be set before Path::icon builds the address to fetch.
    Path::baseAddress() = server.baseUrl();
    std::shared_ptr<rt::BitmapData> got;
    rt::net::PictureLoader::instance().loadFromUrl(
        Path::icon("2024/i.png"), [&](std::shared_ptr<rt::BitmapData> bmd, const std::string&) { got = bmd; });
    const bool arrived = waitFor([&] { return got != nullptr; }, 400);
    // Reset before the assertion, which leaves the test at once on failure and would skip it.
    Path::resetForTests();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(got->width(), 8);
    // Exactly one request is allowed, so a second try at another address would fail too; the next
    // line also needs that entry to exist.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/images/uploads/2024/i.png");
}

}  // namespace
