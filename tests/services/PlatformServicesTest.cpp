// Reachability, the publisher's native extension, the app-group store, the system layer's drawing
// and the wiring into a window host.
#include <SDL_keycode.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include "device/PlatformFixture.h"
#include "runtime/device/Accelerometer.h"
#include "runtime/device/DeviceId.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/display/InputEvents.h"
#include "runtime/host/WindowHost.h"
#include "runtime/net/Http.h"
#include "runtime/services/AppGroup.h"
#include "runtime/services/NativeExtension.h"
#include "runtime/services/Reachability.h"
#include "runtime/services/SystemLayer.h"

using namespace rt;
using namespace rt::services;

namespace {

using PlatformServicesTest = rt::test::PlatformTest;

// Two network-off steps in a row must give one notice, so notices follow a change of state and not
// the steps of a script.
TEST_F(PlatformServicesTest, ReachabilityNoticesOnlyOnChange) {
    std::vector<bool> notices;
    Reachability::instance().addEventListener(NetworkChangeEvent::NETWORK_CHANGE, [&](Event& e) {
        notices.push_back(static_cast<NetworkChangeEvent&>(e).reachable);
    });
    ASSERT_TRUE(Reachability::instance().isSupported());
    EXPECT_TRUE(Reachability::instance().isReachable());
    // Traced through: the first false turns the network off and notifies, the second finds it off
    // already and stays silent, and the true after the wait notifies again. That leaves false,
    // true.
    ASSERT_TRUE(run(R"([{"network": false}, {"network": false}, {"wait": 5}, {"network": true}])"));
    EXPECT_EQ(notices, (std::vector<bool>{false, true}));
    // A network step takes a boolean, so a string makes the run itself report failure.
    EXPECT_FALSE(run(R"([{"network": "off"}])"));

    // --offline: the app starts without a network, and no notice says so.
    options_.offline = true;
    // The new option takes effect through a restart, as the running app was started with the old
    // one.
    restart();
    // The list still holds the two notices of the first half, which would spoil the check for an
    // empty list below.
    notices.clear();
    Reachability::instance().addEventListener(NetworkChangeEvent::NETWORK_CHANGE, [&](Event& e) {
        notices.push_back(static_cast<NetworkChangeEvent&>(e).reachable);
    });
    // Several frames pass first, so that a notice delivered late by the main loop would still be
    // caught.
    driver().runFrames(5);
    EXPECT_FALSE(Reachability::instance().isReachable());
    EXPECT_TRUE(notices.empty());
}

// Requests fail while the simulated network is off: the switch reaches the HTTP layer at once.
TEST_F(PlatformServicesTest, TheSimulatedNetworkSwitchesHttpWithIt) {
    // This reference is used again after restart() and resetForTests(), so the test relies on
    // instance() staying the same object through both.
    auto& http = net::Http::instance();
    EXPECT_TRUE(http.networkUp());
    struct Case {
        const char* steps;
        bool up;
    };
    // The cases share one running app and build on each other: the second repeats off while
    // already off, the third brings the network back, and the fourth goes down and up within one
    // script, where the end state counts.
    const Case cases[] = {
        {R"([{"network": false}])", false},
        {R"([{"network": false}])", false},
        {R"([{"network": true}])", true},
        {R"([{"network": false}, {"network": true}])", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        ASSERT_TRUE(run(c.steps));
        EXPECT_EQ(http.networkUp(), c.up);
        EXPECT_EQ(Reachability::instance().isReachable(), c.up);
    }
    options_.offline = true;
    restart();
    EXPECT_FALSE(http.networkUp()) << "--offline";
    // options_.offline is still true here, so it is the reset that must bring the HTTP layer back
    // up, or later tests would inherit a dead network.
    services::resetForTests();
    EXPECT_TRUE(http.networkUp());
}

// The blocks depend on their order: the simulated plugin is shared, so the steps that dispose the
// context, make calls fail and take the plugin away come last.
TEST_F(PlatformServicesTest, PublisherExtensionCallsAndPackageRemovedNotices) {
    // An unknown id gives an empty pointer, not a context whose calls fail.
    EXPECT_FALSE(ExtensionContext::create("com.example.Missing"));
    auto ctx = ExtensionContext::create("com.vobrelix.Plugin");
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->extensionId(), "com.vobrelix.Plugin");
    EXPECT_EQ(ctx->call("isSupported").value, true);
    EXPECT_EQ(ctx->call("version").value, "1.1.129");
    EXPECT_EQ(ctx->call("implementation").value, "android");
    // The argument picks the id: "vendor" matches the device's own id, while "advertising" gives a
    // different UUID that stays the same from call to call. With no argument the call fails and no
    // default is chosen.
    CallResult vendor = ctx->call("deviceUniqueId", {"vendor"});
    ASSERT_TRUE(vendor.ok);
    EXPECT_EQ(vendor.value, device::deviceUniqueId());
    CallResult other = ctx->call("deviceUniqueId", {"advertising"});
    EXPECT_TRUE(device::isUuid(other.value.get<std::string>()));
    EXPECT_NE(other.value, vendor.value);
    EXPECT_EQ(ctx->call("deviceUniqueId", {"advertising"}).value, other.value);
    EXPECT_FALSE(ctx->call("deviceUniqueId").ok);
    // An unknown function name is reported through ok and does not throw.
    EXPECT_FALSE(ctx->call("selfDestruct").ok);

    std::vector<std::pair<std::string, std::string>> notices;
    ctx->addEventListener(StatusEvent::STATUS, [&](Event& e) {
        auto& s = static_cast<StatusEvent&>(e);
        notices.emplace_back(s.code, s.level);
    });
    // The STATUS listener alone is not enough: the injection is refused until the plugin has been
    // asked, by a call, for this particular notice.
    EXPECT_FALSE(SimPublisherPlugin::sim().injectPackageRemoved("com.orvandi.other")) << "nobody asked yet";
    ASSERT_TRUE(ctx->call("addEventListener", {"packagemanager:packageremoved"}).ok);
    ASSERT_TRUE(SimPublisherPlugin::sim().injectPackageRemoved("com.orvandi.other"));
    EXPECT_TRUE(notices.empty()) << "notices arrive on the main loop";
    driver().runFrames(1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, "packagemanager:packageremoved");
    // The status code carries the notice's name and the level carries its details as JSON text, so
    // the level has to be parsed to reach the package name.
    EXPECT_EQ(Value::parse(notices[0].second)["packageName"], "com.orvandi.other");

    // This code was never asked for through addEventListener and still arrives, with code and
    // level passed on unchanged.
    SimPublisherPlugin::sim().injectStatus("extension:error", "something broke");
    driver().runFrames(1);
    EXPECT_EQ(notices.back(), (std::pair<std::string, std::string>{"extension:error", "something broke"}));

    // Disposing cuts both directions: calls through the context fail, and an injected status
    // reports 0 because its one context is gone.
    ctx->dispose();
    EXPECT_FALSE(ctx->call("version").ok);
    EXPECT_EQ(SimPublisherPlugin::sim().injectStatus("x", "y"), 0);

    // Two different failures: with failing calls a context can still be created, while an absent
    // plugin already makes create() come back empty.
    SimPublisherPlugin::sim().setCallsFail(true);
    auto second = ExtensionContext::create("com.vobrelix.Plugin");
    EXPECT_FALSE(second->call("version").ok);
    SimPublisherPlugin::sim().setPresent(false);
    EXPECT_FALSE(ExtensionContext::create("com.vobrelix.Plugin"));
}

TEST_F(PlatformServicesTest, AppGroupOnlyOnIos) {
    auto& group = AppGroupDefaults::instance();
    record(group, {AppGroupEvent::INITIALISED});
    EXPECT_FALSE(group.isSupported());
    // On a device other than iOS, setup is accepted but has no effect: no notice comes, writes are
    // refused and reads find nothing.
    group.setup("12345678", "group.orvandi", AppGroupSharing::ContentProvider);
    driver().runFrames(5);
    EXPECT_TRUE(events_.empty());
    EXPECT_FALSE(group.isInitialised());
    EXPECT_FALSE(group.setString("installedGames", "abc"));
    EXPECT_FALSE(group.getString("installedGames"));

    options_.device = "ios";
    restart();
    events_.clear();
    // The singleton is fetched again after the restart, and the listener is recorded anew on what
    // it returns.
    auto& g = AppGroupDefaults::instance();
    record(g, {AppGroupEvent::INITIALISED});
    g.setup("12345678", "group.orvandi", AppGroupSharing::ContentProvider);
    EXPECT_FALSE(g.isInitialised()) << "the notice comes on the main loop";
    driver().runFrames(1);
    EXPECT_EQ(events_, std::vector<std::string>{"appGroupInitialised"});
    EXPECT_TRUE(g.setString("installedGames", "aaa,bbb"));
    EXPECT_EQ(g.getString("installedGames"), "aaa,bbb");

    // The stored value must outlive a restart, and it is found again although setup now names the
    // other sharing mode.
    restart();
    AppGroupDefaults::instance().setup("12345678", "group.orvandi", AppGroupSharing::UserDefaults);
    driver().runFrames(1);
    EXPECT_EQ(AppGroupDefaults::instance().getString("installedGames"), "aaa,bbb");
    EXPECT_TRUE(AppGroupDefaults::instance().remove("installedGames"));
    EXPECT_FALSE(AppGroupDefaults::instance().getString("installedGames"));
}

TEST_F(PlatformServicesTest, SystemLayerQueuesDialogsAndDraws) {
    SystemLayer& layer = SystemLayer::instance();
    // The surface, draw() and buttonRects() must all use the same size, otherwise the pixels
    // sampled below would not lie where the buttons are hit.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1365, 768);
    cairo_t* cr = cairo_create(surface);
    EXPECT_FALSE(layer.draw(cr, 1365, 768)) << "nothing to draw";

    std::vector<std::string> pressed;
    auto make = [&](std::string kind, SystemDialog::Style style) {
        auto d = std::make_shared<SystemDialog>();
        d->kind = kind;
        d->style = style;
        d->title = "A title long enough to wrap over more than one line of the dialog box";
        d->message = "Some words.";
        d->buttons = {{"a", "First", true, 0}, {"b", "Second", false, 0}, {"c", "Third", false, 0}};
        d->stars = style == SystemDialog::Style::Sheet;
        // kind is captured by value because the parameter is gone once make returns, while pressed
        // outlives the dialogs' use here and can be held by reference.
        d->onButton = [&pressed, kind](const std::string& id) { pressed.push_back(kind + ":" + id); };
        return d;
    };
    layer.show(make("one", SystemDialog::Style::Alert));
    auto second = layer.show(make("two", SystemDialog::Style::Sheet));
    layer.show(make("three", SystemDialog::Style::AdCard));
    EXPECT_EQ(layer.currentKind(), "one");
    // The dialog on show does not count as waiting: three were shown, one is current, two wait.
    EXPECT_EQ(layer.waiting(), 2u);

    for (const char* kind : {"one", "two", "three"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(layer.currentKind(), kind);
        // Black is painted afresh for each dialog, or pixels left by the previous one could pass
        // for a drawn button.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        EXPECT_TRUE(layer.draw(cr, 1365, 768));
        cairo_surface_flush(surface);
        // Every button is drawn where it is hit: its centre is no longer the black background.
        for (auto& [id, r] : layer.buttonRects(1365, 768)) {
            EXPECT_TRUE(Rect({0, 0, 1365, 768}).contains(r.x, r.y)) << id;
            EXPECT_GE(r.height, 80) << "big enough for a finger";
            int x = int(r.x + r.width / 2), y = int(r.y + r.height / 2);
            // The stride is in bytes, so the row offset is added before the cast; x is added after
            // it and counts whole 32-bit pixels.
            auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                        y * cairo_image_surface_get_stride(surface)) +
                       x;
            // The mask drops the alpha byte, since opaque black is 0xff000000 and would otherwise
            // count as drawn.
            EXPECT_NE(*px & 0xffffff, 0u) << id;
        }
        // Pressing the middle button closes it and shows the next one.
        auto rects = layer.buttonRects(1365, 768);
        // rects is a local copy, so b stays valid while the press closes the dialog it came from.
        const Rect& b = rects[1].second;
        EXPECT_TRUE(layer.handlePointer(host::PointerInput::Kind::Down, b.x + 5, b.y + 5));
        EXPECT_TRUE(layer.handlePointer(host::PointerInput::Kind::Up, b.x + 5, b.y + 5));
        // The handle returned by show() must still be known to the layer after the first dialog
        // has closed and the second has moved up.
        if (std::string(kind) == "one") {
            EXPECT_TRUE(layer.has(second));
        }
    }
    EXPECT_EQ(pressed, (std::vector<std::string>{"one:b", "two:b", "three:b"}));
    EXPECT_FALSE(layer.isShowing());
    EXPECT_FALSE(layer.press("a"));
    EXPECT_TRUE(log_.contains("[SystemLayer] no dialog shows"));

    // A banner strip by itself is enough for draw() to report that it drew something, with no
    // dialog showing.
    layer.setBanner(SystemLayer::BannerStrip{false, 160, "banner"});
    EXPECT_TRUE(layer.draw(cr, 1365, 768));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST_F(PlatformServicesTest, WindowWiring) {
    host::WindowHost window(host::WindowHost::Options{});
    device::DeviceOptions opts;
    opts.lang = "en";
    // This call fills the window's focus, key and overlay callbacks, which the rest of the test
    // invokes directly in place of real window events.
    installForHost(window.player(), &window, opts);
    ASSERT_TRUE(window.onFocus && window.onDesktopKey && window.drawOverlay);
    EXPECT_TRUE(device::recordOnly()) << "tests never open a browser";

    auto& app = device::NativeApplication::instance();
    window.player().tick();
    window.player().tick();
    EXPECT_TRUE(app.isActive());
    // A focus change is checked after a tick, which gives the player its turn to pass it on.
    window.onFocus(false);
    window.player().tick();
    EXPECT_FALSE(app.isActive());
    window.onFocus(true);
    window.player().tick();
    EXPECT_TRUE(app.isActive());

    // The arrow key stands in for tilting the phone: holding it reads one TILT_STEP on x and
    // releasing it returns x to 0, with no tick in between.
    EXPECT_TRUE(window.onDesktopKey(SDLK_LEFT, true));
    EXPECT_DOUBLE_EQ(device::Accelerometer::reading().x, device::Accelerometer::TILT_STEP);
    EXPECT_TRUE(window.onDesktopKey(SDLK_LEFT, false));
    EXPECT_DOUBLE_EQ(device::Accelerometer::reading().x, 0);
    EXPECT_TRUE(window.onDesktopKey(SDLK_F9, true));
    EXPECT_FALSE(Reachability::instance().isReachable());
    EXPECT_FALSE(net::Http::instance().networkUp());
    // The release is still taken by the handler, hence true, but must not flip the network back.
    EXPECT_TRUE(window.onDesktopKey(SDLK_F9, false));
    EXPECT_FALSE(Reachability::instance().isReachable()) << "toggled on the press only";
    EXPECT_FALSE(window.onDesktopKey(SDLK_a, true)) << "typing is not a phone key";

    int backs = 0;
    window.player().stage().addEventListener(KeyboardEvent::KEY_DOWN, [&](Event& e) {
        if (static_cast<KeyboardEvent&>(e).keyCode == Keyboard::BACK) {
            ++backs;
            e.preventDefault();
        }
    });
    // The platform's back key reaches the stage as Keyboard::BACK, and the count is read after a
    // tick.
    EXPECT_TRUE(window.onDesktopKey(SDLK_AC_BACK, true));
    window.player().tick();
    EXPECT_EQ(backs, 1);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
    cairo_t* cr = cairo_create(surface);
    // The return value tells whether anything was drawn: false with no dialog, then true once the
    // shared SystemLayer has one, even one with nothing but a kind set.
    EXPECT_FALSE(window.drawOverlay(cr));
    auto d = std::make_shared<SystemDialog>();
    d->kind = "probe";
    SystemLayer::instance().show(d);
    EXPECT_TRUE(window.drawOverlay(cr));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace
