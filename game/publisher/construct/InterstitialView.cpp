/*
 * Builds the interstitial's panel, lays it out from the owner's data and runs its showing from
 * start to end. redraw() picks the game and applyTemplate() places the creative, frame, close
 * button and extras in 1280 x 960 design units. show() starts a delay, after which hideStage()
 * swaps the stage's content for a still picture with the veil and panel above it. From then on
 * onFrame() moves things by small steps, and hideNow() puts the stage back. The flags waiting_ and
 * closing_ and the panel's place on a stage tell which phase is running.
 */
#include "game/publisher/construct/InterstitialView.h"

#include <algorithm>
#include <cmath>

#include "game/localization/LocVOBRELIX.h"
#include "game/publisher/InterstitialAds.h"
#include "game/publisher/VobRelix.h"
#include "game/publisher/construct/InterstitialTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/TextField.h"

namespace game::publisher {
namespace {

constexpr const char* kLog = "[VOBRELIX] ";
// The creative lies this far inside the frame on each side, hence the 4 taken off its width and
// height.
constexpr double kFrameInset = 2;

std::string textOf(const rt::Value& object, const char* field) {
    if (!object.is_object()) return "";
    auto it = object.find(field);
    return (it != object.end() && it->is_string()) ? it->get<std::string>() : "";
}

// "default" names the built-in picture; a list of addresses gives the one nearest the ratio.
std::string pictureName(const rt::Value& t, const char* field, const std::string& builtIn, int ratio) {
    // An absent field, or one that is not a list, gives the built-in name, and so does a list
    // without text entries, for which nearestIndex() returns -1. An address without a readable
    // ratio competes as 0, so it seldom wins against one that has a ratio near the screen's.
    auto it = t.find(field);
    if (it == t.end() || (it->is_string() && it->get<std::string>() == "default")) return builtIn;
    if (!it->is_array()) return builtIn;
    std::vector<std::string> addresses;
    std::vector<int> ratios;
    for (const auto& a : *it)
        if (a.is_string()) {
            addresses.push_back(a.get<std::string>());
            ratios.push_back(interstitial::ratioOfAddress(addresses.back()));
        }
    const int i = interstitial::nearestIndex(ratios, ratio);
    return i < 0 ? builtIn : addresses[std::size_t(i)];
}

}  // namespace

// The children are added from back to front: creative, frame, close button. The veil is kept out
// of the panel because it is drawn in stage units and must not scale or slide with it. The press
// listeners wait for the first show().
InterstitialView::InterstitialView(InterstitialAds& owner, Click click) : owner_(owner), click_(std::move(click)) {
    panel_ = std::make_shared<rt::Sprite>();
    panel_->setName("vobInterstitial");
    btnCreative_ = std::make_shared<rt::Sprite>();
    btnCreative_->setName("btnCreative");
    btnCreative_->setButtonMode(true);
    creativeBmp_ = std::make_shared<rt::Bitmap>(nullptr, true);
    btnCreative_->addChild(creativeBmp_);
    frameBmp_ = std::make_shared<rt::Bitmap>(nullptr, true);
    frameBmp_->setName("frame");
    btnClose_ = std::make_shared<rt::Sprite>();
    btnClose_->setName("btnClose");
    btnClose_->setButtonMode(true);
    closeBmp_ = std::make_shared<rt::Bitmap>(nullptr, true);
    btnClose_->addChild(closeBmp_);
    panel_->addChild(btnCreative_);
    panel_->addChild(frameBmp_);
    panel_->addChild(btnClose_);
    veil_ = std::make_shared<rt::Shape>();
    veil_->setName("vobInterstitialVeil");
    panel_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
}

// The timer and the listeners capture this, so they go first; the panel may be held elsewhere and
// outlive the view. What hideStage() hid is made visible again, or the stage would stay blank.
// Unlike hideNow(), this sends no dismissed event.
InterstitialView::~InterstitialView() {
    if (waiting_) rt::clearTimeout(waiting_);
    panel_->removeAllEventListeners();
    btnCreative_->removeAllEventListeners();
    btnClose_->removeAllEventListeners();
    stopListeningForBack();
    for (auto& weak : hidden_)
        if (auto child = weak.lock()) child->setVisible(true);
    for (const std::shared_ptr<rt::DisplayObject>& obj :
         {std::static_pointer_cast<rt::DisplayObject>(still_), std::static_pointer_cast<rt::DisplayObject>(veil_),
          std::static_pointer_cast<rt::DisplayObject>(panel_)})
        if (obj)
            if (auto* parent = obj->parent()) parent->removeChild(obj.get());
}

// Without a usable list of games the earlier game and layout stay, and redrawed is not set, so
// hideNow() tries again after a showing.
void InterstitialView::redraw() {
    const rt::Value& data = owner_.DATA();
    if (!data.is_object() || !data.contains("games") || !data["games"].is_array() || data["games"].empty()) return;
    game_ = data["games"][0];
    redrawed = true;
    applyTemplate();
}

// May run again on new data: the bitmaps are reused and refilled, while the extra elements are
// made afresh. Without a template it returns before touching anything, so the previous layout
// stays.
void InterstitialView::applyTemplate() {
    const rt::Value& data = owner_.DATA();
    if (!data.is_object() || !game_.is_object()) return;
    auto tIt = data.find("frame_template");
    if (tIt == data.end() || !tIt->is_object()) {
        rt::log(kLog, "interstitial: data without a template; nothing laid out");
        return;
    }
    const rt::Value& t = *tIt;
    const int ratio = owner_.screenRatio();
    const int builtIn = interstitial::builtInRatio(ratio);
    PicLoader& pic = owner_.PIC();

    // 1.-2. The frame's size and the veil.
    const interstitial::FrameBox box = interstitial::frameBox(t);
    const double W = box.width, H = box.height;
    veilColor_ = std::uint32_t(interstitial::number(t, "bg_color", 0, 0, 0xFFFFFF));
    // Given in percent and kept as 0 to 1: 80 becomes 0.8. onFrame() fades the veil towards it.
    veilTarget_ = interstitial::number(t, "bg_alpha", 100, 0, 100) / 100;

    // 3.-4. The creative nearest the screen's ratio, inside the frame.
    std::vector<int> ratios;
    // Parallel to ratios: both get one entry per creative, even a malformed one, so the chosen
    // index fits both.
    std::vector<std::string> urls;
    if (auto set = game_.find("creative_set"); set != game_.end() && set->is_array())
        for (const auto& c : *set) {
            ratios.push_back(c.is_object() && c.contains("ratio") ? rt::toInt(c["ratio"]) : 0);
            urls.push_back(textOf(c, "creative_url"));
        }
    const int chosen = interstitial::nearestIndex(ratios, ratio);
    const std::string builtInFrame = "frame_default_" + std::to_string(builtIn);
    if (chosen >= 0) {
        // The built-in frame's picture stands in until the creative arrives.
        const std::string& url = urls[std::size_t(chosen)];
        if (!pic.inMemory(url)) pic.replaceBmd(creativeBmp_, int(W - 4), int(H - 4), builtInFrame);
        pic.replaceBmd(creativeBmp_, int(W - 4), int(H - 4), url);
    } else {
        rt::log(kLog, "interstitial: the game has no creative");
        creativeBmp_->setBitmapData(nullptr);
    }
    btnCreative_->setX(box.x + kFrameInset);
    btnCreative_->setY(box.y + kFrameInset);

    // 5. The frame.
    pic.replaceBmd(frameBmp_, int(W), int(H), pictureName(t, "pic_frame", builtInFrame, ratio));
    frameBmp_->setX(box.x);
    frameBmp_->setY(box.y);

    // 6. The close button, centred on its anchor with the picture it shows now.
    if (t.contains("btn_close_scale")) {
        // Zero, also the result for an unreadable value, keeps the scale the picture has. Others
        // are raised to at least 10 percent so that the button does not shrink to nothing: 5 gives
        // 0.1 and 150 gives 1.5.
        const double scale = interstitial::number(t, "btn_close_scale", 0, 0, 400);
        if (scale != 0) {
            closeBmp_->setScaleX(std::max(scale, 10.0) / 100);
            closeBmp_->setScaleY(std::max(scale, 10.0) / 100);
        }
    }
    // The built-in close picture stands in until the downloaded one arrives.
    const std::string builtInClose = "close_default_" + std::to_string(builtIn);
    const std::string closeName = pictureName(t, "pic_btn_close", builtInClose, ratio);
    if (!pic.inMemory(closeName)) pic.replaceBmd(closeBmp_, -1, -1, builtInClose);
    pic.replaceBmd(closeBmp_, -1, -1, closeName);
    // Without a picture the size counts as 0, which puts the button's corner right on the anchor.
    const double shownW = closeBmp_->bitmapData() ? closeBmp_->width() : 0;
    const double shownH = closeBmp_->bitmapData() ? closeBmp_->height() : 0;
    // The anchor is a percentage of the frame, by default its top right corner. With a full frame
    // at 0, 0 and a close picture of 60 x 60, x is 0 - 30 + 1280 = 1250 and y is -30;
    // keepCloseInside() then pulls them to 1216 and 4.
    btnClose_->setX(box.x - shownW / 2 + W * interstitial::number(t, "btn_close_x", 100, -100, 200) / 100);
    btnClose_->setY(box.y - shownH / 2 + H * interstitial::number(t, "btn_close_y", 0, -100, 200) / 100);
    keepCloseInside();

    // 7. The extra elements, each with its fields' own limits.
    for (auto& e : extras_)
        if (auto* parent = e->parent()) parent->removeChild(e.get());
    // The old extras go before the new list is looked at, so a template without one does not keep
    // those of the previous layout.
    extras_.clear();
    auto list = t.find("additional_elements");
    if (list == t.end() || !list->is_array()) return;
    for (const auto& entry : *list) {
        const std::string type = textOf(entry, "type");
        std::shared_ptr<rt::DisplayObject> element;
        if (type == "bmp") {
            element = std::make_shared<rt::Bitmap>(nullptr, true);
        } else if (type == "txt") {
            auto field = std::make_shared<rt::TextField>();
            field->setSelectable(false);
            field->setMouseEnabled(false);
            element = field;
        } else {
            continue;
        }
        panel_->addChild(element);
        interstitial::applyElementFields(*element, entry);
        if (type == "bmp") {
            const std::string bmd = textOf(entry, "bmd");
            const int w = int(interstitial::number(entry, "width", 0, -1, 4096));
            const int h = int(interstitial::number(entry, "height", 0, -1, 4096));
            pic.replaceBmd(std::static_pointer_cast<rt::Bitmap>(element), w, h, bmd);
        }
        // Three parts add up: the element's own x, the frame's corner and a percentage of the
        // frame. With x 10, a corner at 128, a width of 1024 and xi 50 the result is 10 + 128 +
        // 512 = 650. The element is new on each run, so the sum does not build up.
        element->setX(element->x() + box.x + W * interstitial::number(entry, "xi", 0, -100, 200) / 100);
        element->setY(element->y() + box.y + H * interstitial::number(entry, "yi", 0, -100, 200) / 100);
        element->setFilters(interstitial::filtersOf(entry));
        extras_.push_back(element);
    }
    // The close button stays above every extra element.
    panel_->addChild(btnClose_);
}

// The delay and the stage are stored before setVisible(), which reads the delay for its timer. The
// handlers are attached once, however often the panel is shown, or one press would act several
// times.
void InterstitialView::show(const std::shared_ptr<rt::Stage>& container, double delayMs) {
    delayMs_ = delayMs;
    container_ = container;
    everContainer_ = everContainer_ || container != nullptr;
    if (!handlersAttached_) {
        handlersAttached_ = true;
        btnCreative_->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { pressCreative(); });
        btnClose_->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { pressClose(); });
    }
    // Pictures dropped after their tries (an earlier start offline, a failing server) are asked
    // for again now that they are to be seen.
    if (!owner_.DATA().is_null()) owner_.PIC().askAgainForMissing();
    setVisible(true);
}

