// What a mask hides takes no press: a list's items scrolled out of its window leave the press to
// what shows there, and the part inside the window still takes it.
#include <gtest/gtest.h>

#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"
#include "runtime/host/HeadlessHost.h"

using namespace rt;
using namespace rt::host;

namespace {

std::shared_ptr<Sprite> box(double x, double y, double w, double h) {
    auto s = std::make_shared<Sprite>();
    s->graphics().beginFill(0x3cc65a);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

TEST(MaskedHit, APressOutsideAMaskGoesToWhatShowsThere) {
    HeadlessHost host;
    auto root = std::make_shared<Sprite>();
    host.player().setRoot(root);
    auto button = box(600, 300, 200, 100);
    // A list above the button whose window (its mask) ends at y 250; its item reaches down over the
    // button.
    auto list = std::make_shared<Sprite>();
    auto item = box(600, 100, 200, 400);
    list->addChild(item);
    auto window = box(600, 100, 200, 150);
    root->addChild(window);
    root->addChild(button);
    root->addChild(list);
    list->setMask(window);
    int buttonPresses = 0, itemPresses = 0;
    button->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) { ++buttonPresses; });
    item->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) { ++itemPresses; });
    struct Case {
        double x, y;
        int button, item;
    } cases[] = {{700, 350, 1, 0}, {700, 200, 0, 1}, {700, 460, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        buttonPresses = itemPresses = 0;
        host.player().queuePointer({PointerInput::Kind::Down, c.x, c.y});
        host.player().queuePointer({PointerInput::Kind::Up, c.x, c.y});
        host.runFrame();
        host.runFrame();  // past the double-tap wait before the next case
        EXPECT_EQ(buttonPresses, c.button);
        EXPECT_EQ(itemPresses, c.item);
    }
}

}  // namespace
