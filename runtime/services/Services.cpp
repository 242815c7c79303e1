/*
 * Connects the simulated phone services to a host and lets scripted steps control them. A step
 * handler checks the type of its value, passes it to a simulation and, where the effect needs
 * delivering, runs one frame; a refused value is logged and fails the step. installForHost applies
 * the device options first, then sets the start-up network state, registers the steps and adds the
 * input pump, and only with a window does it hook up focus, keys and the overlay. The handlers and
 * hooks work on the same shared simulation objects, so a test has to put them back with
 * resetForTests.
 */
#include "runtime/services/Services.h"

#include <SDL_keycode.h>

#include <cstdlib>
#include <memory>

#include "runtime/core/Clock.h"
#include "runtime/core/Log.h"
#include "runtime/device/Accelerometer.h"
#include "runtime/device/Definitions.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/device/PhoneKeys.h"
#include "runtime/host/Driver.h"
#include "runtime/host/WindowHost.h"
#include "runtime/services/AdNetwork.h"
#include "runtime/services/AdvertisingId.h"
#include "runtime/services/AppGroup.h"
#include "runtime/services/ConsentForm.h"
#include "runtime/services/NativeExtension.h"
#include "runtime/services/PushNotifications.h"
#include "runtime/services/RatingService.h"
#include "runtime/services/Reachability.h"
#include "runtime/services/SystemLayer.h"

namespace rt::services {
namespace {

constexpr std::string_view kPrefix = "[Services] ";

using device::Accelerometer;
using device::NativeApplication;

// Logs the reason and returns false, so a handler can log and fail its step in a single return
// statement.
bool refuse(const std::string& what) {
    rt::log(kPrefix, what);
    return false;
}

// Both numbers are checked before the tilt is set, so a bad value leaves the old tilt in place.
// The echoed value is cut to 60 characters to keep a large one from filling the log.
bool stepTilt(host::Driver& d, const Value& v) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        return refuse("tilt needs [x, y] in g, got " + v.dump().substr(0, 60));
    Accelerometer::setTilt(v[0].get<double>(), v[1].get<double>());
    // The reading reaches listeners through the input pump, so the tilt has no effect until a
    // frame runs.
    d.runFrames(1);
    return true;
}

// Serves both "activate" and "deactivate"; activateWhenTrue says which of the two states the value
// true stands for.
bool stepFocus(host::Driver& d, const Value& v, bool activateWhenTrue) {
    if (!v.is_boolean())
        return refuse(std::string(activateWhenTrue ? "activate" : "deactivate") + " needs true or false");
    // {"deactivate": true} gives true == false, so the app goes inactive; {"deactivate": false}
    // gives false == false, so it becomes active, just as {"activate": true} does.
    bool active = v.get<bool>() == activateWhenTrue;
    // The change is only queued here; the pump in the input phase delivers it during the frame
    // below.
    NativeApplication::instance().queueFocus(active);
    d.runFrames(1);
    return true;
}

// setReachable queues its notice with callLater, and the frame lets it go out before the next
// step. Asking for the state the network already has sends no notice, yet the step still succeeds.
bool stepNetwork(host::Driver& d, const Value& v) {
    if (!v.is_boolean()) return refuse("network needs true or false");
    SimReachability::sim().setReachable(v.get<bool>());
    d.runFrames(1);
    return true;
}

// The fill and delay controls only change settings for the simulation and run no frame. Closing an
// ad acts on what is on screen, so that one does.
bool stepAds(host::Driver& d, const Value& v) {
    SimAdNetwork& ads = SimAdNetwork::sim();
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "fill")
            ads.setFill(true);
        else if (s == "nofill")
            ads.setFill(false);
        else if (s == "close") {
            if (!ads.closeShownAd()) return refuse("ads: no ad shows to close");
            d.runFrames(1);
        } else {
            return refuse("unknown ads control '" + s.substr(0, 40) + "' (fill, nofill, close)");
        }
        return true;
    }
    if (v.is_object()) {
        // Settings are applied one at a time as they are read, and an empty object is accepted as
        // no change.
        for (auto& [key, value] : v.items()) {
            if (key == "fill" && value.is_boolean())
                ads.setFill(value.get<bool>());
            else if (key == "delay" && value.is_number())
                ads.setLoadDelayMs(value.get<double>());
            else
                return refuse("unknown ads control '" + key.substr(0, 40) + "' (fill: bool, delay: ms)");
        }
        return true;
    }
    return refuse("ads needs \"fill\", \"nofill\", \"close\" or {\"fill\": bool, \"delay\": ms}");
}

