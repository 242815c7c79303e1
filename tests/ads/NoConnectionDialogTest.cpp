// The no-connection dialog on the title, raised offline: its cover dims the game behind it and
// takes every press; its close button is a child's size, closes the dialog from anywhere on it, and
// takes the cover along; a dialog taken away by anyone else takes its cover too.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/ads/NNetwork.h"
#include "runtime/net/Picture.h"
#include "runtime/services/Reachability.h"
#include "shell/ShellFixture.h"

namespace adstest {
namespace {

using game::ads::NNetwork;
using game::ads::NNetworkDialog;

class NoConnectionDialogTest : public shelltest::ShellTest {
protected:
    // The title, with its fading cover gone, and the network away; then a press on more games.
    void raise() {
        startToHome();
        runMs(1600);
        rt::services::SimReachability::sim().setReachable(false);
        runFrames(1);
        root().btnLinkHandler();
        ASSERT_TRUE(dialog());
    }
    std::shared_ptr<NNetworkDialog> dialog() {
        return NNetwork::INS && NNetwork::INS->showing() ? NNetwork::INS->dialog() : nullptr;
    }
    bool coverOnStage() { return driver().find(std::string("stage.") + NNetworkDialog::COVER_NAME) != nullptr; }

    // The frame as drawn now; written where DENTIST_ADS_SNAPSHOTS points, for a look.
    std::shared_ptr<rt::BitmapData> frame(const std::string& name) {
        const auto path = base_ / (name + ".png");
        if (!driver().snapshot(path.string())) return nullptr;
        if (const char* dir = std::getenv("DENTIST_ADS_SNAPSHOTS"))
            std::filesystem::copy_file(path, std::filesystem::path(dir) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return rt::net::decodePicture(bytes.data(), bytes.size());
    }
};

// Every colour channel of the pixel, from the lowest byte up: blue, green, red.
std::vector<int> channels(std::uint32_t argb) {
    return {int(argb & 0xFF), int((argb >> 8) & 0xFF), int((argb >> 16) & 0xFF)};
}

TEST_F(NoConnectionDialogTest, TheCoverDimsTheGameBehindAndTakesEveryPress) {
    raise();
    // Drawn in one frame, with the dialog and without it, so only the cover differs.
    auto cover = dialog()->cover();
    ASSERT_TRUE(cover);
    cover->setVisible(false);
    auto plain = frame("nnetwork_uncovered");
    cover->setVisible(true);
    auto dimmed = frame("nnetwork_dimmed");
    ASSERT_TRUE(plain && dimmed);
    ASSERT_EQ(plain->width(), dimmed->width());
    // Points of the title around the dialog: each is about half as bright under the cover.
    const auto box = dialog()->getBounds(&player().stage());
    for (rt::Point p : {rt::Point{20, 20}, rt::Point{box.x - 40, 384}, rt::Point{box.right() + 40, 300},
                        rt::Point{682, box.bottom() + 30}, rt::Point{1340, 740}}) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
        const auto before = channels(plain->getPixel(int(p.x), int(p.y)));
        const auto after = channels(dimmed->getPixel(int(p.x), int(p.y)));
        for (std::size_t c = 0; c < before.size(); ++c) EXPECT_NEAR(after[c], before[c] * (1 - NNetworkDialog::COVER_ALPHA), 3);
    }

    // Presses anywhere off the dialog land on the cover: the title behind it gets none of them.
    int behind = 0;
    root().addEventListener(rt::MouseEvent::MOUSE_DOWN, [&](rt::Event&) { ++behind; }, 0, /*useCapture=*/true);
    for (const char* path : {"main.#0.stepMC.btnPlay", "btnMusic", "privacyTxt.btnConfigMc.menu.btnPrv.btnMainPrivacy"}) {
        std::string why;
        ASSERT_TRUE(driver().isShown(path)) << path;
        EXPECT_FALSE(driver().tappable(path, &why)) << path;
        EXPECT_NE(why.find(NNetworkDialog::COVER_NAME), std::string::npos) << path << ": " << why;
    }
    for (rt::Point p : {rt::Point{5, 5}, rt::Point{box.x - 10, 384}, rt::Point{1360, 760}}) {
        driver().tapAt(p.x, p.y);
        runFrames(10);
    }
    EXPECT_EQ(behind, 0) << "nothing behind the dialog was pressed";
    EXPECT_TRUE(dialog()) << "a press on the cover leaves the dialog up";
}

// The close button, drawn and pressed: at least 90 units each way, and a press on any part of it
// (its edges as well as its middle) closes the dialog and takes the cover along. A press on the
// dialog's panel beside it closes nothing.
TEST_F(NoConnectionDialogTest, TheCloseButtonIsAChildsSizeAndAllOfItCloses) {
    raise();
    auto close = dialog()->getChildByName("closeBtn");
    ASSERT_TRUE(close);
    const auto drawn = close->getBounds(&player().stage());
    EXPECT_GE(drawn.width, 90);
    EXPECT_GE(drawn.height, 90);
    frame("nnetwork_dialog");

    const rt::Point c = close->localToGlobal({0, 0});
    struct Case {
        const char* where;
        rt::Point at;
        bool closes;
    };
    const Case cases[] = {
        {"middle", {c.x, c.y}, true},
        {"left edge", {c.x - 45, c.y}, true},
        {"right edge", {c.x + 45, c.y}, true},
        {"top edge", {c.x, c.y - 45}, true},
        {"bottom edge", {c.x, c.y + 45}, true},
        {"the panel to the left", {c.x - 70, c.y + 20}, false},
        {"the panel below", {c.x - 20, c.y + 75}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.where);
        if (!dialog()) root().btnLinkHandler();
        ASSERT_TRUE(dialog());
        auto shown = dialog();
        runFrames(10);  // past the double-tap time of the last close
        driver().tapAt(k.at.x, k.at.y);
        EXPECT_EQ(dialog() == nullptr, k.closes);
        EXPECT_EQ(shown->stage() == nullptr, k.closes);
        EXPECT_EQ(coverOnStage(), !k.closes) << "the cover stays exactly as long as its dialog";
    }
}

// The cover belongs to its dialog: taken off the stage by anyone, the dialog takes it along, and
// of two stacked dialogs each takes only its own.
TEST_F(NoConnectionDialogTest, EachDialogTakesItsOwnCoverAlong) {
    raise();
    auto lower = dialog();
    root().btnLinkHandler();
    auto upper = dialog();
    ASSERT_NE(upper, lower);
    auto lowerCover = lower->cover(), upperCover = upper->cover();
    ASSERT_TRUE(lowerCover && upperCover);
    NNetwork::INS.reset();  // the holders are gone; the dialogs and covers stay on the stage
    EXPECT_TRUE(lowerCover->stage() && upperCover->stage());
    player().stage().removeChild(upper.get());
    EXPECT_FALSE(upperCover->stage());
    EXPECT_TRUE(lowerCover->stage());
    runFrames(10);
    ASSERT_TRUE(driver().tap("stage.nnetworkDialog.okBtn"));
    EXPECT_FALSE(lower->stage());
    EXPECT_FALSE(lowerCover->stage());
    EXPECT_FALSE(coverOnStage());
}

}  // namespace
}  // namespace adstest
