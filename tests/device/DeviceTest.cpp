// The simulated phone's device layer: capabilities, lifecycle, accelerometer, keys, opening
// addresses, the defaults store, the device id and the optional-class registry.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "device/PlatformFixture.h"
#include "runtime/art/Library.h"
#include "runtime/device/Accelerometer.h"
#include "runtime/device/ApplicationDefaults.h"
#include "runtime/device/Capabilities.h"
#include "runtime/device/Definitions.h"
#include "runtime/device/DeviceId.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/device/PhoneKeys.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"
#include "runtime/storage/Folders.h"

using namespace rt;
using namespace rt::device;
using rt::test::PlatformTest;
namespace fs = std::filesystem;

using DeviceTest = PlatformTest;

// Starts from the fixture's default Android profile, then changes the options and restarts to get
// the iOS tablet, and last sets a profile by hand. The capability functions answer from whichever
// profile is current.
TEST_F(DeviceTest, ProfilesAnswerAsTheirPlatform) {
    EXPECT_EQ(manufacturer(), "Android Linux");
    EXPECT_EQ(runtimeVersion(), "AND 32,0,0,0");
    EXPECT_EQ(osCode(), "AND");
    EXPECT_EQ(installerStore(), InstallerStore::GooglePlay);
    EXPECT_FALSE(isTablet());
    EXPECT_EQ(screenClass(), "phone");
    EXPECT_GT(screenResolutionY(), 0);
    EXPECT_EQ(NativeApplication::instance().applicationId(), "air.com.orvandi.toothclinic");
    EXPECT_EQ(NativeApplication::instance().applicationVersion(), "1.0.0");

    options_.device = "ios";
    options_.tablet = true;
    // The changed options take effect through the restart; assigning them alone does not switch
    // the profile.
    restart();
    EXPECT_NE(manufacturer().find("iOS"), std::string::npos);
    EXPECT_EQ(osCode(), "IOS");
    EXPECT_EQ(runtimeVersion().substr(0, 3), "IOS");
    EXPECT_EQ(installerStore(), InstallerStore::AppStore);
    EXPECT_TRUE(isTablet());
    EXPECT_GT(screenInches(), 9.0);

    // Tests may set any profile.
    DeviceProfile p = DeviceProfile::android();
    p.screenInches = 7.9;
    p.screenResolutionY = 800;
    // Unlike the options, a profile set directly applies at once, without a restart.
    setProfile(p);
    EXPECT_DOUBLE_EQ(screenInches(), 7.9);
    EXPECT_EQ(screenResolutionY(), 800);

    // An unknown profile name is refused, logged, and android is used.
    EXPECT_FALSE(configure(DeviceOptions{"windows-phone", false, "en", false, true}));
    EXPECT_EQ(osCode(), "AND");
    EXPECT_TRUE(log_.contains("[Device] unknown device profile"));
}

