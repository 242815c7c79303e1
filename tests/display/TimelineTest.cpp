#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"

using namespace rt;

namespace {

// A clip of 5 frames: "a" on 1-5, "b" on 2-3, kept "k" on 4-5; labels "two" (2) and "four" (4).
std::shared_ptr<Timeline> sample(int* made = nullptr) {
    auto tl = std::make_shared<Timeline>();
    tl->totalFrames = 5;
    tl->labels = {{"two", 2}, {"four", 4}};
    auto item = [made](std::string name, int first, int last, bool keep = false) {
        TimelineItem it;
        it.name = std::move(name);
        it.first = first;
        it.last = last;
        it.keep = keep;
        it.create = [made] {
            if (made) ++*made;
            return std::make_shared<MovieClip>();
        };
        return it;
    };
    tl->items = {item("a", 1, 5), item("b", 2, 3), item("k", 4, 5, true)};
    return tl;
}

struct Fixture : ::testing::Test {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::shared_ptr<MovieClip> clip = std::make_shared<MovieClip>();
    void SetUp() override {
        clip->setTimeline(sample(&made));
        stage->addChild(clip);
    }
    // One player frame: phases 4, 6 and 7.
    void frame() {
        MovieClip::beginTick();
        clip->advancePlayhead();
        clip->constructFrame();
        MovieClip::runPendingScripts(*stage);
        MovieClip::endTick();
    }
    int made = 0;
};

}  // namespace

TEST_F(Fixture, GotoBuildsChildrenAndRunsTheScriptBeforeReturning) {
    std::vector<std::string> log;
    clip->addFrameScript(2, [&] { log.push_back(clip->getChildByName("b") ? "b-present" : "b-missing"); });
    clip->addFrameScript(2, [&] { log.push_back("second action"); });
    clip->gotoAndStop("two");
    EXPECT_EQ(log, (std::vector<std::string>{"b-present", "second action"}));
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_EQ(clip->currentLabel(), "two");
    EXPECT_FALSE(clip->isPlaying());
    clip->gotoAndStop(2);  // same frame: nothing runs again
    EXPECT_EQ(log.size(), 2u);
    clip->gotoAndStop(3);
    EXPECT_EQ(clip->currentLabel(), "two");
    EXPECT_EQ(clip->currentFrameLabel(), "");
    clip->gotoAndStop("nowhere");  // unknown label: logged, stays
    EXPECT_EQ(clip->currentFrame(), 3);
}

TEST_F(Fixture, SpansAndKeptItems) {
    auto a = clip->getChildByName("a");
    ASSERT_TRUE(a);
    EXPECT_FALSE(clip->getChildByName("b"));
    clip->gotoAndStop(2);
    auto b = clip->getChildByName("b");
    ASSERT_TRUE(b);
    EXPECT_EQ(clip->getChildIndex(a.get()), 0);  // depth follows the item order
    clip->gotoAndStop(4);
    EXPECT_FALSE(clip->getChildByName("b"));
    auto k = clip->getChildByName("k");
    ASSERT_TRUE(k);
    k->setX(77);
    clip->gotoAndStop(2);
    EXPECT_NE(clip->getChildByName("b"), b);  // re-entering a span makes a new instance
    clip->gotoAndStop(5);
    EXPECT_EQ(clip->getChildByName("k"), k);  // a kept item comes back with its state
    EXPECT_EQ(k->x(), 77);
    EXPECT_EQ(clip->getChildByName("a"), a);  // the whole span: the same instance throughout
}

TEST_F(Fixture, PlayingLoopsPastTheLastFrame) {
    std::vector<int> frames;
    for (int f = 1; f <= 5; ++f) clip->addFrameScript(f, [&, f] { frames.push_back(f); });
    // Made between frames: the first frame shows frame 1, then one frame on per frame.
    for (int i = 0; i < 7; ++i) frame();
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 1, 2}));
    clip->stop();
    frame();
    EXPECT_EQ(clip->currentFrame(), 2);
}

TEST_F(Fixture, ClipsMadeDuringAFrameStartOnFrameOne) {
    MovieClip::beginTick();
    auto fresh = std::make_shared<MovieClip>();
    fresh->setTimeline(sample());
    stage->addChild(fresh);
    fresh->advancePlayhead();  // same frame as it was made: stays
    EXPECT_EQ(fresh->currentFrame(), 1);
    MovieClip::endTick();
    // Made after that frame's script phase: frame 1 waits for the next one, not skipped.
    MovieClip::beginTick();
    fresh->advancePlayhead();
    EXPECT_EQ(fresh->currentFrame(), 1);
    EXPECT_TRUE(fresh->runOwnPendingScript());
    MovieClip::endTick();
    MovieClip::beginTick();
    fresh->advancePlayhead();
    EXPECT_EQ(fresh->currentFrame(), 2);
    MovieClip::endTick();
}

TEST_F(Fixture, NestedGotosFollowTheDocumentedRule) {
    std::vector<std::string> log;
    clip->addFrameScript(2, [&] {
        log.push_back("2 start");
        clip->gotoAndStop(4);  // takes effect at once
        log.push_back("2 end at " + std::to_string(clip->currentFrame()));
    });
    clip->addFrameScript(4, [&] { log.push_back("4"); });
    clip->gotoAndPlay(2);
    EXPECT_EQ(log, (std::vector<std::string>{"2 start", "4", "2 end at 4"}));
    EXPECT_EQ(clip->currentFrame(), 4);
    EXPECT_FALSE(clip->isPlaying());
    // A script that jumps back and forth for ever is cut off.
    clip->addFrameScript(1, [&] { clip->gotoAndStop(3); });
    clip->addFrameScript(3, [&] { clip->gotoAndStop(1); });
    clip->gotoAndStop(1);
    SUCCEED();
}

TEST_F(Fixture, ChildrenOfAGotoRunTheirFirstFrameScriptsWithNamesSet) {
    auto tl = std::make_shared<Timeline>();
    tl->totalFrames = 2;
    std::vector<std::string> log;
    TimelineItem it;
    it.name = "label";
    it.first = 2;
    it.last = 2;
    it.create = [&log] {
        auto mc = std::make_shared<MovieClip>();
        auto* raw = mc.get();
        mc->addFrameScript(1, [&log, raw] { log.push_back("child script sees name " + raw->name()); });
        return mc;
    };
    tl->items = {it};
    auto parent = std::make_shared<MovieClip>();
    parent->setTimeline(tl);
    stage->addChild(parent);
    parent->addFrameScript(2, [&] { log.push_back("parent script"); });
    parent->gotoAndStop(2);
    EXPECT_EQ(log, (std::vector<std::string>{"parent script", "child script sees name label"}));
}
