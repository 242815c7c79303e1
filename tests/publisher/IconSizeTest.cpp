// Icons arrive at any size up to the largest accepted; they are kept, in memory and in the disk
// cache, at no more than twice the size their view shows them at.
#include <gtest/gtest.h>

#include "game/publisher/MoreGamesApp.h"
#include "game/publisher/construct/LoadThumb.h"
#include "game/publisher/construct/MoreGamesAppView.h"
#include "publisher/PublisherViewFixture.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Sprite.h"
#include "support/LoopbackServer.h"

#include <cairo.h>

namespace {

using game::publisher::MoreGamesApp;
using game::publisher::MoreGamesAppView;

class IconSizeTest : public pubtest::PublisherViewTest {
protected:
    std::unique_ptr<MoreGamesApp> make() {
        return std::make_unique<MoreGamesApp>("0123456789abcdef0123456789abcdef", [](const game::publisher::GameInfo&) {});
    }
    static std::shared_ptr<rt::BitmapData> decoded(const std::optional<std::vector<std::uint8_t>>& bytes) {
        return bytes ? rt::net::decodePicture(bytes->data(), bytes->size()) : nullptr;
    }
};

TEST_F(IconSizeTest, MoreGamesIconsOfTwoThousandPixelsAreKeptAtTheRowsSizeInMemoryAndOnDisk) {
    constexpr int kept = 2 * 108;
    static_assert(MoreGamesAppView::KEPT_ICON_SIDE == kept);
    consent(true);
    testsupport::LoopbackServer server;
    const auto huge = pubtest::picturePNG(2048, 0xFF3C8CE7);
    for (int i = 0; i < 2; ++i) server.on("GET", "/icon" + std::to_string(i) + ".png", testsupport::Reply::bytes(huge, "image/png"));
    const std::string icoFile = MoreGamesApp::cacheDir() + "/1/100/ico.ibm";
    rt::storage::Folder folder;
    {
        auto app = make();
        folder = app->folder();
        app->newGamesListFromServer(pubtest::gamesList(2, server.url("icon")));
        ASSERT_TRUE(waitFor([&] { return app->queued() == 0; }, 600));
        for (int i = 0; i < 2; ++i) {
            auto icon = app->getGameInfo(i)->icon_bmp;
            ASSERT_TRUE(icon) << i;
            EXPECT_EQ(icon->width(), kept) << i;
            EXPECT_EQ(icon->height(), kept) << i;
            EXPECT_EQ(icon->getPixel32(kept / 2, kept / 2), 0xFF3C8CE7u) << i;
        }
        auto onDisk = decoded(rt::storage::readBytes(folder, icoFile));
        ASSERT_TRUE(onDisk);
        EXPECT_EQ(onDisk->width(), kept);
        EXPECT_EQ(onDisk->height(), kept);
    }
    // A cache an older run left at full size is kept at the row's size when it is read back (it is
    // decoded off the frame, so it comes on some later frame, never from the network).
    ASSERT_TRUE(rt::storage::writeBytes(folder, icoFile, huge));
    rt::storage::resetForTests();
    auto app = make();
    ASSERT_TRUE(waitFor([&] { return app->getGameInfo(0) && app->getGameInfo(0)->icon_bmp; }, 600));
    EXPECT_EQ(app->getGameInfo(0)->icon_bmp->width(), kept);
}

// An icon over the largest accepted side is refused from its header, never decoded or shown, and
// stays queued for a later try; the others in the list still come.
TEST_F(IconSizeTest, IconsOverTheSideLimitAreRefusedFromTheirHeader) {
    consent(false);
    testsupport::LoopbackServer server;
    const int over = MoreGamesApp::MAX_ICON_SIDE + 1;
    server.on("GET", "/icon0.png", testsupport::Reply::bytes(pubtest::picturePNG(over, 0xFF3C8CE7), "image/png"));
    server.on("GET", "/icon1.png", testsupport::Reply::bytes(pubtest::picturePNG(64, 0xFFE74C3C), "image/png"));
    auto app = make();
    app->newGamesListFromServer(pubtest::gamesList(2, server.url("icon")));
    const std::string refusal =
        "picture too large or empty (" + std::to_string(over) + " x " + std::to_string(over) + ")";
    ASSERT_TRUE(waitFor([&] { return app->getGameInfo(1)->icon_bmp && log_.contains(refusal); }, 600));
    EXPECT_FALSE(app->getGameInfo(0)->icon_bmp);
    EXPECT_FALSE(app->getGameInfo(0)->icon_loaded);
    EXPECT_EQ(app->queued(), 1u) << "the refused icon is tried again later";
    EXPECT_TRUE(log_.contains("more games: icon of 1_100 failed: " + refusal));
}

// Large icons are decoded off the frame; once they arrive each row shows its own, drawn at the
// row's icon size in the rendered frame.
TEST_F(IconSizeTest, LargeIconsShowInTheirRowsOnceDecoded) {
    consent(false);
    testsupport::LoopbackServer server;
    const std::uint32_t colours[] = {0xFF3C8CE7, 0xFFE74C3C, 0xFF2ECC71};
    for (int i = 0; i < 3; ++i)
        server.on("GET", "/icon" + std::to_string(i) + ".png",
                  testsupport::Reply::bytes(pubtest::picturePNG(2048, colours[i]), "image/png"));
    auto app = make();
    app->newGamesListFromServer(pubtest::gamesList(3, server.url("icon")));
    app->view().show(stage());
    ASSERT_TRUE(waitFor(
        [&] {
            for (int i = 0; i < 3; ++i)
                if (!app->getGameInfo(i)->icon_bmp) return false;
            return true;
        },
        600));
    runFrames(1);
    auto& renderer = host_->renderer();
    renderer.render(stage());
    pubtest::lookAt(*host_, "more-games-large-icons.png");
    auto list = std::static_pointer_cast<rt::DisplayObjectContainer>(app->view().skin()->getChildByName("list"));
    auto rows = std::static_pointer_cast<rt::DisplayObjectContainer>(list->getChildByName("rows"));
    cairo_surface_t* frame = renderer.surface();
    cairo_surface_flush(frame);
    const unsigned char* data = cairo_image_surface_get_data(frame);
    const int stride = cairo_image_surface_get_stride(frame);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::shared_ptr<rt::DisplayObject> icon, skeleton;
        for (const auto& row : rows->children())
            if (row->y() == 128.0 * i)
                if (auto ico = std::static_pointer_cast<rt::DisplayObjectContainer>(row)->child<rt::DisplayObjectContainer>("ico")) {
                    icon = ico->getChildByName("icon");
                    skeleton = ico->getChildByName("skeleton");
                }
        ASSERT_TRUE(icon && skeleton);
        EXPECT_TRUE(icon->visible());
        EXPECT_FALSE(skeleton->visible());
        // At the skeleton's size, over it.
        const auto bounds = icon->getBounds(&stage()), place = skeleton->getBounds(&stage());
        EXPECT_NEAR(bounds.x, place.x, 2);
        EXPECT_NEAR(bounds.y, place.y, 2);
        EXPECT_NEAR(bounds.width, place.width, 0.5);
        EXPECT_NEAR(bounds.height, place.height, 0.5);
        const rt::Point c = centre(*icon);
        const std::uint32_t shown =
            reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(int(c.y)) * stride)[int(c.x)];
        EXPECT_EQ(shown, colours[i]);
    }
}

