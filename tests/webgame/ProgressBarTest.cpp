// The progress bar's spring at its figures, the rasters of its swing made between frames, its show
// and hide, and the more-games button.
#include <vector>

#include "WebgameFixture.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/commonLink/BtnMoreGame.h"
#include "game/webgame/commonLink/ProgressBar.h"
#include "render/RenderTestKit.h"
#include "runtime/display/ShowHint.h"

using namespace game::webgame;

namespace webgame_test {
namespace {

// Progress bars are built from the art library and stepped frame by frame, so that the motion of
// the fill can be compared with exact figures. The fixture puts a fresh bar on the root for each
// test, and fill() reads the mask's horizontal scale as a percentage. A total and a value set the
// target, and each frame moves the fill one spring step towards it. The tests on the plain base
// fixture cover the more-games button and a bar built without its art.
struct BarFixture : WebgameTest {
    void SetUp() override {
        WebgameTest::SetUp();
        bar = rt::art::Library::instance().createAs<ProgressBar>("ProgressBar");
        ASSERT_TRUE(bar);
        bar->setName("progressBar");
        bar->setX(682);
        bar->setY(80);
        root->addChild(bar);
    }
    double fill() const { return bar->mcMask->scaleX() * 100; }
    std::shared_ptr<ProgressBar> bar;
};

}  // namespace

TEST_F(BarFixture, TheFillSwingsOnItsSpring) {
    ASSERT_TRUE(bar->mcMask);
    EXPECT_EQ(bar->getChildByName("barFill")->mask(), bar->mcMask);
    driver.runFrames(5);
    EXPECT_EQ(fill(), 0);  // no total: the fill stands still
    EXPECT_TRUE(bar->hasDone());  // 0 of 0

    // The total has to come first, because setting it resets the value.
    bar->setTotal(4);
    bar->setValue(2);
    // Each frame computes speed = speed * 0.8 + (target - fill) * 0.5 and adds it to the fill.
    // With target 50 the first speed is 25 and the fill 25; the next speed is 20 + 12.5 = 32.5 and
    // the fill 57.5.
    const double expected[] = {25, 57.5, 79.75, 82.675, 68.6775, 48.14075, 32.640975, 28.9206675};
    for (double e : expected) {
        driver.runFrames(1);
        EXPECT_NEAR(fill(), e, 1e-9);
    }
    driver.runFrames(40);
    EXPECT_NEAR(fill(), 50, 0.5);
    EXPECT_FALSE(bar->hasDone());

    // Full, from an empty bar at rest: the fill swings past full before it settles.
    auto full = rt::art::Library::instance().createAs<ProgressBar>("ProgressBar");
    root->addChild(full);
    full->setTotal(4);
    full->setValue(4);
    double peak = 0;
    for (int i = 0; i < 60; ++i) {
        driver.runFrames(1);
        peak = std::max(peak, full->mcMask->scaleX() * 100);
    }
    // The step is linear in the target, so the peak of 82.675 seen for target 50 doubles to about
    // 165 for target 100.
    EXPECT_NEAR(peak, 165, 1);
    EXPECT_NEAR(full->mcMask->scaleX(), 1, 0.005);
    EXPECT_TRUE(full->hasDone());

    // Value 0 empties the fill at once; it keeps its speed and swings towards 0.1 %.
    const double speed = bar->speed();
    bar->setValue(0);
    EXPECT_EQ(fill(), 0);
    driver.runFrames(1);
    EXPECT_NEAR(fill(), speed * 0.8 + 0.1 * 0.5, 1e-9);
    driver.runFrames(60);
    EXPECT_NEAR(fill(), 0.1, 0.05);

    bar->setTotal(8);  // resets the value, the fill stays where it is
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->total(), 8);
    bar->remove();
    // 8 of 8 would pull the fill towards 100, so a fill that stays put shows that remove() stopped
    // the stepping.
    bar->setValue(8);
    driver.runFrames(5);
    EXPECT_NEAR(fill(), 0.1, 0.05);
}

