// The publisher's native-extension wrapper in both forms.
#include "game/publisher/extension/PackageManagerEvent.h"
#include "publisher/PublisherFixture.h"
#include "runtime/device/DeviceId.h"
#include "runtime/services/NativeExtension.h"

namespace publishertest {
namespace {

using game::publisher::extension::ExtensionErrorEvent;
using game::publisher::extension::PackageManagerEvent;
using game::publisher::extension::Vobrelix;
using rt::services::SimPublisherPlugin;

// Runs one wrapper through its whole life while the simulated plug-in is present: answering calls,
// failing calls, disposal and a second construction. Failures are switched off again before
// dispose(), so the later checks run against a plug-in that answers.
TEST_F(PublisherTest, TheDeviceFormAsksTheNativePart) {
    auto& sim = SimPublisherPlugin::sim();
    Vobrelix& v = Vobrelix::service();
    EXPECT_EQ(&Vobrelix::service(), &v) << "one wrapper";
    EXPECT_EQ(v.form(), Vobrelix::Form::Device);
    EXPECT_EQ(v.extensionId(), "com.vobrelix.Plugin");
    EXPECT_TRUE(Vobrelix::isSupported());
    EXPECT_EQ(v.version(), "1.1.129");
    EXPECT_EQ(v.nativeVersion(), "1.1.129");
    EXPECT_EQ(v.implementation(), "android");
    EXPECT_EQ(v.uniqueId(), rt::device::deviceUniqueId());
    EXPECT_THROW(Vobrelix direct, std::logic_error) << "only service() constructs";

    sim.setCallsFail(true);
    // The getters differ when native calls fail: these two fall back to fixed text, while
    // uniqueId() throws, so its callers must be ready to catch.
    EXPECT_EQ(v.nativeVersion(), "0");
    EXPECT_EQ(v.implementation(), "unknown");
    EXPECT_THROW(v.uniqueId(), std::runtime_error);
    sim.setCallsFail(false);

    // The reference v is not used past this call, because the wrapper is gone and its context is
    // released with it. The next service() call supplies a different one.
    v.dispose();
    EXPECT_FALSE(Vobrelix::hasInstance());
    EXPECT_EQ(sim.liveContexts(), 0);
    Vobrelix& again = Vobrelix::service();
    EXPECT_EQ(sim.liveContexts(), 1) << "a new wrapper with a new context";
    EXPECT_EQ(again.version(), "1.1.129");
}

TEST_F(PublisherTest, StatusNoticesBecomeEvents) {
    auto& sim = SimPublisherPlugin::sim();
    Vobrelix& v = Vobrelix::service();
    std::vector<std::string> seen;
    v.addEventListener("other", [&](rt::Event&) { seen.push_back("other"); });
    // A listener for an unrelated type causes no native registration. The count goes from 0 to 1
    // only once PACKAGE_REMOVED itself is listened for.
    EXPECT_EQ(std::count(sim.calls().begin(), sim.calls().end(), "addEventListener(packagemanager:packageremoved)"), 0);
    v.addEventListener(PackageManagerEvent::PACKAGE_REMOVED, [&](rt::Event& e) {
        // A wrong event class or an absent package name is recorded as "?", so it shows up in the
        // comparison below instead of crashing the listener.
        auto* p = dynamic_cast<PackageManagerEvent*>(&e);
        seen.push_back(p && p->packageName ? *p->packageName : "?");
    });
    EXPECT_EQ(std::count(sim.calls().begin(), sim.calls().end(), "addEventListener(packagemanager:packageremoved)"), 1);
    v.addEventListener(ExtensionErrorEvent::ERROR, [&](rt::Event& e) {
        seen.push_back("error: " + static_cast<ExtensionErrorEvent&>(e).text);
    });

    // Of the four notices two reach the list: a package notice whose text cannot be parsed and an
    // unknown code are both dropped without an event.
    EXPECT_TRUE(sim.injectPackageRemoved("com.orvandi.teeth"));
    sim.injectStatus(PackageManagerEvent::PACKAGE_REMOVED, "not json");
    sim.injectStatus("extension:error", "native failure");
    sim.injectStatus("something:else", "x");
    runMs(100);
    EXPECT_EQ(seen, (std::vector<std::string>{"com.orvandi.teeth", "error: native failure"}));

    // clone() returns a base pointer, so the cast proves that the copy kept its derived class
    // along with the name and the bubbling flag.
    PackageManagerEvent e(PackageManagerEvent::PACKAGE_REMOVED, std::string("a.b"), true, false);
    auto copy = e.clone();
    auto* c = dynamic_cast<PackageManagerEvent*>(copy.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->packageName, "a.b");
    EXPECT_TRUE(c->bubbles());
}

TEST_F(PublisherTest, TheDefaultFormAnswersFromTheRuntime) {
    // Set before service(), which builds the wrapper whose form is checked next.
    SimPublisherPlugin::sim().setPresent(false);
    Vobrelix& v = Vobrelix::service();
    EXPECT_EQ(v.form(), Vobrelix::Form::Default);
    EXPECT_TRUE(Vobrelix::isSupported());
    EXPECT_EQ(v.version(), "1");
    EXPECT_EQ(v.nativeVersion(), "0");
    EXPECT_EQ(v.implementation(), "default");
    for (const char* kind : {"vendor", "advertising", ""})
        EXPECT_EQ(v.uniqueId(kind), rt::device::deviceUniqueId()) << "the per-install id, never a hardware address";
    int heard = 0;
    v.addEventListener(PackageManagerEvent::PACKAGE_REMOVED, [&](rt::Event&) { ++heard; });
    // In this form neither the getters nor adding a listener may reach the plug-in.
    EXPECT_TRUE(SimPublisherPlugin::sim().calls().empty());
}

TEST_F(PublisherTest, AFailingExtensionIsLoggedAndTheClientStartsAllTheSame) {
    // Forcing the device form while the plug-in is absent makes the construction fail.
    SimPublisherPlugin::sim().setPresent(false);
    Vobrelix::forceFormForTests(Vobrelix::Form::Device);
    EXPECT_THROW(Vobrelix::service(), std::runtime_error);
    EXPECT_FALSE(Vobrelix::hasInstance()) << "a failed construction leaves no wrapper";
    consent(allRights());
    start();
    settle();
    EXPECT_EQ(logged("ERROR::The native extension context could not be created"), 1);
    EXPECT_EQ(count(PublisherService::AUTH), 1u) << "the request goes out without the device id";
    EXPECT_TRUE(VobRelix::inited());
}

}  // namespace
}  // namespace publishertest
