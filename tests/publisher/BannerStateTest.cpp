// The promoted-games banner: the version-2 placements, the version-1 thumbnails, the carousel's
// clock and pause, the icons of a campaign and the pictures they ask for, and the hide.
#include <gtest/gtest.h>

#include "game/publisher/BannerState.h"
#include "game/publisher/construct/BannerLayout.h"
#include "publisher/PublisherViewFixture.h"
#include "support/LoopbackServer.h"

namespace {

using game::publisher::BannerParams;
using game::publisher::BannerState;
namespace layout = game::publisher::banner;

TEST(BannerLayout, VersionTwoPlacements) {
    struct Case {
        const char* type;
        int align;
        double width, height, contWidth, contHeight;
        double scale, x, y;
    } cases[] = {
        {"vertical", -1, 300, 780, 264, 742, 264.0 / 290, 150, 0},
        {"vertical", 0, 300, 780, 264, 742, 264.0 / 290, 150, 390 - 120 * 264.0 / 290},
        {"vertical", 1, 300, 780, 264, 742, 264.0 / 290, 150, 780 - 240 * 264.0 / 290},
        {"horizontal", 0, 386, 148, 366, 130.24, 1.15 * 130.24 / 240, 193, 0},
        {"horizontal", -1, 386, 148, 366, 130.24, 1.15 * 130.24 / 240, 145 * 1.15 * 130.24 / 240, 0},
        {"diagonal", 1, 386, 148, 366, 130.24, 1.15 * 130.24 / 240, 386 - 145 * 1.15 * 130.24 / 240, 0},
    };
    for (const auto& c : cases) {
        auto p = layout::placeV2(c.type, c.align, c.width, c.height, c.contWidth, c.contHeight);
        EXPECT_NEAR(p.scale, c.scale, 1e-9) << c.type << " " << c.align;
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.type << " " << c.align;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.type << " " << c.align;
    }
    // The horizontal art is 1.15 times its container's height.
    EXPECT_NEAR(layout::placeV2("horizontal", 0, 386, 148, 366, 130.24).scale * 240, 149.776, 1e-9);
    // The middle of the top-aligned vertical art: y is 0, so half its scaled height is all that
    // remains.
    EXPECT_NEAR(layout::placeV2("vertical", -1, 300, 780, 264, 742).y + 120 * 264.0 / 290, 109.24, 0.01);
}

// Three thumbnails and four equal gaps fill the container's long side. A size of 242 in 742 leaves
// 16, so each gap is 4 and the places are 4, 250 and 496. A size of 0 means that one is worked
// out: 5 units are kept for the gaps and the remaining 737 are split in three. A size of 300 in a
// container 200 high is cut to 200, which widens the gaps to 142 / 4 = 35.5.
TEST(BannerLayout, VersionOneThumbnails) {
    struct Case {
        const char* type;
        double thumb, contWidth, contHeight;
        double size, gap;
        double firstX, secondX, thirdX, y;
    } cases[] = {
        {"horizontal", 242, 742, 264, 242, 4, 4, 250, 496, 11},
        {"horizontal", 0, 742, 264, 737.0 / 3, 1.25, 1.25, 1.25 * 2 + 737.0 / 3, 1.25 * 3 + 2 * 737.0 / 3,
         (264 - 737.0 / 3) / 2},
        {"horizontal", 300, 742, 200, 200, 35.5, 35.5, 271, 506.5, 0},
    };
    for (const auto& c : cases) {
        layout::Thumbs t;
        ASSERT_TRUE(layout::thumbDimensions(c.type, c.thumb, c.contWidth, c.contHeight, t));
        EXPECT_NEAR(t.size, c.size, 1e-9);
        EXPECT_NEAR(t.gap, c.gap, 1e-9);
        double xs[3], y = 0;
        // The call writes y for every thumbnail, but only the last value is compared; in a
        // horizontal row it depends on the container's height and the size alone.
        for (int i = 0; i < 3; ++i) layout::thumbPlace(c.type, t, i, c.contWidth, c.contHeight, xs[i], y);
        EXPECT_NEAR(xs[0], c.firstX, 1e-9);
        EXPECT_NEAR(xs[1], c.secondX, 1e-9);
        EXPECT_NEAR(xs[2], c.thirdX, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
    }
    // The same sums with the axes exchanged: x is centred at (264 - 242) / 2 = 11, and the third
    // thumbnail lies at 4 + 2 * 246 = 496 down the side.
    layout::Thumbs v;
    ASSERT_TRUE(layout::thumbDimensions("vertical", 242, 264, 742, v));
    double x = 0, y = 0;
    layout::thumbPlace("vertical", v, 2, 264, 742, x, y);
    EXPECT_DOUBLE_EQ(x, 11);
    EXPECT_DOUBLE_EQ(y, 496);
    // Version 1 has no diagonal layout, although placeV2 accepts that type.
    EXPECT_FALSE(layout::thumbDimensions("diagonal", 242, 742, 264, v));
}

class BannerStateTest : public pubtest::PublisherViewTest {
protected:
    // The holder's name is part of every display path the tests look up, such as
    // "stage.dialog.vobBanner", and it must be on the stage for those paths to resolve.
    void SetUp() override {
        PublisherViewTest::SetUp();
        holder_ = std::make_shared<rt::Sprite>();
        holder_->setName("dialog");
        stage().addChild(holder_);
    }
    // Builds a campaign of n games with ids from 30 up, all under campaign "8", so the first game
    // is reported as "8_30". The total can be set apart from the list's real length, and the icon
    // stem lets a test tell two campaigns' picture requests apart by path.
    static rt::Value campaign(int n, std::optional<int> total = std::nullopt, const std::string& icon = "icon") {
        rt::Value games = rt::Value::array();
        for (int i = 0; i < n; ++i)
            games.push_back({{"game_id", 30 + i}, {"campaign_id", "8"}, {"icon", icon + std::to_string(i) + ".png"},
                             {"market_url", "market://details?id=banner" + std::to_string(i)},
                             {"name", "Bee game " + std::to_string(i)}});
        return {{"total", total.value_or(n)}, {"games", games}};
    }
    BannerParams horizontal() const {
        BannerParams p;
        p.type = "horizontal";
        p.x = 206;
        p.y = 300;
        p.width = 386;
        p.height = 148;
        p.cont_x = 9.9;
        p.cont_y = 9.87;
        p.cont_width = 367.2;
        p.cont_height = 130.24;
        p.thumb_size = 119.8;
        return p;
    }
    BannerState& banner() { return game::publisher::VobRelix::banner(); }
    std::shared_ptr<rt::Sprite> holder_;
};

TEST_F(BannerStateTest, AVersionTwoBuildShowsTheFirstGameAndTurnsEveryFiveSeconds) {
    banner().setNextCampaign(campaign(3), 7);
    ASSERT_TRUE(banner().hasNextWithGames());
    EXPECT_EQ(banner().iconsNext().size(), 3u);
    // Moves the waiting campaign into the current place, leaving no next icons behind. It has to
    // come before build(), which shows the current campaign.
    banner().takeNext();
    EXPECT_TRUE(banner().iconsNext().empty());
    banner().build(2, horizontal(), holder_);
    ASSERT_TRUE(driver_->find("stage.dialog.vobBanner.bannerMc"));
    EXPECT_EQ(banner().iconInxNow(), 0);
    EXPECT_EQ(banner().reported(), (std::vector<std::string>{"8_30"}));
    EXPECT_NEAR(banner().art()->scaleY() * 240, 1.15 * 130.24, 1e-9);
    EXPECT_DOUBLE_EQ(banner().art()->x(), 193);
    auto icons = std::static_pointer_cast<rt::DisplayObjectContainer>(banner().art()->getChildByName("icoCont"));
    EXPECT_EQ(icons->getChildByName("icon30"), banner().icons()[0]);
    // At 30 frames a second, 150 frames are exactly five seconds and the first game still stands;
    // the next frame makes the turn.
    runFrames(150);
    EXPECT_EQ(banner().iconInxNow(), 0);
    runFrames(1);
    EXPECT_EQ(banner().iconInxNow(), 1);
    EXPECT_EQ(icons->getChildByName("icon31"), banner().icons()[1]);
    EXPECT_FALSE(icons->getChildByName("icon30"));
    pubtest::lookAt(*host_, "banner_v2.png");
    // An arrow two seconds after a change: the next change comes the 5 s pause plus 3 s later.
    runFrames(60);
    ASSERT_TRUE(driver_->tap("stage.dialog.vobBanner.bannerMc.btnRight"));
    EXPECT_EQ(banner().iconInxNow(), 2);
    // The tap is counted as two frames. The figure cancels out of the measured time and only
    // affects how soon the loop gives up: after 538 frames, so a carousel that stopped fails the
    // test instead of hanging it.
    const int pressedAt = 60 + 2;
    int frames = pressedAt;
    while (banner().iconInxNow() == 2 && frames < 600) {
        runFrames(1);
        ++frames;
    }
    // Two of the five seconds had passed at the press, so three remain after the pause: 5 + 3 = 8.
    // The tolerance of 0.1 s is three frames.
    EXPECT_NEAR((frames - pressedAt) / 30.0, 8, 0.1);
    EXPECT_EQ(banner().iconInxNow(), 0);  // past the last game it wraps
    // The wrap has brought the first game back, yet it is not reported a second time.
    EXPECT_EQ(banner().reported(), (std::vector<std::string>{"8_30", "8_31", "8_32"}));
    // Going left from the first game wraps to the last one, which was already reported, so the
    // list stays at three.
    ASSERT_TRUE(driver_->tap("stage.dialog.vobBanner.bannerMc.btnLeft"));
    EXPECT_EQ(banner().iconInxNow(), 2);
    EXPECT_EQ(banner().reported().size(), 3u);
}

TEST_F(BannerStateTest, TheCarouselStandsStillOffTheStageAndAHideForgetsTheCampaign) {
    banner().setNextCampaign(campaign(3), 7);
    banner().takeNext();
    banner().build(2, horizontal(), holder_);
    stage().removeChild(holder_);
    // On the stage, 400 frames would be enough for two turns.
    runFrames(400);
    EXPECT_EQ(banner().iconInxNow(), 0);
    stage().addChild(holder_);
    // The time spent off the stage does not count: after the return, a whole wait of 151 frames is
    // still needed.
    runFrames(151);
    EXPECT_EQ(banner().iconInxNow(), 1);
    banner().remove();
    EXPECT_FALSE(driver_->find("stage.dialog.vobBanner"));
    EXPECT_TRUE(banner().icons().empty());
    EXPECT_TRUE(banner().currentCampaign().is_null());
    // A picture arriving after the hide changes nothing.
    banner().iconLoadedUpdBanner(nullptr);
    // The hide empties the icons and the campaign but leaves the index as it was, so 1 is the
    // value from before the hide.
    EXPECT_EQ(banner().iconInxNow(), 1);
}

TEST_F(BannerStateTest, ShortCampaignsAndCountsBeyondTheListShowWhatExists) {
    struct Case {
        int games, total;
        std::size_t icons;
    } cases[] = {{1, 1, 1}, {2, 9, 2}, {3, -2, 0}, {0, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.games);
        banner().remove();
        banner().setNextCampaign(campaign(c.games, c.total), 1);
        EXPECT_EQ(banner().iconsNext().size(), c.icons);
        banner().takeNext();
        banner().build(2, horizontal(), holder_);
        // Long enough for two turns of the clock, so both the clock and the arrow are tried on a
        // campaign with one game or none.
        runFrames(400);
        ASSERT_TRUE(driver_->tap("stage.dialog.vobBanner.bannerMc.btnRight"));
        // The count is cast to int before 1 is taken away; as an unsigned zero it would wrap to a
        // huge limit and the check would hold for any index.
        EXPECT_LE(banner().iconInxNow(), std::max(0, int(c.icons) - 1));
        // The rows without icons allow no reports at all, so those of the rows before must be gone
        // as well.
        EXPECT_LE(banner().reported().size(), c.icons);
    }
}

TEST_F(BannerStateTest, VersionOnePlacesThreeThumbnailsAndRefusesAnUnknownType) {
    // The answer names the backgrounds. A horizontal build is expected to show the one called bgH.
    banner().setAuthAnswer(rt::Value::parse(R"({"success":true,"image_h":"bg_h.png","image_v":"bg_v.png"})"));
    banner().setNextCampaign(campaign(3), 7);
    banner().takeNext();
    BannerParams p;
    p.type = "horizontal";
    p.width = 780;
    p.height = 300;
    p.cont_x = 20;
    p.cont_y = 20;
    p.cont_width = 742;
    p.cont_height = 264;
    p.thumb_size = 242;
    banner().build(1, p, holder_);
    ASSERT_TRUE(driver_->find("stage.dialog.vobBanner.bgH"));
    EXPECT_DOUBLE_EQ(banner().params().thumb_size, 242);
    EXPECT_DOUBLE_EQ(banner().thumbSeparation(), 4);
    // The container's offset of 20 is added to the layout's own places: 4, 250 and 496 become 24,
    // 270 and 516, and the y of 11 becomes 31.
    const double xs[] = {24, 270, 516};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(banner().icons()[std::size_t(i)]->x(), xs[i]);
        EXPECT_DOUBLE_EQ(banner().icons()[std::size_t(i)]->y(), 31);
    }
    // The refused build is made over a standing banner, and the old one must not survive it:
    // afterwards nothing is built and nothing is left on the stage.
    p.type = "diagonal";
    banner().build(1, p, holder_);
    EXPECT_FALSE(banner().isBuilt());
    EXPECT_FALSE(driver_->find("stage.dialog.vobBanner"));
    EXPECT_TRUE(log_.contains("You need enter a valid type"));
}

TEST_F(BannerStateTest, AReleaseOnAnIconReportsAndOpensItsStoreAddress) {
    banner().setNextCampaign(campaign(3), 7);
    banner().takeNext();
    banner().build(2, horizontal(), holder_);
    int clicks = 0;
    game::publisher::VobRelix::DISPACHER().addEventListener(game::publisher::VobRelix::BANNER_CLICKED,
                                                            [&](rt::Event&) { ++clicks; });
    // The tap goes to the picture inside the icon, so the release has to reach the icon's handling
    // from a child.
    ASSERT_TRUE(driver_->tap("stage.dialog.vobBanner.bannerMc.icoCont.icon30.pic"));
    EXPECT_EQ(clicks, 1);
    ASSERT_FALSE(rt::device::openedUrls().empty());
    EXPECT_EQ(rt::device::openedUrls().back(), "market://details?id=banner0");
}

// Pictures are asked for only for the games the banner can show next, from a campaign cut to its
// cap; a replaced or hidden campaign's loads are cancelled and never arrive.
TEST_F(BannerStateTest, AHugeCampaignAsksOnlyForTheIconsItCanShowAndAReplacedOneIsCancelled) {
    struct Case {
        int version;
        std::size_t startedOnArrival, startedAfterBuild;
    } cases[] = {{2, 2, 3}, {1, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        banner().reset();
        log_.clear();
        testsupport::LoopbackServer server;
        for (const char* name : {"early", "late"})
            for (int i = 0; i < 3; ++i)
                server.on("GET", "/images/uploads/" + std::string(name) + std::to_string(i) + ".png",
                          testsupport::Reply::bytes(pubtest::picturePNG(16, 0xFF3CC65A), "image/png"));
        // Replies are held so that loads stay pending while they are counted; quick answers from a
        // local server would make those counts a matter of timing.
        server.holdReplies();
        game::publisher::VobRelix::setServiceAddressForTests(server.baseUrl());
        auto& loader = rt::net::PictureLoader::instance();
        auto started = [](const std::vector<game::publisher::Frame1Ptr>& icons) {
            return std::size_t(std::count_if(icons.begin(), icons.end(), [](const auto& i) { return i->loadStarted(); }));
        };

        banner().setNextCampaign(campaign(18000, std::nullopt, "early"), 7);
        EXPECT_EQ(banner().nextCampaign()["games"].size(), BannerState::MAX_GAMES);
        EXPECT_EQ(banner().iconsNext().size(), BannerState::MAX_GAMES);
        // Counted before the second campaign arrives, since that one is cut too. The log was
        // cleared at the start of the row, so the earlier row's line does not add to it.
        EXPECT_EQ(std::count_if(log_.lines().begin(), log_.lines().end(),
                                [](const std::string& l) { return l.find("only the first 100 are taken") != std::string::npos; }),
                  1);
        // At arrival the build's first game and the next step start loading (the version is known at build).
        EXPECT_EQ(started(banner().iconsNext()), c.startedOnArrival);
        EXPECT_EQ(loader.pending(), c.startedOnArrival);
        // A copy of the list, kept because the next campaign takes its place; the icons in it are
        // looked at again at the end to see that no picture reached them.
        const auto replaced = banner().iconsNext();

        banner().setNextCampaign(campaign(18000, std::nullopt, "late"), 7);
        // The new campaign starts two loads of its own. Without the cancelling, the replaced
        // campaign's two would still be there and the count would be 4.
        EXPECT_EQ(loader.pending(), c.startedOnArrival) << "the replaced campaign's loads are cancelled";
        banner().takeNext();
        BannerParams p = horizontal();
        banner().build(c.version, p, holder_);
        ASSERT_TRUE(banner().isBuilt());
        if (c.version == 2) {
            // Five presses from the first game go 1, 2, 0, 1, 2: the carousel turns within three
            // places, so only three of the campaign's icons ever start loading.
            for (int press = 0; press < 5; ++press)
                ASSERT_TRUE(driver_->tap("stage.dialog.vobBanner.bannerMc.btnRight"));
        }
        EXPECT_EQ(started(banner().icons()), c.startedAfterBuild);
        server.releaseReplies();
        ASSERT_TRUE(waitFor([&] { return loader.pending() == 0; }, 600));
        runFrames(2);
        for (std::size_t i = 0; i < 3; ++i) {
            // The late campaign's three pictures arrive, while the early icons stay without any
            // even though their replies were released too.
            EXPECT_TRUE(banner().icons()[i]->hasPicture()) << i;
            EXPECT_FALSE(replaced[i]->hasPicture()) << i;
        }
        std::size_t pictureRequests = 0, late = 0;
        for (const auto& r : server.requests()) {
            if (r.path.rfind("/images/uploads/", 0) == 0) ++pictureRequests;
            if (r.path.rfind("/images/uploads/late", 0) == 0) ++late;
        }
        // An upper limit, not an exact count: two early requests and three late ones. Whether a
        // cancelled request still reached the server depends on timing.
        EXPECT_LE(pictureRequests, 5u);
        EXPECT_EQ(late, 3u);

        // A hide while pictures are under way cancels them.
        server.holdReplies();
        banner().setNextCampaign(campaign(5, std::nullopt, "early"), 7);
        banner().takeNext();
        banner().build(c.version, p, holder_);
        // There must be loads under way here, or the zero after the hide would prove nothing.
        EXPECT_GT(loader.pending(), 0u);
        banner().remove();
        EXPECT_EQ(loader.pending(), 0u);
        server.releaseReplies();
        // The service address is changed before this row's server goes out of scope, so no later
        // request is sent to a server that has ended.
        game::publisher::VobRelix::setServiceAddressForTests("");
    }
}

}  // namespace
