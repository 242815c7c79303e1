// The leave and resume dialog: keys, focus, its buttons, its size and the banners around it.
#include "shell/ShellFixture.h"

#include "runtime/display/TextField.h"

namespace shelltest {
namespace {

using game::shell::LeaveUi;

class LeaveUiTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startToHome();
        for (const char* e : {LeaveUi::EVENT_RESUME_OPEN, LeaveUi::EVENT_LEAVE_OPEN, LeaveUi::EVENT_RESUME_CLOSE})
            leaveUi()->addEventListener(e, [this](rt::Event& ev) { events_.push_back(ev.type()); });
    }
    void focus(bool active) {
        rt::device::NativeApplication::instance().queueFocus(active);
        runFrames(1);
    }
    bool leaveShown() { return driver().isShown("stage.leaveui.leave_ui"); }
    bool resumeShown() { return driver().isShown("stage.leaveui.resume_ui"); }
    bool onTop() { return player().stage().getChildAt(player().stage().numChildren() - 1) == leaveUi(); }
    std::vector<std::string> events_;
};

TEST_F(LeaveUiTest, IsSizedFromTheStageAndCentredOnIt) {
    auto ui = leaveUi();
    EXPECT_EQ(ui->dialogWidth(), 1296);  // 0.95 of 1365, cut to a whole number
    EXPECT_EQ(ui->dialogHeight(), 777);  // with the design's 800 x 480 proportions
    EXPECT_DOUBLE_EQ(ui->widthRatio(), 1296.0 / 800);
    EXPECT_DOUBLE_EQ(ui->heightRatio(), 777.0 / 480);
    EXPECT_FALSE(dialogOnStage());
    driver().key(rt::Keyboard::MENU);
    EXPECT_DOUBLE_EQ(ui->x(), (1365 - 1296) / 2.0);
    EXPECT_DOUBLE_EQ(ui->y(), (768 - 777) / 2.0);
    auto panel = ui->child<rt::MovieClip>("leave_ui");
    EXPECT_NEAR(panel->width(), 1296, 0.5);
    EXPECT_NEAR(panel->height(), 777, 0.5);
    // The dialog carries the publisher's banner: 780 x 300 laid out into 386 x 148 of the design.
    const auto& area = game::publisher::VobRelix::bannerArea();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->type, "horizontal");
    EXPECT_DOUBLE_EQ(area->x, 206 * 1.62);
    EXPECT_DOUBLE_EQ(area->width, 386 * 1.62);
    EXPECT_DOUBLE_EQ(area->thumbSize, 242 * (386.0 / 780) * 1.62);
    EXPECT_EQ(area->parent.lock(), ui);
    // Its texts, from the catalogue.
    EXPECT_EQ(panel->child<rt::DisplayObjectContainer>("leaveui_yes")->child<rt::TextField>("yes")->text(), "YES");
    EXPECT_EQ(panel->child<rt::DisplayObjectContainer>("leaveui_no")->child<rt::TextField>("no")->text(), "NO");
    EXPECT_EQ(panel->child<rt::TextField>("exit")->text(), "Exit the game?");
}