// Kept inside the panel's design stage (which the panel is scaled to), so that a template placing
// it far off still leaves it on the screen; a button larger than the stage keeps its top-left corner.
// The margin covers the few units above its place where the rising panel comes to rest.
void InterstitialView::keepCloseInside() {
    // Without a picture there is no size to keep inside.
    if (!closeBmp_->bitmapData()) return;
    constexpr double kMargin = 4;
    const double w = closeBmp_->width(), h = closeBmp_->height();
    // The outer max decides when both limits cannot hold: a width of 60 allows x up to 1216, but a
    // width of 1400 would give -124 and is set to 4.
    const double x = std::max(kMargin, std::min(btnClose_->x(), interstitial::DESIGN_W - kMargin - w));
    const double y = std::max(kMargin, std::min(btnClose_->y(), interstitial::DESIGN_H - kMargin - h));
    // Runs on each frame while the panel is up, so the setters are called just for a real change.
    if (x != btnClose_->x()) btnClose_->setX(x);
    if (y != btnClose_->y()) btnClose_->setY(y);
}

// Measured in the panel's own units, so the answer does not depend on how far the panel has risen.
// The button must have a picture, be the topmost child and overlap the design stage enough on both
// sides; a button wholly outside gives a negative overlap and fails.
bool InterstitialView::closeReachable() const {
    if (!btnClose_->visible() || !closeBmp_->visible() || !closeBmp_->bitmapData()) return false;
    // The parent test comes first: a panel that holds the button has at least one child, so the
    // index of the last one is valid.
    if (btnClose_->parent() != panel_.get() || panel_->getChildAt(panel_->numChildren() - 1) != btnClose_) return false;
    const rt::Rect r = closeBmp_->getBounds(panel_.get());
    const double w = std::min(r.right(), interstitial::DESIGN_W) - std::max(r.left(), 0.0);
    const double h = std::min(r.bottom(), interstitial::DESIGN_H) - std::max(r.top(), 0.0);
    return w >= MIN_CLOSE_SIDE && h >= MIN_CLOSE_SIDE;
}

