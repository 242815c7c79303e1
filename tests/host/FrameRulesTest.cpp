// The frame rules the games' frame scripts rest on, through a real player: frame 1 of a clip made
// or added late, clips that play off the display tree, and errors contained inside one frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scheduler.h"
#include "runtime/display/FramePhase.h"
#include "runtime/display/MovieClip.h"
#include "runtime/host/HeadlessHost.h"

using namespace rt;
using namespace rt::host;

namespace {

// A clip of four frames, labelled "done" on 4, whose scripts record the frame they run on.
struct Recorded {
    std::shared_ptr<MovieClip> clip = std::make_shared<MovieClip>();
    std::vector<int> scriptFrames;
    explicit Recorded(bool stopOnFirst) {
        auto tl = std::make_shared<Timeline>();
        tl->totalFrames = 4;
        tl->labels = {{"done", 4}};
        clip->setTimeline(tl);
        clip->setName("late");
        MovieClip* raw = clip.get();
        for (int f = 1; f <= 4; ++f)
            clip->addFrameScript(f, [this, raw, f, stopOnFirst] {
                scriptFrames.push_back(raw->currentFrame() == f ? f : -raw->currentFrame());
                if (f == 1 && stopOnFirst) raw->stop();
            });
    }
};

struct FrameRules : ::testing::Test {
    HeadlessHost host;
    std::shared_ptr<MovieClip> root = std::make_shared<MovieClip>();
    std::shared_ptr<MovieClip> child = std::make_shared<MovieClip>();
    LogCapture log;
    // Frames the renders saw the late clip on, while it was on the stage.
    std::vector<int> shown;
    std::shared_ptr<MovieClip> watched;
    void SetUp() override {
        host.player().setRoot(root);
        root->addChild(child);
        host.player().setRenderHook([this](Stage&) {
            if (watched && watched->stage()) shown.push_back(watched->currentFrame());
        });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) host.runFrame();
    }
};

}  // namespace

// Wherever a clip is made and added, frame 1's script runs exactly once, on frame 1, and no frame
// is skipped; a clip that stops there shows frame 1 once it is on the stage.
TEST_F(FrameRules, FrameOneOfALateClipRunsOnceAndShows) {
    using Make = std::function<void(FrameRules&, std::shared_ptr<Recorded>&, bool)>;
    struct Case {
        const char* where;
        Make make;
    } cases[] = {
        {"made in a frame's enterFrame and added at once",
         [](FrameRules& t, std::shared_ptr<Recorded>& r, bool stop) {
             auto once = std::make_shared<ListenerId>(0);
             *once = t.root->addEventListener(Event::ENTER_FRAME, [&t, &r, stop, once](Event&) {
                 t.root->removeEventListener(*once);
                 r = std::make_shared<Recorded>(stop);
                 t.root->addChild(r->clip);
             });
         }},
        {"made off the stage, added two frames later",
         [](FrameRules& t, std::shared_ptr<Recorded>& r, bool stop) {
             r = std::make_shared<Recorded>(stop);
             t.frames(2);
             t.root->addChild(r->clip);
         }},
        {"added by a frame script of one of the root's children",
         [](FrameRules& t, std::shared_ptr<Recorded>& r, bool stop) {
             auto tl = std::make_shared<Timeline>();
             tl->totalFrames = 2;
             t.child->setTimeline(tl);
             t.child->addFrameScript(2, [&t, &r, stop] {
                 if (r) return;
                 r = std::make_shared<Recorded>(stop);
                 t.root->addChild(r->clip);
             });
         }},
        {"made in exitFrame",
         [](FrameRules& t, std::shared_ptr<Recorded>& r, bool stop) {
             auto once = std::make_shared<ListenerId>(0);
             *once = t.root->addEventListener(Event::EXIT_FRAME, [&t, &r, stop, once](Event&) {
                 t.root->removeEventListener(*once);
                 r = std::make_shared<Recorded>(stop);
                 t.root->addChild(r->clip);
             });
         }},
        {"made in a timer",
         [](FrameRules& t, std::shared_ptr<Recorded>& r, bool stop) {
             setTimeout([&t, &r, stop] {
                 r = std::make_shared<Recorded>(stop);
                 t.root->addChild(r->clip);
             }, 50);
         }},
    };
    for (const Case& c : cases) {
        for (bool stop : {false, true}) {
            SCOPED_TRACE(std::string(c.where) + (stop ? ", stopping on frame 1" : ", playing"));
            std::shared_ptr<Recorded> r;
            shown.clear();
            root->removeChild(child.get());
            child = std::make_shared<MovieClip>();
            root->addChild(child);
            c.make(*this, r, stop);
            for (int i = 0; i < 12 && !(r && (watched = r->clip) && !shown.empty()); ++i) frames(1);
            frames(6);
            ASSERT_TRUE(r);
            if (stop) {
                EXPECT_EQ(r->scriptFrames, (std::vector<int>{1})) << "frame 1's script once, on frame 1";
                ASSERT_FALSE(shown.empty());
                EXPECT_EQ(shown.front(), 1) << "shows frame 1";
            } else {
                // Frame 1 once and first, then every frame in turn (the clip loops after frame 4).
                ASSERT_GE(r->scriptFrames.size(), 5u);
                EXPECT_EQ(std::vector<int>(r->scriptFrames.begin(), r->scriptFrames.begin() + 5),
                          (std::vector<int>{1, 2, 3, 4, 1}));
            }
            if (r->clip->parent()) r->clip->parent()->removeChild(r->clip.get());
            watched.reset();
        }
    }
}