TEST_F(DeviceTest, LanguageFromTheOptionOrLang) {
    // The encoding suffix is cut off, underscore and hyphen both separate the parts, and the
    // region is put in upper case: "de_DE.UTF-8" becomes "de-DE". A script part is left out, so
    // "zh_Hant_TW" becomes "zh-TW".
    EXPECT_TRUE(setLanguage("de_DE.UTF-8"));
    EXPECT_EQ(language(), "de");
    EXPECT_EQ(languageFull(), "de-DE");
    EXPECT_TRUE(setLanguage("pt-br"));
    EXPECT_EQ(languageFull(), "pt-BR");
    EXPECT_TRUE(setLanguage("zh_Hant_TW"));
    EXPECT_EQ(language(), "zh");
    EXPECT_EQ(languageFull(), "zh-TW");
    EXPECT_FALSE(setLanguage("../etc"));
    EXPECT_FALSE(setLanguage("x"));
    EXPECT_EQ(languageFull(), "zh-TW");  // unchanged by refused codes
    EXPECT_TRUE(log_.contains("[Device] ignoring the unusable language code"));

    const char* old = std::getenv("LANG");
    // The text is copied because the pointer from getenv may no longer be valid once setenv
    // changes the variable. Afterwards the pointer serves just to tell whether LANG was set, so
    // that an unset variable is unset again and not left empty.
    std::string saved = old ? old : "";
    ::setenv("LANG", "fr_CA.UTF-8", 1);
    // An empty language option makes configure() read LANG.
    configure(DeviceOptions{"android", false, "", false, true});
    EXPECT_EQ(language(), "fr");
    EXPECT_EQ(languageFull(), "fr-CA");
    ::setenv("LANG", "C.UTF-8", 1);
    // The C locale names no language, so English is used.
    configure(DeviceOptions{"android", false, "", false, true});
    EXPECT_EQ(language(), "en");
    configure(DeviceOptions{"android", false, "it", false, true});  // --lang wins over LANG
    EXPECT_EQ(language(), "it");
    if (old)
        ::setenv("LANG", saved.c_str(), 1);
    else
        ::unsetenv("LANG");
}

TEST_F(DeviceTest, ActivateOnceAtStartThenFocusSteps) {
    auto& app = NativeApplication::instance();
    // Recording starts before the first frame, because the activation at start is delivered
    // through the frames run below and would otherwise be missed.
    record(app, {Event::ACTIVATE, Event::DEACTIVATE});
    // Display objects hear the same notices.
    auto sprite = std::make_shared<Sprite>();
    int spriteActivations = 0;
    sprite->addEventListener(Event::ACTIVATE, [&](Event&) { ++spriteActivations; });

    driver().runFrames(1);
    EXPECT_TRUE(events_.empty()) << "the first frame runs before the start's activation";
    driver().runFrames(1);
    ASSERT_EQ(events_, (std::vector<std::string>{"activate"}));
    EXPECT_EQ(spriteActivations, 1);
    // A further 30 frames show that the start's activation is not sent again.
    driver().runFrames(30);
    EXPECT_EQ(events_.size(), 1u);

    ASSERT_TRUE(run(R"([{"deactivate": true}])"));
    EXPECT_FALSE(app.isActive());
    // Losing focus and minimising both report a deactivation: only one notice.
    app.queueDeactivate();
    // With the scripted step this makes three requests to deactivate, yet the list below holds a
    // single "deactivate": requests that find the app already inactive are dropped.
    app.queueDeactivate();
    driver().runFrames(1);
    ASSERT_TRUE(run(R"([{"activate": true}])"));
    EXPECT_EQ(events_, (std::vector<std::string>{"activate", "deactivate", "activate"}));
    EXPECT_EQ(spriteActivations, 2);
    EXPECT_TRUE(app.isActive());

    // The step's value must be a real boolean; text such as "yes" is not converted, and the run
    // reports failure.
    EXPECT_FALSE(run(R"([{"deactivate": "yes"}])"));
    EXPECT_TRUE(log_.contains("[Services] deactivate needs true or false"));
}

TEST_F(DeviceTest, ExitDispatchesExitingThenEndsUnlessCancelled) {
    auto& app = NativeApplication::instance();
    bool cancel = true;
    int exiting = 0;
    // Cancelling works through the event: exit() dispatches EXITING first and gives up when a
    // listener has prevented the default. The flag lets one listener play both parts.
    app.addEventListener(Event::EXITING, [&](Event& e) {
        ++exiting;
        if (cancel) e.preventDefault();
    });
    app.exit();
    EXPECT_EQ(exiting, 1);
    EXPECT_FALSE(player().exitRequested());
    cancel = false;
    // Exiting means raising a request on the player and keeping the code; the call returns, which
    // is why the checks after it can run.
    app.exit(3);
    EXPECT_EQ(exiting, 2);
    EXPECT_TRUE(player().exitRequested());
    EXPECT_EQ(app.exitCode(), 3);
}

