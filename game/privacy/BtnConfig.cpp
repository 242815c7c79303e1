#include "game/privacy/BtnConfig.h"

#include <cmath>

#include "game/privacy/BootUp.h"
#include "game/privacy/PrivacyPolicy.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"

namespace game::privacy {
namespace {
constexpr const char* kLog = "[BootUp] ";

// Puts the shared button into the slot in place of the slot's first child.
void fillSlot(rt::MovieClip& menu, const char* slot, const std::shared_ptr<rt::MovieClip>& button) {
    auto holder = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(menu.getChildByName(slot));
    if (!holder || !button) {
        rt::log(kLog, std::string("settings button: no ") + slot + " or no shared button; skipped");
        return;
    }
    if (holder->numChildren() > 0) holder->removeChildAt(0);
    holder->addChild(button);
}
}  // namespace

BtnConfig::BtnConfig() {
    // The art holds the menu first and the cog second.
    addFrameScript(1, [this] {
        if (menu_ || numChildren() < 2) return;
        menu_ = std::dynamic_pointer_cast<rt::MovieClip>(getChildAt(0));
        btnConfig_ = std::dynamic_pointer_cast<rt::MovieClip>(getChildAt(1));
        // The cog stays hidden: the menu shows as the art has it, with both slots.
        hideCog();
    });
    addedListener_ = addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event&) { init(); });
}

BtnConfig::~BtnConfig() = default;

void BtnConfig::hideCog() {
    if (!btnConfig_) return;
    btnConfig_->setVisible(false);
    // Its two frames are two states (menu closed, menu open), not an animation: it rests on the
    // first until a press shows the other, instead of flipping between them every frame.
    btnConfig_->stop();
}

rt::MovieClip* BtnConfig::host() const { return stg_.lock().get(); }

rt::Point BtnConfig::stagePoint() const {
    rt::Point p = localToGlobal({x(), y()});
    return {std::trunc(p.x), std::trunc(p.y)};
}

int BtnConfig::defineScreenPosition() const {
    const rt::Stage* st = stage();
    if (!st) return 1;
    rt::Point p = stagePoint();
    int w = st->stageWidth() / 2, h = st->stageHeight() / 2;
    if (p.x < w && p.y < h) return 1;
    if (p.x > w && p.y < h) return 2;
    if (p.x > w && p.y > h) return 3;
    if (p.x < w && p.y > h) return 4;
    return 1;
}

void BtnConfig::init() {
    if (started_) return;
    started_ = true;
    removeEventListener(addedListener_);
    addedListener_ = 0;
    if (!menu_ && numChildren() >= 2) {
        menu_ = std::dynamic_pointer_cast<rt::MovieClip>(getChildAt(0));
        btnConfig_ = std::dynamic_pointer_cast<rt::MovieClip>(getChildAt(1));
        hideCog();
    }
    _orientation = defineScreenPosition();
    if (btnConfig_) btnConfig_->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { clix(); });
    auto& kit = PrivacyPolicy::INS();
    auto consent = kit.btnMainConsent();
    if (menu_) {
        int frame = 1 + 2 * (_orientation - 1);
        // The layout for a visible Consent button is the second frame of the pair. The frame is
        // settled before the slots are filled, since each frame brings its own slots.
        if (consent && consent->scaleX() > 0) ++frame;
        menu_->gotoAndStop(frame);
    }
    alignBtnConfig();
    if (menu_) {
        fillSlot(*menu_, "btnPrv", kit.btnMainPrivacy());
        fillSlot(*menu_, "btnCns", consent);
    }
    auto* holder = parent();
    auto* hostClip = holder ? dynamic_cast<rt::MovieClip*>(holder->parent()) : nullptr;
    if (hostClip) {
        stg_ = std::static_pointer_cast<rt::MovieClip>(hostClip->self());
        hostClip->addChild(holder->self());
        _stgFrm = hostClip->currentFrame();
    }
    watch_ = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { ef(); });
}

void BtnConfig::alignBtnConfig() {
    auto& kit = PrivacyPolicy::INS();
    auto* holder = parent();
    if (holder) {
        if (kit.btnConfigMagnetCorner) {
            static const double corner[5][2] = {{0, 0}, {-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}};
            holder->setX(corner[_orientation][0]);
            holder->setY(corner[_orientation][1]);
        }
        holder->setScaleX(kit.btnConfigSize);
        holder->setScaleY(kit.btnConfigSize);
    }
    int b = kit.btnConfigBorder - 10;
    int bw = btnConfig_ ? int(btnConfig_->width() / 2) : 0;
    int bh = btnConfig_ ? int(btnConfig_->height() / 2) : 0;
    const rt::Stage* st = stage();
    if (!st) return;
    rt::Point p = stagePoint();
    int W = st->stageWidth(), H = st->stageHeight();
    if (p.x < bw + b) p.x = bw + b;
    if (p.x > W - (bw + b)) p.x = W - (bw + b);
    if (p.y < bh + b) p.y = bh + b;
    if (p.y > H - (bh + b)) p.y = H - (bh + b);
    rt::Point q = globalToLocal(p);
    setX(q.x);
    setY(q.y);
}

void BtnConfig::ef() {
    auto* h = host();
    if (!stage() || (h && h->currentFrame() != _stgFrm)) dispose();
}

void BtnConfig::dispose() {
    if (disposed_) return;
    disposed_ = true;
    if (watch_) removeEventListener(watch_);
    watch_ = 0;
    auto* holder = parent();
    if (holder && holder->parent()) holder->parent()->removeChild(holder);
}

void BtnConfig::clix() {
    if (!menu_) return;
    menu_->setVisible(!menu_->visible());
    if (btnConfig_) btnConfig_->gotoAndStop(menu_->visible() ? 2 : 1);
}

PrivacyTxtMc::PrivacyTxtMc() {
    addFrameScript(1, [this] {
        if (!BootUp::hasInstance()) {
            rt::log(kLog, "no start-up object; no settings button");
            return;
        }
        BootUp::instance()->addConfigBtn(*this);
    });
}

}  // namespace game::privacy
