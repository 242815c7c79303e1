/*
 * Shows the leave and resume dialog and keeps the game's sound and ad banner in step with it.
 * create takes the art from the library and calls setUp, which fixes the size and registers the
 * listeners, so nothing else can work before it. Keys reach the leave panel through onKey, and a
 * loss of focus reaches the resume panel through onDeactivate; arriving on the stage or leaving it
 * then drives visibility, position and banners. resumeOn says whether a tap on the resume panel
 * counts, and soundHeldOff_ whether answering no must turn the sound on again.
 */
#include "game/shell/LeaveUi.h"

#include "game/ads/AdMobAsV3.h"
#include "game/publisher/VobRelix.h"
#include "game/shell/GameMain.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/device/PhoneKeys.h"

namespace game::shell {
namespace {
constexpr const char* kLog = "[LeaveUi] ";
}

std::shared_ptr<LeaveUi> LeaveUi::create(const std::shared_ptr<rt::Stage>& stage, GameMain& host, int width, int height) {
    // A null result means no dialog exists and no key or focus listener was registered, so callers
    // must test what they get.
    auto ui = rt::art::Library::instance().createAs<LeaveUi>(SYMBOL);
    if (!ui) {
        rt::log(kLog, "no dialog art; the keys and focus changes are not answered");
        return nullptr;
    }
    ui->setUp(stage, host, width, height);
    return ui;
}

LeaveUi::LeaveUi() {
    setName("leaveui");
    addFrameScript(1, [this] { stop(); });
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        // The target test reacts to the dialog's own arrival alone; an event from an object inside
        // it must not lay it out and request the banner again.
        if (e.target() == this) onAddedToStage();
    });
    addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() == this) onRemovedFromStage();
    });
}

LeaveUi::~LeaveUi() {
    auto& app = rt::device::NativeApplication::instance();
    // These handlers hold a bare this, and the application object is a singleton that outlives the
    // dialog, so they have to go before the members do.
    app.removeEventListener(deactivateListener_);
    app.removeEventListener(activateListener_);
    app.removeEventListener(exitListener_);
    if (auto st = stage_.lock()) st->removeEventListener(keyListener_);
}

void LeaveUi::setUp(const std::shared_ptr<rt::Stage>& stage, GameMain& host, int width, int height) {
    // Stage and host are held weakly: the dialog keeps neither alive, and later calls must lock
    // them and cope with null.
    stage_ = stage;
    host_ = host.selfAs<GameMain>();
    if (stage) {
        stageWidth_ = stage->stageWidth();
        stageHeight_ = stage->stageHeight();
    }
    // Size: 0.95 of the stage's width with the design's proportions, or what the caller gives.
    if (width == 0 && height == 0) {
        // A stage 1365 wide gives int(1296.75) = 1296, and the height follows as int(1296 * 480 /
        // 800) = 777.
        width_ = int(stageWidth_ * 0.95);
        height_ = int(width_ * double(DESIGN_HEIGHT) / DESIGN_WIDTH);
    } else if (height == 0) {
        width_ = width;
        height_ = int(width_ * double(DESIGN_HEIGHT) / DESIGN_WIDTH);
    } else if (width == 0) {
        // With the height alone given, the width follows from it: 240 gives 800 * 240 / 480 = 400.
        height_ = height;
        width_ = int(double(DESIGN_WIDTH) * height_ / DESIGN_HEIGHT);
    } else {
        width_ = width;
        height_ = height;
    }
    // The ratios must be taken while designWidth_ and designHeight_ still hold 800 and 480; after
    // the two assignments below they would come out as 1. A width of 1296 gives 1.62.
    widthRatio_ = double(width_) / designWidth_;
    heightRatio_ = double(height_) / designHeight_;
    designWidth_ = width_;
    designHeight_ = height_;
    for (const char* name : {"resume_ui", "leave_ui"})
        if (auto p = panel(name)) {
            p->setWidth(width_);
            p->setHeight(height_);
        }
    if (auto resume = panel("resume_ui")) {
        resume->setButtonMode(true);
        resume->addEventListener(rt::MouseEvent::CLICK, rt::ListenerKey{this, "resumeTap"}, [this](rt::Event&) {
            // resumeOn drops to false with the first tap, so a second click on the panel cannot
            // run the closing steps twice.
            if (resumeOn) resumeTap();
        });
    }

    auto& app = rt::device::NativeApplication::instance();
    if (stage)
        keyListener_ = stage->addEventListener(rt::KeyboardEvent::KEY_DOWN, [this](rt::Event& e) {
            if (auto* k = dynamic_cast<rt::KeyboardEvent*>(&e)) onKey(*k);
        });
    // The application listeners stay registered while the dialog is off the stage, because that is
    // when a loss of focus has to bring it up.
    deactivateListener_ = app.addEventListener(rt::Event::DEACTIVATE, [this](rt::Event&) { onDeactivate(); });
    exitListener_ = app.addEventListener(rt::Event::EXITING, [this](rt::Event&) { onExiting(); });
    activateListener_ = app.addEventListener(rt::Event::ACTIVATE, [this](rt::Event&) { onActivate(); });
    // Hidden until onAddedToStage shows it.
    setVisible(false);
}

std::shared_ptr<rt::MovieClip> LeaveUi::panel(const char* name) const { return child<rt::MovieClip>(name); }

void LeaveUi::arm(const std::shared_ptr<rt::MovieClip>& p, const char* button, const std::string& key,
                  void (LeaveUi::*fn)()) {
    auto btn = p ? p->child<rt::Sprite>(button) : nullptr;
    // A panel or button the art lacks is passed over, and the dialog opens without that answer.
    if (!btn) return;
    btn->setButtonMode(true);
    btn->setMouseChildren(false);
    // Keyed, so arming again at each opening adds nothing.
    btn->addEventListener(rt::MouseEvent::CLICK, rt::ListenerKey{this, key}, [this, fn](rt::Event&) { (this->*fn)(); });
}