TEST_F(DeviceTest, AccelerometerReadsTiltStepsAndArrowKeys) {
    ASSERT_TRUE(Accelerometer::isSupported());
    auto acc = std::make_shared<Accelerometer>();
    acc->setRequestedUpdateInterval(100);
    std::vector<AccelerometerEvent> readings;
    acc->addEventListener(AccelerometerEvent::UPDATE,
                          [&](Event& e) { readings.push_back(static_cast<AccelerometerEvent&>(e)); });

    ASSERT_TRUE(run(R"([{"tilt": [0.3, -0.2]}])"));
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_DOUBLE_EQ(readings[0].accelerationX, 0.3);
    EXPECT_DOUBLE_EQ(readings[0].accelerationY, -0.2);
    // z is derived so that the three axes form a vector of length 1: the root of 1 - 0.09 - 0.04
    // is about 0.933. The tolerance allows for rounding.
    EXPECT_NEAR(readings[0].accelerationZ, std::sqrt(1 - 0.09 - 0.04), 1e-12);

    // Readings keep the requested rate on average: ten a second at 100 ms, whatever the frame rate.
    runMs(3000);
    // One reading came from the tilt step, and 3000 ms at 100 ms apart add 30, so about 31 are
    // expected with one either way. Waiting a full interval from the frame of each reading would
    // lose time to frame rounding and could fall below the lower bound.
    EXPECT_GE(readings.size(), 30u);
    EXPECT_LE(readings.size(), 32u);
    for (std::size_t i = 1; i < readings.size(); ++i)
        EXPECT_GT(readings[i].timestamp, readings[i - 1].timestamp) << "one reading per frame at most";

    // Held arrow keys lean the device; releasing them levels it.
    Accelerometer::setLean(Accelerometer::Lean::Right, true);
    // Leaning right gives a negative x. The expected value is the key step by itself, not added to
    // the 0.3 tilt scripted earlier.
    EXPECT_DOUBLE_EQ(Accelerometer::reading().x, -Accelerometer::TILT_STEP);
    Accelerometer::setLean(Accelerometer::Lean::Up, true);
    EXPECT_DOUBLE_EQ(Accelerometer::reading().y, -Accelerometer::TILT_STEP);
    Accelerometer::setLean(Accelerometer::Lean::Right, false);
    Accelerometer::setLean(Accelerometer::Lean::Up, false);
    EXPECT_DOUBLE_EQ(Accelerometer::reading().x, 0);
    EXPECT_DOUBLE_EQ(Accelerometer::reading().y, 0);
    // A level device has its whole unit vector on z.
    EXPECT_DOUBLE_EQ(Accelerometer::reading().z, 1);

    // Out-of-range tilts are clamped; malformed steps fail with a debug line.
    ASSERT_TRUE(run(R"([{"tilt": [5, -5]}])"));
    // 5 is cut to 1, the largest value an axis takes. A list with one number is refused outright
    // and not filled up with zero.
    EXPECT_DOUBLE_EQ(Accelerometer::reading().x, 1);
    EXPECT_FALSE(run(R"([{"tilt": [1]}])"));
    EXPECT_TRUE(log_.contains("[Services] tilt needs [x, y]"));

    // A reader without a listener, or a device without an accelerometer, gets nothing.
    DeviceProfile p = profile();
    p.accelerometer = false;
    setProfile(p);
    // The count is taken after the accelerometer is switched off in the profile. With it on, 500
    // ms at this interval would bring about five more readings, so an unchanged count proves the
    // silence.
    std::size_t before = readings.size();
    runMs(500);
    EXPECT_EQ(readings.size(), before);
}

