// The close-up of the teeth and its tools: the hand hints, the tap that opens it, tool 5's counting
// of displayed frames over six germs, the water tool and the black cover between its states.
#include "game/timeline/TimelineGame.h"
#include "game/timeline/ToolScreen.h"
#include "runtime/display/Sprite.h"
#include "runtime/tween/Tween.h"

namespace game::timeline {
namespace {
constexpr int kSpotFrames = 5;
const std::string kDeep = "teeth_deep.deep_mc";
const std::string kWater = "teeth_deep.deep_mc.water_tool";

void place(const rt::DisplayObjectPtr& obj, double x, double y) {
    if (!obj) return;
    obj->setX(x);
    obj->setY(y);
}
}  // namespace

// 100 ms after tool 3: the hand points at the tap target, which now opens the close-up.
void ToolScreen::item4_s() {
    auto hand = find("hand4");
    place(hand, 539.3, 362.55);
    if (hand) hand->setVisible(true);
    std::weak_ptr<ToolScreen> weak = weak_from_this();
    armButton("mk", [weak] {
        if (auto s = weak.lock(); s && !s->disposed()) s->mk_fun();
    });
}

void ToolScreen::mk_fun() {
    disarmButton("mk");
    if (auto deep = find("teeth_deep")) deep->setVisible(true);
    setFrameOf(kDeep, 1);
    if (auto mk = find("mk")) mk->setVisible(false);
    setSlotFrame(4, 2);
    item4_start();
}

void ToolScreen::item4_start() {
    auto hand = find("hand4");
    place(hand, 624.8, 712);
    if (hand) hand->setVisible(true);
    arm(4);
}

// Tool 5, once per displayed frame while held: the first untreated germ under its tip counts a frame.
void ToolScreen::item5_hitfun() {
    auto tool = clip("item5");
    auto hit = find("item5.hitMc");
    if (!tool || !hit) return;
    const rt::Rect area = hit->getBounds(nullptr);
    for (int k = 1; k <= 6; ++k) {
        auto spot = clip(kDeep + ".ins" + std::to_string(k));
        if (!spot || spot->currentFrame() != 1 || !area.intersects(spot->getBounds(nullptr))) continue;
        auto aa = std::dynamic_pointer_cast<rt::MovieClip>(tool->getChildByName("aa"));
        game_.time_var[k] += 1;
        if (aa) aa->gotoAndPlay(2);
        if (game_.time_var[k] >= kSpotFrames) {
            game_.playOnce("wrong");
            game_.true_var[k] = true;
            check_one();
            if (disposed()) return;
            if (auto dust = clip(kDeep + ".ins_dust")) dust->gotoAndStop(std::min(dust->currentFrame() + 2, dust->totalFrames()));
            spot->gotoAndStop(2);
            if (aa) aa->gotoAndStop(1);
        }
        return;
    }
}

void ToolScreen::check_one() {
    for (int k = 1; k <= 6; ++k)
        if (!game_.true_var[k]) return;
    if (completed(5)) return;
    completed_.insert(5);
    disarm(5);
    game_.playOnce("itemcollect");
    hideHint();
    auto mc = clip("item5");
    if (mc && rt::Sprite::dragged() == mc) mc->stopDrag();
    if (mc) mc->gotoAndStop(1);
    if (const ToolRow* r = row(5)) glide(*r, r->doneGlide, true);
    removeHeldHandlers(5);
}

// After tools 4 and 5: the cover plays, the close-up changes under it, then the next slot wakes.
void ToolScreen::coverTo(int deepFrame, int nextTool) {
    if (auto black = clip("black_mc")) {
        black->setVisible(true);
        black->gotoAndPlay(2);
    }
    later(310, [this, deepFrame] { setFrameOf(kDeep, deepFrame); });
    later(500, [this, nextTool] {
        setSlotFrame(nextTool, 2);
        if (auto black = find("black_mc")) black->setVisible(false);
    });
}

// Tool 6 has no tool clip: its slot calls the water tool in, whose button then starts it.
void ToolScreen::item6_item() {
    auto slot = clip("panel_mc.item6_mc");
    if (!slot || slot->currentFrame() != 2) return;
    game_.indicate_var[6] = true;
    showHint();
    hideHint();
    slot->gotoAndStop(3);
    disarm(6);
    setFrameOf(kWater, 2);
}

void ToolScreen::water_wash() {
    auto water = clip(kWater);
    if (!water || water->currentFrame() != 2) return;
    water->gotoAndStop(3);
    auto hand = find("hand_mc");
    place(hand, 489.35, 188.15);
    if (hand) hand->setVisible(true);
    std::weak_ptr<ToolScreen> weak = weak_from_this();
    armButton(kWater + ".btn_mc", [weak] {
        if (auto s = weak.lock(); s && !s->disposed()) s->btn_clik_func();
    });
}

void ToolScreen::btn_clik_func() {
    if (auto hand = find("hand_mc")) hand->setVisible(false);
    game_.splsound("spray");
    disarmButton(kWater + ".btn_mc");
    if (auto water = clip(kWater)) water->play();
}

void ToolScreen::normol_six() {
    if (completed(6)) return;
    completed_.insert(6);
    if (auto water = clip(kWater)) water->stop();
    game_.playOnce("itemcollect");
    game_.stopLoop();
    setSlotFrame(6, 3);
    later(300, [this] { deep_func(); });
}

void ToolScreen::deep_func() {
    setSlotFrame(6, 4);
    setFrameOf(kDeep, 4);
}

}  // namespace game::timeline
