// The simulated consent form: the information update with its under-age tag, the status, the form's
// load and show, and the IAB TCF strings its answers write into the shared default preferences.
#include <gtest/gtest.h>

#include "device/PlatformFixture.h"
#include "runtime/device/ApplicationDefaults.h"
#include "runtime/services/ConsentForm.h"
#include "runtime/services/SystemLayer.h"

using namespace rt;
using namespace rt::services;
using device::ApplicationDefaults;

namespace {

// Takes the simulated consent form through its fixed order: an information update, then loading
// the form, then showing it, and at last an answer. The update decides the status and whether a
// form is offered at all, and the answer writes strings into the shared preferences, where the
// tests read them back. Update and load finish only after a delay, so time has to be moved on
// after each of them. Status and strings outlive a restart and go away with reset().
class ConsentFormTest : public rt::test::PlatformTest {
protected:
    ConsentForm& form() { return ConsentForm::instance(); }

    void listen() {
        record(form(),
               {ConsentEvent::INFO_UPDATE_SUCCESS, ConsentEvent::INFO_UPDATE_FAILURE, ConsentEvent::FORM_LOAD_SUCCESS,
                ConsentEvent::FORM_LOAD_FAILURE, ConsentEvent::FORM_DISMISSED});
    }

    // Update, load and show, as the game's consent flow does.
    void showForm(bool underAge = false) {
        ConsentRequestParameters params;
        params.tagForUnderAgeOfConsent = underAge;
        form().requestInfoUpdate(params);
        runMs(400);
        if (!form().isConsentFormAvailable()) return;
        form().loadForm();
        runMs(400);
        ASSERT_TRUE(form().showForm());
    }

