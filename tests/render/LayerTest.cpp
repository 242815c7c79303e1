// The cached layer above the stage: only the parts that changed are cleared and drawn again, and
// the phone's system layer describes itself in such parts (a countdown's change redraws the
// countdown's line, a button's enabling redraws the button).
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "runtime/render/Layer.h"
#include "runtime/services/SystemLayer.h"

namespace {

using rt::Rect;
using rt::render::Layer;
using rt::render::LayerPart;

double area(const std::vector<Rect>& rects) {
    double a = 0;
    for (const Rect& r : rects) a += r.width * r.height;
    return a;
}

// Every rectangle lies inside `box` grown by `slack` pixels.
::testing::AssertionResult within(const std::vector<Rect>& rects, const Rect& box, double slack = 2) {
    for (const Rect& r : rects)
        if (r.x < box.x - slack || r.y < box.y - slack || r.right() > box.right() + slack ||
            r.bottom() > box.bottom() + slack)
            return ::testing::AssertionFailure() << "changed " << r.x << "," << r.y << " " << r.width << "x"
                                                 << r.height << " is outside " << box.x << "," << box.y << " "
                                                 << box.width << "x" << box.height;
    return ::testing::AssertionSuccess();
}

TEST(Layer, RedrawsOnlyThePartsThatChanged) {
    Layer layer;
    layer.resize(200, 100);
    int draws = 0;
    auto draw = [&](cairo_t* cr) {
        ++draws;
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 10, 10, 20, 20);
        cairo_fill(cr);
    };
    std::vector<LayerPart> parts{{Rect{10, 10, 20, 20}, 1}, {Rect{50, 10, 30, 10}, 2}};
    // Design units of 100 x 50 on 200 x 100 pixels: everything the first time.
    EXPECT_EQ(area(layer.update(parts, 2, 2, draw)), 200 * 100);
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(layer.update(parts, 2, 2, draw).empty()) << "nothing changed: nothing drawn";
    EXPECT_EQ(draws, 1);

    parts[1].key = 3;  // the second part shows something else
    const auto& changed = layer.update(parts, 2, 2, draw);
    EXPECT_TRUE(within(changed, Rect{100, 20, 60, 20}));
    EXPECT_GE(area(changed), 60 * 20);
    EXPECT_EQ(draws, 2);

    parts.pop_back();  // a part that goes is cleared where it was
    EXPECT_TRUE(within(layer.update(parts, 2, 2, draw), Rect{100, 20, 60, 20}));
    parts.clear();
    EXPECT_TRUE(within(layer.update(parts, 2, 2, draw), Rect{20, 20, 40, 40}));
    EXPECT_TRUE(layer.empty());
    EXPECT_EQ(layer.redraws(), 4u);

    layer.resize(300, 100);  // a new size redraws everything
    EXPECT_EQ(area(layer.update(parts, 3, 2, draw)), 300 * 100);
}

// A simulated rewarded ad: a card over the whole stage with a countdown line, and a close button
// that works after 3 s.
TEST(Layer, TheSystemLayersCountdownAndButtonRedrawOnlyTheirRectangles) {
    rt::host::HeadlessHost host;  // its virtual clock is the runtime's clock
    auto& sys = rt::services::SystemLayer::instance();
    sys.resetForTests();
    const double t0 = host.clock().nowMs();
    auto card = std::make_shared<rt::services::SystemDialog>();
    card->kind = "rewarded";
    card->style = rt::services::SystemDialog::Style::AdCard;
    card->badge = "Ad";
    card->title = "A game about teeth";
    card->message = "Watch to the end for your reward.";
    card->status = [t0](double now) { return "Reward in " + std::to_string(int(5 - (now - t0) / 1000)) + " s"; };
    card->buttons.push_back({"close", "Close", false, t0 + 3000});
    sys.show(card);

    const double w = 1365, h = 768;
    Layer layer;
    layer.resize(int(w), int(h));
    auto draw = [&](cairo_t* cr) { sys.draw(cr, w, h); };
    EXPECT_EQ(area(layer.update(sys.parts(w, h), 1, 1, draw)), w * h) << "a new dialog draws everything";
    EXPECT_TRUE(layer.update(sys.parts(w, h), 1, 1, draw).empty()) << "an unchanged dialog draws nothing";

    // The countdown moves on: its line, nothing else.
    host.clock().advance(1000);
    const auto parts = sys.parts(w, h);
    ASSERT_GE(parts.size(), 3u);
    const Rect status = parts[1].rect;
    const auto& countdown = layer.update(parts, 1, 1, draw);
    ASSERT_FALSE(countdown.empty());
    EXPECT_TRUE(within(countdown, status));
    EXPECT_LT(area(countdown), 0.15 * w * h) << "not the whole card";

    // The close button becomes active at 3 s (with the countdown at 2 s): the button and the line.
    host.clock().advance(2000);
    const Rect button = sys.buttonRects(w, h).front().second;
    const auto& enabled = layer.update(sys.parts(w, h), 1, 1, draw);
    Rect both = status.united(button);
    EXPECT_TRUE(within(enabled, both));
    EXPECT_GE(area(enabled), button.width * button.height);
    EXPECT_LT(area(enabled), 0.2 * w * h);

    // Closed: the whole card goes.
    ASSERT_TRUE(sys.press("close"));
    EXPECT_EQ(area(layer.update(sys.parts(w, h), 1, 1, draw)), w * h);
    EXPECT_TRUE(layer.empty());
    sys.resetForTests();
}

}  // namespace
