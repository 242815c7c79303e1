// The simulated advertising-identifier service: the identifier after a delay or never, the limit
// answer, and the tracking question of the ios profile.
#include <gtest/gtest.h>

#include "device/PlatformFixture.h"
#include "runtime/device/DeviceId.h"
#include "runtime/services/AdvertisingId.h"
#include "runtime/services/SystemLayer.h"

using namespace rt;
using namespace rt::services;

namespace {

// Checks the simulated identifier service on the default Android profile and on the ios one, by
// requesting an identifier and collecting the answers that listeners receive later. The identifier
// and the tracking permission are asked for separately, yet on ios the permission decides which
// identifier is given. Tests restart the runtime to see what is kept between runs; answers_ and
// statuses_ belong to the fixture and survive that, while the listeners do not, so listen() has to
// be called again.
class AdvertisingIdTest : public rt::test::PlatformTest {
protected:
    AdvertisingId& service() { return AdvertisingId::instance(); }

    void listen() {
        service().addEventListener(AdvertisingIdEvent::COMPLETE, [this](Event& e) {
            auto& a = static_cast<AdvertisingIdEvent&>(e);
            answers_.push_back({a.advertisingId, a.isLimitAdTrackingEnabled});
        });
        service().addEventListener(TrackingAuthorisationEvent::CHANGED, [this](Event& e) {
            statuses_.push_back(static_cast<TrackingAuthorisationEvent&>(e).status);
        });
    }

    std::vector<std::pair<std::string, bool>> answers_;
    std::vector<TrackingAuthorisation> statuses_;
};

TEST_F(AdvertisingIdTest, AndroidAnswersTheIdentifierAfterTheDelay) {
    listen();
    ASSERT_TRUE(service().isSupported());
    // Authorised from the start, before anything has been asked.
    EXPECT_EQ(service().authorisationStatus(), TrackingAuthorisation::Authorised);
    ASSERT_TRUE(service().requestAdvertisingId());
    // Checks 100 ms before and 100 ms after the delay, so an answer given inside the call or too
    // early would be noticed.
    runMs(SimAdvertisingId::DEFAULT_DELAY_MS - 100);
    EXPECT_TRUE(answers_.empty());
    runMs(200);
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_TRUE(device::isUuid(answers_[0].first));
    // The identifier must be a real one, not the all-zero form, and must not reveal the device's
    // own unique id.
    EXPECT_NE(answers_[0].first, SimAdvertisingId::ZERO_ID);
    EXPECT_NE(answers_[0].first, device::deviceUniqueId());
    EXPECT_FALSE(answers_[0].second);
    // Copied out because answers_ is cleared before the second run is compared with it.
    std::string id = answers_[0].first;

    // No question on Android: asking answers with the status.
    service().requestAuthorisation();
    driver().runFrames(1);
    EXPECT_EQ(statuses_, std::vector<TrackingAuthorisation>{TrackingAuthorisation::Authorised});
    EXPECT_FALSE(SystemLayer::instance().isShowing());

    restart();
    answers_.clear();
    listen();
    // The limit changes only the flag that goes with the answer. The identifier stays the same
    // here, unlike on ios after a refusal, where it turns to zeros.
    SimAdvertisingId::sim().setLimitAdTracking(true);
    SimAdvertisingId::sim().setAnswerDelayMs(2000);
    service().requestAdvertisingId();
    runMs(1900);
    EXPECT_TRUE(answers_.empty());
    runMs(200);
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].first, id) << "the same identifier for the install";
    EXPECT_TRUE(answers_[0].second);
}

TEST_F(AdvertisingIdTest, NeverAnswersWhenToldSoAndUnsupportedRefuses) {
    listen();
    SimAdvertisingId::sim().setNeverAnswer(true);
    // A true result means only that the request was accepted, not that an answer will follow. The
    // request is counted all the same.
    EXPECT_TRUE(service().requestAdvertisingId());
    runMs(10000);
    EXPECT_TRUE(answers_.empty());
    EXPECT_EQ(SimAdvertisingId::sim().idRequests(), 1);

    SimAdvertisingId::sim().setSupported(false);
    // Without support the request is refused at once, so a caller learns of it from the return
    // value and need not wait for an event.
    EXPECT_FALSE(service().requestAdvertisingId());
}

TEST_F(AdvertisingIdTest, IosAsksTheTrackingQuestionAndKeepsTheAnswer) {
    // The device profile is set before restart() so that the new run starts with it.
    options_.device = "ios";
    restart();
    listen();
    EXPECT_EQ(service().authorisationStatus(), TrackingAuthorisation::NotDetermined);
    service().requestAuthorisation();
    ASSERT_EQ(SystemLayer::instance().currentKind(), "tracking");
    ASSERT_TRUE(run(R"([{"dialog": "deny"}])"));
    EXPECT_EQ(statuses_, std::vector<TrackingAuthorisation>{TrackingAuthorisation::Denied});
    service().requestAdvertisingId();
    runMs(400);
    ASSERT_EQ(answers_.size(), 1u);
    // After a refusal the request is still answered, but with the zero identifier and the limit
    // flag set, so callers have to look at the content and not just at the arrival.
    EXPECT_EQ(answers_[0].first, SimAdvertisingId::ZERO_ID);
    EXPECT_TRUE(answers_[0].second);

    restart();
    EXPECT_EQ(service().authorisationStatus(), TrackingAuthorisation::Denied);
    // Clearing the stored status lets the question be asked again; the refusal had outlived the
    // restart.
    SimAdvertisingId::sim().setAuthorisationStatus(std::nullopt);
    service().requestAuthorisation();
    // Answers the open question directly instead of through a script. It returns true only while a
    // question is showing, which the repeated call at the end confirms.
    ASSERT_TRUE(SimAdvertisingId::sim().answerPrompt(true));
    EXPECT_EQ(service().authorisationStatus(), TrackingAuthorisation::Authorised);
    EXPECT_FALSE(SimAdvertisingId::sim().answerPrompt(true)) << "no question shows any more";
}

}  // namespace