void LeaveUi::onKey(rt::KeyboardEvent& key) {
    // Only the keys a phone has count. A desktop keyboard's other keys (typing, the arrows that tilt
    // the simulated device) are not the phone's: silencing the game for them left it mute with no
    // dialog to bring the sound back.
    if (!rt::device::isPhoneKey(key.keyCode)) return;
    switch (key.keyCode) {
        case rt::Keyboard::BACK:
            key.preventDefault();  // the app does not close
            putOnTop();
            showLeavePanel();
            break;
        case rt::Keyboard::MENU:
            putOnTop();
            showLeavePanel();
            break;
        // Search has its own empty case to keep it out of the default one, which would silence the
        // game.
        case rt::Keyboard::SEARCH:
            break;
        default:
            // Any other key of the phone silences the game; no dialog.
            if (auto host = host_.lock()) host->activateSound(false);
            break;
    }
}

void LeaveUi::putOnTop() {
    // Added last, the dialog lies above the stage's other children. If the stage is gone, nothing
    // happens.
    if (auto st = stage_.lock()) st->addChild(self());
}

void LeaveUi::takeOffStage() {
    if (parent()) parent()->removeChild(this);
}

void LeaveUi::showLeavePanel() {
    // Listeners hear of the opening before either panel changes.
    dispatchEvent(rt::Event(EVENT_LEAVE_OPEN));
    auto leave = panel("leave_ui");
    arm(leave, "leaveui_yes", "leaveYes", &LeaveUi::leaveYes);
    arm(leave, "leaveui_no", "leaveNo", &LeaveUi::leaveNo);
    if (leave) leave->setVisible(true);
    if (auto resume = panel("resume_ui")) resume->setVisible(false);
    // The resume panel no longer takes taps, but soundHeldOff_ is left as it was so that leaveNo
    // can tell whether the sound is still owed.
    resumeOn = false;
}

void LeaveUi::leaveYes() {
    rt::log(kLog, "leave: yes");
    rt::device::NativeApplication::instance().exit();
}

void LeaveUi::leaveNo() {
    takeOffStage();
    resumeOn = false;
    // Opened over the resume panel, the dialog had silenced the game; closing it brings the sound
    // back, as the resume tap would have.
    if (soundHeldOff_) soundOn();
}

void LeaveUi::onDeactivate() {
    // Set before the checks below, so it holds even when the host is gone or no panel opens.
    backgroundMode = true;
    auto host = host_.lock();
    if (!host) return;
    if (!GameMain::isBusy(host->preloaderActive) && !host->vobrelixInterstitial) {
        host->activateSound(false);
        // Remembered apart from resumeOn, because the back key can replace the resume panel while
        // the sound is still off.
        soundHeldOff_ = true;
        putOnTop();
        dispatchEvent(rt::Event(EVENT_RESUME_OPEN));
        if (auto leave = panel("leave_ui")) leave->setVisible(false);
        if (auto resume = panel("resume_ui")) resume->setVisible(true);
        resumeOn = true;
    }
    // The flag excuses a single loss of focus; cleared here, it lets the next one open the resume
    // panel.
    host->vobrelixInterstitial = false;
}

// Regaining focus leaves the sound off. It returns with the resume tap, or with no on the leave
// panel.
void LeaveUi::onActivate() { backgroundMode = false; }

void LeaveUi::onExiting() {
    if (auto host = host_.lock()) host->activateSound(false);
}

void LeaveUi::resumeTap() {
    dispatchEvent(rt::Event(EVENT_RESUME_CLOSE));
    if (auto resume = panel("resume_ui")) resume->setVisible(false);
    takeOffStage();
    resumeOn = false;
    soundOn();
}

void LeaveUi::soundOn() {
    soundHeldOff_ = false;
    if (auto host = host_.lock()) host->activateSound(true);
}

void LeaveUi::onAddedToStage() {
    setVisible(true);
    // Centres the dialog. On a 1365 x 768 stage a 1296 x 777 dialog sits at x 34.5 and y -4.5, so
    // it may reach slightly past the edge.
    setX((stageWidth_ - width_) / 2.0);
    setY((stageHeight_ - height_) / 2.0);
    // The publisher's banner: laid out for 780 x 300, shrunk into a 386 x 148 area of the dialog.
    const double wr = widthRatio_, hr = heightRatio_;
    // The inner measures are scaled twice, first from the banner's layout to its area, then by the
    // dialog's own ratio. At ratio 1 the 20 becomes about 9.9 and the 742 about 367.
    const double kx = 386.0 / 780.0, ky = 148.0 / 300.0;
    publisher::VobRelix::show("horizontal", 206 * wr, 300 * hr, 386 * wr, 148 * hr, selfAs<rt::DisplayObjectContainer>(),
                              20 * kx * wr, 20 * ky * hr, 742 * kx * wr, 264 * ky * hr, 242 * kx * wr);
    auto host = host_.lock();
    // Hides the ad banner while the dialog shows; onRemovedFromStage is the counterpart that
    // brings it back.
    if (host && host->adMob && host->adMob->isSupported()) host->adMob->setVisibility(false);
}

void LeaveUi::onRemovedFromStage() {
    setVisible(false);
    auto host = host_.lock();
    if (host && host->adMob && host->adMob->isSupported()) host->adMob->setVisibility(true);
}

}  // namespace game::shell
