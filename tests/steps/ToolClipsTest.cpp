// Tool and target clips: the glide home frame by frame, and the injected gums' "die".
#include <gtest/gtest.h>

#include "game/GameRegistry.h"
#include "game/steps/tol/Enemy.h"
#include "game/steps/tol/ITEM.h"
#include "runtime/art/Library.h"
#include "runtime/host/HeadlessHost.h"
#include "shell/ShellFixture.h"

namespace {

using game::steps::ITEM;

class ToolClips : public ::testing::Test {
protected:
    // Clips are made by class name from the shared library, so the art has to be loaded before a
    // test creates one.
    void SetUp() override { shelltest::loadArtOnce(); }
    std::shared_ptr<ITEM> tool(const char* cls = "ToolA1") {
        auto t = rt::art::Library::instance().createAs<ITEM>(cls);
        EXPECT_TRUE(t);
        return t;
    }
    // Frames of the glide until the copy arrives (0 when it never does within the limit).
    static int glide(ITEM& t, int limit = 100) {
        // Starting the glide also shuts off the copy's pointer input. Each updata() call then
        // stands for one frame, so no host is needed.
        t.setIsMove(true);
        for (int f = 1; f <= limit; ++f)
            if (t.updata()) return f;
        return 0;
    }
};

TEST_F(ToolClips, TheGlideHomeCoversThirtyPercentAFrameAndSnapsEachAxis) {
    // The distance left shrinks to 0.7 of itself each frame: 500 becomes 350, then 245, and about
    // 1.7 after 16 frames, which frame 17 closes by snapping. With both axes moving, the farther
    // one sets the count. The fractional case starts 280.5 from the cut home x of 20 and arrives
    // in frame 16.
    struct Case {
        const char* what;
        double x, y;          // where the copy is let go
        double homeX, homeY;  // the button's position in the art
        int frames;           // the frame it arrives in
    } cases[] = {
        {"500 units away", 500, 0, 0, 0, 17},
        {"let go at home", 7, 9, 7, 9, 1},
        {"x home, y far", 100, 500, 100, 0, 17},
        {"a fractional home is cut to whole units", 300.5, 40.75, 20.9, 40.2, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = tool();
        t->setHome(c.homeX, c.homeY);
        t->setX(c.x);
        t->setY(c.y);
        EXPECT_EQ(glide(*t), c.frames);
        // Exact equality holds only because arrival snaps to the target; shrinking by a share
        // alone would leave a remainder.
        EXPECT_EQ(t->x(), t->endX);
        EXPECT_EQ(t->y(), t->endY);
        EXPECT_EQ(t->endX, static_cast<int>(c.homeX));
        EXPECT_FALSE(t->isMove());
        EXPECT_TRUE(t->mouseEnabled()) << "a copy at home takes the pointer again";
    }
    // While gliding a copy takes no pointer input; a copy that is not gliding never moves.
    auto t = tool();
    t->setX(50);
    t->setIsMove(true);
    EXPECT_FALSE(t->mouseEnabled());
    EXPECT_FALSE(t->mouseChildren());
    t->setIsMove(false);
    // False here means not gliding, while during a glide it means not there yet.
    EXPECT_FALSE(t->updata());
    EXPECT_EQ(t->x(), 50);
}

TEST_F(ToolClips, AToolRestsOnFrameOneAndWorksOnItsLast) {
    auto t = tool("ToolA3");
    EXPECT_EQ(t->currentFrame(), 1);
    EXPECT_FALSE(t->isAttat());
    EXPECT_TRUE(t->hit()) << "every tool has a contact box at its tip";
    // Working is a jump to the last frame that stops there, so a tool with more frames plays
    // nothing in between.
    t->attat();
    EXPECT_EQ(t->currentFrame(), t->totalFrames());
    EXPECT_TRUE(t->isAttat());
    EXPECT_FALSE(t->isPlaying());
}

TEST_F(ToolClips, APlayedGumDiesOnceTenFramesLaterAndAnUnplayedOneNever) {
    rt::host::HeadlessHost host;
    auto& lib = rt::art::Library::instance();
    for (const char* cls : {"enemy4_0", "enemy4_4"}) {
        SCOPED_TRACE(cls);
        auto played = lib.createAs<game::steps::Enemy>(cls);
        auto idle = lib.createAs<game::steps::Enemy>(cls);
        ASSERT_TRUE(played && idle);
        int dies = 0, idleDies = 0;
        int diedAt = 0;
        // The clip is captured by reference, so its own listener does not keep it alive.
        played->addEventListener("die", [&](rt::Event&) {
            ++dies;
            diedAt = played->currentFrame();
        });
        idle->addEventListener("die", [&](rt::Event&) { ++idleDies; });
        host.runFrame();
        // The count starts from frame 2: nine host frames bring the playhead to 11, and the tenth
        // reaches 12, where "die" is sent.
        played->gotoAndPlay(2);
        for (int f = 0; f < 9; ++f) host.runFrame();
        EXPECT_EQ(dies, 0);
        host.runFrame();
        EXPECT_EQ(dies, 1);
        EXPECT_EQ(diedAt, 12);
        // Forty more frames would take a looping twelve-frame clip past its end several times, so
        // a second "die" would show up here.
        for (int f = 0; f < 40; ++f) host.runFrame();
        EXPECT_EQ(dies, 1) << "it stops on its last frame";
        EXPECT_EQ(played->currentFrame(), 12);
        EXPECT_EQ(idleDies, 0);
        EXPECT_EQ(idle->currentFrame(), 1);
    }
}

}  // namespace