TEST_F(BarFixture, TheSwingingFillShowsFromRastersMadeBetweenFrames) {
    // A renderer with idle time between frames, as the window's: each step of the spring puts the
    // fill's mask at a scale no frame drew, and the bar says which one the next step gives.
    for (bool hinted : {true, false}) {
        SCOPED_TRACE(hinted ? "hinted" : "with the hints thrown away");
        rt::showHints().clear();
        rt::Stage& stage = host.player().stage();
        rt::render::Renderer r(stage.stageWidth(), stage.stageHeight());
        std::uint64_t rasters = 0;  // made in the frames (not between them)
        auto frame = [&] {
            host.runFrame();
            if (!hinted) rt::showHints().clear();
            r.resetStats();
            r.render(stage);
            rasters += r.stats().rasterisations;
            r.prepare(1000);
        };
        frame();
        bar->mcMask->setScaleX(0);
        bar->setTotal(4);
        bar->setValue(hinted ? 3 : 1);  // a new target each run: no raster of the first run helps
        frame();
        rasters = 0;
        for (int i = 0; i < 10; ++i) {
            const double before = fill();
            frame();
            ASSERT_NE(fill(), before) << "step " << i << ": the fill moved";
            EXPECT_EQ(rendertest::againstFresh(r, stage), 0) << "step " << i;
        }
        if (hinted) {
            EXPECT_EQ(rasters, 0u);
        } else {
            EXPECT_GT(rasters, 0u) << "the steps drew nothing new: the check above proves nothing";
        }
    }
}

TEST_F(BarFixture, ShowPlaysOncePerInitAndHideScalesOut) {
    IProgressBar& contract = *bar;
    contract.setVisible(false);
    EXPECT_FALSE(contract.visible());
    bar->show();
    EXPECT_TRUE(bar->visible());
    EXPECT_EQ(bar->scaleX(), 0);
    std::vector<double> scales;
    for (int i = 0; i < 15; ++i) {
        driver.runFrames(1);
        scales.push_back(bar->scaleX());
    }
    EXPECT_GT(*std::max_element(scales.begin(), scales.end()), 1.0);  // the elastic overshoot
    EXPECT_EQ(bar->scaleX(), 1);
    // 0.5 serves as a marker: a replayed show would start from 0 and end at 1, so finding 0.5
    // afterwards proves that the second call did nothing.
    bar->setScaleX(0.5);
    bar->show();  // already shown since the last init
    driver.runFrames(15);
    EXPECT_EQ(bar->scaleX(), 0.5);
    bar->init();
    bar->show();
    EXPECT_EQ(bar->scaleX(), 0);
    driver.runFrames(15);
    EXPECT_EQ(bar->scaleX(), 1);

    bar->hide();
    driver.runFrames(15);
    EXPECT_EQ(bar->scaleX(), 0);
    // Hiding only scales the bar down to nothing; the visible flag stays set.
    EXPECT_TRUE(bar->visible());
}

TEST_F(WebgameTest, MoreGamesButtonPostsItsMessageOnATap) {
    int posted = 0;
    API::eventListener().add(GameType::MORE_GAME, [&](const BusEvent& e) {
        ++posted;
        EXPECT_FALSE(e.hasData());
    });
    auto button = rt::art::Library::instance().createAs<BtnMoreGame>("BtnMoreGame");
    ASSERT_TRUE(button);
    button->setName("btnMoreGame");
    button->setX(1200);
    button->setY(650);
    root->addChild(button);
    EXPECT_TRUE(button->getChildByName("IDS_TR_MORE_GAMES"));
    ASSERT_TRUE(driver.tap("btnMoreGame"));
    // The dotted name addresses the child inside the button. The press lands on the label, yet the
    // button still posts, which makes the second message.
    ASSERT_TRUE(driver.tap("btnMoreGame.IDS_TR_MORE_GAMES"));  // on its label too
    EXPECT_EQ(posted, 2);
}

TEST_F(WebgameTest, ABarWithoutItsFillIsLoggedAndHarmless) {
    // The factory returns a bar with no art children, so there is no mask to scale. Creation logs
    // this, and the frames below must run without touching a fill.
    rt::art::Library::instance().bindFactory("BareBar", [] { return std::make_shared<ProgressBar>(); });
    auto bare = rt::art::Library::instance().createAs<ProgressBar>("BareBar");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(log.contains("[ProgressBar] no fill mcMask"));
    root->addChild(bare);
    bare->setTotal(2);
    bare->setValue(1);
    driver.runFrames(3);
    EXPECT_FALSE(bare->hasDone());
}

}  // namespace webgame_test
