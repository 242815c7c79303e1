#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/art/Library.h"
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

std::shared_ptr<Sprite> button(const std::string& name, double x, double y, double w = 100, double h = 60) {
    auto s = std::make_shared<Sprite>();
    s->setName(name);
    s->graphics().beginFill(0x3cc65a);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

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
    log.clear();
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
    for (auto* t : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK, MouseEvent::ROLL_OVER})
        panel->addEventListener(t, [&, t](Event& e) {
            log.push_back(std::string(t) + ":" + static_cast<DisplayObject*>(e.target())->name());
        });
    EXPECT_TRUE(driver.tap("panel.ok"));
    // Roll-over does not bubble: the panel hears its own.
    EXPECT_EQ(log, (std::vector<std::string>{"rollOver:panel", "mouseDown:ok", "mouseUp:ok", "click:ok"}));
    log.clear();
    driver.dragFromTo({150, 130}, {350, 130}, 3);  // pressed on ok, released on cancel: no click
    // On the way the pointer leaves the panel (the gap) and comes back over it.
    EXPECT_EQ(log, (std::vector<std::string>{"mouseDown:ok", "rollOver:panel", "mouseUp:cancel"}));
}

TEST_F(HostTest, PointerTargetRules) {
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
    holder->addChild(button("inner", 590, 390, 20, 20));
    EXPECT_EQ(p.hitTarget({600, 400})->name(), "holder");
    EXPECT_EQ(p.hitTarget({5, 700}).get(), &p.stage());  // nothing there: the stage itself
}

TEST_F(HostTest, DragMovesTheObjectBeforeMoveHandlers) {
    auto b = button("piece", 100, 100);
    root->addChild(b);
    double seenX = -1;
    b->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) { b->startDrag(); });
    root->addEventListener(MouseEvent::MOUSE_MOVE, [&](Event&) { seenX = b->x(); });
    b->addEventListener(MouseEvent::MOUSE_UP, [&](Event&) { b->stopDrag(); });
    driver.dragFromTo({110, 110}, {210, 160}, 4);
    EXPECT_DOUBLE_EQ(b->x(), 200);
    EXPECT_DOUBLE_EQ(b->y(), 150);
    EXPECT_DOUBLE_EQ(seenX, 200);
}

TEST_F(HostTest, BackKeyEndsTheAppUnlessPrevented) {
    auto& stage = host.player().stage();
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
    EXPECT_EQ(driver.find("panel.#1"), anon);
    EXPECT_EQ(driver.find("stage.dialog"), dialog);
    EXPECT_EQ(driver.find("panel.nothing"), nullptr);
    EXPECT_FALSE(driver.isShown("panel.#1"));
    EXPECT_EQ(dumpLine(*panel), "panel:McPanel frame=3/4 label=open x=0 y=0");
    EXPECT_EQ(dumpLine(*tf), "label:TextField x=10.5 y=-3 text=\"LOADING \\\"now\\\"\"");
    EXPECT_EQ(dumpLine(*anon), ":Sprite x=0 y=0 hidden");
    std::string d = driver.dump();
    EXPECT_EQ(d.rfind("time=0 frame=0\n:Stage x=0 y=0\n  root1:MovieClip frame=1/1 x=0 y=0\n    panel:McPanel", 0), 0u) << d;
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
    EXPECT_EQ(host.player().framesRun(), 3u + 2 + 2 + 1);
    EXPECT_FALSE(driver.runScript(Value::parse(R"([{"tap": "missing"}])")));
    EXPECT_FALSE(driver.runScript(Value::parse(R"([{"fly": 1}])")));
}