TEST_F(DeviceTest, PhoneKeysOnly) {
    EXPECT_EQ(phoneKeyForDesktopKey(SDLK_AC_BACK), Keyboard::BACK);
    EXPECT_EQ(phoneKeyForDesktopKey(SDLK_ESCAPE), Keyboard::BACK);
    EXPECT_EQ(phoneKeyForDesktopKey(SDLK_F1), Keyboard::MENU);
    EXPECT_EQ(phoneKeyForDesktopKey(SDLK_MENU), Keyboard::MENU);
    EXPECT_EQ(phoneKeyForDesktopKey(SDLK_AC_SEARCH), Keyboard::SEARCH);
    // Desktop keys without a phone counterpart give an empty optional; they are not passed through
    // under their own code.
    for (int k : {int(SDLK_a), int(SDLK_SPACE), int(SDLK_RETURN), int(SDLK_LEFT), int(SDLK_F9)})
        EXPECT_FALSE(phoneKeyForDesktopKey(k).has_value()) << k;
    EXPECT_TRUE(isPhoneKey(Keyboard::SEARCH));
    EXPECT_FALSE(isPhoneKey(Keyboard::ENTER));
}

TEST_F(DeviceTest, OpenAddressSchemeTable) {
    // Must hold before the loop: the allowed addresses below would otherwise be handed to the
    // desktop's opener while the tests run.
    ASSERT_TRUE(recordOnly());
    struct Case {
        std::string url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"http://example.com/", true},
        {"https://play.google.com/store/apps/details?id=air.com.orvandi.toothclinic", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"market://details?id=air.com.orvandi.toothclinic", true},
        {"itms-apps://itunes.apple.com/app/id1000000001", true},
        {"itms-appss://apps.apple.com/app/id1000000001", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"ftp://example.com/x", false},
        {"data:text/html,<b>x</b>", false},
        {"mailto:someone@example.com", false},
        {"about:blank", false},
        {"", false},
        {"example.com", false},
        {"https://", false},
        {"https:example.com", false},
        {"market:details?id=x", false},
        {"https://user:pw@example.com/", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {std::string("https://example.com/\0x", 22), false},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        OpenResult r = openUrl(c.url);
        EXPECT_EQ(r, c.allowed ? OpenResult::Recorded : OpenResult::Refused) << c.url;
        // checkAddress gives the verdict without opening anything and has to agree with openUrl.
        EXPECT_EQ(checkAddress(c.url).allowed, c.allowed) << c.url;
        if (c.allowed) expected.push_back(c.url);
    }
    // Addresses are recorded in call order and exactly as given, upper case included; refused ones
    // leave no entry.
    EXPECT_EQ(openedUrls(), expected);
    EXPECT_TRUE(log_.contains("[Device] refused to open an address (scheme 'javascript')"));
    // Only the scheme and host of an opened address reach the log.
    EXPECT_FALSE(log_.contains("toothclinic"));

    // Store schemes mean nothing to a desktop browser, so they are mapped to the matching web
    // pages with the query or path kept. Ordinary web addresses come back unchanged.
    EXPECT_EQ(desktopAddress("market://details?id=a.b"), "https://play.google.com/store/apps/details?id=a.b");
    EXPECT_EQ(desktopAddress("market://search?q=dentist"), "https://play.google.com/store/search?q=dentist");
    EXPECT_EQ(desktopAddress("itms-apps://itunes.apple.com/app/id1"), "https://itunes.apple.com/app/id1");
    EXPECT_EQ(desktopAddress("https://x.org/"), "https://x.org/");
}

