/*
 * Runs a visit to the decoration screen: two galleries choose a colour and a design, and two
 * draggable tools put them on the teeth. The choices live in the game object as num3 and num4, so
 * the swatches and the teeth read the same numbers. A tool goes through take, move, release and a
 * glide home, and both tools stay disarmed until that glide ends. Callbacks hold the screen weakly
 * and test disposed_, and dispose() ends the visit when Done or anything else takes the root off
 * its frame.
 */
#include "game/timeline/DecorScreen.h"

#include <cmath>

#include "game/ads/AdMobAsV3.h"
#include "game/publisher/VobRelix.h"
#include "game/shell/GameMain.h"
#include "game/timeline/TimelineGame.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/storage/SharedObject.h"
#include "runtime/tween/Tween.h"

namespace game::timeline {
namespace {

constexpr int kEntries = 30;
// Entries from these numbers on carry a reward badge and pass the gallery's reward gate.
constexpr int kFirstLockedColour = 7;
constexpr int kFirstLockedDesign = 5;
const char* const kColourSwatch = "dec_tool1.color_tool.color_mc";
const char* const kDesignSwatch = "dec_tool2.dec1.dec2";
// Same order as the flags array in readRewardFlags(), which pairs them by index.
const char* const kRewardKeys[] = {"game1_design1", "game1_design2", "game1_design3"};

std::string toolPath(int tool) { return "dec_tool" + std::to_string(tool); }

}  // namespace

// The root is kept weakly, so code that uses it must lock it first and cope with null.
DecorScreen::DecorScreen(rt::MovieClip& root, TimelineGame& game)
    : root_(std::static_pointer_cast<rt::MovieClip>(root.self())),
      game_(game),
      parts_(root_),
      colours_({.vertical = true, .lower = -893.75, .upper = -15.75, .push = 89}),
      designs_({.vertical = false, .lower = -34.6, .upper = 545.4, .push = 50}) {}

DecorScreen::~DecorScreen() { dispose(); }

rt::DisplayObjectPtr DecorScreen::find(const std::string& path) { return parts_.find(path); }

rt::MovieClipPtr DecorScreen::clip(const std::string& path) { return parts_.clip(path); }

// --- visit ---

void DecorScreen::enter() {
    // Wiring belongs here and not in the constructor: weak_from_this() gives an empty pointer
    // until a shared_ptr owns the screen, and the callbacks would then do nothing.
    setupList(colours_, "color_mc", "colors", "c", &DecorScreen::Xuan3);
    setupList(designs_, "design_mc", "design", "p", &DecorScreen::Xuan5);
    // The swatches show what the tools paint: the choices of an earlier visit still hold.
    setSwatch(kColourSwatch, game_.num3 + 1);
    setSwatch(kDesignSwatch, game_.num4 + 1);

    if (auto cover = find("hide_mc")) cover->setVisible(false);
    decor_start();
    if (auto done = find("done_btn")) {
        setButton(*done, true);
        std::weak_ptr<DecorScreen> weak = weak_from_this();
        doneHook_.on(done.get(), rt::MouseEvent::MOUSE_DOWN, [weak](rt::Event&) {
            if (auto s = weak.lock(); s && !s->disposed_) s->done_func();
        });
    }
    // The flags are set and stored before they are read back, so ad_call_aftr() finds them true
    // and hides the badges of both galleries.
    game_.game1_design1 = game_.game1_design2 = game_.game1_design3 = true;
    game_.sharedObj1 = rt::SharedObject::getLocal("log2");
    for (const char* key : kRewardKeys) game_.sharedObj1->data()[key] = true;
    readRewardFlags();
    ad_call_aftr();

    // Whatever way the root leaves frame 13, the visit ends with it.
    if (auto root = root_.lock()) {
        std::weak_ptr<DecorScreen> weak = weak_from_this();
        // The root holds this listener, so a strong pointer to it in the capture would keep the
        // root alive through itself.
        std::weak_ptr<rt::MovieClip> weakRoot = root_;
        leaveHook_.on(root.get(), rt::Event::ENTER_FRAME, [weak, weakRoot](rt::Event&) {
            auto s = weak.lock();
            auto r = weakRoot.lock();
            if (s && r && r->currentFrame() != 13) s->dispose();
        });
    }
}

// A key missing from the store leaves its flag as it was.
void DecorScreen::readRewardFlags() {
    const rt::Value& d = game_.sharedObj1->data();
    bool* flags[] = {&game_.game1_design1, &game_.game1_design2, &game_.game1_design3};
    for (int i = 0; i < 3; ++i)
        if (d.contains(kRewardKeys[i])) *flags[i] = rt::truthy(d[kRewardKeys[i]]);
}

// May run more than once, as the frame listener and the destructor both call it. The flag is set
// first so that a callback arriving during the teardown already finds the screen closed.
void DecorScreen::dispose() {
    if (disposed_) return;
    disposed_ = true;
    parts_.silence();
    colours_.dispose();
    designs_.dispose();
    for (auto* h : {&tool1Press_, &tool2Press_, &moveHook_, &upHook_, &doneHook_, &leaveHook_}) h->off();
    // A drag of some other object is left alone.
    if (auto held = rt::Sprite::dragged(); held && held == dummy_.lock()) held->stopDrag();
    // A tool may still be gliding home, and its tween would go on moving the clip after the visit.
    if (auto r = root_.lock())
        for (int tool : {1, 2})
            if (auto t = r->getChildByName(toolPath(tool))) rt::tween::Tween::killTweensOf(t);
}

// --- lists ---

void DecorScreen::setupList(DecorList& list, const std::string& gallery, const std::string& listName,
                            const char* entry, void (DecorScreen::*choose)(int)) {
    auto box = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(find(gallery + "." + listName));
    if (!box) return;
    for (int k = 1; k <= kEntries; ++k) {
        auto e = box->getChildByName(entry + std::to_string(k));
        if (!e) {
            find(gallery + "." + listName + "." + entry + std::to_string(k));  // logs it once
            continue;
        }
        setButton(*e, true);
        // With its children deaf to the mouse, the entry itself becomes the event target.
        // DecorList reads the entry number from the target's name, so a press on a badge inside an
        // entry must not report the badge.
        if (auto* c = e->asContainer()) c->setMouseChildren(false);
    }
    auto window = find(gallery + ".win");
    // The window masks the list; it is not a thing to press.
    if (window) {
        box->setMask(window);
        window->setMouseEnabled(false);
    }
    std::weak_ptr<DecorScreen> weak = weak_from_this();
    // The list returns the entry number, and choose says which gallery's handler receives it.
    list.wire(box, window, find(gallery + ".buttUp"), find(gallery + ".buttDown"), [weak, choose](int k) {
        if (auto s = weak.lock(); s && !s->disposed_) ((*s).*choose)(k);
    });
}

// Callers pass the choice plus one: entry 3 shows frame 4, and a choice of 0 shows frame 1.
void DecorScreen::setSwatch(const std::string& path, int frame) {
    if (auto mc = clip(path)) mc->gotoAndStop(frame);
}

// num3 is stored before the reward gate because ad_call_aftr_apply2() reads it to set the swatch.
// Colour 6 goes straight to the swatch; colour 7 goes through rewardCheck2().
void DecorScreen::Xuan3(int k) {
    game_.num3 = k;
    if (k >= kFirstLockedColour)
        rewardCheck2();
    else
        setSwatch(kColourSwatch, k + 1);
}

// The same path for designs, gated from entry 5. The numbering crosses over: designs use
// rewardCheck1() and game1_design1, colours use rewardCheck2() and game1_design2.
void DecorScreen::Xuan5(int k) {
    game_.num4 = k;
    if (k >= kFirstLockedDesign)
        rewardCheck1();
    else
        setSwatch(kDesignSwatch, k + 1);
}

// --- reward flags and badges ---

void DecorScreen::hideBadges(const std::string& listPath, const char* entry, int from) {
    // Entries below from are left untouched.
    for (int k = from; k <= kEntries; ++k)
        if (auto badge = find(listPath + "." + entry + std::to_string(k) + ".btnRewardLock")) badge->setVisible(false);
}

void DecorScreen::ad_call_aftr() {
    if (game_.game1_design1) hideBadges("design_mc.design", "p", kFirstLockedDesign);
    if (game_.game1_design2) hideBadges("color_mc.colors", "c", kFirstLockedColour);
}

void DecorScreen::rewardCheck1() {
    if (game_.game1_design1) ad_call_aftr_apply();
}

void DecorScreen::rewardCheck2() {
    if (game_.game1_design2) ad_call_aftr_apply2();
}

void DecorScreen::ad_call_aftr_apply() {
    hideBadges("design_mc.design", "p", kFirstLockedDesign);
    setSwatch(kDesignSwatch, game_.num4 + 1);
}

void DecorScreen::ad_call_aftr_apply2() {
    hideBadges("color_mc.colors", "c", kFirstLockedColour);
    setSwatch(kColourSwatch, game_.num3 + 1);
}

// --- tools ---

void DecorScreen::decor_start() {
    // Called on entry and again after each glide home, undoing disarmTools().
    std::weak_ptr<DecorScreen> weak = weak_from_this();
    for (int tool : {1, 2}) {
        auto t = find(toolPath(tool));
        if (!t) continue;
        setButton(*t, true);
        (tool == 1 ? tool1Press_ : tool2Press_).on(t.get(), rt::MouseEvent::MOUSE_DOWN, [weak, tool](rt::Event& e) {
            auto s = weak.lock();
            auto* me = dynamic_cast<rt::MouseEvent*>(&e);
            if (s && !s->disposed_ && me) s->decor_tool_take(tool, me->stageX, me->stageY);
        });
    }
}

// Both tools are disarmed together, so the second cannot be taken while the first is out or
// gliding back. dummy_, posX and posY have room for one tool.
void DecorScreen::disarmTools() {
    tool1Press_.off();
    tool2Press_.off();
    for (int tool : {1, 2})
        if (auto t = find(toolPath(tool))) setButton(*t, false);
}

void DecorScreen::decor_tool_take(int tool, double stageX, double stageY) {
    auto root = root_.lock();
    auto mc = clip(toolPath(tool));
    if (!root || !mc) return;
    game_.dec_var = tool;
    game_.playOnce("click11");
    disarmTools();
    dummy_ = mc;
    mc->setVisible(true);
    // The home position must be read before the drag moves the clip. It is kept in whole units, so
    // a tool at 539.3 glides back to 539.
    game_.posX = static_cast<int>(std::trunc(mc->x()));
    game_.posY = static_cast<int>(std::trunc(mc->y()));
    mc->startDrag(true);
    // Puts the tool under the pointer at once instead of at the first move. The press comes in
    // stage units, while x and y are in the parent's own, hence the conversion.
    if (auto* p = mc->parent()) {
        const rt::Point at = p->globalToLocal({stageX, stageY});
        mc->setX(at.x);
        mc->setY(at.y);
    }
    mc->gotoAndStop(2);
    // The last child is drawn on top, so the held tool passes over the teeth and the galleries.
    root->setChildIndex(mc.get(), root->numChildren() - 1);
    std::weak_ptr<DecorScreen> weak = weak_from_this();
    moveHook_.on(mc.get(), rt::MouseEvent::MOUSE_MOVE, [weak](rt::Event&) {
        if (auto s = weak.lock(); s && !s->disposed_) s->decor_tool_move1();
    });
    // Listening on the stage catches a release even when the pointer is not over the tool.
    upHook_.on(root->stage(), rt::MouseEvent::MOUSE_UP, [weak](rt::Event&) {
        if (auto s = weak.lock(); s && !s->disposed_) s->decor_relese_fun1();
    });
}

// The first tooth in order under the tool's contact area takes the colour or the design.
void DecorScreen::decor_tool_move1() {
    auto mc = std::dynamic_pointer_cast<rt::MovieClip>(dummy_.lock());
    auto hit = mc ? mc->getChildByName("hit") : nullptr;
    if (!hit) return;
    // Both rectangles are taken with the same null target space, so they can be compared although
    // the clips have different parents.
    const rt::Rect area = hit->getBounds(nullptr);
    for (int i = 1; i <= 12; ++i) {
        auto tooth = clip("char_mc.mouth.t" + std::to_string(i));
        if (!tooth || !tooth->getBounds(nullptr).intersects(area)) continue;
        if (game_.dec_var == 1) {
            // The same plus one as on the swatch, so the tooth shows the frame the swatch showed
            // for that number.
            tooth->gotoAndStop(game_.num3 + 1);
        } else if (auto design = clip("char_mc.mouth.t" + std::to_string(i) + ".a")) {
            design->gotoAndStop(game_.num4 + 1);
        }
        // One tooth a move: where the contact area touches two, the lower number wins.
        return;
    }
}

void DecorScreen::decor_relese_fun1() {
    auto mc = std::dynamic_pointer_cast<rt::MovieClip>(dummy_.lock());
    moveHook_.off();
    upHook_.off();
    if (!mc) return;
    mc->stopDrag();
    mc->gotoAndStop(1);
    // The cover shows during the half-second glide and is hidden by retrun_normol_decor1(), which
    // also arms the tools again.
    if (auto cover = find("hide_mc")) cover->setVisible(true);
    std::weak_ptr<DecorScreen> weak = weak_from_this();
    rt::tween::Options opt;
    // If the screen has been disposed by the time the glide ends, the tools stay unarmed.
    opt.onComplete = [weak] {
        if (auto s = weak.lock(); s && !s->disposed_) s->retrun_normol_decor1();
    };
    rt::tween::Tween::to(mc, 0.5, {{"x", double(game_.posX)}, {"y", double(game_.posY)}}, opt);
}

void DecorScreen::retrun_normol_decor1() {
    if (auto cover = find("hide_mc")) cover->setVisible(false);
    decor_start();
}

// --- Done ---

void DecorScreen::done_func() {
    // Taken off first, so a second press cannot run the ending twice.
    doneHook_.off();
    if (auto done = find("done_btn")) setButton(*done, false);
    for (const char* name : {"dec_tool1", "dec_tool2", "color_mc", "design_mc"})
        if (auto obj = find(name)) obj->setVisible(false);
    auto root = root_.lock();
    if (!root) return;
    // The cast gives null when the game is not a GameMain, and the banner step is then skipped.
    if (auto* main = dynamic_cast<GameMain*>(&game_); main && main->adMob) main->adMob->setVisibility(false);
    publisher::VobRelix::showInterstitialAds(root);
    // Once the root is off frame 13, the frame listener from enter() disposes the screen, so no
    // dispose() call is needed here.
    root->gotoAndStop("replay_page");
}

}  // namespace game::timeline
