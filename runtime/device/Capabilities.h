#pragma once
// Device and runtime facts, as a phone's runtime reports them, from a fixed device profile.
//
// The profile is chosen by --device android|ios (default android) and answers what the game branches
// on: the manufacturer text ("Android Linux" / "iOS"), the runtime's version text whose first three
// characters are the OS code ("AND 32,0,0,0" / "IOS 32,0,0,0"), the installer store, the screen class
// (phone or tablet, diagonal in inches, resolution) and whether an accelerometer is present.
// Tests replace the profile with setProfile(); nothing here touches the real machine.
#include <optional>
#include <string>
#include <string_view>

namespace rt::device {

enum class Platform { Android, Ios };

// Where the app was installed from, as the rating service reports it.
enum class InstallerStore { Unknown, GooglePlay, AppStore, Amazon, Other };
std::string toString(InstallerStore store);

struct DeviceProfile {
    Platform platform = Platform::Android;
    std::string manufacturer;  // Capabilities.manufacturer
    std::string version;       // Capabilities.version: OS code, a blank, the runtime version
    InstallerStore installerStore = InstallerStore::GooglePlay;
    bool tablet = false;
    double screenInches = 0;    // diagonal
    int screenResolutionX = 0;  // pixels, landscape: the long side
    int screenResolutionY = 0;  // pixels, landscape: the short side (the "vertical resolution")
    double screenDPI = 0;
    bool accelerometer = true;

    // The fixed profiles: a current mid-range phone or a 10-inch tablet of each platform.
    static DeviceProfile android(bool tablet = false);
    static DeviceProfile ios(bool tablet = false);
    // "android" or "ios"; nullopt for any other name.
    static std::optional<DeviceProfile> named(std::string_view name, bool tablet = false);
};

// The profile in use (android phone until set).
const DeviceProfile& profile();
void setProfile(const DeviceProfile& p);

// Capabilities of the profile in use.
const std::string& manufacturer();
const std::string& runtimeVersion();
// The first three characters of the runtime's version text: "AND" or "IOS".
std::string osCode();
bool isIos();
bool isAndroid();
bool isTablet();
// "tablet" or "phone".
std::string screenClass();
double screenInches();
int screenResolutionX();
int screenResolutionY();
double screenDPI();
InstallerStore installerStore();

// The device language: the full code ("de-DE", "pt-BR", "en") and its first two letters ("de").
// Set from --lang or, when that is empty, from LANG ("de_DE.UTF-8"); "en" when neither gives a code.
// An unusable code is logged and ignored. Returns false when `code` was not usable.
bool setLanguage(std::string_view code);
void setLanguageFromEnvironment();
const std::string& language();      // two lowercase letters
const std::string& languageFull();  // language, then "-" and the upper-case region when there is one

// Whole milliseconds since the app started (the runtime clock).
int millisecondsSinceStart();

}  // namespace rt::device