// While the panel is up, the back key closes it as its close button would when that button cannot
// be pressed; it is taken before the leave dialog's listener (higher priority, and stopped there).
// Otherwise the key goes on as usual.
void InterstitialView::listenForBack(const std::shared_ptr<rt::Stage>& stage) {
    if (backListener_) return;
    // Remembered apart from container_, which a later show() may replace; the listener must be
    // removed from the stage it was added to.
    keyStage_ = stage;
    std::weak_ptr<int> alive = life_;
    backListener_ = stage->addEventListener(rt::KeyboardEvent::KEY_DOWN, [this, alive](rt::Event& e) {
        // The token expires with the view, so a late call does not touch a destroyed object. The
        // timer in setVisible() uses it in the same way.
        if (alive.expired()) return;
        auto* key = dynamic_cast<rt::KeyboardEvent*>(&e);
        if (!key || key->keyCode != rt::Keyboard::BACK || !visible() || closeReachable()) return;
        rt::log(kLog, "interstitial: the close button cannot be pressed; the back key closes it");
        key->preventDefault();
        key->stopImmediatePropagation();
        pressClose();
    }, 1000);
}

// If the stage is already gone there is nothing to detach from, and forgetting the id is enough
// for the next listenForBack().
void InterstitialView::stopListeningForBack() {
    if (!backListener_) return;
    if (auto stage = keyStage_.lock()) stage->removeEventListener(backListener_);
    backListener_ = 0;
    keyStage_.reset();
}

