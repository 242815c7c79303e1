/*
 * Drives a headless player through whole frames and checks what a game would see: phase order,
 * pointer and key delivery, hit targets, object paths and dump text, and scripted input. The tests
 * build a small display tree under a shared fixture's root, then act either by queuing raw pointer
 * input and running frames themselves, or through the driver, which turns taps, drags, keys and
 * JSON steps into input. Listeners append to local logs or counters, which are compared with exact
 * expected values. Failures of the driver are read from its return value, a reason string or
 * captured log lines. The last tests feed it bad steps and bad script files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/HostShapes.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scheduler.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "runtime/host/Driver.h"
#include "runtime/host/Dump.h"
#include "runtime/host/HeadlessHost.h"

using namespace rt;
using namespace rt::host;

namespace {

// The default 100 by 60 size matters to the tests: a button placed at 100, 100 covers x 100 to 200
// and y 100 to 160, so its centre is 150, 130, the point many of them press or probe.
std::shared_ptr<Sprite> button(const std::string& name, double x, double y, double w = 100, double h = 60) {
    auto s = hosttest::box(x, y, w, h);
    s->setName(name);
    return s;
}

// Each test gets its own host, driver and root. The driver is built from the host, so the host
// must stay declared before it, since members are initialised in declaration order. The root's
// name shows up in the expected dump text.
struct HostTest : ::testing::Test {
    HeadlessHost host;
    Driver driver{host};
    std::shared_ptr<MovieClip> root = std::make_shared<MovieClip>();
    void SetUp() override {
        root->setName("root1");
        host.player().setRoot(root);
    }
};

}  // namespace

// The order of one frame's phases, seen from the game's side.
TEST_F(HostTest, FramePhasesRunInOrder) {
    std::vector<std::string> log;
    auto tl = std::make_shared<Timeline>();
    tl->totalFrames = 3;
    auto clip = std::make_shared<MovieClip>();
    clip->setTimeline(tl);
    root->addChild(clip);
    clip->addFrameScript(2, [&] { log.push_back("script f" + std::to_string(clip->currentFrame())); });
    auto listener = std::make_shared<EventDispatcher>();
    listener->addEventListener(Event::ENTER_FRAME, [&](Event&) { log.push_back("enter f" + std::to_string(clip->currentFrame())); });
    listener->addEventListener(Event::EXIT_FRAME, [&](Event&) { log.push_back("exit"); });
    auto b = button("b", 0, 0);
    root->addChild(b);
    b->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) { log.push_back("input"); });
    host.runFrame();  // made before the first frame: shows frame 1 in it
    EXPECT_EQ(clip->currentFrame(), 1);
    // Drops what the first frame logged, so the comparison below covers exactly one frame.
    log.clear();
    // The timer is set before the press is queued, yet "input" is expected ahead of "timer":
    // neither runs on the spot, and the order comes from the frame's phases, not from the order of
    // these calls. "enter f2" likewise shows that the clip has already moved from frame 1 to 2
    // when enterFrame listeners run.
    setTimeout([&] { log.push_back("timer"); }, 0);
    host.player().queuePointer({PointerInput::Kind::Down, 10, 10});
    host.runFrame();
    host.player().queuePointer({PointerInput::Kind::Up, 10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"input", "timer", "enter f2", "script f2", "exit"}));
}

TEST_F(HostTest, PointerEventsBubbleAndClickNeedsTheSameTarget) {
    auto panel = std::make_shared<Sprite>();
    panel->setName("panel");
    root->addChild(panel);
    auto ok = button("ok", 100, 100);
    auto cancel = button("cancel", 300, 100);
    panel->addChild(ok);
    panel->addChild(cancel);
    std::vector<std::string> log;
    // The type is captured by value because the loop variable is gone by the time an event
    // arrives; the log outlives the listeners' use and is captured by reference. Listening on the
    // panel and logging the event's target shows which button an event bubbled up from.
    for (auto* t : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK, MouseEvent::ROLL_OVER})
        panel->addEventListener(t, [&, t](Event& e) {
            log.push_back(std::string(t) + ":" + static_cast<DisplayObject*>(e.target())->name());
        });
    EXPECT_TRUE(driver.tap("panel.ok"));
    // Roll-over does not bubble: the panel hears its own.
    EXPECT_EQ(log, (std::vector<std::string>{"rollOver:panel", "mouseDown:ok", "mouseUp:ok", "click:ok"}));
    log.clear();
    // With ok spanning x 100 to 200 and cancel 300 to 400, the stretch from 200 to 300 holds
    // nothing of the panel, which is why a second rollOver is expected in mid-drag.
    driver.dragFromTo({150, 130}, {350, 130}, 3);  // pressed on ok, released on cancel: no click
    // On the way the pointer leaves the panel (the gap) and comes back over it.
    EXPECT_EQ(log, (std::vector<std::string>{"mouseDown:ok", "rollOver:panel", "mouseUp:cancel"}));
}

TEST_F(HostTest, PointerTargetRules) {
    // The overlay fills the 1365 by 768 stage and is added after the other button, so it is drawn
    // on top and wins the hit test until it is hidden or made see-through.
    auto overlay = button("overlay", 0, 0, 1365, 768);
    auto under = button("under", 100, 100);
    root->addChild(under);
    root->addChild(overlay);
    auto& p = host.player();
    EXPECT_EQ(p.hitTarget({150, 130})->name(), "overlay");
    overlay->setAlpha(0);  // invisible through alpha still takes the pointer
    EXPECT_EQ(p.hitTarget({150, 130})->name(), "overlay");
    overlay->setVisible(false);
    EXPECT_EQ(p.hitTarget({150, 130})->name(), "under");
    overlay->setVisible(true);
    overlay->setMouseEnabled(false);
    overlay->setMouseChildren(false);  // see-through
    EXPECT_EQ(p.hitTarget({150, 130})->name(), "under");
    // A shape child is not a target itself: its sprite is.
    auto holder = std::make_shared<Sprite>();
    holder->setName("holder");
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0);
    shape->graphics().drawCircle(600, 400, 30);
    holder->addChild(shape);
    root->addChild(holder);
    EXPECT_EQ(p.hitTarget({600, 400})->name(), "holder");
    holder->setMouseChildren(false);
    // The inner button covers 590 to 610 by 390 to 410, right over the probed point, but with
    // mouse children off the holder answers for it.
    holder->addChild(button("inner", 590, 390, 20, 20));
    EXPECT_EQ(p.hitTarget({600, 400})->name(), "holder");
    // The see-through overlay still covers this point, so the result also shows that it does not
    // hold the pointer back from the stage. Addresses are compared because the stage itself is
    // expected, not an object with a certain name.
    EXPECT_EQ(p.hitTarget({5, 700}).get(), &p.stage());  // nothing there: the stage itself
}

TEST_F(HostTest, DragMovesTheObjectBeforeMoveHandlers) {
    auto b = button("piece", 100, 100);
    root->addChild(b);
    // Starts at a value the drag cannot produce, so the test fails if no move event reaches the
    // root.
    double seenX = -1;
    b->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) { b->startDrag(); });
    root->addEventListener(MouseEvent::MOUSE_MOVE, [&](Event&) { seenX = b->x(); });
    b->addEventListener(MouseEvent::MOUSE_UP, [&](Event&) { b->stopDrag(); });
    driver.dragFromTo({110, 110}, {210, 160}, 4);
    // The piece is grabbed 10 pixels in from its corner on both axes and keeps that offset:
    // released at 210, 160, it ends at 200, 150. The last move handler already read 200, so the
    // object is moved before the handlers are called.
    EXPECT_DOUBLE_EQ(b->x(), 200);
    EXPECT_DOUBLE_EQ(b->y(), 150);
    EXPECT_DOUBLE_EQ(seenX, 200);
}

TEST_F(HostTest, BackKeyEndsTheAppUnlessPrevented) {
    auto& stage = host.player().stage();
    // The id is kept so the listener can be removed; the same key press then goes unprevented and
    // requests the exit.
    ListenerId id = stage.addEventListener(KeyboardEvent::KEY_DOWN, [](Event& e) { e.preventDefault(); });
    driver.key(Keyboard::BACK);
    EXPECT_FALSE(host.player().exitRequested());
    stage.removeEventListener(id);
    driver.key(Keyboard::BACK);
    EXPECT_TRUE(host.player().exitRequested());
}

TEST_F(HostTest, PathsAndDumpFormat) {
    auto panel = std::make_shared<MovieClip>();
    auto tl = std::make_shared<Timeline>();
    tl->totalFrames = 4;
    tl->labels = {{"open", 2}};
    panel->setTimeline(tl);
    panel->setName("panel");
    panel->setClassName("McPanel");
    // Frame 3 carries no label of its own, so the dump has to report "open", the label that began
    // on frame 2.
    panel->gotoAndStop(3);
    root->addChild(panel);
    auto tf = std::make_shared<TextField>();
    tf->setName("label");
    tf->setText("LOADING \"now\"");
    tf->setX(10.5);
    tf->setY(-3);
    panel->addChild(tf);
    auto anon = std::make_shared<Sprite>();
    anon->setVisible(false);
    panel->addChild(anon);
    auto dialog = button("dialog", 0, 0);
    host.player().stage().addChild(dialog);

    EXPECT_EQ(driver.find("panel.label"), tf);
    // An unnamed child is reached by its index among its parent's children, counted from 0: the
    // text field is #0 and this sprite #1.
    EXPECT_EQ(driver.find("panel.#1"), anon);
    EXPECT_EQ(driver.find("stage.dialog"), dialog);
    EXPECT_EQ(driver.find("panel.nothing"), nullptr);
    EXPECT_FALSE(driver.isShown("panel.#1"));
    // The bounds come from the text field alone: its 100 by 100 box at 10.5, -3 reaches 110.5, 97.
    // The empty hidden sprite at 0, 0 does not pull the left edge back to 0.
    EXPECT_EQ(dumpLine(*panel), "panel:McPanel frame=3/4 label=open x=0 y=0 bounds=10.5,-3,110.5,97");
    EXPECT_EQ(dumpLine(*tf), "label:TextField x=10.5 y=-3 text=\"LOADING \\\"now\\\"\" bounds=10.5,-3,110.5,97");
    EXPECT_EQ(dumpLine(*anon), ":Sprite x=0 y=0 hidden bounds=0,0,0,0");
    std::string d = driver.dump();
    // Searching backwards from position 0 matches only at the start, so this is a prefix test; the
    // root's bounds and the lines after them are left open.
    EXPECT_EQ(d.rfind("time=0 frame=0\n:Stage x=0 y=0 bounds=0,0,1365,768\n  root1:MovieClip frame=1/1 x=0 y=0 bounds=", 0), 0u) << d;
}

TEST_F(HostTest, JsonInputSteps) {
    auto b = button("go", 100, 100);
    root->addChild(b);
    int clicks = 0;
    b->addEventListener(MouseEvent::CLICK, [&](Event&) { ++clicks; });
    Value steps = Value::parse(R"([{"wait": 3}, {"tap": "go"}, {"tapAt": [150, 130]}, {"waitUntil": "go", "frames": 5},
                                   {"key": "menu"}])");
    EXPECT_TRUE(driver.runScript(steps));
    EXPECT_EQ(clicks, 2);
    // The wait takes three frames, the two taps two each, and the last two steps one between them.
    // The button is already there, so waitUntil does not use up its limit of 5.
    EXPECT_EQ(host.player().framesRun(), 3u + 2 + 2 + 1);
    EXPECT_FALSE(driver.runScript(Value::parse(R"([{"tap": "missing"}])")));
    EXPECT_FALSE(driver.runScript(Value::parse(R"([{"fly": 1}])")));
}

// A tap reports what it did: a cover over the button takes the press, so the tap fails, names the
// cover, and the button never sees it; waitUntil with "tappable" waits for the cover to go.
TEST_F(HostTest, TapsFailWhenSomethingCoversTheTarget) {
    auto b = button("go", 100, 100);
    root->addChild(b);
    int clicks = 0;
    b->addEventListener(MouseEvent::CLICK, [&](Event&) { ++clicks; });
    // A shape is not a pointer target itself, so the press would land on the root document that
    // holds it. That is why the expected message names both the root and the shape drawn on top.
    auto cover = std::make_shared<Shape>();
    cover->setName("fadeCover");
    cover->graphics().beginFill(0xffffff, 0.5);
    cover->graphics().drawRect(0, 0, 1365, 768);
    cover->graphics().endFill();
    root->addChild(cover);
    LogCapture log;
    EXPECT_FALSE(driver.tap("go"));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(log.contains("[Driver] tap: 'go' is covered by the root document (drawn on top: fadeCover)"))
        << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_FALSE(driver.drag("go", {300, 300}, 2));

    // A covering dialog that takes the pointer itself is named as the cover.
    root->removeChild(cover.get());
    auto dialog = button("dialog", 0, 0, 1365, 768);
    host.player().stage().addChild(dialog);
    std::string why;
    EXPECT_FALSE(driver.tappable("go", &why));
    EXPECT_EQ(why, "'go' is covered by stage.dialog");

    // Gone a few frames later: the step waits for it, then the tap lands.
    setTimeout([&] { host.player().stage().removeChild(dialog.get()); }, 100);
    // The button is present all along under the dialog; "tappable" makes the step wait until a
    // press would reach it, and the tap then has to land.
    EXPECT_TRUE(driver.runScript(Value::parse(R"([{"waitUntil": "go", "tappable": true, "frames": 10}, {"tap": "go"}])")));
    EXPECT_EQ(clicks, 1);

    // Off the stage (a button waiting to slide in): nothing to press.
    b->setX(-300);
    // The reported centre is the button's position plus half its size: -300 + 50 = -250 and 100 +
    // 30 = 130.
    EXPECT_FALSE(driver.tappable("go", &why));
    EXPECT_EQ(why, "'go' is off the stage (its centre is at -250, 130)");
    b->setX(100);

    // A hidden part (a closed menu's panel) does not move the aim off what is shown.
    auto panel = button("panel", 0, 300, 1200, 400);
    // Were it counted, the button's area would grow to x 100 to 1300 and y 100 to 800, and its
    // middle, 700, 450, would miss the visible button.
    panel->setVisible(false);
    b->addChild(panel);
    EXPECT_TRUE(driver.tap("go"));
    EXPECT_EQ(clicks, 2);
    b->removeChild(panel.get());

    // A child of a button that takes presses for it is tappable through its parent.
    auto label = button("label", 10, 10, 20, 20);
    b->addChild(label);
    b->setMouseChildren(false);
    EXPECT_TRUE(driver.tap("go.label"));
    EXPECT_EQ(clicks, 3);
}

// Bad steps fail with a clear reason and run nothing; output names stay in the output folder.
TEST_F(HostTest, InputStepsAreCheckedBeforeTheyRun) {
    root->addChild(button("go", 100, 100));
    struct Case {
        const char* step;
        const char* reason;
    } cases[] = {
        {R"({"wait": "10"})", "a frame count must be a whole number"},
        {R"({"wait": 1e10})", "a frame count must be a whole number"},
        {R"({"wait": -1})", "a frame count must be a whole number"},
        {R"({"wait": 2.5})", "a frame count must be a whole number"},
        {R"({"wait": 1, "tap": "go"})", "more than one action: tap and wait"},
        {R"({"tap": "go", "frames": 3})", "'frames' does not go with tap"},
        {R"({"waitUntil": "go", "frames": "x"})", "a frame count must be a whole number"},
        {R"({"drag": "go"})", "drag needs a path"},
        {R"({"pinch": -2})", "pinch takes a positive scale"},
        {R"({"snapshot": "../escape.png"})", "must stay inside the output folder"},
        {R"({"dump": "/tmp/escape.txt"})", "must stay inside the output folder"},
        {R"({"dump": "a/../../b.txt"})", "must stay inside the output folder"},
        {R"({"fly": 1})", "unknown step"},
        {R"(7)", "a step must be an object"},
    };
    // Each step is wrapped in an array of its own, so the failure is always reported for step 1.
    // The fresh log capture keeps one case's message from satisfying the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        LogCapture log;
        auto before = host.player().framesRun();
        // The absolute dump path is refused even though it lies under the /tmp passed here; output
        // names have to be relative.
        EXPECT_FALSE(driver.runScript(Value::parse(std::string("[") + c.step + "]"), "/tmp"));
        EXPECT_EQ(host.player().framesRun(), before);
        // Stops the test here if nothing was logged, since the checks below take the last line and
        // an empty list has none.
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines().back().find("input step 1 failed"), std::string::npos) << log.lines().back();
        EXPECT_NE(log.lines().back().find(c.reason), std::string::npos) << log.lines().back();
    }
}

TEST_F(HostTest, InputFilesAreReadWithClearErrors) {
    // The process id keeps test runs going on at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("dentist-input-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before the path is handed back.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    // Far past the limit of 16, this nesting must come back as an ordinary error. The 16 and 17
    // bracket files below pin the exact edge: 16 reads, 17 does not.
    std::string deep(100000, '[');
    struct Case {
        std::string path;
        const char* error;  // "" when it reads
    } cases[] = {
        {write("ok.json", R"([{"wait": 1}])"), ""},
        {(dir / "missing.json").string(), "no such file"},
        {dir.string(), "not a regular file"},
        {write("deep.json", "[{\"wait\": " + deep + "}]"), "nested deeper than 16 levels"},
        {write("sixteen.json", std::string(16, '[') + std::string(16, ']')), ""},
        {write("seventeen.json", std::string(17, '[') + std::string(17, ']')), "nested deeper than 16 levels"},
        // Brackets inside a text, escaped quotes among them, are not nesting.
        {write("brackets.json", "[{\"dump\": \"\\\"" + std::string(40, '[') + "\"}]"), ""},
        {write("bad.json", "[{"), "parse error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Value steps;
        std::string error;
        // An empty expected error means the read must succeed. The search below then passes
        // trivially, since an empty text is found in any string.
        EXPECT_EQ(Driver::readScript(c.path, steps, error), std::string(c.error).empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}
