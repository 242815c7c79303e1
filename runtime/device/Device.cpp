/*
 * Sets up the device layer at start and returns it to a known state for tests. configure() picks a
 * profile, then a language, then the URL mode, and logs the outcome last so that the line shows
 * what is really in use. resetForTests() calls the reset of each device component in turn.
 */
#include "runtime/device/Device.h"

#include "runtime/core/Log.h"
#include "runtime/device/Accelerometer.h"
#include "runtime/device/ApplicationDefaults.h"
#include "runtime/device/Capabilities.h"
#include "runtime/device/Definitions.h"
#include "runtime/device/DeviceId.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/device/OpenUrl.h"

namespace rt::device {

bool configure(const DeviceOptions& options) {
    bool ok = true;
    auto p = DeviceProfile::named(options.device, options.tablet);
    if (!p) {
        rt::log("[Device] ", "unknown device profile '" + options.device.substr(0, 40) + "'; using android");
        // An unknown name still leaves a working setup; only the false result tells the caller.
        p = DeviceProfile::android(options.tablet);
        ok = false;
    }
    setProfile(*p);
    // The environment is used both when no language was given and when the given one is refused.
    if (options.lang.empty() || !setLanguage(options.lang)) setLanguageFromEnvironment();
    // Without a value, the current URL mode stays as it is.
    if (options.recordUrls) setRecordOnly(*options.recordUrls);
    rt::log("[Device] ", "profile " + std::string(isIos() ? "ios" : "android") + " " + screenClass() + ", " +
                             runtimeVersion() + ", language " + languageFull());
    return ok;
}

void resetForTests() {
    setProfile(DeviceProfile::android());
    setLanguage("en");
    Accelerometer::resetForTests();
    clearOpenedUrls();
    setRecordOnly(true);
    NativeApplication::instance().resetForTests();
    ApplicationDefaults::instance().resetForTests();
    resetDeviceIdForTests();
    clearDefinitionsForTests();
}

}  // namespace rt::device
