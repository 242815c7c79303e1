#pragma once
// Wiring of the simulated phone into a host, the Driver steps that control it, and the reset that
// tests use.
//
//   rt::device::DeviceOptions opts;            // from --device, --lang, --offline
//   rt::services::installForHost(host.player(), &windowHost /* or nullptr headless */, opts);
//
// installForHost applies the device options, delivers lifecycle notices and accelerometer readings
// in the player's input phase, and, with a window, maps focus changes to deactivate/activate, the
// arrow keys to tilt, F9 to the network switch and the phone keys a desktop keyboard has, and draws
// the system layer above the stage. The system layer's pointer and key filters below are for the
// player's input phase (see their comments).
//
// Driver steps (also usable in --input files):
//   {"tilt": [x, y]}             device tilt in g, then one frame
//   {"deactivate": true}         the app goes to the background, then one frame
//   {"activate": true}           the app comes back, then one frame
//   {"network": false|true}      network down or up, then one frame (the change notice)
//   {"ads": "fill"|"nofill"|"close"}  or {"ads": {"fill": bool, "delay": ms}}
//   {"consent": "accept"|"reject"|"manual"}  answers the shown consent form, or every later one
//                                until "manual"; then one frame
//   {"dialog": "<button id>"}    presses a button of the shown system dialog as the user would
//                                (an ad's "close" only after its 3 s), then one frame
//   {"push": {"payload": ...}}   a received notification (text or JSON object); {"push": "allow"|"deny"}
//                                answers the permission question; then one frame
// An unknown value is a debug line and a failed step.
#include "runtime/device/Device.h"
#include "runtime/host/Player.h"

namespace rt::host {
class WindowHost;
}

namespace rt::services {

void installForHost(host::Player& player, host::WindowHost* windowOrNull, const device::DeviceOptions& options);

// Registers the Driver steps above (installForHost does it too).
void registerDriverSteps();

// For the player's input phase, before the pointer goes to the stage: true when the system layer
// took the pointer (a dialog shows, so the game under it gets nothing).
bool systemLayerTakesPointer(const host::PointerInput& pointer);
// Likewise for keys: while a system dialog shows, the phone keys go to it, not to the game (so the
// back key cannot end the app behind an ad). True when taken.
bool systemLayerTakesKey(const host::KeyInput& key);

// The class names the platform's kits register for the optional-class test.
void registerServiceDefinitions();

// A fresh install for a test in the current data dir: device state (see device::resetForTests),
// every simulation back to its defaults with no listeners, no dialogs, the simulations installed.
void resetForTests();

}  // namespace rt::services
