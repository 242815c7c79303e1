// The hand cursor of the find tools, the cursor registry and the drag manager's glide back.
#include <string>

#include "WebgameFixture.h"
#include "game/webgame/common/CursorManager.h"
#include "game/webgame/common/MouseManager.h"
#include "game/webgame/common/SystemPointer.h"
#include "game/webgame/utils/DragManager.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"

using namespace game::webgame;
using rt::host::PointerInput;

namespace webgame_test {
namespace {

// Scripted pointer input is fed through the test host, and the reactions of the hand cursor, the
// cursor registry and the drag manager are checked. Setup hands the stage and the root to the
// mouse manager before a test body runs. Input is only queued at first and takes effect when the
// driver runs a frame, so a position must be queued, then a frame run, before anything is
// asserted. Boxes added to the root serve as hover, press and drag targets, placed so that a
// pointer at a box's own x and y hits its middle.
struct PointerFixture : WebgameTest {
    void SetUp() override {
        WebgameTest::SetUp();
        API::mouseManager().Init(host.player().stagePtr(), root);
    }
    void moveTo(double x, double y) {
        host.player().queuePointer({PointerInput::Kind::Move, x, y});
        driver.runFrames(1);
    }
    // The square reaches 40 units to each side of the origin, so a box at (100, 100) covers 60 to
    // 140 on both axes. Boxes that must not be hit together have to stand at least 80 units apart
    // on one axis.
    std::shared_ptr<rt::Sprite> box(const std::string& name, double x, double y) {
        auto s = std::make_shared<rt::Sprite>();
        s->setName(name);
        s->graphics().beginFill(0xFF9715);
        s->graphics().drawRect(-40, -40, 80, 80);
        s->setX(x);
        s->setY(y);
        root->addChild(s);
        return s;
    }
    // rfind with start position 0 can match only at the beginning of the class name. Only direct
    // children of the stage are counted, so a hand clip placed inside the root would not show up
    // here.
    int handsOnStage() {
        int n = 0;
        for (auto& c : host.player().stage().children()) n += c->className().rfind("Tool_3", 0) == 0;
        return n;
    }
    MouseManager& mouse = API::mouseManager();
};

}  // namespace

TEST_F(PointerFixture, HandFollowsThePointerCanBeHeldAndGoesAway) {
    moveTo(300, 200);
    EXPECT_EQ(mouse.MouseX(), 300);
    EXPECT_EQ(mouse.MouseY(), 200);
    // No hand is removed between the rounds, so the count of one shows that each new hand replaces
    // the one before it.
    for (const char* cls : {"Tool_31", "Tool_32", "Tool_33", "Tool_34"}) {
        SCOPED_TRACE(cls);
        auto hand = mouse.addHandClass(cls, cls);
        ASSERT_TRUE(hand);
        EXPECT_EQ(hand->totalFrames(), 2);
        EXPECT_TRUE(hand->child<rt::DisplayObject>("hit"));
        EXPECT_TRUE(std::dynamic_pointer_cast<rt::MovieClip>(hand->getChildAt(0)));
        EXPECT_EQ(handsOnStage(), 1);
        EXPECT_FALSE(SystemPointer::visible());
    }
    // This is the Tool_34 hand from the last round. It already stands at 300 because a new hand
    // takes the last known pointer position without waiting for another move.
    auto hand = mouse.hand();
    EXPECT_EQ(hand->x(), 300);
    moveTo(420, 260);
    EXPECT_EQ(hand->x(), 420);
    EXPECT_EQ(hand->y(), 260);
    // The hand lies over the box, but presses still reach the box.
    auto target = box("target", 420, 260);
    int presses = 0;
    target->addEventListener(rt::MouseEvent::MOUSE_DOWN, [&](rt::Event&) { ++presses; });
    driver.tapAt(420, 260);
    EXPECT_EQ(presses, 1);

    mouse.setLockMove(true);
    moveTo(600, 500);
    EXPECT_EQ(hand->x(), 420);
    mouse.setLockMove(false);
    // No frame runs between unlocking and this check: the manager kept tracking the pointer while
    // locked, and the unlock itself moves the hand to it.
    EXPECT_EQ(hand->x(), 600);

    mouse.RemoveHand({10, 10});
    mouse.RemoveHand({10, 10});  // a release, then a dispose
    EXPECT_EQ(handsOnStage(), 0);
    EXPECT_FALSE(mouse.hand());
    EXPECT_TRUE(SystemPointer::visible());

    log.clear();
    EXPECT_FALSE(mouse.addHandClass("Tool_99", "Tool_99"));
    EXPECT_TRUE(log.contains("[MouseManager] no hand class 'Tool_99'"));
}

TEST_F(PointerFixture, CursorRegistryForgetsControlsThatLeaveTheStage) {
    auto& cursors = CursorManager::getInstance();
    auto music = box("btnMusic", 100, 100);
    auto other = box("other", 400, 100);
    cursors.addStatic(music);
    // Registering the same control twice must leave one entry, which the count below confirms.
    cursors.addStatic(music);
    cursors.addDynamic(other);
    EXPECT_EQ(cursors.staticCount(), 1u);
    EXPECT_TRUE(cursors.hasDynamic(other.get()));

    // With a hand item, hovering a registered control shows the system pointer instead.
    auto hand = box("hand", 800, 500);
    cursors.addHandsItem(hand);
    moveTo(100, 100);
    EXPECT_FALSE(hand->visible());
    EXPECT_TRUE(SystemPointer::visible());
    // This point lies outside both registered boxes, so the hand item comes back and the system
    // pointer is hidden again.
    moveTo(700, 700);
    EXPECT_TRUE(hand->visible());
    EXPECT_FALSE(SystemPointer::visible());
    // A null item ends the hand mode and brings the system pointer back.
    cursors.addHandsItem(nullptr);
    EXPECT_TRUE(SystemPointer::visible());

    // Leaving the display list is enough to drop the registration together with its roll-over
    // listener; no explicit removal is called.
    root->removeChild(music);
    EXPECT_FALSE(cursors.hasStatic(music.get()));
    EXPECT_FALSE(music->hasEventListener(rt::MouseEvent::ROLL_OVER));
    cursors.removeDynamic(other);
    EXPECT_FALSE(cursors.hasDynamic(other.get()));
    // This control never joins the stage, so leaving it cannot be what unregisters it. The count
    // is 1 because music is already gone, and it falls to 0 once the last owner lets go.
    auto loose = std::make_shared<rt::Sprite>();
    cursors.addStatic(loose);
    EXPECT_EQ(cursors.staticCount(), 1u);
    std::weak_ptr<rt::Sprite> watch = loose;
    loose.reset();
    EXPECT_TRUE(watch.expired());  // the registry keeps no control alive
    EXPECT_EQ(cursors.staticCount(), 0u);
    cursors.clearAllStatic();
    cursors.clearAllDynamic();
}

TEST_F(PointerFixture, DragGlidesBackAndRestoresTheClip) {
    auto under = box("under", 600, 400);
    auto tool = box("tool", 200, 300);
    auto above = box("above", 900, 100);
    tool->setMouseChildren(true);
    int callbacks = 0;
    tool->addEventListener(rt::MouseEvent::MOUSE_DOWN, [&](rt::Event&) {
        DragManager::startDrag(tool);
        DragManager::withUp(true);
    });
    // The release is caught on the stage because the clip has its own mouse input switched off
    // while it is dragged.
    host.player().stage().addEventListener(rt::MouseEvent::MOUSE_UP, [&](rt::Event&) {
        if (DragManager::isDraging()) DragManager::stopDrag(true, [&] { ++callbacks; });
    });
    host.player().queuePointer({PointerInput::Kind::Move, 200, 300});
    host.player().queuePointer({PointerInput::Kind::Down, 200, 300});
    driver.runFrames(1);
    EXPECT_TRUE(DragManager::isDraging());
    EXPECT_EQ(DragManager::getDragMC(), tool);
    // The clip is raised to the top of its parent for the drag, so its old index has to be
    // remembered for the return.
    EXPECT_EQ(root->getChildIndex(tool.get()), root->numChildren() - 1);
    EXPECT_FALSE(tool->mouseEnabled());
    EXPECT_FALSE(SystemPointer::visible());
    // The fifth step ends at 200 + 400 = 600 and 300 + 100 = 400, which the clip must match
    // exactly.
    for (int i = 1; i <= 5; ++i) {
        host.player().queuePointer({PointerInput::Kind::Move, 200.0 + 80 * i, 300.0 + 20 * i});
        driver.runFrames(1);
    }
    EXPECT_EQ(tool->x(), 600);
    EXPECT_EQ(tool->y(), 400);
    ASSERT_TRUE(DragManager::getGp());
    EXPECT_EQ(DragManager::getGp()->x, 600);
    host.player().queuePointer({PointerInput::Kind::Up, 600, 400});
    driver.runFrames(1);
    EXPECT_FALSE(DragManager::isDraging());
    EXPECT_FALSE(DragManager::getDragMC());
    EXPECT_TRUE(tool->mouseEnabled());
    EXPECT_TRUE(SystemPointer::visible());
    EXPECT_EQ(root->getChildIndex(tool.get()), 1);  // back between under and above
    // The glide home: 0.5 s with a quadratic ease-out, then the callback once.
    driver.runFrames(framesFor(0.25));
    // At half time a quadratic ease-out has covered 1 - 0.5 * 0.5 = 0.75 of the 400 units, which
    // puts x near 300, where a linear glide would still be near 400.
    EXPECT_GT(tool->x(), 200);
    EXPECT_LT(tool->x(), 300);  // an ease-out has done most of the way by half time
    EXPECT_EQ(callbacks, 0);
    // The limit is the remaining quarter of a second plus two frames of slack for rounding.
    EXPECT_TRUE(driver.runUntil([&] { return callbacks == 1; }, framesFor(0.25) + 2));
    EXPECT_EQ(tool->x(), 200);
    EXPECT_EQ(tool->y(), 300);
    driver.runFrames(20);
    EXPECT_EQ(callbacks, 1);
    moveTo(900, 700);
    EXPECT_EQ(tool->x(), 200);  // no longer dragged

    DragManager::stopDrag();  // no clip: only the system pointer is shown
    EXPECT_TRUE(SystemPointer::visible());
    EXPECT_FALSE(DragManager::getGp());
    (void)under;
    (void)above;
}

TEST_F(PointerFixture, PauseAndResumeAndStopWithoutEase) {
    auto tool = box("tool", 100, 100);
    moveTo(100, 100);
    int callbacks = 0;
    DragManager::startDrag(tool, true, rt::Rect{0, 0, 500, 500});
    moveTo(300, 300);
    EXPECT_EQ(tool->x(), 300);
    // While paused the drag stays active but ignores the pointer, so the clip keeps 300 although
    // the pointer goes on to 350.
    DragManager::pause();
    moveTo(350, 350);
    EXPECT_EQ(tool->x(), 300);
    DragManager::resume();
    moveTo(900, 200);
    EXPECT_EQ(tool->x(), 500);  // kept inside the bounds
    // With false as first argument the callback is dropped as well, not called at once; the 30
    // frames give a late glide or call time to show.
    DragManager::stopDrag(false, [&] { ++callbacks; });
    driver.runFrames(30);
    EXPECT_EQ(tool->x(), 500);  // no glide, and no callback
    EXPECT_EQ(callbacks, 0);
}

}  // namespace webgame_test