TEST_F(IconSizeTest, BannerPicturesAreKeptAtTwiceTheSizeTheyAreShownAt) {
    struct Case {
        bool background, horizontal;
        double size;
        int kept;  // the square's side in memory: proportions are kept, the view stretches it
        double shownW, shownH;
    };
    const Case cases[] = {
        {false, false, 192, 384, 192, 192},
        {false, false, 80.5, 161, 80.5, 80.5},
        {true, true, 0, 600, 780, 300},  // within 1560 x 600
        {true, false, 0, 600, 300, 780},
    };
    testsupport::LoopbackServer server;
    server.on("GET", "/big.png", testsupport::Reply::bytes(pubtest::picturePNG(2048, 0xFFFF9715), "image/png"));
    for (const auto& c : cases) {
        auto target = std::make_shared<rt::Sprite>();
        game::publisher::LoadThumb::load(server.url("big.png"), target, c.background, c.horizontal, c.size);
        ASSERT_TRUE(waitFor([&] { return target->numChildren() > 0; }, 200)) << c.size;
        auto picture = std::dynamic_pointer_cast<rt::Bitmap>(target->getChildByName("picture"));
        ASSERT_TRUE(picture && picture->bitmapData());
        EXPECT_EQ(picture->bitmapData()->width(), c.kept) << c.size;
        EXPECT_EQ(picture->bitmapData()->height(), c.kept) << c.size;
        EXPECT_DOUBLE_EQ(picture->width(), c.shownW) << c.size;
        EXPECT_DOUBLE_EQ(picture->height(), c.shownH) << c.size;
    }
}

}  // namespace