// A tool dropped mid-animation (made, added, removed while held) plays on to its labelled frame.
TEST_F(FrameRules, AClipOffTheTreeStillPlaysToItsLabel) {
    auto tool = std::make_shared<Recorded>(false);
    bool done = false;
    tool->clip->addFrameScript(tool->clip->timeline()->frameOfLabel("done"), [&] {
        done = true;
        tool->clip->stop();
    });
    root->addChild(tool->clip);
    frames(2);
    root->removeChild(tool->clip.get());
    EXPECT_FALSE(tool->clip->stage());
    frames(3);
    EXPECT_TRUE(done);
    EXPECT_EQ(tool->clip->currentFrame(), 4);
    EXPECT_EQ(tool->scriptFrames, (std::vector<int>{1, 2, 3, 4}));
    // Released, it is gone from the player's clips (nothing keeps it alive).
    std::weak_ptr<MovieClip> weak = tool->clip;
    tool.reset();
    frames(1);
    EXPECT_TRUE(weak.expired());
}

// A display tree where no clip has frame work is not walked again until something changes; every
// way a clip gets frame work (played, sent to a frame to play, made on or off the tree, played from
// an enterFrame listener in a frame that had none) still reaches the frames that follow.
TEST(FrameWork, AnIdleTreeWakesForEveryWayAClipGetsFrameWork) {
    struct World {
        HeadlessHost host;
        std::shared_ptr<MovieClip> root = std::make_shared<MovieClip>();
        World() { host.player().setRoot(root); }
        void frames(int n) {
            for (int i = 0; i < n; ++i) host.runFrame();
        }
    };
    const struct {
        const char* what;
        std::function<std::shared_ptr<Recorded>(World&, Recorded& idle)> act;  // the clip to watch
        std::vector<int> scripts;  // its frame scripts from the action on, over two frames
    } rows[] = {
        {"played", [](World&, Recorded& idle) { idle.clip->play(); return nullptr; }, {2, 3}},
        {"sent to a frame to play", [](World&, Recorded& idle) { idle.clip->gotoAndPlay(2); return nullptr; },
         {2, 3, 4}},
        {"a new clip on the tree",
         [](World& f, Recorded&) {
             auto r = std::make_shared<Recorded>(false);
             f.root->addChild(r->clip);
             return r;
         },
         {1, 2}},
        {"a new clip off the tree", [](World&, Recorded&) { return std::make_shared<Recorded>(false); }, {1, 2}},
        {"played from enterFrame",
         [](World& f, Recorded& idle) {
             auto once = std::make_shared<rt::ListenerId>(0);
             MovieClip* clip = idle.clip.get();
             MovieClip* root = f.root.get();
             *once = f.root->addEventListener(Event::ENTER_FRAME, [clip, root, once](Event&) {
                 root->removeEventListener(*once);
                 clip->play();
             });
             return nullptr;
         },
         {2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        World f;
        auto idle = std::make_shared<Recorded>(true);
        f.root->addChild(idle->clip);
        f.frames(6);  // frame 1's script stops it; nothing has frame work from then on
        ASSERT_EQ(idle->scriptFrames, std::vector<int>{1});
        const std::size_t idleBefore = idle->scriptFrames.size();
        auto watched = row.act(f, *idle);
        Recorded& r = watched ? *watched : *idle;
        const std::size_t before = watched ? 0 : idleBefore;
        f.frames(2);
        EXPECT_EQ(std::vector<int>(r.scriptFrames.begin() + long(before), r.scriptFrames.end()), row.scripts);
    }
}

// frameConstructed comes after enterFrame and before the frame scripts.
TEST_F(FrameRules, FrameConstructedIsSentBetweenEnterFrameAndScripts) {
    std::vector<std::string> order;
    auto tl = std::make_shared<Timeline>();
    tl->totalFrames = 2;
    child->setTimeline(tl);
    child->addFrameScript(2, [&] { order.push_back("script"); });
    auto watcher = std::make_shared<EventDispatcher>();
    watcher->addEventListener(Event::ENTER_FRAME, [&](Event&) { order.push_back("enter"); });
    watcher->addEventListener(Event::FRAME_CONSTRUCTED, [&](Event&) { order.push_back("constructed"); });
    frames(1);
    order.clear();
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"enter", "constructed", "script"}));
}