// Keys, as the phone reports them.
TEST_F(LeaveUiTest, Keys) {
    struct Case {
        const char* what;
        unsigned key;
        bool leavePanel;
    } cases[] = {
        {"back", rt::Keyboard::BACK, true},
        {"menu", rt::Keyboard::MENU, true},
        {"search", rt::Keyboard::SEARCH, false},
        {"a desktop key", rt::Keyboard::SPACE, false},
        {"an arrow key", rt::Keyboard::LEFT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events_.clear();
        driver().key(c.key);
        EXPECT_FALSE(player().exitRequested()) << "the app does not close";
        EXPECT_EQ(leaveShown(), c.leavePanel);
        EXPECT_FALSE(resumeShown());
        EXPECT_FALSE(stepMusicMuted()) << "no key silences the game";
        if (c.leavePanel) {
            EXPECT_TRUE(onTop());
            EXPECT_EQ(events_, std::vector<std::string>{LeaveUi::EVENT_LEAVE_OPEN});
            ASSERT_TRUE(driver().tap("stage.leaveui.leave_ui.leaveui_no"));
            EXPECT_FALSE(dialogOnStage());
            EXPECT_FALSE(leaveUi()->resumeOn);
        } else {
            EXPECT_TRUE(events_.empty());
        }
    }
}

TEST_F(LeaveUiTest, YesEndsTheApp) {
    driver().key(rt::Keyboard::BACK);
    ASSERT_TRUE(driver().tap("stage.leaveui.leave_ui.leaveui_yes"));
    EXPECT_TRUE(player().exitRequested());
    EXPECT_TRUE(stepMusicMuted()) << "the exit notice silences the game";
}

// Losing focus with nothing busy silences the game and shows the resume panel, which waits for a
// tap after focus returns.
TEST_F(LeaveUiTest, LossOfFocusOpensTheResumePanelWhichWaitsForATap) {
    focus(false);
    EXPECT_TRUE(leaveUi()->backgroundMode);
    EXPECT_TRUE(leaveUi()->resumeOn);
    EXPECT_TRUE(resumeShown());
    EXPECT_FALSE(leaveShown());
    EXPECT_TRUE(onTop());
    EXPECT_TRUE(stepMusicMuted());
    EXPECT_EQ(events_, std::vector<std::string>{LeaveUi::EVENT_RESUME_OPEN});
    focus(true);
    EXPECT_FALSE(leaveUi()->backgroundMode);
    EXPECT_TRUE(resumeShown()) << "the panel stays until tapped";
    EXPECT_TRUE(stepMusicMuted());
    ASSERT_TRUE(driver().tap("stage.leaveui.resume_ui"));
    EXPECT_FALSE(dialogOnStage());
    EXPECT_FALSE(leaveUi()->resumeOn);
    EXPECT_FALSE(stepMusicMuted());
    EXPECT_EQ(events_.back(), LeaveUi::EVENT_RESUME_CLOSE);
}

// While the busy flag is set, or after a publisher click, losing focus raises no resume panel; the
// click's flag is cleared by that loss, so the next one does.
TEST_F(LeaveUiTest, BusyFlagAndPublisherClickHoldTheResumePanelBack) {
    struct Case {
        const char* what;
        rt::Value busy;
        bool publisherClick;
        bool opens;
    } cases[] = {
        {"idle 0", rt::Value(0), false, true},         {"idle false", rt::Value(false), false, true},
        {"unset", rt::Value(), false, true},           {"busy 1", rt::Value(1), false, false},
        {"busy true", rt::Value(true), false, false},  {"a publisher click", rt::Value(0), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root().preloaderActive = c.busy;
        root().vobrelixInterstitial = c.publisherClick;
        focus(false);
        EXPECT_EQ(leaveUi()->resumeOn, c.opens);
        EXPECT_EQ(stepMusicMuted(), c.opens);
        EXPECT_FALSE(root().vobrelixInterstitial);
        focus(true);
        if (c.opens) {
            ASSERT_TRUE(driver().tap("stage.leaveui.resume_ui"));
        }
        EXPECT_FALSE(dialogOnStage());
    }
}

// Resume panel open, then back, then no: the dialog goes and the game's sound comes back with it
// (the resume panel had silenced it and no tap on it will come any more).
TEST_F(LeaveUiTest, BackOverTheResumePanelThenNoBringsTheSoundBack) {
    focus(false);
    focus(true);
    ASSERT_TRUE(resumeShown());
    driver().key(rt::Keyboard::BACK);
    EXPECT_TRUE(leaveShown());
    EXPECT_FALSE(resumeShown());
    EXPECT_FALSE(leaveUi()->resumeOn);
    EXPECT_TRUE(stepMusicMuted());
    ASSERT_TRUE(driver().tap("stage.leaveui.leave_ui.leaveui_no"));
    EXPECT_FALSE(dialogOnStage());
    EXPECT_FALSE(stepMusicMuted());
    // A plain leave panel's no leaves the sound as it is.
    root().activateSound(false);
    driver().key(rt::Keyboard::BACK);
    ASSERT_TRUE(driver().tap("stage.leaveui.leave_ui.leaveui_no"));
    EXPECT_TRUE(stepMusicMuted());
}

// While a system dialog (the ad) shows, the phone's keys go to it: the back key neither ends the app
// nor opens the leave panel behind the ad.
TEST_F(LeaveUiTest, BackKeyDuringAnAdReachesNeitherTheAppNorTheDialog) {
    stop();
    beforeStart_ = [] { game::GameMain::adUnitIds() = testAdUnits(); };
    startToHome();
    runMs(1500);  // interstitials show only 7 s after the app's activation
    root().adMob->showInterstitialAd(false);
    runFrames(1);
    ASSERT_TRUE(rt::services::SimAdNetwork::sim().shownFormat().has_value());
    driver().key(rt::Keyboard::BACK);
    EXPECT_FALSE(player().exitRequested());
    EXPECT_FALSE(dialogOnStage());
}

TEST_F(LeaveUiTest, RemovingTheDialogShowsTheAdBannerAgain) {
    root().adMob->setVisibility(false);
    driver().key(rt::Keyboard::BACK);
    EXPECT_FALSE(root().adMob->bannerVisibility());
    ASSERT_TRUE(driver().tap("stage.leaveui.leave_ui.leaveui_no"));
    EXPECT_TRUE(root().adMob->bannerVisibility());
}

}  // namespace
}  // namespace shelltest
