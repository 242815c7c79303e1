#pragma once
// The simulated phone as a whole: the options the command line gives it, and the one call that sets
// the device facts from them. The parts live in their own headers:
//   Capabilities.h        profile, OS code, manufacturer, screen class, language
//   NativeApplication.h   lifecycle (activate, deactivate, exiting, exit), application id
//   Accelerometer.h       tilt readings
//   PhoneKeys.h           the keys a phone has
//   OpenUrl.h             opening addresses (allowed schemes, record mode)
//   ApplicationDefaults.h the defaults store with the shared default preferences
//   DeviceId.h            the per-install device unique id
//   Definitions.h         the optional-class registry
#include <optional>
#include <string>

namespace rt::device {

struct DeviceOptions {
    std::string device = "android";  // --device android|ios
    bool tablet = false;             // the tablet profile of that platform
    std::string lang;                // --lang CODE; empty: from LANG
    bool offline = false;            // --offline: the network starts unreachable
    // Record addresses instead of opening them; unset: record when headless or under tests.
    std::optional<bool> recordUrls;
};

// Applies the profile and the language. An unknown device name is logged and the android profile
// used; returns false then.
bool configure(const DeviceOptions& options);

// A fresh install in the current data dir for a test: the android phone profile, language "en",
// level device, nothing opened, no lifecycle listeners or notices, no registered class names, the
// defaults switch off, the device id read again from storage.
void resetForTests();

}  // namespace rt::device