bool stepConsent(host::Driver& d, const Value& v) {
    SimConsentForm& form = SimConsentForm::sim();
    // A value that is not a string becomes empty text and so ends in the refusal below, which
    // prints the original value.
    std::string s = v.is_string() ? v.get<std::string>() : "";
    if (s == "manual") {
        // No automatic answer: later forms wait for an explicit one. Nothing on screen changes, so
        // no frame runs.
        form.setAutoAnswer(std::nullopt);
        return true;
    }
    if (s != "accept" && s != "reject")
        return refuse("unknown consent control " + v.dump().substr(0, 40) + " (accept, reject, manual)");
    bool accept = s == "accept";
    // A form on screen takes the answer itself; with none showing, the answer is kept for the
    // forms that come later.
    if (form.formShowing())
        form.answer(accept);
    else
        form.setAutoAnswer(accept);
    d.runFrames(1);
    return true;
}

// Presses as the user would, so a button that is still locked refuses. press returns false both
// for a locked button and for an unknown id, and one message covers both.
bool stepDialog(host::Driver& d, const Value& v) {
    if (!v.is_string()) return refuse("dialog needs a button id");
    SystemLayer& layer = SystemLayer::instance();
    if (!layer.isShowing()) return refuse("dialog: no system dialog shows");
    if (!layer.press(v.get<std::string>())) return refuse("dialog: the button cannot be pressed now");
    d.runFrames(1);
    return true;
}

bool stepPush(host::Driver& d, const Value& v) {
    SimPushNotifications& push = SimPushNotifications::sim();
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s != "allow" && s != "deny") return refuse("unknown push control '" + s.substr(0, 40) + "' (allow, deny)");
        // A refusal by the simulation fails the step before a frame is spent.
        if (!push.answerPrompt(s == "allow")) return false;
        d.runFrames(1);
        return true;
    }
    if (v.is_object() && v.contains("payload")) {
        const Value& p = v["payload"];
        // Text is passed on as it stands, because dump() would wrap it in quotes and escape it: hi
        // would arrive as "hi" with the quotes included. Other JSON values are serialised.
        std::string payload = p.is_string() ? p.get<std::string>() : p.dump();
        if (!push.injectNotification(payload)) return false;
        d.runFrames(1);
        return true;
    }
    return refuse("push needs {\"payload\": ...}, \"allow\" or \"deny\"");
}

}  // namespace

void registerDriverSteps() {
    host::Driver::registerStep("tilt", stepTilt);
    // A step handler takes two arguments, so these two lambdas supply the third one that stepFocus
    // needs.
    host::Driver::registerStep("deactivate", [](host::Driver& d, const Value& v) { return stepFocus(d, v, false); });
    host::Driver::registerStep("activate", [](host::Driver& d, const Value& v) { return stepFocus(d, v, true); });
    host::Driver::registerStep("network", stepNetwork);
    host::Driver::registerStep("ads", stepAds);
    host::Driver::registerStep("consent", stepConsent);
    host::Driver::registerStep("dialog", stepDialog);
    host::Driver::registerStep("push", stepPush);
    // A shown system dialog takes every press: the Driver's taps refuse to press under it.
    host::Driver::setCoverAbove([](Point p) { return SystemLayer::instance().coverAt(p.x, p.y); });
}

bool systemLayerTakesPointer(const host::PointerInput& pointer) {
    return SystemLayer::instance().handlePointer(pointer);
}

// The key is only withheld from the game; no dialog button is pressed by it. Keys that are not
// phone keys return false even while a dialog shows.
bool systemLayerTakesKey(const host::KeyInput& key) {
    return SystemLayer::instance().isShowing() && device::isPhoneKey(key.keyCode);
}

// Also run at the end of resetForTests, so the names are defined again after the device state has
// been reset.
void registerServiceDefinitions() {
    for (const char* name :
         {"rt.services.AdNetwork", "rt.services.ConsentForm", "rt.services.AdvertisingId",
          "rt.services.PushNotifications", "rt.services.RatingService", "rt.services.Reachability",
          "rt.services.AppGroupDefaults", "rt.device.Accelerometer", SimPublisherPlugin::EXTENSION_ID})
        device::defineClass(name);
}

