// The privacy settings button: the quarter it finds, the menu frame for a hidden or visible Consent
// button, the corner it moves to with the margin, the shared buttons it takes, and its end when it
// leaves the stage (its end when the screen changes frame is played in the whole game).
#include "game/privacy/BtnConfig.h"
#include "privacy/KitFixture.h"
#include "runtime/display/Stage.h"

namespace privacytest {
namespace {

using game::privacy::BtnConfig;
using game::privacy::PrivacyPolicy;

class BtnConfigTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        makeKit();
        auto& kit = PrivacyPolicy::INS();
        kit.btnConfigMagnetCorner = true;
        kit.btnConfigSize = 0.75;
        kit.btnConfigBorder = -12;
    }
    // A holder at (x, y) on the root with a settings button in it.
    std::shared_ptr<BtnConfig> place(double x, double y, std::shared_ptr<rt::MovieClip>* holderOut = nullptr) {
        auto holder = std::make_shared<rt::MovieClip>();
        holder->setName("holder" + std::to_string(holders_++));
        holder->setX(x);
        holder->setY(y);
        root_->addChild(holder);
        boot_->addConfigBtn(*holder);
        if (holderOut) *holderOut = holder;
        return std::dynamic_pointer_cast<BtnConfig>(holder->getChildByName("btnConfigMc"));
    }
    rt::Point origin(const BtnConfig& b) { return b.localToGlobal({0, 0}); }
    std::shared_ptr<rt::MovieClip> menu(const BtnConfig& b) {
        return std::dynamic_pointer_cast<rt::MovieClip>(b.getChildByName("menu"));
    }
    int holders_ = 0;
};

TEST_F(BtnConfigTest, QuarterMenuFrameAndCornerWithTheMargin) {
    const auto& st = host_->player().stage();
    const int W = st.stageWidth(), H = st.stageHeight();
    struct Case {
        double x, y;
        double consentScale;
        int quarter, frame;
    };
    const Case cases[] = {
        {100, 100, 0, 1, 1},          {W - 100.0, 100, 0, 2, 3}, {W - 100.0, H - 100.0, 0, 3, 5},
        {100, H - 100.0, 0, 4, 7},    {100, 100, 1, 1, 2},       {W - 100.0, 100, 1, 2, 4},
        {W - 100.0, H - 100.0, 1, 3, 6}, {100, H - 100.0, 1, 4, 8},
        {W / 2.0, 100, 0, 1, 1},      // on the vertical middle line
        {100, H / 2.0, 1, 1, 2},      // on the horizontal middle line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " consent " << c.consentScale);
        PrivacyPolicy::INS().btnMainConsent()->setScaleX(c.consentScale);
        auto b = place(c.x, c.y);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->orientation(), c.quarter);
        ASSERT_TRUE(menu(*b));
        EXPECT_EQ(menu(*b)->currentFrame(), c.frame);
        // The cog measures itself: its origin sits at half its size plus the margin (-22) from the edges.
        auto cog = b->getChildByName("btnConfig");
        ASSERT_TRUE(cog);
        EXPECT_FALSE(cog->visible());
        int bw = int(cog->width() / 2), bh = int(cog->height() / 2), m = -12 - 10;
        rt::Point p = origin(*b);
        double ex = (c.quarter == 1 || c.quarter == 4) ? bw + m : W - (bw + m);
        double ey = (c.quarter == 1 || c.quarter == 2) ? bh + m : H - (bh + m);
        EXPECT_NEAR(p.x, ex, 1);
        EXPECT_NEAR(p.y, ey, 1);
        EXPECT_EQ(b->parent()->scaleX(), 0.75);
        root_->removeChild(b->parent());
    }
}

TEST_F(BtnConfigTest, WithoutTheMagnetTheHolderOnlyScalesAndTheMarginStillHolds) {
    auto& kit = PrivacyPolicy::INS();
    kit.btnConfigMagnetCorner = false;
    kit.btnConfigBorder = 5;
    std::shared_ptr<rt::MovieClip> holder;
    auto b = place(-200, 300, &holder);
    ASSERT_TRUE(b);
    EXPECT_EQ(holder->x(), -200);
    EXPECT_EQ(holder->scaleX(), 0.75);
    auto cog = b->getChildByName("btnConfig");
    EXPECT_NEAR(origin(*b).x, int(cog->width() / 2) + 5 - 10, 1) << "pulled inside the stage";
}

TEST_F(BtnConfigTest, TheSecondButtonTakesTheSharedButtonsAndOneOffTheStageEnds) {
    PrivacyPolicy::INS().btnMainConsent()->setScaleX(1);
    auto first = place(100, 100);
    auto second = place(100, 600);
    auto prv = PrivacyPolicy::INS().btnMainPrivacy();
    auto cns = PrivacyPolicy::INS().btnMainConsent();
    auto slot = [](const std::shared_ptr<rt::MovieClip>& m, const char* n) {
        return std::dynamic_pointer_cast<rt::DisplayObjectContainer>(m->getChildByName(n));
    };
    EXPECT_EQ(prv->parent(), slot(menu(*second), "btnPrv").get());
    EXPECT_EQ(cns->parent(), slot(menu(*second), "btnCns").get());
    EXPECT_EQ(slot(menu(*first), "btnPrv")->numChildren(), 0) << "the first shows empty slots";
    // A button taken off the stage ends at the next frame; the other stays.
    auto* firstHolder = first->parent();
    root_->removeChild(firstHolder);
    driver_->runFrames(1);
    EXPECT_TRUE(first->disposed());
    EXPECT_FALSE(second->disposed());
}

// Snapshots of the button in each corner, to look at.
TEST_F(BtnConfigTest, LookInEachCorner) {
    if (!std::getenv("DENTIST_PRIVACY_SNAPSHOTS")) GTEST_SKIP() << "only to look at";
    const auto& st = host_->player().stage();
    const double W = st.stageWidth(), H = st.stageHeight();
    PrivacyPolicy::INS().btnMainConsent()->setScaleX(1);
    const rt::Point at[] = {{100, 100}, {W - 100, 100}, {W - 100, H - 100}, {100, H - 100}};
    for (int q = 0; q < 4; ++q) {
        auto b = place(at[q].x, at[q].y);
        driver_->runFrames(1);
        look("btn_config_quarter" + std::to_string(q + 1) + ".png");
        root_->removeChild(b->parent());
    }
}

}  // namespace
}  // namespace privacytest