// One throwing listener, script, timer or tween callback is reported, and the frame goes on.
TEST_F(FrameRules, AnErrorInOnePieceOfCodeLeavesTheRestOfTheFrame) {
    auto tl = std::make_shared<Timeline>();
    tl->totalFrames = 3;
    child->setTimeline(tl);
    std::vector<std::string> ran;
    child->addFrameScript(2, [&] {
        // Thrown from inside a goto: the goto depth is released.
        child->addFrameScript(3, [] { throw std::runtime_error("script broke"); });
        child->gotoAndStop(3);
    });
    child->addFrameScript(2, [&] { ran.push_back("second action"); });
    auto a = std::make_shared<EventDispatcher>(), b = std::make_shared<EventDispatcher>();
    a->addEventListener(Event::ENTER_FRAME, [](Event&) { throw std::logic_error("gold has error"); });
    b->addEventListener(Event::ENTER_FRAME, [&](Event&) { ran.push_back("next listener"); });
    b->addEventListener(Event::EXIT_FRAME, [&](Event&) { ran.push_back("exitFrame"); });
    setTimeout([] { throw 42; }, 0);
    setTimeout([&] { ran.push_back("next timer"); }, 0);
    frames(1);
    frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"next timer", "next listener", "exitFrame",  // frame 1
                                             "next listener", "second action", "exitFrame"}));
    EXPECT_TRUE(log.contains("[Events] uncaught error in a listener of 'enterFrame': gold has error"));
    EXPECT_TRUE(log.contains("[Timer] uncaught error in a timer or delayed call: an error of unknown type"));
    EXPECT_TRUE(log.contains("[MovieClip] uncaught error in frame 3 script of"));
    EXPECT_EQ(FramePhase::current().gotoDepth(), 0);
    EXPECT_FALSE(FramePhase::current().inTick());
    EXPECT_EQ(child->currentFrame(), 3);
    child->gotoAndStop(1);  // gotos still work
    EXPECT_EQ(child->currentFrame(), 1);
}