    // Names the shared scope outright, so the result does not depend on whether the defaults store
    // has been switched over. An absent key gives an empty optional, which tests use to prove that
    // nothing was written.
    std::optional<std::string> shared(const std::string& key) {
        return ApplicationDefaults::instance().getString(ApplicationDefaults::Scope::Shared, key);
    }
};

TEST_F(ConsentFormTest, AcceptWritesAllConsentStrings) {
    listen();
    EXPECT_EQ(form().consentStatus(), ConsentStatus::Unknown);
    showForm();
    // Showing the form settles nothing: the status stays Required until an answer is given.
    EXPECT_EQ(form().consentStatus(), ConsentStatus::Required);
    EXPECT_EQ(SystemLayer::instance().currentKind(), "consent");
    ASSERT_TRUE(run(R"([{"consent": "accept"}])"));
    EXPECT_EQ(events_,
              (std::vector<std::string>{"consentInfoUpdateSuccess", "consentFormLoadSuccess", "consentFormDismissed"}));
    EXPECT_FALSE(SystemLayer::instance().isShowing());
    EXPECT_EQ(form().consentStatus(), ConsentStatus::Obtained);
    // Each string holds one digit per item, 1 for agreed and 0 for refused: ten for the purposes
    // and two for the special features.
    EXPECT_EQ(shared("IABTCF_PublisherConsent"), "1111111111");
    EXPECT_EQ(shared("IABTCF_PublisherLegitimateInterests"), "1111111111");
    EXPECT_EQ(shared("IABTCF_SpecialFeaturesOptIns"), "11");
    EXPECT_EQ(shared("IABTCF_PurposeConsents"), "1111111111");
    EXPECT_EQ(shared("IABTCF_gdprApplies"), "1");
    // Only the presence of this string is checked, not its content.
    ASSERT_TRUE(shared("IABTCF_TCString"));

    // The game reads them after switching the defaults store to the shared preferences.
    auto& defaults = ApplicationDefaults::instance();
    // The plain lookup finds nothing until the switch, since the strings were written to the
    // shared scope alone.
    EXPECT_FALSE(defaults.getString("IABTCF_PublisherConsent"));
    defaults.setUseSharedDefaults(true);
    EXPECT_EQ(defaults.getString("IABTCF_PublisherConsent"), "1111111111");
}

TEST_F(ConsentFormTest, RejectWritesZerosAndTheAnswerIsKept) {
    showForm();
    // The user's buttons, as the pointer presses them.
    ASSERT_TRUE(SystemLayer::instance().press("reject"));
    driver().runFrames(1);
    EXPECT_EQ(shared("IABTCF_PublisherConsent"), "0000000000");
    EXPECT_EQ(shared("IABTCF_PublisherLegitimateInterests"), "0000000000");
    EXPECT_EQ(shared("IABTCF_SpecialFeaturesOptIns"), "00");

    restart();
    // Obtained means that the user has answered, not that the user agreed; here the answer was a
    // refusal.
    EXPECT_EQ(form().consentStatus(), ConsentStatus::Obtained) << "the answer outlives the run";
    // A new update must not put the status back to Required, or the user would be asked again on
    // every start.
    form().requestInfoUpdate({});
    runMs(400);
    EXPECT_EQ(form().consentStatus(), ConsentStatus::Obtained);
    EXPECT_TRUE(form().isConsentFormAvailable()) << "the choice may be changed";

    // Takes back both halves of the stored answer, the strings and the status, so the next update
    // starts as if nobody had been asked.
    form().reset();
    EXPECT_FALSE(shared("IABTCF_PublisherConsent"));
    EXPECT_EQ(form().consentStatus(), ConsentStatus::Unknown);
}

TEST_F(ConsentFormTest, UnderAgeRequestNeedsNoConsentAndOffersNoForm) {
    listen();
    // The helper stops after the update here, so loadForm() and showForm() are called by hand
    // below to see how they fail: the load by an event, the show by its return value.
    showForm(true);
    ASSERT_EQ(SimConsentForm::sim().requests().size(), 1u);
    EXPECT_TRUE(SimConsentForm::sim().requests()[0].tagForUnderAgeOfConsent);
    EXPECT_EQ(form().consentStatus(), ConsentStatus::NotRequired);
    EXPECT_FALSE(form().isConsentFormAvailable());
    form().loadForm();
    runMs(400);
    EXPECT_FALSE(form().showForm());
    EXPECT_EQ(events_, (std::vector<std::string>{"consentInfoUpdateSuccess", "consentFormLoadFailure"}));
    // No answer was given, so no consent string may exist.
    EXPECT_FALSE(shared("IABTCF_PublisherConsent"));
}

TEST_F(ConsentFormTest, OutsideTheRegionFailuresAndAutoAnswer) {
    listen();
    SimConsentForm::sim().setInConsentRegion(false);
    form().requestInfoUpdate({});
    runMs(400);
    EXPECT_EQ(form().consentStatus(), ConsentStatus::NotRequired);
    // Outside the region the update itself writes the "0", without any form or answer.
    EXPECT_EQ(shared("IABTCF_gdprApplies"), "0");

    SimConsentForm::sim().setInConsentRegion(true);
    // The given number comes back unchanged as the error code of the failure event. The failure
    // stays set until it is cleared, which has to happen before the form can be reached below.
    SimConsentForm::sim().setUpdateFailure(7);
    int code = 0;
    form().addEventListener(ConsentEvent::INFO_UPDATE_FAILURE,
                            [&](Event& e) { code = static_cast<ConsentEvent&>(e).errorCode; });
    form().requestInfoUpdate({});
    runMs(400);
    EXPECT_EQ(code, 7);

    // A standing answer set before the form appears answers it when it shows.
    SimConsentForm::sim().setUpdateFailure(std::nullopt);
    // The script succeeds although no form is open yet, because the answer is kept for the next
    // one.
    ASSERT_TRUE(run(R"([{"consent": "reject"}])"));
    showForm();
    // The form is answered without a press, so frames are run to let the standing answer take
    // effect.
    driver().runFrames(2);
    EXPECT_FALSE(SimConsentForm::sim().formShowing());
    EXPECT_EQ(shared("IABTCF_PublisherConsent"), "0000000000");

    // An unknown word makes the script fail and leaves a line in the log.
    EXPECT_FALSE(run(R"([{"consent": "maybe"}])"));
    EXPECT_TRUE(log_.contains("[Services] unknown consent control"));
}

}  // namespace
