// The simulated push client: consent before anything, the permission question, registration that
// succeeds with a token or fails, and notifications injected with a payload.
#include <gtest/gtest.h>

#include "device/PlatformFixture.h"
#include "runtime/services/PushNotifications.h"
#include "runtime/services/Reachability.h"
#include "runtime/services/SystemLayer.h"

using namespace rt;
using namespace rt::services;

namespace {

// Records what the push client reports. Registration notices add an entry to data_ and
// notifications add one to payloads_, while both add their type to events_, so indexes in events_
// and data_ match only until a notification arrives.
class PushTest : public rt::test::PlatformTest {
protected:
    PushNotifications& push() { return PushNotifications::instance(); }

    // Tests call this again after a restart, so that the new run's client has listeners.
    void listen() {
        push().addEventListener(RegistrationEvent::REGISTERING, [this](Event& e) { note(e); });
        push().addEventListener(RegistrationEvent::REGISTER_SUCCESS, [this](Event& e) { note(e); });
        push().addEventListener(RegistrationEvent::REGISTER_FAILED, [this](Event& e) { note(e); });
        push().addEventListener(RegistrationEvent::ERROR, [this](Event& e) { note(e); });
        push().addEventListener(RegistrationEvent::CHANGED, [this](Event& e) { note(e); });
        push().addEventListener(NotificationEvent::NOTIFICATION, [this](Event& e) {
            events_.push_back(e.type());
            payloads_.push_back(static_cast<NotificationEvent&>(e).payload);
        });
    }
    // The cast is valid only for registration events, which is why notifications have a handler of
    // their own.
    void note(Event& e) {
        events_.push_back(e.type());
        data_.push_back(static_cast<RegistrationEvent&>(e).data);
    }

    // This is not the test framework's SetUp, which differs in case, so it never runs by itself.
    // It also gives consent, so a test about missing consent has to call setup directly.
    void setUp() {
        PushOptions o;
        push().setup(o);
        push().setUserPrivacyConsent(true);
    }

    std::vector<std::string> data_, payloads_;
};

TEST_F(PushTest, RegistersWithATokenAndReceivesInjectedPayloads) {
    listen();
    ASSERT_TRUE(push().isSupported());
    push().setup(PushOptions{});
    EXPECT_TRUE(SimPushNotifications::sim().options().requiresUserPrivacyConsent);
    push().registerDevice();
    runMs(1000);
    EXPECT_TRUE(events_.empty()) << "nothing before the user's privacy consent";
    EXPECT_TRUE(log_.contains("[SimPush] register ignored"));

    push().setUserPrivacyConsent(true);
    EXPECT_EQ(push().authorisationStatus(), PushAuthorisation::Authorised);
    // The request made before consent was ignored, so it is made again.
    push().registerDevice();
    // The margin of 100 ms lets the simulated delay run out before the result is checked.
    runMs(SimPushNotifications::DEFAULT_DELAY_MS + 100);
    ASSERT_EQ(events_, (std::vector<std::string>{"registering", "registerSuccess"}));
    // Entry 0 came with "registering", so entry 1 is the data of the success notice.
    std::string token = data_[1];
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(push().token(), token);

    ASSERT_TRUE(run(R"([{"push": {"payload": {"market_url": "market://details?id=x.y"}}}])"));
    ASSERT_EQ(payloads_.size(), 1u);
    EXPECT_EQ(Value::parse(payloads_[0])["market_url"], "market://details?id=x.y");
    // Payloads are passed on as text without being checked, so a listener must be ready for text
    // that does not parse.
    ASSERT_TRUE(SimPushNotifications::sim().injectNotification("not json {"));
    driver().runFrames(1);
    EXPECT_EQ(payloads_.back(), "not json {");

    ASSERT_TRUE(SimPushNotifications::sim().changeToken("new-token"));
    driver().runFrames(1);
    EXPECT_EQ(events_.back(), "registrationChanged");
    EXPECT_EQ(data_.back(), "new-token");

    // The token belongs to the install.
    restart();
    events_.clear();
    data_.clear();
    listen();
    setUp();
    push().registerDevice();
    runMs(500);
    // Registering in the new run reports the changed token, not the first one and not a fresh one.
    EXPECT_EQ(data_.back(), "new-token");
}

// Covers three ways to fail: a refused registration, no network, and no set-up. Each has its own
// notice or data, and injection is refused both before registering and after the network failure.
TEST_F(PushTest, RegistrationFailuresAndNoDeliveryWithoutRegistration) {
    listen();
    EXPECT_FALSE(SimPushNotifications::sim().injectNotification("{}"));
    EXPECT_TRUE(log_.contains("[SimPush] notification dropped"));
    setUp();
    SimPushNotifications::sim().setRegistrationOutcome(SimPushNotifications::Outcome::Fail);
    push().registerDevice();
    runMs(500);
    EXPECT_EQ(events_, (std::vector<std::string>{"registering", "registerFailed"}));

    SimPushNotifications::sim().setRegistrationOutcome(SimPushNotifications::Outcome::Succeed);
    // The outcome is set back to success first, so the error that follows can come only from the
    // lost network.
    ASSERT_TRUE(run(R"([{"network": false}])"));
    push().registerDevice();
    runMs(500);
    EXPECT_EQ(events_.back(), "registrationError");
    EXPECT_EQ(data_.back(), "SERVICE_NOT_AVAILABLE");
    EXPECT_TRUE(push().token().empty());
    EXPECT_FALSE(SimPushNotifications::sim().injectNotification("{}"));

    // Registering before set-up is an error notice.
    restart();
    events_.clear();
    listen();
    push().registerDevice();
    // The error comes alone, without a "registering" notice before it.
    driver().runFrames(1);
    EXPECT_EQ(events_, std::vector<std::string>{"registrationError"});
}

// On iOS the status starts undetermined and a system dialog must be answered, whereas the default
// device is authorised without a question.
TEST_F(PushTest, IosAsksForPermission) {
    options_.device = "ios";
    restart();
    std::vector<PushAuthorisation> statuses;
    push().addEventListener(PushAuthorisationEvent::CHANGED,
                            [&](Event& e) { statuses.push_back(static_cast<PushAuthorisationEvent&>(e).status); });
    EXPECT_EQ(push().authorisationStatus(), PushAuthorisation::NotDetermined);
    push().requestAuthorisation();
    ASSERT_EQ(SystemLayer::instance().currentKind(), "push");
    ASSERT_TRUE(run(R"([{"push": "allow"}])"));
    EXPECT_EQ(statuses, std::vector<PushAuthorisation>{PushAuthorisation::Authorised});
    EXPECT_EQ(push().authorisationStatus(), PushAuthorisation::Authorised);
    // Asked again: no question, the status is the answer.
    push().requestAuthorisation();
    driver().runFrames(1);
    // The second request sends another notice with an unchanged status, so a listener gets an
    // answer each time it asks.
    EXPECT_EQ(statuses.size(), 2u);
    EXPECT_FALSE(SystemLayer::instance().isShowing());
    EXPECT_FALSE(run(R"([{"push": "allow"}])")) << "no question shows";
}

}  // namespace