// Means being on a stage, which differs from the panel's own visible flag. It is false during the
// delay before a showing.
bool InterstitialView::visible() const { return panel_->stage() != nullptr; }

// Turning on starts the delay, and a second call during it starts no second timer. Turning off
// takes effect at once, without the slide, and does nothing until a stage has been given.
void InterstitialView::setVisible(bool on) {
    if (on) {
        if (owner_.DATA().is_null()) return;
        if (!waiting_) {
            std::weak_ptr<int> alive = life_;
            waiting_ = rt::setTimeout([this, alive] {
                if (alive.expired()) return;
                // Cleared before the display step, so that a later showing can start its own
                // timer.
                waiting_ = 0;
                hideStage();
            }, delayMs_);
        }
        // A closing under way is called off, and onFrame() goes back to its rising branch.
        closing_ = false;
        return;
    }
    if (!everContainer_) return;
    hideNow();
}

// The display step: a still picture of the screen stands in for everything else on the stage.
void InterstitialView::hideStage() {
    auto stage = container_.lock();
    if (!stage) return;
    if (!still_) {
        still_ = std::make_shared<rt::Bitmap>(nullptr, true);
        still_->setName("vobInterstitialStill");
    }
    // Skipped when the panel is already up: the picture would then show the interstitial itself,
    // and clearing hidden_ would lose the list of children to bring back.
    if (!visible()) {
        // Drawn at every showing (the screen behind changes between showings), at the stage's size.
        auto picture = std::make_shared<rt::BitmapData>(stage->stageWidth(), stage->stageHeight(), false, 0xFF000000);
        // Has to come before the children are hidden, or the still would lack them.
        picture->draw(*stage);
        still_->setBitmapData(picture);
        hidden_.clear();
        for (const auto& child : stage->children()) {
            // Children that are already invisible are left out of hidden_, so that the restore
            // does not reveal them.
            if (child == still_ || child == veil_ || child == panel_ || !child->visible()) continue;
            child->setVisible(false);
            hidden_.push_back(child);
        }
    }
    // The order of adding is the order of drawing: still, veil, then panel on top.
    stage->addChild(still_);
    stage->addChild(veil_);
    stage->addChild(panel_);
    listenForBack(stage);
    // Starts far below the screen and stays there until the veil has nearly reached its target.
    panel_->setY(5000);
    veilAlpha_ = 0;
    drawVeil();
    LocVOBRELIX::INS()->loadCookiesOrUseOSlangOrSetDefault();
    // The axes scale separately, so the design fills the stage: 1920 x 1080 gives 1.5 across and
    // 1.125 down.
    panel_->setScaleX(stage->stageWidth() / interstitial::DESIGN_W);
    panel_->setScaleY(stage->stageHeight() / interstitial::DESIGN_H);
    veil_->setVisible(true);
    panel_->setVisible(true);
    // Undoes the parking at 5000 done by hideNow().
    veil_->setX(0);
    panel_->setX(0);
}

