// The slider: its value rule (snapping, clamping), its bounds, and its events under real drags
// and clicks.
#include <string>
#include <vector>

#include "WebgameFixture.h"
#include "game/webgame/component/Slider.h"
#include "game/webgame/component/SliderEvent.h"

using namespace game::webgame;
using rt::host::PointerInput;

namespace webgame_test {
namespace {

// Sliders from the art library are driven both by direct calls and by queued pointer input, and
// each event they send is noted as a line of text. The fixture places one at (400, 600) with a
// track 400 units long, so a share of the track maps straight to a stage x. One listener serves
// four event types and appends to a single list, which lets a test compare the full order of
// events at once. Each pointer helper runs one frame, so its events are in the list when it
// returns.
struct SliderFixture : WebgameTest {
    void SetUp() override {
        WebgameTest::SetUp();
        slider = rt::art::Library::instance().createAs<Slider>("Slider");
        ASSERT_TRUE(slider);
        slider->setName("slider");
        slider->setX(400);
        slider->setY(600);
        root->addChild(slider);
        for (const char* type : {SliderEvent::CHANGE, SliderEvent::THUMB_DRAG, SliderEvent::THUMB_RELEASE,
                                 SliderEvent::THUMB_PRESS})
            slider->addEventListener(type, [this](rt::Event& e) {
                // The cast holds only because the slider sends these four types as SliderEvent; a
                // plain event under one of the names would break it.
                auto& se = static_cast<SliderEvent&>(e);
                events.push_back(se.type() + ":" + rt::numberToString(se.value) + ":" + se.clickTarget);
            });
    }
    // Stage x of a value on the 400-unit track.
    double xOf(double share) const { return 400 + 400 * share; }
    // The move goes ahead of the press in the same frame, so the pointer is already at x when the
    // button goes down.
    void press(double x) {
        host.player().queuePointer({PointerInput::Kind::Move, x, 600});
        host.player().queuePointer({PointerInput::Kind::Down, x, 600});
        driver.runFrames(1);
    }
    void move(double x) {
        host.player().queuePointer({PointerInput::Kind::Move, x, 600});
        driver.runFrames(1);
    }
    void release(double x) {
        host.player().queuePointer({PointerInput::Kind::Up, x, 600});
        driver.runFrames(1);
    }
    std::shared_ptr<Slider> slider;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(SliderFixture, ValueRuleSnapsAndClamps) {
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(slider->thumb->x(), 200);
    EXPECT_EQ(slider->index->scaleX(), 0.5);
    struct Case {
        double min, max, snap, requested, expected;
    };
    // Snapping counts steps from zero, not from the minimum: 0.06 with step 0.05 gives 0.05
    // although the minimum is 0.03. Halves round upwards, so 0.375 / 0.05 = 7.5 becomes 8 steps,
    // or 0.4, and -2.5 becomes -2. Clamping comes last, which is why a request of 0 ends at 0.03,
    // off the grid. A step of 0 rounds to whole numbers, as a step of 1 does.
    const Case cases[] = {
        {0, 1, 0.05, 0.37, 0.35},  {0, 1, 0.05, 0.375, 0.4}, {0, 100, 1, 49.5, 50}, {0, 100, 0, 49.5, 50},
        {0, 100, 1, -2.5, 0},      {-10, 10, 1, -2.5, -2},   {0, 1, 0.05, 1.7, 1},   {0.03, 1, 0.05, 0, 0.03},
        {0.03, 1, 0.05, 0.06, 0.05}, {0, 10, 2.5, 3.6, 2.5}, {0, 10, 0.25, 3.6, 3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.requested) + " snap " + std::to_string(c.snap));
        slider->setMaximum(c.max);
        slider->setMinimum(c.min);
        slider->setSnapInterval(c.snap);
        slider->setValue(c.requested);
        // Multiples of 0.05 are not exact in binary, so the comparison allows a few units in the
        // last place.
        EXPECT_DOUBLE_EQ(slider->value(), c.expected);
        EXPECT_NEAR(slider->thumb->x(), 400 * (c.expected - c.min) / (c.max - c.min), 1e-9);
    }
    EXPECT_TRUE(events.empty());  // writing the value from code never sends CHANGE
}

TEST_F(SliderFixture, BoundsMoveTheValueWithoutSnapping) {
    slider->setValue(80);
    // The value lands on the bound itself; snapping to whole numbers would have given 60.
    slider->setMaximum(60.4);
    EXPECT_EQ(slider->value(), 60.4);
    // Widening the range does not bring the earlier 80 back, since the slider keeps only the
    // clamped value.
    slider->setMaximum(90);
    EXPECT_EQ(slider->value(), 60.4);
    slider->setMinimum(70.2);
    EXPECT_EQ(slider->value(), 70.2);
    EXPECT_EQ(slider->thumb->x(), 0);
    // With both bounds at 70.2 the thumb's share would be 0 / 0, so this range needs a case of its
    // own.
    slider->setMaximum(70.2);  // an empty range: the thumb rests at the start
    EXPECT_EQ(slider->thumb->x(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(SliderFixture, ThumbDragSendsChangesDragsAndTheRelease) {
    slider->setMaximum(1);
    slider->setMinimum(0);
    slider->setSnapInterval(0.05);
    slider->setValue(0.5);
    press(xOf(0.5));
    EXPECT_TRUE(events.empty());
    move(xOf(0.5));  // no change: a drag event only
    // 0.62 is 12.4 steps and snaps to 12, or 0.6; the next move, 0.63, is 12.6 steps and snaps to
    // 13, or 0.65. When the value changes, the change event comes before the drag event.
    move(xOf(0.62));
    move(xOf(0.63));
    move(xOf(0.64));  // snaps to the same 0.65: no second CHANGE
    move(xOf(1.6));   // beyond the end
    // The release sends thumbRelease and then a closing change, even though the value is already
    // 1.
    release(xOf(1.6));
    EXPECT_EQ(events, (std::vector<std::string>{"thumbDrag:0.5:thumb", "change:0.6:thumb", "thumbDrag:0.6:thumb",
                                                "change:0.65:thumb", "thumbDrag:0.65:thumb", "thumbDrag:0.65:thumb",
                                                "change:1:thumb", "thumbDrag:1:thumb", "thumbRelease:1:thumb",
                                                "change:1:thumb"}));
    EXPECT_EQ(slider->thumb->x(), 400);
    events.clear();
    move(xOf(0.2));  // released: moves change nothing
    EXPECT_TRUE(events.empty());

    // A press and release where it began still reports the release and a change.
    press(xOf(1));
    release(xOf(1));
    EXPECT_EQ(events, (std::vector<std::string>{"thumbRelease:1:thumb", "change:1:thumb"}));
}

TEST_F(SliderFixture, AClickOnTheTrackSetsTheValue) {
    // Stage x 440 is 40 units into the 400-unit track, a tenth of the default range of 0 to 100.
    // The click sends one change, with the track as its target.
    driver.tapAt(xOf(0.1), 600);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(events, (std::vector<std::string>{"change:10:track"}));
    SliderEvent e(SliderEvent::CHANGE, 10, SliderEventClickTarget::TRACK, InteractionInputType::MOUSE);
    EXPECT_EQ(e.toString(),
              "[SliderEvent type=\"change\" value=10 bubbles=false cancelable=false keyCode=0 triggerEvent=\"mouse\" "
              "clickTarget=\"track\"]");
    auto copy = e.clone();
    EXPECT_EQ(static_cast<SliderEvent&>(*copy).clickTarget, "track");
}

TEST_F(SliderFixture, AfterLeavingTheStageTheSliderStaysInert) {
    root->removeChild(slider);
    // Adding the slider again does not bring its input handling back: leaving the stage ends it
    // for good, so a slider cannot be taken off and reused.
    root->addChild(slider);
    press(xOf(0.5));
    move(xOf(0.9));
    release(xOf(0.9));
    driver.tapAt(xOf(0.1), 600);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(slider->value(), 50);

    auto other = rt::art::Library::instance().createAs<Slider>("Slider");
    other->dispose();
    other->setName("other");
    root->addChild(other);
    driver.tapAt(400 + 40, 600);
    EXPECT_EQ(other->value(), 50);
}

}  // namespace webgame_test