void installForHost(host::Player& player, host::WindowHost* window, const device::DeviceOptions& options) {
    // The options come in as const, and recordUrls may have to be switched on, so a copy is
    // changed and applied.
    device::DeviceOptions opts = options;
    // Headless runs and tests never start a browser; they record the addresses.
    if (!opts.recordUrls) opts.recordUrls = window == nullptr || std::getenv("DENTIST_TEST_MODE") != nullptr;
    device::configure(opts);
    // Uses setInitialState and not setReachable, so that starting offline counts as the initial
    // state and sends no change notice.
    SimReachability::sim().setInitialState(!opts.offline);
    NativeApplication::instance().beginRun();
    registerServiceDefinitions();
    registerDriverSteps();

    // Queued focus changes are delivered before the tilt reading of the same frame. The reading is
    // stamped with the player's own clock.
    player.addInputPump([&player] {
        NativeApplication::instance().pump();
        Accelerometer::pump(player.clock().nowMs());
        device::reapOpeners();
    });

    // A headless run ends here: it has the steps and the pump, but no desktop keys and no overlay.
    if (!window) return;
    window->onFocus = [](bool active) { NativeApplication::instance().queueFocus(active); };
    // Returns true when the key was used here. The lambda keeps a reference to the player, so the
    // player must live as long as the window can call it.
    window->onDesktopKey = [&player](int key, bool down) -> bool {
        using Lean = Accelerometer::Lean;
        switch (key) {
            case SDLK_LEFT:
                // Both press and release are passed on, so the lean ends when the arrow key is let
                // go.
                Accelerometer::setLean(Lean::Left, down);
                return true;
            case SDLK_RIGHT:
                Accelerometer::setLean(Lean::Right, down);
                return true;
            case SDLK_UP:
                Accelerometer::setLean(Lean::Up, down);
                return true;
            case SDLK_DOWN:
                Accelerometer::setLean(Lean::Down, down);
                return true;
            case SDLK_F9:
                // Only the press toggles; reacting to the release as well would switch the network
                // straight back. The release still counts as used.
                if (down) SimReachability::sim().toggle();
                return true;
            default:
                break;
        }
        if (auto phoneKey = device::phoneKeyForDesktopKey(key)) {
            // Press and release are both queued under the phone's key code, not the desktop one.
            player.queueKey({*phoneKey, down});
            return true;
        }
        return false;  // typing on the desktop keyboard is not a phone key
    };
    // The system layer is the window's cached layer above the stage: redrawn where its parts change.
    window->overlayParts = [window] {
        // The size is read on each call, so the parts follow the stage's current dimensions.
        Stage& stage = window->player().stage();
        return SystemLayer::instance().parts(stage.stageWidth(), stage.stageHeight());
    };
    window->drawOverlay = [window](void* cr) {
        // The context arrives as an untyped pointer and must be a cairo_t.
        Stage& stage = window->player().stage();
        return SystemLayer::instance().draw(static_cast<cairo_t*>(cr), stage.stageWidth(), stage.stageHeight());
    };
}

// The device and the dialogs are reset first, then replaced implementations are dropped, then the
// simulations return to their defaults.
void resetForTests() {
    device::resetForTests();
    SystemLayer::instance().resetForTests();
    // With a null instance the simulation answers again, as Reachability::instance() shows, so an
    // implementation set by one test does not reach the next.
    AdNetwork::setInstance(nullptr);
    ConsentForm::setInstance(nullptr);
    AdvertisingId::setInstance(nullptr);
    PushNotifications::setInstance(nullptr);
    RatingService::setInstance(nullptr);
    Reachability::setInstance(nullptr);
    AppGroupDefaults::setInstance(nullptr);
    SimAdNetwork::sim().resetForTests();
    SimConsentForm::sim().resetForTests();
    SimAdvertisingId::sim().resetForTests();
    SimPushNotifications::sim().resetForTests();
    SimRatingService::sim().resetForTests();
    // Also cancels a change notice still waiting to go out and brings the HTTP layer's network
    // back up.
    SimReachability::sim().resetForTests();
    SimPublisherPlugin::sim().resetForTests();
    SimAppGroup::sim().resetForTests();
    registerServiceDefinitions();
}

}  // namespace rt::services
