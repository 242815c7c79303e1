// The second panel: opening it, arming its slots, tool 9 (which glides to its spot by itself, then
// follows the pointer until it touches the broken tooth), the tooth puzzle's place between tools 9
// and 10, and the Next button after tool 12.
#include "game/timeline/TimelineGame.h"
#include "game/timeline/ToolScreen.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/tween/Tween.h"

namespace game::timeline {
namespace {
const std::string kBroken = "animals_mc.ani_mouth.bo_1";
const rt::Point kItem9Spot{1082.75, 494.6};
const rt::Point kItem9Park{1562.75, 495};
}  // namespace

// The close-up's closing clip has ended: it goes, the mouth shows its stain and the second panel opens.
void ToolScreen::next_fun1() {
    if (auto deep = find("teeth_deep")) deep->setVisible(false);
    setFrameOf("animals_mc.ani_mouth.black", 2);
    panel_sec();
}

void ToolScreen::panel_sec() {
    setFrameOf("panel_mc", 2);
    for (int tool = 7; tool <= 12; ++tool) itemStart(tool);
}

void ToolScreen::itemStart(int tool) {
    auto panel = clip("panel_mc");
    if (panel && panel->currentFrame() == 2) arm(tool);
}

// Tool 9's slot: the tool is not taken up but glides to its spot, where a press takes it.
void ToolScreen::item9_item() {
    auto slot = clip("panel_mc.item9_mc");
    if (!slot || completed(9) || slot->currentFrame() != 2) return;
    game_.indicate_var[9] = true;
    showHint();
    disarm(9);
    slot->gotoAndStop(4);
    auto mc = clip("item9");
    if (!mc) return;
    std::weak_ptr<ToolScreen> weak = weak_from_this();
    rt::tween::Options opt;
    opt.onComplete = [weak] {
        auto s = weak.lock();
        if (!s || s->disposed()) return;
        s->armButton("item9", [weak] {
            if (auto s2 = weak.lock(); s2 && !s2->disposed()) s2->item9_action_fun();
        });
    };
    rt::tween::Tween::to(mc, 0.5, {{"x", kItem9Spot.x}, {"y", kItem9Spot.y}}, opt);
}

// A press on tool 9 takes it in hand for good: lifting the finger neither drops nor returns it.
void ToolScreen::item9_action_fun() {
    auto root = root_.lock();
    auto mc = clip("item9");
    if (!root || !mc || completed(9)) return;
    auto* st = root->stage();
    takeInHand(mc, st ? st->mouseX() : mc->x(), st ? st->mouseY() : mc->y());
    std::weak_ptr<ToolScreen> weak = weak_from_this();
    heldTool_ = mc;
    heldNumber_ = 9;
    moveId_ = mc->addEventListener(rt::MouseEvent::MOUSE_MOVE, [weak](rt::Event&) {
        if (auto s = weak.lock(); s && !s->disposed_) s->item9_movefun();
    });
}

void ToolScreen::item9_movefun() {
    auto hit = find("item9.hit");
    auto target = find(kBroken + ".hit");
    if (!hit || !target || completed(9)) return;
    if (!hit->getBounds(nullptr).intersects(target->getBounds(nullptr))) return;
    hideHint();
    // The mended frame calls the completion itself.
    setFrameOf(kBroken, 2);
}

// Tool 9 is done at once: no glide and no sound.
void ToolScreen::complete9() {
    if (completed(9)) return;
    completed_.insert(9);
    auto mc = clip("item9");
    if (mc) {
        if (rt::Sprite::dragged() == mc) mc->stopDrag();
        mc->gotoAndStop(3);
        mc->setVisible(false);
        mc->setX(kItem9Park.x);
        mc->setY(kItem9Park.y);
    }
    setSlotFrame(9, 3);
    removeHeldHandlers(9);
    later(100, [this] { item10_s(); });
}

// The tooth puzzle comes up; its eighth piece wakes slot 10 through next_item_fun.
void ToolScreen::item10_s() {
    if (auto panel = find("teeth_panel")) panel->setVisible(true);
}

void ToolScreen::next_item_fun() { setSlotFrame(10, 2); }

void ToolScreen::item13_s() {
    if (auto next = find("next_btn")) {
        next->setX(1149.15);
        next->setY(701.15);
    }
}

}  // namespace game::timeline