void InterstitialView::drawVeil() {
    auto& g = veil_->graphics();
    g.clear();
    auto stage = container_.lock();
    if (!stage) return;
    // The clamp is needed because the last step of the fade-out can take the alpha below zero.
    g.beginFill(veilColor_, std::clamp(veilAlpha_, 0.0, 1.0));
    g.drawRect(0, 0, stage->stageWidth(), stage->stageHeight());
    g.endFill();
}

// The veil and the panel move in turn, never in the same frame. Coming in, the veil fades first
// and then the panel rises; going out, the panel leaves first, the veil fades after it, and the
// final frame hides everything.
void InterstitialView::onFrame() {
    if (!visible() || !panel_->visible()) return;
    keepCloseInside();  // a downloaded close picture may arrive larger than its stand-in
    if (!closing_) {
        if (veilTarget_ - veilAlpha_ > 0.1) {
            // The step is a tenth of what is left plus 0.02: from 0 towards 0.8 the first one is
            // 0.1. Fading ends once the gap is 0.1 or less.
            veilAlpha_ += 0.02 + (veilTarget_ - veilAlpha_) / 10;
            drawVeil();
        } else if (std::fabs(panel_->y()) >= 3) {
            // Two thirds of the distance is covered per frame: 5000, 1667, 556 and so on, until y
            // is under 3.
            panel_->setY(panel_->y() + (0 - panel_->y()) / 1.5);
        }
        return;
    }
    if (std::fabs(-800 - panel_->y()) > 30) {
        panel_->setY(panel_->y() + (-800 - panel_->y()) / 4);
    } else if (veilAlpha_ > 0) {
        // The fixed 0.02 makes the fade end; a tenth alone would come ever nearer to zero without
        // passing it.
        veilAlpha_ += -0.02 + (0 - veilAlpha_) / 10;
        drawVeil();
    } else {
        setVisible(false);
    }
}

void InterstitialView::pressCreative() {
    // The handler gets a copy, so a redraw() during the call cannot change the game under it.
    rt::Value game = game_;
    if (click_) click_(game);
    setVisible(false);
}

// Also serves a hide during the delay: the timer is stopped, and since the panel was not up, no
// event is sent and nothing is restored.
void InterstitialView::hideNow() {
    if (waiting_) {
        rt::clearTimeout(waiting_);
        waiting_ = 0;
    }
    veil_->setVisible(false);
    panel_->setVisible(false);
    veil_->setX(5000);
    panel_->setX(5000);
    // Read before the panel is removed below, as visible() is false from then on. Listeners to the
    // dismissed event are called while the panel is still on the stage, already hidden and parked.
    const bool wasUp = visible();
    if (wasUp) VobRelix::DISPACHER().dispatchEvent(rt::Event(VobRelix::INTERSTITIAL_DISMISSED));
    if (wasUp) {
        for (auto& weak : hidden_)
            if (auto child = weak.lock()) child->setVisible(true);
        hidden_.clear();
        if (still_)
            if (auto* parent = still_->parent()) parent->removeChild(still_.get());
    }
    if (auto* parent = veil_->parent()) parent->removeChild(veil_.get());
    if (auto* parent = panel_->parent()) parent->removeChild(panel_.get());
    stopListeningForBack();
    // Lays the panel out if no game has been taken yet, ready for the next showing.
    if (!redrawed) redraw();
}

}  // namespace game::publisher
