// Played as a person would, through the Driver's steps: the title's Play brings the loading overlay,
// then the simulated ad; its close returns to the mode select with the sound and the busy flag back.
// Offline, a rewarded badge refuses and shows the no-connection dialog, which one press closes.
#include "ads/AdsFixture.h"

namespace adstest {
namespace {

class AdsPlayThrough : public AdsTest {
protected:
    bool script(const char* json) { return driver().runScript(rt::Value::parse(json)); }
};

TEST_F(AdsPlayThrough, TitlePlayOverlayAdCloseModeSelect) {
    start();
    ASSERT_TRUE(script(R"([{"waitUntil": "main.#0.stepMC.btnPlay", "frames": 400, "tappable": true},
                           {"tap": "main.#0.stepMC.btnPlay"}, {"wait": 1}])"));
    EXPECT_TRUE(driver().isShown("stage.loadingMessageAd"));
    EXPECT_EQ(root().preloaderActive, rt::Value(1));
    EXPECT_TRUE(stepMusicMuted());
    ASSERT_TRUE(runUntil([&] { return net().shownFormat().has_value(); }, 100)) << "the ad after the overlay";
    runFrames(1);
    EXPECT_TRUE(onStage("transitionRec")) << "the black cover while the ad shows";
    ASSERT_TRUE(script(R"([{"wait": 95}, {"dialog": "close"}, {"wait": 1}])"));
    EXPECT_EQ(root().preloaderActive, rt::Value(0));
    EXPECT_FALSE(stepMusicMuted());
    EXPECT_EQ(stepClass(), "MainLevelSelect");
    ASSERT_TRUE(script(R"([{"waitUntil": "main.#0.stepMC.lev1", "frames": 90, "tappable": true}])"))
        << "the covers go about 2 s after the close";
    EXPECT_FALSE(driver().find("stage.loadingMessageAd"));
    EXPECT_FALSE(onStage("transitionRec"));
}

TEST_F(AdsPlayThrough, OfflineRewardedBadgeShowsTheNoConnectionDialog) {
    beforeStart_ = [] {
        game::GameMain::adUnitIds() = shelltest::testAdUnits();
        SimAdNetwork::sim().setFill(false);
        rt::SharedObject::getLocal("level_log")->data()["game2_add"] = false;
    };
    start();
    ASSERT_TRUE(script(R"([{"waitUntil": "main.#0.stepMC.btnPlay", "frames": 400, "tappable": true},
                           {"tap": "main.#0.stepMC.btnPlay"}, {"wait": 100},
                           {"waitUntil": "main.#0.stepMC.ad1", "frames": 120, "tappable": true},
                           {"network": false}, {"tap": "main.#0.stepMC.ad1"}, {"wait": 1}])"));
    EXPECT_TRUE(driver().isShown("stage.nnetworkDialog"));
    EXPECT_EQ(root().preloaderActive, rt::Value(0)) << "the badge's handler ran before the dialog";
    EXPECT_FALSE(stepMusicMuted());
    ASSERT_TRUE(script(R"([{"tap": "stage.nnetworkDialog.okBtn"}])"));
    EXPECT_FALSE(driver().find("stage.nnetworkDialog"));
}

}  // namespace
}  // namespace adstest
