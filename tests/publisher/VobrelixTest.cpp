// The banner-area clip: it measures its placed size and opens the banner inside itself.
#include <gtest/gtest.h>

#include "game/publisher/construct/Vobrelix.h"
#include "publisher/PublisherViewFixture.h"

namespace {

using game::publisher::VobRelix;

class VobrelixTest : public pubtest::PublisherViewTest {};

TEST_F(VobrelixTest, AScaledAreaOpensTheBannerWithItsBoardShrunkToTheArea) {
    auto screen = std::make_shared<rt::Sprite>();
    screen->setName("endScreen");
    auto area = rt::art::Library::instance().createAs<game::publisher::Vobrelix>("Vobrelix");
    ASSERT_TRUE(area);
    // The scale is set while the clip is still off the stage, so its placed size is already final
    // when the screen is added.
    area->setScaleX(0.5);
    area->setScaleY(0.5);
    screen->addChild(area);
    // No frame runs before the checks below, so the banner has to be open by the time this
    // returns.
    stage().addChild(screen);
    const auto& shown = VobRelix::bannerArea();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->type, "horizontal");
    EXPECT_DOUBLE_EQ(shown->width, 390);
    EXPECT_DOUBLE_EQ(shown->height, 150);
    // Inset by 10 at left and top, the container leaves 390 - 10 - 371 = 9 at the right and 150 -
    // 10 - 132 = 8 at the bottom.
    EXPECT_DOUBLE_EQ(shown->containerX, 10);
    EXPECT_DOUBLE_EQ(shown->containerY, 10);
    EXPECT_DOUBLE_EQ(shown->containerWidth, 371);
    EXPECT_DOUBLE_EQ(shown->containerHeight, 132);
    EXPECT_DOUBLE_EQ(shown->thumbSize, 121);
    EXPECT_EQ(shown->parent.lock(), area);
    // The placed scale is now in the measured size; left at 0.5, it would shrink the banner inside
    // a second time.
    EXPECT_DOUBLE_EQ(area->scaleX(), 1);
    EXPECT_FALSE(area->getChildByName("vobrelix_btn")->visible());
    EXPECT_EQ(game::publisher::Vobrelix::getInstance(*screen), area);
    // Only the ancestor is removed, so leaving the stage with it must be enough to close the
    // banner.
    stage().removeChild(screen);
    EXPECT_FALSE(VobRelix::bannerArea().has_value());
}

}  // namespace
