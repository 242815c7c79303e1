// The consent rights from the age and region flags and the publisher's IAB TCF strings, the purpose
// lists, and the consent form's flow that always ends in exactly one COMPLETED.
#include "privacy/KitFixture.h"
#include "runtime/services/ConsentForm.h"

namespace privacytest {
namespace {

using game::privacy::AdvertConsent;
using rt::services::SimConsentForm;

class ConsentRightsTest : public KitTest {
protected:
    // Counts COMPLETED from now on.
    void count() {
        // Works before init() too, since the channel does not belong to an instance. Each call
        // adds a listener, so one left over from an earlier pass would count the same event twice.
        AdvertConsent::channel().addEventListener(AdvertConsent::COMPLETED, [this](rt::Event&) { ++completed_; });
    }
    int completed_ = 0;
};

// One row of the table: the inputs are region, age and the two strings; the last four fields are
// the expected rights. An absent string is a case of its own, apart from "0".
struct RightsCase {
    const char* name;
    const char* country;  // nullptr: unset
    bool child;
    bool uniqueIdAllowed;
    const char* pc;  // IABTCF_PublisherConsent; nullptr: absent
    const char* li;  // IABTCF_PublisherLegitimateInterests
    bool storage, create, select, measure;
};

TEST_F(ConsentRightsTest, RightsByRegionAgeAndStrings) {
    // Either string can grant a purpose. "111" says yes to purposes 1 to 3, which gives storage
    // (1) and create (3) but not select (4) or measure (7). "1x1x1x1x1x" says yes to 1, 3, 5, 7
    // and 9, so measure is added and select stays off. Outside the EU the strings play no part,
    // and a child there keeps storage only.
    const RightsCase cases[] = {
        {"outside the EU, adult: all, whatever the strings", "US", false, false, "0", "0", true, true, true, true},
        {"region unset counts as outside the EU", nullptr, false, false, nullptr, nullptr, true, true, true, true},
        {"outside the EU, child: storage only, never a profile", "US", true, false, "1", "1111111111", true, false, false, false},
        {"outside the EU, child, measurement allowed", nullptr, true, true, nullptr, nullptr, true, false, false, true},
        {"EU child: none", "EU", true, false, "1111111111", "1111111111", false, false, false, false},
        {"EU child, measurement allowed", "EU", true, true, "1", "1", false, false, false, true},
        {"EU adult, consent 1 and no interests: storage", "EU", false, false, "1", "0000000000", true, false, false, false},
        {"EU adult, no consent, all interests: all", "EU", false, false, "0", "1111111111", true, true, true, true},
        {"EU adult, three interests: purposes 1 to 3", "EU", false, false, nullptr, "111", true, true, false, false},
        {"EU adult, strings absent: none", "EU", false, false, nullptr, nullptr, false, false, false, false},
        {"EU adult, long string: the first ten count", "EU", false, false, "0", "1111111111000", true, true, true, true},
        {"EU adult, other characters are no", "EU", false, false, "x", "1x1x1x1x1x", true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are fixed when the instance is created, so each row needs a new one; the
        // values and strings must be in place before init().
        game::privacy::BootUp::resetForTests();
        makeKit();
        set("str_country", c.country ? rt::Value(c.country) : rt::Value());
        // Clears all three flags, as one of them is enough to make a child; the rows for a child
        // then set just int_coppa_wr.
        for (const char* f : {"int_coppa", "int_coppa_eu", "int_coppa_wr"}) set(f, 0);
        if (c.child) set("int_coppa_wr", 1);
        set("int_unique_id_analytics_allowed", c.uniqueIdAllowed ? 1 : 0);
        tcf("IABTCF_PublisherConsent", c.pc ? std::optional<std::string>(c.pc) : std::nullopt);
        tcf("IABTCF_PublisherLegitimateInterests", c.li ? std::optional<std::string>(c.li) : std::nullopt);
        AdvertConsent::init();
        auto a = AdvertConsent::instance();
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->basicAdsSupported());
        EXPECT_EQ(a->storageSupported(), c.storage);
        EXPECT_EQ(a->createPersonalisedAdsSupported(), c.create);
        EXPECT_EQ(a->selectPersonalisedAdsSupported(), c.select);
        EXPECT_EQ(a->measureAdPerformanceSupported(), c.measure);
        // The list has ten entries whether the string is absent, shorter or longer.
        EXPECT_EQ(a->publisherConsent().size(), 10u);
    }
}

TEST_F(ConsentRightsTest, FlagsAreFixedAtCreationAndListsReplacedInMemory) {
    makeKit();
    set("str_country", "EU");
    for (const char* f : {"int_coppa", "int_coppa_eu", "int_coppa_wr"}) set(f, 0);
    AdvertConsent::init();
    auto a = AdvertConsent::instance();
    EXPECT_TRUE(a->gdprSupported());
    EXPECT_TRUE(a->ageToConsent());
    EXPECT_FALSE(a->allEnabled());
    set("int_coppa", 1);
    set("str_country", "US");
    EXPECT_TRUE(a->gdprSupported()) << "later changes of the table do not reach the flags";
    EXPECT_TRUE(a->ageToConsent());
    a->setPublisherConsent("1");
    a->setPublisherLegitimateInterest("1111111111");
    // Consent covers only purpose 1 here, so the right to measure comes from the list of
    // interests.
    EXPECT_TRUE(a->measureAdPerformanceSupported());
    a->setPublisherConsent("0");
    a->setPublisherLegitimateInterest("0");
    // A new string replaces the whole list and is not merged into it: after "0" nothing is left of
    // the earlier yes.
    EXPECT_FALSE(a->storageSupported());
    // A short string is filled up with no, here seven times; a long one is cut after the tenth
    // character.
    EXPECT_EQ(AdvertConsent::toList("111"), (std::vector<bool>{true, true, true, false, false, false, false, false, false, false}));
    EXPECT_EQ(AdvertConsent::toList(std::string(5000, '1')).size(), 10u);
}

TEST_F(ConsentRightsTest, MadeOnlyThroughInit) {
    EXPECT_FALSE(AdvertConsent::instance()) << "empty before the privacy forms close";
    try {
        // The constructor throws unless init() is at work, so FAIL() is reached only if an
        // instance could be made. An exception of another type is not caught here and fails the
        // test as well.
        AdvertConsent direct;
        FAIL() << "made directly";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Instantiate with init() first");
    }
}

// Every way through the form ends in one COMPLETED: no form offered, an update failure, a form that
// fails to load, a status other than the wanted one, an answered form, and an update or form load
// that never answers (after the bounded wait). Only a form on screen waits as long as the user.
TEST_F(ConsentRightsTest, EveryConsentFlowEndsInOneCompleted) {
    // control prepares the simulated form, wanted is the status handed to loadConsent(), and
    // formShows tells whether the user gets to see the form.
    struct Case {
        const char* name;
        std::function<void(SimConsentForm&)> control;
        int wanted;
        bool formShows;
    };
    const Case cases[] = {
        {"no form offered", [](SimConsentForm& f) { f.setFormOffered(false); }, 2, false},
        {"update failure", [](SimConsentForm& f) { f.setUpdateFailure(3); }, 2, false},
        {"form load failure", [](SimConsentForm& f) { f.setFormLoadFails(true); }, 2, false},
        {"status 2, wanted 3: loaded, not shown", [](SimConsentForm&) {}, 3, false},
        {"silent update", [](SimConsentForm& f) { f.setDelayMs(1e9); }, 2, false},
        {"shown and answered", [](SimConsentForm&) {}, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game::privacy::BootUp::resetForTests();
        makeKit();
        set("str_country", "EU");
        for (const char* f : {"int_coppa", "int_coppa_eu", "int_coppa_wr"}) set(f, 0);
        set("int_agree", rt::Value());
        auto& form = SimConsentForm::sim();
        // Each control changes only its own switch, so it relies on a form simulation that kept
        // nothing from earlier passes, and it has to run before loadConsent().
        c.control(form);
        completed_ = 0;
        AdvertConsent::init();
        // Added after init(), so that only what loadConsent() leads to is counted.
        count();
        AdvertConsent::instance()->loadConsent(c.wanted);
        EXPECT_EQ(completed_, 0) << "the answers come on the main loop";
        // One second more than the bounded wait, so that the silent update has time to run out.
        // The loop counts 1000/30 ms per frame and stops early at a form or a COMPLETED.
        double until = AdvertConsent::UPDATE_WAIT_MS + 1000;
        for (double t = 0; t < until && !form.formShowing() && completed_ == 0; t += 1000.0 / 30) driver_->runFrames(1);
        if (c.formShows) {
            ASSERT_TRUE(form.formShowing());
            // Dividing by 30 gives more frames than the wait needs, because a frame lasts about
            // 33.3 ms: a wait of 3000 ms would give 100 frames, or about 3333 ms.
            driver_->runFrames(int(AdvertConsent::UPDATE_WAIT_MS / 30));
            EXPECT_EQ(completed_, 0) << "a form on screen has no time limit";
            ASSERT_TRUE(form.answer(true));
            driver_->runFrames(20);
            EXPECT_EQ(get("int_agree"), 1);
            EXPECT_TRUE(AdvertConsent::instance()->storageSupported());
        }
        // Runs past the wait once more after the flow has ended, so that a timer left running
        // would show up as a second COMPLETED.
        driver_->runFrames(int(AdvertConsent::UPDATE_WAIT_MS / 30) + 30);
        EXPECT_EQ(completed_, 1);
    }
}

TEST_F(ConsentRightsTest, AnEuChildsConsentRequestIsTaggedUnderAge) {
    makeKit();
    set("str_country", "EU");
    set("int_coppa_eu", 1);
    AdvertConsent::init();
    AdvertConsent::instance()->loadConsent();
    // Stops the test if no request was made, since back() on an empty list is undefined. No frame
    // is run before this, so the request is recorded within loadConsent().
    ASSERT_FALSE(SimConsentForm::sim().requests().empty());
    EXPECT_TRUE(SimConsentForm::sim().requests().back().tagForUnderAgeOfConsent);
}

TEST_F(ConsentRightsTest, WithoutAdsCompletedComesInsideTheCalls) {
    makeKit();
    rt::services::SimAdNetwork::sim().setSupported(false);
    // Has to come before init(), because without ads the first COMPLETED is sent while the
    // instance is being created. No frames are run in this test, so both events must come from the
    // calls themselves.
    count();
    AdvertConsent::init();
    EXPECT_EQ(completed_, 1) << "inside the creation";
    AdvertConsent::instance()->loadConsent();
    EXPECT_EQ(completed_, 2);
    EXPECT_EQ(AdvertConsent::instance()->consentStatus(), -1);
}

}  // namespace
}  // namespace privacytest
