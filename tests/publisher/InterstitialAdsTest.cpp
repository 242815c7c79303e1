// The publisher interstitial: the screen ratio, the nearest creative and picture, the template's
// layout and limits, showing over a stage with its children hidden and restored, both presses,
// "data.jst", and the ways out when pictures are missing or the template misplaces the close button.
#include <gtest/gtest.h>

#include <cmath>

#include "game/publisher/InterstitialAds.h"
#include "game/publisher/construct/InterstitialTemplate.h"
#include "publisher/PublisherViewFixture.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/TextField.h"
#include "runtime/net/Http.h"
#include "runtime/storage/LengthPrefixed.h"
#include "support/LoopbackServer.h"

namespace {

using game::publisher::InterstitialAds;
using game::publisher::VobRelix;
namespace tpl = game::publisher::interstitial;

// The ratio is the screen's proportion relative to 4:3, in percent. For 1920 x 1080 it is 1.778 /
// 1.333 = 1.333, giving 133. For 2340 x 1080 it is 162.5, which gives 162 and is not rounded up.
TEST(InterstitialTemplate, ScreenRatiosOfTheFiveShapes) {
    struct Case {
        double w, h;
        int ratio, builtIn;
    } cases[] = {{1024, 768, 100, 150}, {1280, 800, 120, 150}, {1920, 1080, 133, 177},
                 {2160, 1080, 150, 177}, {2340, 1080, 162, 177}};
    for (const auto& c : cases) {
        // The stage's own proportions cancel out.
        EXPECT_EQ(tpl::screenRatio(c.w, c.h, 1365, 768), c.ratio) << c.w << " x " << c.h;
        EXPECT_EQ(tpl::screenRatio(c.w, c.h, 1280, 768), c.ratio) << c.w << " x " << c.h;
        // Built-in pictures come in two shapes, 150 and 177. The choice is a threshold and not the
        // nearest value: 133 is closer to 150 but takes 177, while 120 still takes 150.
        EXPECT_EQ(tpl::builtInRatio(c.ratio), c.builtIn);
    }
    // A screen without a size falls back to 100 instead of dividing by zero.
    EXPECT_EQ(tpl::screenRatio(0, 0, 1365, 768), 100);
}

// On a tie the later entry wins: 120 and 146 are both 13 away from 133, and index 1 is chosen
// whichever comes first. An empty list gives -1, which callers must not use as an index.
TEST(InterstitialTemplate, NearestRatioSearchedFromTheEnd) {
    struct Case {
        std::vector<int> ratios;
        int target, index;
    } cases[] = {{{100, 133, 177}, 133, 1}, {{100, 133, 177}, 100, 0}, {{120, 146}, 133, 1},
                 {{146, 120}, 133, 1},      {{2000, 3000}, 133, 0},    {{}, 133, -1},
                 {{133, 133}, 133, 1}};
    for (const auto& c : cases) EXPECT_EQ(tpl::nearestIndex(c.ratios, c.target), c.index) << c.target;
    // A ratio is read from digits that follow an underscore and end at the extension. Digits
    // without the underscore, or mixed with letters as in 1a0, give 0, meaning that the address
    // names no ratio.
    struct Address {
        const char* address;
        int ratio;
    } addresses[] = {{"http://x/close_177.png", 177}, {"http://x/frame150.jpeg", 0}, {"frame_1a0.png", 0},
                     {"x.png", 0}, {"http://x/f_133.gif", 133}};
    for (const auto& a : addresses) EXPECT_EQ(tpl::ratioOfAddress(a.address), a.ratio) << a.address;
}

// Templates are laid out on a canvas of 1280 x 960. Filling 80 percent gives 1024 x 768, and
// centring leaves (1280 - 1024) / 2 = 128 and (960 - 768) / 2 = 96 before the offsets of 5 and -6
// are added.
TEST(InterstitialTemplate, FrameBoxAndLimits) {
    auto box = tpl::frameBox(rt::Value::parse(
        R"({"fill_width":80,"fill_height":80,"x_align":"center","y_align":"center","x_offset":5,"y_offset":-6})"));
    EXPECT_DOUBLE_EQ(box.width, 1024);
    EXPECT_DOUBLE_EQ(box.height, 768);
    EXPECT_DOUBLE_EQ(box.x, 128 + 5);
    EXPECT_DOUBLE_EQ(box.y, 96 - 6);
    auto wild = tpl::frameBox(rt::Value::parse(R"({"fill_width":500,"fill_height":-3,"x_align":"right","x_offset":"x"})"));
    // Percentages are held between 1 and 100, so 500 becomes the full 1280. The height of -3
    // becomes 1 percent of 960, which is 9.6, cut to 9. Aligned right, a box of full width starts
    // at 0, and the offset "x" is not a number and adds nothing.
    EXPECT_DOUBLE_EQ(wild.width, 1280);
    EXPECT_DOUBLE_EQ(wild.height, 9);
    EXPECT_DOUBLE_EQ(wild.x, 0);
    auto empty = tpl::frameBox(rt::Value());
    // A template without any fields fills the whole width.
    EXPECT_DOUBLE_EQ(empty.width, 1280);

    rt::TextField field;
    // Numbers from a template are brought into range instead of being refused: alpha 7 becomes 1,
    // x of 1e9 becomes 5000 and size 900 becomes 200.
    tpl::applyElementFields(field, rt::Value::parse(
        R"({"alpha":7,"x":1e9,"text":"Hi","size":900,"color":255,"bold":true,"parent":"x","name":"y","mouseEnabled":true})"));
    EXPECT_DOUBLE_EQ(field.alpha(), 1);
    EXPECT_DOUBLE_EQ(field.x(), 5000);
    EXPECT_EQ(field.text(), "Hi");
    EXPECT_DOUBLE_EQ(field.defaultTextFormat().size, 200);
    EXPECT_EQ(field.defaultTextFormat().color, 255u);
    EXPECT_TRUE(field.defaultTextFormat().bold);
    // The template's "name" is not copied. Children are looked up by name, so a template must not
    // be able to rename them.
    EXPECT_EQ(field.name(), "");

    auto filters = tpl::filtersOf(rt::Value::parse(
        R"({"filtersArr":[{"type":"glow"},{"type":"blur"},{"type":"shadow","distance":null,"color":16}, 3]})"));
    // Of the four entries, the blur is not a supported type and the bare 3 is not an object. Both
    // are skipped without losing the entries around them.
    ASSERT_EQ(filters.size(), 2u);
    auto glow = std::dynamic_pointer_cast<rt::GlowFilter>(filters[0]);
    ASSERT_TRUE(glow);
    // The glow entry gives nothing but its type, so these are the defaults: 16711680 is 0xFF0000,
    // pure red, with strength 2.
    EXPECT_EQ(glow->color, 16711680u);
    EXPECT_DOUBLE_EQ(glow->strength, 2);
    auto shadow = std::dynamic_pointer_cast<rt::DropShadowFilter>(filters[1]);
    ASSERT_TRUE(shadow);
    // A null distance counts as missing and leaves the default of 4, while the colour given beside
    // it is still used.
    EXPECT_DOUBLE_EQ(shadow->distance, 4);
    EXPECT_EQ(shadow->color, 16u);
}

// Shared setup for the view tests: data() builds an answer as the service would send it, make() an
// interstitial for a chosen screen ratio, and screen() the layers it has to hide and bring back.
// Clicks and events are recorded so that tests can check their content and order.
class InterstitialAdsTest : public pubtest::PublisherViewTest {
protected:
    // Builds one game with creatives for three ratios and a template for a centred frame of 80
    // percent, which is 1024 x 768 at (128, 96). The close button is aimed at the frame's
    // top-right corner, 100 percent across and 0 down.
    static rt::Value data(const std::string& creativeBase, const rt::Value& extraTemplate = rt::Value::object()) {
        rt::Value t = {{"fill_width", 80}, {"fill_height", 80}, {"x_offset", 0}, {"y_offset", 0},
                       {"x_align", "center"}, {"y_align", "center"}, {"bg_color", 0x2B2B3A}, {"bg_alpha", 70},
                       {"pic_frame", "default"}, {"pic_btn_close", "default"}, {"btn_close_x", 100},
                       {"btn_close_y", 0}};
        // Fields given by a test replace the defaults of the same name or are added to them, so a
        // case only states what differs.
        for (auto& [k, v] : extraTemplate.items()) t[k] = v;
        rt::Value game = {{"campaign_id", 4}, {"interstitial_creative_id", 9}, {"game_id", 77},
                          {"market_url", "market://details?id=promoted"},
                          {"creative_set", {{{"ratio", 100}, {"creative_url", creativeBase + "c100.png"}},
                                            {{"ratio", 133}, {"creative_url", creativeBase + "c133.png"}},
                                            {{"ratio", 177}, {"creative_url", creativeBase + "c177.png"}}}}};
        return {{"games", {game}}, {"frame_template", t}};
    }
    std::unique_ptr<InterstitialAds> make(int ratio = 133) {
        // The click callback refers to the fixture's vectors, so the interstitial must not outlive
        // the fixture.
        auto ads = std::make_unique<InterstitialAds>("0123456789abcdef0123456789abcdef",
                                                     [this](const rt::Value& g) {
            clicks_.push_back(g);
            events_.push_back("clicked");
        });
        // The ratio can only be set once the constructor has run. Saved data is laid out during
        // construction and so does not see it.
        ads->setScreenRatio(ratio);
        return ads;
    }
    // A screen of three children on the stage, the middle one already invisible.
    void screen() {
        for (int i = 0; i < 3; ++i) {
            auto s = std::make_shared<rt::Sprite>();
            s->setName("layer" + std::to_string(i));
            s->graphics().beginFill(0x7FD3F7 + 0x101000 * i);
            s->graphics().drawRect(100.0 * i, 100, 500, 400);
            s->graphics().endFill();
            // layer1 starts invisible, so that closing can be seen to restore the visibility each
            // layer had and not simply to show them all.
            s->setVisible(i != 1);
            stage().addChild(s);
        }
    }
    // The built-in pictures of that ratio stand in for a missing close picture and creative.
    void expectStandIns(InterstitialAds& ads, const std::string& builtIn) {
        auto& v = ads.view();
        // Bitmaps are compared by identity, so this proves that the built-in picture itself is in
        // use and not one that looks like it.
        EXPECT_EQ(v.closePicture()->bitmapData(), ads.PIC().picture("close_default_" + builtIn));
        EXPECT_EQ(v.creative()->bitmapData(), ads.PIC().picture("frame_default_" + builtIn));
        // The creative lies 2 units inside the 1024 x 768 frame on each side: 1024 - 4 = 1020 and
        // 768 - 4 = 764.
        EXPECT_DOUBLE_EQ(v.creative()->width(), 1020);
        EXPECT_DOUBLE_EQ(v.creative()->height(), 764);
    }
    // Shows it over screen(), closes it with a tap on its close button (or the back key) and
    // checks that the screen under it comes back.
    void showAndClose(InterstitialAds& ads, bool byBack = false, const std::string& lookAtName = "") {
        auto& v = ads.view();
        ads.show(stage().getChildAt(0), 0);
        // The panel rises from far below the stage, and a y within 3 units of 0 means that it has
        // arrived. Measuring or tapping the button earlier would catch it on its way. A failed
        // ASSERT leaves only this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitFor([&] { return v.visible() && std::fabs(v.panel()->y()) < 3; }, 200));
        // Measured in stage coordinates, after the panel's scaling. The whole button has to lie on
        // the stage, wherever the template put it.
        const rt::Rect r = v.closeButton()->getBounds(&stage());
        EXPECT_GE(r.left(), 0);
        EXPECT_GE(r.top(), 0);
        EXPECT_LE(r.right(), stage().stageWidth());
        EXPECT_LE(r.bottom(), stage().stageHeight());
        if (!lookAtName.empty()) pubtest::lookAt(*host_, lookAtName);
        if (byBack) driver_->key(rt::Keyboard::BACK);
        else ASSERT_TRUE(driver_->tap("stage.vobInterstitial.btnClose"));
        // Closing is animated: the press only begins it, and the view stays visible until the
        // animation is over.
        EXPECT_TRUE(v.closing());
        ASSERT_TRUE(waitFor([&] { return !v.visible(); }, 200));
        EXPECT_TRUE(stage().getChildByName("layer0")->visible());
        EXPECT_TRUE(stage().getChildByName("layer2")->visible());
        // The still picture of the screen, put up while the layers are hidden, must be gone again.
        // Otherwise it would cover the restored layers.
        EXPECT_FALSE(driver_->find("stage.vobInterstitialStill"));
    }
    // The game passed with each press on the creative, in order.
    std::vector<rt::Value> clicks_;
    // Names of what happened, written by the click callback and by listeners that tests add, so
    // that one list shows the order between them.
    std::vector<std::string> events_;
};

TEST_F(InterstitialAdsTest, WithItsPicturesMissingBuiltInOnesStandInAndAreAskedForAgainWhenShown) {
    // The right to store is needed for the second half, where a new object has to find the data on
    // disk.
    consent(true);
    screen();
    testsupport::LoopbackServer server;  // every picture answers 404
    const std::string close = server.url("close_150.png");
    const rt::Value closeList = {{"pic_btn_close", {close, server.url("close_177.png")}}};
    auto ads = make(133);
    ads->newGamesListFromServer(data(server.baseUrl(), closeList));
    expectStandIns(*ads, "177");
    ASSERT_NO_FATAL_FAILURE(showAndClose(*ads, false, "interstitial_stand_ins.png"));
    // The downloads give up after their tries, and start again at the next showing.
    ASSERT_TRUE(runUntil([&] { return ads->PIC().queued() == 0; }, 3000));
    const auto tried = ads->PIC().attemptFrames(close).size();
    EXPECT_EQ(tried, std::size_t(game::publisher::PicLoader::LOADER_MAX_TRY));
    ASSERT_NO_FATAL_FAILURE(showAndClose(*ads));
    // Only more tries than before are expected, not an exact number, since how many fit into the
    // second showing depends on its length.
    EXPECT_GT(ads->PIC().attemptFrames(close).size(), tried);
    // The two are the close picture and the creative. The frame is set to "default" in the
    // template and needs no download.
    EXPECT_TRUE(log_.contains("asking again for 2 missing pictures"));

    // The next start, offline, lays out the saved data with the built-in pictures (ratio 150: it
    // is laid out before the test sets the ratio) and closes as well.
    ads.reset();
    auto& http = rt::net::Http::instance();
    http.setNetworkUp(false);
    // The HTTP client is shared by the whole process, and the ASSERTs below can leave the test
    // early. The destructor brings the network back on each way out, so later tests do not run
    // offline.
    struct NetworkBack {
        ~NetworkBack() { rt::net::Http::instance().setNetworkUp(true); }
    } networkBack;
    ads = make(133);
    ASSERT_TRUE(ads->hasData());
    expectStandIns(*ads, "150");
    ASSERT_NO_FATAL_FAILURE(showAndClose(*ads));
}

// The close position is a percentage of the frame, so 150 across means 128 + 1.5 * 1024 = 1664,
// beyond the canvas width of 1280, and 200 down means 96 + 2 * 768 = 1632, below its 960. The
// button has to be brought back onto the stage in each case, even at four times its size.
TEST_F(InterstitialAdsTest, TheCloseButtonStaysOnTheStageAboveEveryExtraElement) {
    screen();
    struct Case {
        const char* name;
        const char* look;
        const char* extraTemplate;
    } cases[] = {
        {"150 % across", "right", R"({"btn_close_x":150})"},
        {"off the top left", "top_left", R"({"btn_close_x":-100,"btn_close_y":-100})"},
        {"four times its size below the bottom", "large", R"({"btn_close_y":200,"btn_close_scale":400})"},
        {"under extra elements", "extras", R"({"additional_elements":[
            {"type":"bmp","bmd":"ads_default","width":600,"height":600,"xi":100,"yi":0,"x":-300,"y":-300},
            {"type":"txt","text":"over","width":1280,"height":960,"xi":0,"yi":0,"x":-200,"y":-200},
            {"type":"bmp","bmd":"http://127.0.0.1:1/never.png","width":300,"height":300,"xi":100,"yi":0}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ads = make();
        ads->newGamesListFromServer(data("http://127.0.0.1:1/", rt::Value::parse(c.extraTemplate)));
        const auto& panel = *ads->view().panel();
        // The last child is drawn on top and is hit first. The extra elements, some of them large
        // enough to cover the button, must therefore come before it.
        EXPECT_EQ(panel.getChildAt(panel.numChildren() - 1), ads->view().closeButton());
        ASSERT_NO_FATAL_FAILURE(showAndClose(*ads, false, std::string("interstitial_close_") + c.look + ".png"));
    }
}

TEST_F(InterstitialAdsTest, TheBackKeyClosesItOnlyWhenItsCloseButtonCannotBePressed) {
    screen();
    testsupport::LoopbackServer server;
    // A close picture of one pixel loads correctly but leaves nothing a finger could hit, which is
    // the situation the back key is meant for.
    server.on("GET", "/dot.png", testsupport::Reply::bytes(pubtest::picturePNG(1, 0xFFFFFFFF), "image/png"));
    // Stands for the leave dialog, which takes the back key after the interstitial.
    int offered = 0;
    const auto leaveDialog = stage().addEventListener(rt::KeyboardEvent::KEY_DOWN, [&](rt::Event& e) {
        ++offered;
        e.preventDefault();
    });
    struct Case {
        const char* name;
        rt::Value closeTemplate;
        bool backCloses;
    } cases[] = {
        {"a one-pixel close picture", {{"pic_btn_close", {server.url("dot.png")}}}, true},
        {"the built-in close button", rt::Value::object(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count must start from zero in each case, as the listener is shared by both.
        offered = 0;
        auto ads = make();
        ads->newGamesListFromServer(data("http://127.0.0.1:1/", c.closeTemplate));
        if (c.backCloses) {
            // Until the small picture has arrived, the built-in button stands in and can be
            // pressed, so the back key would not close the view yet.
            ASSERT_TRUE(waitFor([&] { return ads->PIC().inMemory(server.url("dot.png")); }, 200));
            ASSERT_NO_FATAL_FAILURE(showAndClose(*ads, true));
            // The interstitial used the key itself, so it was not offered to the leave dialog as
            // well.
            EXPECT_EQ(offered, 0);
            continue;
        }
        ads->show(stage().getChildAt(0), 0);
        ASSERT_TRUE(waitFor([&] { return ads->view().visible() && std::fabs(ads->view().panel()->y()) < 3; }, 200));
        driver_->key(rt::Keyboard::BACK);
        // With a button that can be pressed, the key passes through to the leave dialog and the
        // interstitial stays open. Only the tap below closes it.
        EXPECT_EQ(offered, 1);
        EXPECT_FALSE(ads->view().closing());
        ASSERT_TRUE(driver_->tap("stage.vobInterstitial.btnClose"));
        ASSERT_TRUE(waitFor([&] { return !ads->view().visible(); }, 200));
    }
    // The listener refers to a local variable of this test, so it has to be removed before that
    // variable goes.
    stage().removeEventListener(leaveDialog);
}

TEST_F(InterstitialAdsTest, LayoutOfAnEightyPercentCentredFrameWithBuiltInPictures) {
    // The two ratios select the two built-in shapes: 133 takes the 177 pictures and 100 the 150
    // ones. The frame's own box depends only on the template and stays the same.
    for (int ratio : {133, 100}) {
        SCOPED_TRACE(ratio);
        auto ads = make(ratio);
        ads->newGamesListFromServer(data("http://127.0.0.1:1/"));
        auto& v = ads->view();
        EXPECT_TRUE(v.redrawed);
        EXPECT_DOUBLE_EQ(v.framePicture()->x(), 128);
        EXPECT_DOUBLE_EQ(v.framePicture()->y(), 96);
        EXPECT_DOUBLE_EQ(v.framePicture()->width(), 1024);
        EXPECT_DOUBLE_EQ(v.framePicture()->height(), 768);
        const auto builtIn = ratio == 133 ? "frame_default_177" : "frame_default_150";
        EXPECT_EQ(v.framePicture()->bitmapData(), ads->PIC().picture(builtIn));
        // The creative starts 2 units inside the frame, at 128 + 2 and 96 + 2.
        EXPECT_DOUBLE_EQ(v.creativeButton()->x(), 130);
        EXPECT_DOUBLE_EQ(v.creativeButton()->y(), 98);
        // The built-in close button is centred on the frame's top-right corner.
        const double side = ratio == 133 ? 84 : 96;
        // The built-in button is 84 or 96 units wide depending on the shape. Half of that is taken
        // off the corner at (1152, 96), giving x = 1110 for ratio 133 and 1104 for ratio 100.
        EXPECT_DOUBLE_EQ(v.closeButton()->x(), 128 + 1024 - side / 2);
        EXPECT_DOUBLE_EQ(v.closeButton()->y(), 96 - side / 2);
        // The template's bg_alpha is a percentage, so 70 becomes an opacity of 0.7.
        EXPECT_DOUBLE_EQ(v.veilTarget(), 0.7);
    }
}

TEST_F(InterstitialAdsTest, TheNearestCreativeIsShownAndALateClosePictureTakesTheBuiltInOnesPlace) {
    testsupport::LoopbackServer server;
    // Only the pictures nearest to ratio 133 are served. A wrong choice among the creatives or
    // close pictures would get no picture, and the wait below would fail.
    server.on("GET", "/c133.png", testsupport::Reply::bytes(pubtest::picturePNG(64, 0xFFFF9715), "image/png"));
    server.on("GET", "/close_150.png", testsupport::Reply::bytes(pubtest::picturePNG(60, 0xC0E74C3C, true), "image/png"));
    auto ads = make(133);
    const std::string close = server.url("close_150.png");
    const rt::Value closeList = {{"pic_btn_close", {close, server.url("close_177.png")}}};
    ads->newGamesListFromServer(data(server.baseUrl(), closeList));
    auto& v = ads->view();
    // Until it arrives the built-in close button (84 units) stands in, centred on the corner.
    EXPECT_EQ(v.closePicture()->bitmapData(), ads->PIC().picture("close_default_177"));
    EXPECT_NEAR(v.closeButton()->x(), 128 + 1024 - 42, 1e-9);
    EXPECT_NEAR(v.closeButton()->y(), 96 - 42, 1e-9);
    ASSERT_TRUE(
        waitFor([&] { return ads->PIC().inMemory(server.url("c133.png")) && ads->PIC().inMemory(close); }, 200));
    EXPECT_EQ(v.creative()->bitmapData()->getPixel(1, 1), 0xFF9715u);
    // The square picture of 64 pixels is stretched to the creative's box, and its proportions are
    // not kept.
    EXPECT_DOUBLE_EQ(v.creative()->width(), 1020);
    EXPECT_DOUBLE_EQ(v.creative()->height(), 764);
    EXPECT_EQ(v.closePicture()->bitmapData(), ads->PIC().picture(close));
    // The late picture keeps the stand-in's place until the next layout centres it.
    EXPECT_NEAR(v.closeButton()->x(), 128 + 1024 - 42, 1e-9);
    ads->newGamesListFromServer(data(server.baseUrl(), closeList));
    EXPECT_NEAR(v.closeButton()->x(), 128 + 1024 - 30, 1e-9);
    EXPECT_NEAR(v.closeButton()->y(), 96 - 30, 1e-9);
}

TEST_F(InterstitialAdsTest, ShowingHidesTheScreenAndClosingRestoresIt) {
    screen();
    // The sample service's creative, drawn by the project.
    testsupport::LoopbackServer server;
    auto creative = rt::storage::readFile(std::filesystem::path(DENTIST_TEST_DIR) /
                                              "data/publisher-service/images/uploads/creative_133.jpg",
                                          "[test] ");
    ASSERT_EQ(creative.status, rt::storage::ReadStatus::Ok);
    server.on("GET", "/c133.png", testsupport::Reply::bytes(creative.bytes, "image/jpeg"));
    auto ads = make();
    auto extra = rt::Value::parse(R"({"additional_elements":[
        {"type":"bmp","bmd":"ads_default","width":-1,"height":-1,"xi":0,"yi":100,"x":10,"y":-70},
        {"type":"txt","text":"5","size":40,"color":16777215,"xi":50,"yi":50,"filtersArr":[{"type":"glow"}]},
        {"type":"swf"}]})");
    ads->newGamesListFromServer(data(server.baseUrl(), extra));
    ASSERT_TRUE(waitFor([&] { return ads->view().creative()->bitmapData() != nullptr; }, 200));
    // The "swf" entry is not a supported type and is left out, while the picture and the text
    // before it are kept.
    EXPECT_EQ(ads->view().extras().size(), 2u);
    // xi and yi are percentages of the frame, and x and y are offsets added to them. With xi 0 and
    // yi 100 the picture starts from the frame's bottom-left corner: 128 + 10 = 138 across and 96
    // + 768 - 70 = 794 down.
    EXPECT_DOUBLE_EQ(ads->view().extras()[0]->x(), 128 + 10);
    EXPECT_DOUBLE_EQ(ads->view().extras()[0]->y(), 96 + 768 - 70);
    int dismissed = 0;
    VobRelix::DISPACHER().addEventListener(VobRelix::INTERSTITIAL_DISMISSED, [&](rt::Event&) { ++dismissed; });
    ads->show(stage().getChildAt(0), 100);
    runFrames(2);
    EXPECT_FALSE(ads->view().visible());  // the delay runs
    ASSERT_TRUE(waitFor([&] { return ads->view().visible(); }, 10));
    EXPECT_TRUE(driver_->find("stage.vobInterstitialStill"));
    EXPECT_TRUE(driver_->find("stage.vobInterstitialVeil"));
    EXPECT_TRUE(driver_->find("stage.vobInterstitial.btnCreative"));
    // The layers themselves are hidden while the still picture found above takes their place
    // behind the veil.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(stage().getChildByName("layer" + std::to_string(i))->visible());
    // The panel waits at 5000, far below the stage, until the veil has faded in.
    EXPECT_DOUBLE_EQ(ads->view().panel()->y(), 5000);
    // The veil fades in first, then the panel rises to within 3 units of its place.
    ASSERT_TRUE(waitFor([&] { return std::fabs(ads->view().panel()->y()) < 3; }, 120));
    // The veil's target is 0.7, so by the time the panel arrives it is nearly complete.
    EXPECT_GT(ads->view().veilOpacity(), 0.6);
    // The 1280 x 960 canvas is stretched over a stage of 1365 x 768, with a scale of its own for
    // each axis: 1365 / 1280 across and 768 / 960 = 0.8 down.
    EXPECT_DOUBLE_EQ(ads->view().panel()->scaleX(), 1365.0 / 1280);
    EXPECT_DOUBLE_EQ(ads->view().panel()->scaleY(), 0.8);
    pubtest::lookAt(*host_, "interstitial_shown.png");

    ASSERT_TRUE(driver_->tap("stage.vobInterstitial.btnClose"));
    EXPECT_TRUE(ads->view().closing());
    ASSERT_TRUE(waitFor([&] { return !ads->view().visible(); }, 200));
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(stage().getChildByName("layer0")->visible());
    // It was invisible before the showing and has to stay so.
    EXPECT_FALSE(stage().getChildByName("layer1")->visible());
    EXPECT_TRUE(stage().getChildByName("layer2")->visible());
    EXPECT_FALSE(driver_->find("stage.vobInterstitialStill"));
    // Closing is not a click on the advertisement and must not be reported as one.
    EXPECT_TRUE(clicks_.empty());
}

TEST_F(InterstitialAdsTest, PressingTheCreativeClicksAndDismissesAtOnceAndNewDataShowsNextTime) {
    screen();
    auto ads = make();
    ads->newGamesListFromServer(data("http://127.0.0.1:1/"));
    VobRelix::DISPACHER().addEventListener(VobRelix::INTERSTITIAL_DISMISSED,
                                           [&](rt::Event&) { events_.push_back("dismissed"); });
    ads->show(stage().getChildAt(0), 0);
    ASSERT_TRUE(waitFor([&] { return ads->view().visible() && std::fabs(ads->view().panel()->y()) < 3; }, 120));
    // Filling 50 percent of 1280 makes the frame 640 wide, which tells the new layout apart from
    // the 1024 of the current one.
    auto next = data("http://127.0.0.1:1/", rt::Value{{"fill_width", 50}});
    ads->newGamesListFromServer(next, false);
    EXPECT_DOUBLE_EQ(ads->view().framePicture()->width(), 1024);  // unchanged on screen
    // Unlike the close button, the creative takes the view down within the call, with no closing
    // animation. The checks below therefore follow without running any frames.
    ads->view().pressCreative();
    // The click has to be delivered before the dismissal, so that a listener reacting to the
    // dismissal finds the click already handled.
    EXPECT_EQ(events_, (std::vector<std::string>{"clicked", "dismissed"}));
    ASSERT_EQ(clicks_.size(), 1u);
    EXPECT_EQ(clicks_[0]["game_id"], 77);
    EXPECT_FALSE(ads->view().visible());
    EXPECT_TRUE(stage().getChildByName("layer2")->visible());
    // Data that came during the showing was held back, so the layout did not change under the
    // player's finger. It is applied once the view has gone.
    EXPECT_DOUBLE_EQ(ads->view().framePicture()->width(), 640);  // laid out again once it has gone
}

TEST_F(InterstitialAdsTest, SavedDataFollowsTheStorageRightAndItsSize) {
    consent(true);
    {
        // Each block stands for one run of the game. The object is destroyed at its end, so what
        // the next block sees can only have come from disk.
        auto ads = make();
        ads->newGamesListFromServer(data("http://127.0.0.1:1/"));
        // An answer without games and a null answer must not replace good data. The next block
        // finds game 77 still in the file.
        ads->newGamesListFromServer(rt::Value::parse(R"({"games":[]})"));
        ads->newGamesListFromServer(rt::Value());
        EXPECT_TRUE(rt::storage::exists(ads->folder(), InterstitialAds::dataFile()));
    }
    {
        auto ads = make();
        ASSERT_TRUE(ads->hasData());
        EXPECT_EQ(ads->DATA()["games"][0]["game_id"], 77);
        EXPECT_TRUE(ads->view().redrawed);
        // Too large for the file: kept for this run, the file keeps the former data.
        auto huge = data("http://127.0.0.1:1/");
        // With this padding the data is larger than the saved file accepts. It must still serve
        // the current run, and the failed save must leave the file as it was.
        huge["padding"] = std::string(70000, 'x');
        ads->newGamesListFromServer(huge);
        EXPECT_TRUE(ads->DATA().contains("padding"));
        EXPECT_TRUE(log_.contains("kept in memory only"));
    }
    {
        auto ads = make();
        EXPECT_FALSE(ads->DATA().contains("padding"));
        // Leaves text that cannot be parsed in the file. The next object has to start without
        // data, not fail.
        ASSERT_TRUE(rt::storage::writeUTFFile(ads->folder(), InterstitialAds::dataFile(), "{broken"));
    }
    EXPECT_FALSE(make()->hasData());
    consent(false);
    // The earlier runs left their files behind. Both folders are emptied, so that anything found
    // there below would have been written without the storage right.
    rt::storage::remove(rt::storage::Folder::Documents, "orvandi");
    rt::storage::remove(rt::storage::Folder::App, "orvandi");
    auto ads = make();
    ads->newGamesListFromServer(data("http://127.0.0.1:1/"));
    EXPECT_FALSE(rt::storage::exists(rt::storage::Folder::App, "orvandi"));
    EXPECT_FALSE(rt::storage::exists(rt::storage::Folder::Documents, "orvandi"));
    // Without data nothing shows.
    auto empty = make();
    screen();
    empty->show(stage().getChildAt(0), 0);
    runFrames(3);
    EXPECT_FALSE(empty->view().visible());
}

}  // namespace
