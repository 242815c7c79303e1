/*
 * Answers questions about the simulated device from two process-wide states, a DeviceProfile and a
 * language. The android() and ios() factories fill in fixed profiles, setProfile swaps the one in
 * use, and the small getters read from it on each call. Language codes pass through parseLanguage,
 * which either gives a normalised pair or refuses the code. Refused input never leaves a
 * half-changed language behind.
 */
#include "runtime/device/Capabilities.h"

#include <cctype>
#include <cstdlib>

#include "runtime/core/Clock.h"
#include "runtime/core/Log.h"

namespace rt::device {
namespace {

constexpr std::string_view kPrefix = "[Device] ";

DeviceProfile& current() {
    // Built on first use, so the getters have an android phone to answer from before setProfile is
    // called.
    static DeviceProfile p = DeviceProfile::android();
    return p;
}

struct Language {
    std::string shortCode = "en";
    std::string full = "en";
};

Language& lang() {
    static Language l;
    return l;
}

// Parses "de", "de_DE", "de-DE", "de_DE.UTF-8", "sr_RS@latin", "zh_Hant_TW"-style codes into
// ("de", "de-DE"). Anything that does not start with two or three letters is refused.
std::optional<Language> parseLanguage(std::string_view code) {
    // Drops the encoding and modifier: "de_DE.UTF-8" becomes "de_DE". With neither present,
    // find_first_of gives npos and the whole code stays.
    std::string_view base = code.substr(0, code.find_first_of(".@"));
    std::size_t n = 0;
    while (n < base.size() && std::isalpha(static_cast<unsigned char>(base[n]))) ++n;
    // n is the length of the leading run of letters, so "C" and "english" are both refused here.
    if (n < 2 || n > 3) return std::nullopt;
    Language out;
    // The field starts as "en", and the loop below appends to it.
    out.shortCode.clear();
    // Takes two letters even from a three-letter code: "fil" gives the short code "fi", while the
    // full code keeps "fil".
    for (std::size_t i = 0; i < 2; ++i) out.shortCode += char(std::tolower(static_cast<unsigned char>(base[i])));
    std::string primary;
    for (std::size_t i = 0; i < n; ++i) primary += char(std::tolower(static_cast<unsigned char>(base[i])));
    out.full = primary;
    if (n == base.size()) return out;
    // Only a separator may follow the letters, so "de1" is refused.
    if (base[n] != '_' && base[n] != '-') return std::nullopt;
    // The last part made only of letters or digits is the region ("TW" in zh_Hant_TW).
    std::string_view rest = base.substr(n + 1);
    // Looks for the last separator, so "zh_Hant_TW" gives "zh-TW" and the script is dropped. With
    // a single part after the language, that part is taken whatever it means: "zh_Hant" gives
    // "zh-HANT".
    std::size_t cut = rest.find_last_of("_-");
    std::string_view region = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
    // A trailing separator, as in "de_", leaves an empty region and refuses the whole code.
    if (region.empty() || region.size() > 8) return std::nullopt;
    std::string up;
    for (char c : region) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
        up += char(std::toupper(static_cast<unsigned char>(c)));
    }
    out.full += "-" + up;
    return out;
}

}  // namespace

std::string toString(InstallerStore store) {
    switch (store) {
        case InstallerStore::GooglePlay:
            return "GooglePlay";
        case InstallerStore::AppStore:
            return "AppStore";
        case InstallerStore::Amazon:
            return "Amazon";
        case InstallerStore::Other:
            return "Other";
        // Leaves the switch to share the final return, which also covers a value outside the enum.
        // Without a default label, compilers can warn when a new store is not handled.
        case InstallerStore::Unknown:
            break;
    }
    return "Unknown";
}

DeviceProfile DeviceProfile::android(bool tablet) {
    DeviceProfile p;
    p.platform = Platform::Android;
    p.manufacturer = "Android Linux";
    p.version = "AND 32,0,0,0";
    p.installerStore = InstallerStore::GooglePlay;
    p.tablet = tablet;
    if (tablet) {
        p.screenInches = 10.4;
        p.screenResolutionX = 2000;
        p.screenResolutionY = 1200;
        p.screenDPI = 224;
    } else {
        p.screenInches = 6.4;
        p.screenResolutionX = 2340;
        p.screenResolutionY = 1080;
        // Agrees with the size above: the diagonal of 2340 by 1080 is about 2577 pixels, and over
        // 6.4 inches that is about 403 per inch. Change the three together.
        p.screenDPI = 403;
    }
    return p;
}

DeviceProfile DeviceProfile::ios(bool tablet) {
    DeviceProfile p;
    p.platform = Platform::Ios;
    p.manufacturer = "iOS";
    p.version = "IOS 32,0,0,0";
    p.installerStore = InstallerStore::AppStore;
    p.tablet = tablet;
    if (tablet) {
        p.screenInches = 10.2;
        p.screenResolutionX = 2160;
        p.screenResolutionY = 1620;
        p.screenDPI = 264;
    } else {
        p.screenInches = 6.1;
        p.screenResolutionX = 2532;
        p.screenResolutionY = 1170;
        p.screenDPI = 460;
    }
    return p;
}

std::optional<DeviceProfile> DeviceProfile::named(std::string_view name, bool tablet) {
    if (name == "android") return android(tablet);
    if (name == "ios") return ios(tablet);
    return std::nullopt;
}

// Returns a reference to the profile itself. setProfile assigns in place, so a reference kept by a
// caller shows the new values afterwards.
const DeviceProfile& profile() { return current(); }
void setProfile(const DeviceProfile& p) { current() = p; }

const std::string& manufacturer() { return current().manufacturer; }
const std::string& runtimeVersion() { return current().version; }
// Cut from the version text, not derived from platform, so a custom profile must set both to
// match.
std::string osCode() { return current().version.substr(0, 3); }
bool isIos() { return current().platform == Platform::Ios; }
bool isAndroid() { return current().platform == Platform::Android; }
bool isTablet() { return current().tablet; }
std::string screenClass() { return current().tablet ? "tablet" : "phone"; }
double screenInches() { return current().screenInches; }
int screenResolutionX() { return current().screenResolutionX; }
int screenResolutionY() { return current().screenResolutionY; }
double screenDPI() { return current().screenDPI; }
InstallerStore installerStore() { return current().installerStore; }

bool setLanguage(std::string_view code) {
    auto parsed = parseLanguage(code);
    if (!parsed) {
        // Logs at most 40 characters of the code, which keeps the line short whatever was passed
        // in.
        rt::log(kPrefix, "ignoring the unusable language code '" + std::string(code.substr(0, 40)) + "'");
        return false;
    }
    // Reached only with a parsed code; a refused one leaves the current language in place.
    lang() = *parsed;
    return true;
}

void setLanguageFromEnvironment() {
    const char* env = std::getenv("LANG");
    std::string_view code = env ? env : "";
    // These values name no language. parseLanguage would refuse them too, but testing here avoids
    // a log line for an ordinary environment.
    if (code.empty() || code == "C" || code.rfind("C.", 0) == 0 || code == "POSIX") {
        lang() = Language{};
        return;
    }
    // Goes back to "en" on a refused code, so a language set earlier does not survive this call.
    if (!setLanguage(code)) lang() = Language{};
}

const std::string& language() { return lang().shortCode; }
const std::string& languageFull() { return lang().full; }

int millisecondsSinceStart() { return rt::getTimer(); }

}  // namespace rt::device