TEST_F(DeviceTest, DesktopOpenerGetsTheAddressAsOneArgument) {
    // A stand-in xdg-open that writes its argument count and arguments to a file.
    fs::path bin = base_ / "bin";
    fs::create_directories(bin);
    fs::path out = base_ / "args.txt";
    {
        std::ofstream script(bin / "xdg-open");
        // The script prints its argument count, a bar and the first argument. An address split at
        // some character would raise the count, and one changed on the way would differ in the
        // text.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << "'\n";
    }
    // Without the execute permission the script could not be started as a program.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
    setRecordOnly(false);

    // Holds command substitution, backticks, a quote, a semicolon and a pipe. If a shell parsed
    // it, the argument would change and a file named "pwned" could appear in the working
    // directory.
    const std::string tricky = "https://example.com/?a=$(touch${IFS}pwned)&b=`id`;c='x'|d";
    EXPECT_EQ(openUrl(tricky), OpenResult::Opened);
    // The opener runs as a separate process, so its output file can be read only once it has
    // finished. PATH is put back after that as well.
    waitForOpeners();
    ::setenv("PATH", saved.c_str(), 1);
    setRecordOnly(true);

    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "1|" + tricky);
    EXPECT_FALSE(fs::exists("pwned"));
    // The address is recorded in this mode too, not just when recording replaces opening.
    EXPECT_EQ(openedUrls().back(), tricky);
}

TEST_F(DeviceTest, ApplicationDefaultsSharedSwitchPersistenceAndDamage) {
    auto& d = ApplicationDefaults::instance();
    std::vector<std::string> changed;
    // One listener hears changes to both stores; the event carries the key that was written.
    d.addEventListener(ApplicationDefaultsEvent::CHANGE,
                       [&](Event& e) { changed.push_back(static_cast<ApplicationDefaultsEvent&>(e).key); });
    EXPECT_TRUE(d.setString("own", "app value"));
    EXPECT_TRUE(d.setString(ApplicationDefaults::Scope::Shared, "IABTCF_TCString", "abc"));
    EXPECT_TRUE(d.setInt(ApplicationDefaults::Scope::Shared, "IABTCF_gdprApplies", 1));
    EXPECT_EQ(changed, (std::vector<std::string>{"own", "IABTCF_TCString", "IABTCF_gdprApplies"}));
    EXPECT_FALSE(d.getString("IABTCF_TCString")) << "the app's own store until switched";
    // From here on, reads without a scope go to the shared store. The app's own "own" key
    // therefore disappears from view below, though it is not deleted.
    d.setUseSharedDefaults(true);
    EXPECT_EQ(d.getString("IABTCF_TCString"), "abc");
    // The value was written as a number and can be read both as text and as a number.
    EXPECT_EQ(d.getString("IABTCF_gdprApplies"), "1");
    EXPECT_EQ(d.getInt("IABTCF_gdprApplies"), 1);
    EXPECT_EQ(d.getString("missing", "fallback"), "fallback");
    EXPECT_FALSE(d.getString("own"));
    // An empty key is refused.
    EXPECT_FALSE(d.setString("", "x"));

    restart();
    // The instance is fetched again after the restart and the earlier reference is not used any
    // more. The stored values survive the restart, while the shared switch goes back to off.
    auto& d2 = ApplicationDefaults::instance();
    EXPECT_FALSE(d2.useSharedDefaults());
    EXPECT_EQ(d2.getString("own"), "app value");
    EXPECT_EQ(d2.getString(ApplicationDefaults::Scope::Shared, "IABTCF_TCString"), "abc");

    // iOS has one defaults store: the switch changes nothing there.
    options_.device = "ios";
    restart();
    // Written before the switch and read after it: on Android the same steps would look in the
    // other store and find nothing.
    ApplicationDefaults::instance().setString("ios key", "v");
    ApplicationDefaults::instance().setUseSharedDefaults(true);
    EXPECT_EQ(ApplicationDefaults::instance().getString("ios key"), "v");

    // A damaged store file and a value of the wrong kind are debug lines, never a crash.
    options_.device = "android";
    restart();
    fs::path file =
        storage::storesDir() / storage::storeFileName(ApplicationDefaults::storeName(ApplicationDefaults::Scope::App));
    { std::ofstream(file, std::ios::trunc) << "{ not json"; }
    // Drops the stores held in memory, so the next read has to load the damaged file. Without this
    // step the test could be answered from the values already loaded.
    storage::resetForTests();
    EXPECT_FALSE(ApplicationDefaults::instance().getString("own"));
    EXPECT_TRUE(log_.contains("[SharedObject] "));
    // Writes straight into the underlying shared object, because the setters take text or numbers
    // and could not plant a list.
    SharedObject::getLocal(ApplicationDefaults::storeName(ApplicationDefaults::Scope::App))->data()["odd"] =
        Value::array({1, 2});
    EXPECT_FALSE(ApplicationDefaults::instance().getString("odd"));
    EXPECT_TRUE(log_.contains("[Defaults] the value of 'odd' is neither text nor a number"));
    // The store can still be written after the damage.
    EXPECT_TRUE(ApplicationDefaults::instance().setString("own", "again"));
}

TEST_F(DeviceTest, DeviceIdIsRandomPerInstallAndStableAcrossRestarts) {
    std::string id = deviceUniqueId();
    EXPECT_TRUE(isUuid(id)) << id;
    EXPECT_EQ(deviceUniqueId(), id);
    // The id is saved as its bare text, so the bytes of the file must equal the returned string.
    auto saved = storage::readBytes(storage::Folder::App, DEVICE_ID_FILE);
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::string(saved->begin(), saved->end()), id);

    restart();
    EXPECT_EQ(deviceUniqueId(), id);

    // A damaged id is replaced, once.
    std::string junk = "00:1A:2B:3C:4D:5E";
    // The text fails the UUID check. It is written before the restart, so that the id is then
    // taken from the file and not from what the running app already knows.
    storage::writeBytes(storage::Folder::App, DEVICE_ID_FILE, std::vector<std::uint8_t>(junk.begin(), junk.end()));
    restart();
    std::string replaced = deviceUniqueId();
    EXPECT_TRUE(isUuid(replaced));
    EXPECT_NE(replaced, id);
    EXPECT_TRUE(log_.contains("[Device] the saved device id is damaged"));
    // A second restart shows that the replacement was saved; otherwise a new random id would be
    // made at each start.
    restart();
    EXPECT_EQ(deviceUniqueId(), replaced);

    // Another install (data dir) gets another id.
    storage::setDataDir(base_ / "other-install");
    // The data folder is changed first, so the restarted app looks for its id where none has been
    // saved.
    restart();
    EXPECT_NE(deviceUniqueId(), replaced);
}

TEST_F(DeviceTest, OptionalClassRegistry) {
    // Unknown names and the empty name both answer false and raise no error.
    EXPECT_FALSE(hasDefinition("com.nnetwork.NNetwork"));
    EXPECT_FALSE(hasDefinition(""));
    defineClass("com.nnetwork.NNetwork");
    EXPECT_TRUE(hasDefinition("com.nnetwork.NNetwork"));
    undefineClass("com.nnetwork.NNetwork");
    EXPECT_FALSE(hasDefinition("com.nnetwork.NNetwork"));
    // The platform's kits are registered when the host is wired.
    EXPECT_TRUE(hasDefinition("com.vobrelix.Plugin"));
    EXPECT_TRUE(hasDefinition("rt.services.AdNetwork"));
    // Symbols and bound classes of the art library count too.
    art::Library::instance().loadJson(
        Value::parse(R"({"frameRate": 30, "symbols": {"PlatformProbeSymbol": {"size": [10, 10], "frames": 1, "items": []}}})"),
        "probe");
    EXPECT_TRUE(hasDefinition("PlatformProbeSymbol"));
    // The symbol's name was not copied into the registry: the lookup consults the library at the
    // time of the call, so clearing the library makes the name unknown again. It also keeps the
    // probe symbol out of later tests, since the library is shared.
    art::Library::instance().clear();
    EXPECT_FALSE(hasDefinition("PlatformProbeSymbol"));
}
