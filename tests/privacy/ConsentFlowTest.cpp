// The whole game with its consent service on loopback: the sample popups answered by real taps and
// the ad network's form accepted or rejected reach the title with one report and one
// CONSENT_ACQUIRE; a restart shows none and asks for no script; int_agree 0 asks again without
// popups; a service that refuses, answers 404 or stays silent gives the built-in values at once or at
// the 151st frame. Nothing that carries an identifier is requested before consent.
#include "game/privacy/AdvertConsent.h"
#include "game/privacy/ConsentReport.h"
#include "game/privacy/PrivacyPolicy.h"
#include "runtime/device/DeviceId.h"
#include "runtime/services/AdvertisingId.h"
#include "runtime/services/ConsentForm.h"
#include "runtime/services/PushNotifications.h"
#include "game/privacy/elements/VobGates.h"
#include "privacy/ConsentServiceFixture.h"
#include "support/LoopbackServer.h"

namespace privacytest {
namespace {

using game::privacy::PrivacyPolicy;
using testsupport::LoopbackServer;
using testsupport::Reply;

std::string sampleScript() { return sampleFile("consent.php"); }

// Both kinds of request go to /consent.php, so the helpers tell them apart by the query alone: one
// with application_id asks for the script, one without it is a report. The server lives as long as
// the fixture, so its record runs on over restart() until clearRequests().
class ConsentFlowTest : public ConsentServiceTest {
protected:
    bool shown(const std::string& path) { return driver().isShown(path); }
    // Runs one frame after the tap, so the next line of a test already sees what the tap changed.
    // The result is that of the tap itself; a path that could not be tapped gives false even
    // though the frame still runs.
    bool tapNow(const std::string& path) {
        bool ok = driver().tap(path);
        runFrames(1);
        return ok;
    }
    // Writes a picture only when the environment variable names a directory; otherwise it does
    // nothing, so no check may depend on it.
    void look(const std::string& name) {
        if (const char* dir = std::getenv("DENTIST_PRIVACY_SNAPSHOTS")) driver().snapshot(std::string(dir) + "/" + name);
    }
    // Tests for the instance first, because the waits poll this from the earliest frames, when
    // BootUp may not have been made yet. It turns true only with isInit, which is still false
    // while CONSENT_ACQUIRE is being dispatched.
    bool consented() { return BootUp::hasInstance() && BootUp::instance()->isInit(); }
    // A name that has no value comes back as a null Value, which is not the same as 0; the tests
    // use this to tell "not answered" from an answer of no.
    rt::Value val(const std::string& n) { return PrivacyPolicy::INS().getGlobalValue(n); }
    std::vector<testsupport::RecordedRequest> scriptRequests() {
        std::vector<testsupport::RecordedRequest> out;
        for (auto& r : server_.requestsTo("/consent.php"))
            if (r.hasQuery("application_id")) out.push_back(r);
        return out;
    }
    // The sample service: the script for a request that names the app, "ok" for a report, the
    // sample privacy text.
    void serveSample(const std::string& script) {
        // The script is captured by copy, since the handler stays on the server long after the
        // caller's string is gone. One handler serves both kinds of request because they share the
        // path.
        server_.on("GET", "/consent.php", [script](const testsupport::RecordedRequest& r) {
            return r.hasQuery("application_id") ? Reply::text(script) : Reply::text("ok");
        });
        server_.on("GET", "/privacy.mobile.html", Reply::text(sampleFile("privacy.mobile.html")));
    }
    std::vector<testsupport::RecordedRequest> reports() {
        std::vector<testsupport::RecordedRequest> out;
        for (auto& r : server_.requestsTo("/consent.php"))
            if (!r.hasQuery("application_id")) out.push_back(r);
        return out;
    }
    // Every identifier this install has: none may reach a server before consent.
    void expectNoIdentifierIn(const std::vector<testsupport::RecordedRequest>& requests) {
        // Call this once both identifiers exist: an empty one would be found at position 0 of each
        // request and fail the check.
        std::vector<std::string> ids = {rt::device::deviceUniqueId(), rt::services::SimAdvertisingId::sim().storedId()};
        for (const auto& r : requests) {
            // Path, body and query are joined into one text, so a single search per identifier
            // covers them, wherever the value was put.
            std::string all = r.path + r.body;
            for (const auto& [k, v] : r.query) all += " " + k + "=" + v;
            for (const auto& id : ids) EXPECT_EQ(all.find(id), std::string::npos) << r.path << " carries an identifier";
            // The script request is held to a stricter rule than the search for known values: any
            // parameter besides application_id and os fails, even one that carries something
            // harmless.
            if (r.hasQuery("application_id")) {
                for (const auto& [k, v] : r.query) EXPECT_TRUE(k == "application_id" || k == "os") << r.path << " " << k;
            }
        }
    }
    // Listens for CONSENT_ACQUIRE after the root and the ad wrapper: notes what they had done and
    // what the service had been asked by then.
    void watchConsent() {
        // Needs a BootUp instance, and has to be called after the other listeners were added,
        // because the notes are only meaningful if this one runs last.
        BootUp::instance()->addEventListener(BootUp::CONSENT_ACQUIRE, [this](rt::Event&) {
            ++acquired_;
            isInitInside_ = BootUp::instance()->isInit();
            adStartedBefore_ = rt::services::SimAdNetwork::sim().initialiseCalls() > 0;
            pushBefore_ = rt::services::SimPushNotifications::sim().isSetUp();
            // Takes a copy at the moment of consent. Requests made later may rightly carry
            // identifiers, so the check must not use the server's full record.
            beforeConsent_ = server_.requests();
        });
    }
    using BootUp = game::privacy::BootUp;
    int acquired_ = 0;
    // Each flag starts at the opposite of what the test expects, so a listener that never ran
    // makes the expectations fail instead of passing by default.
    bool isInitInside_ = true, adStartedBefore_ = false, pushBefore_ = false;
    std::vector<testsupport::RecordedRequest> beforeConsent_;
    LoopbackServer server_;
    // Prefix of the path to whatever popup is current; the element name and the button within it
    // follow, as in "agebtns20_age.mc.b1".
    static constexpr const char* P = "ctrlEU.curPopUp.";
};

// An adult answers the popups, then the ad network's form; accepted, the form gives all four rights,
// rejected none. One report, one CONSENT_ACQUIRE with the ad wrapper's listener first and isInit
// false inside; a later start goes straight to loading.
TEST_F(ConsentFlowTest, AnAdultAnswersThePopupsAndTheAdNetworksFormAndIsNotAskedAgain) {
    serveSample(sampleScript());
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "form accepted" : "form rejected");
        // The counts of one script request and one report below are per pass, so what the previous
        // pass left on the server has to go.
        server_.clearRequests();
        // A directory of its own makes the second pass a first run again. With the answers saved
        // by the first pass it would go straight to loading and show no popup.
        rt::storage::setDataDir(base_ / (accept ? "accept" : "reject"));
        beforeStart_ = [this] {
            game::GameMain::adUnitIds() = shelltest::testAdUnits();
            game::privacy::consentBaseAddress() = server_.baseUrl();
        };
        // Only this counter is reset between passes; the flags noted in the listener keep their
        // old values. A count of 1 is therefore what proves that the listener ran in this pass.
        acquired_ = 0;
        accept ? start() : restart();
        // One frame lets the root and the ad wrapper add their listeners, so that the one added
        // next comes after them.
        runFrames(1);
        watchConsent();
        ASSERT_TRUE(waitFor([&] { return shown(std::string(P) + "agebtns20_age.mc.b1"); })) << driver().dump();
        EXPECT_FALSE(consented()) << "play waits for the popups";
        EXPECT_FALSE(root().bar_content()->visible()) << "the loading bar hides when the script arrives";
        if (accept) look("popup_age.png");
        ASSERT_TRUE(tapNow(std::string(P) + "agebtns20_age.mc.b1"));  // 18+
        ASSERT_TRUE(tapNow(std::string(P) + "btn_next"));
        // An adult's age leads to the consent popup; a child's leads to the parents' task, as the
        // next test shows.
        ASSERT_TRUE(shown(std::string(P) + "btn_accept"));
        if (accept) look("popup_consent.png");
        ASSERT_TRUE(tapNow(std::string(P) + "btn_accept"));
        // The shadow behind the popups is taken off its parent when they close, so a missing
        // parent is the sign of closing.
        EXPECT_FALSE(PrivacyPolicy::INS().ctrl()->bgShadow()->parent()) << "the popups closed";

        auto& form = rt::services::SimConsentForm::sim();
        ASSERT_TRUE(waitFor([&] { return form.formShowing(); }, 60)) << "the script asks for the ad network's form";
        EXPECT_FALSE(consented()) << "play waits for the form";
        EXPECT_EQ(root().preloaderActive, rt::Value(1));
        if (accept) look("ad_consent_form.png");
        ASSERT_TRUE(form.answer(accept));
        // Answering the form does not finish the flow within the call, so frames have to run until
        // isInit is set.
        ASSERT_TRUE(waitFor([&] { return consented(); }, 60));
        EXPECT_EQ(acquired_, 1);
        EXPECT_FALSE(isInitInside_);
        EXPECT_TRUE(adStartedBefore_) << "the ad wrapper's listener runs first";
        EXPECT_TRUE(pushBefore_) << "then the root's, which makes the push client";
        // Looks at the copy taken inside the listener, which holds just what the service had been
        // asked up to consent.
        expectNoIdentifierIn(beforeConsent_);
        EXPECT_EQ(BootUp::instance()->trackingId(), rt::device::deviceUniqueId());
        EXPECT_EQ(BootUp::instance()->advertiserId(), rt::services::SimAdvertisingId::sim().storedId());
        // Identifiers are never written whole by the consent flow's own lines.
        for (const auto& line : log_.lines()) {
            // Other parts of the game log through the same sink, so only lines with one of these
            // five tags are judged. The tag is searched for anywhere in the line, as a level such
            // as "ERROR" can stand before it.
            bool own = false;
            for (const char* prefix : {"[BootUp] ", "[AdId] ", "[NPushNotification] ", "[AdvertConsent] ", "[CtrlEU] "})
                own = own || line.find(prefix) != std::string::npos;
            if (!own) continue;
            // The third string is the consent string of this pass's answer, which must stay out of
            // the log just like the two identifiers.
            for (const std::string& id : {rt::services::SimAdvertisingId::sim().storedId(), rt::device::deviceUniqueId(),
                                          std::string(accept ? "CQSIMULATED.ACCEPTALL" : "CQSIMULATED.REJECTALL")})
                EXPECT_EQ(line.find(id), std::string::npos) << line;
        }

        auto consent = game::privacy::AdvertConsent::instance();
        ASSERT_TRUE(consent);
        EXPECT_TRUE(consent->gdprSupported());
        // The country is EU and the age 18, so the rights come from the form's answer: accepting
        // gives all four and rejecting gives none.
        EXPECT_EQ(consent->storageSupported(), accept);
        EXPECT_EQ(consent->createPersonalisedAdsSupported(), accept);
        EXPECT_EQ(consent->selectPersonalisedAdsSupported(), accept);
        EXPECT_EQ(consent->measureAdPerformanceSupported(), accept);

        // The report travels on its own after consent, so it is waited for before the requests are
        // counted.
        ASSERT_TRUE(waitFor([&] { return reports().size() == 1; }));
        ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400));
        // The step on the title is looked at one frame after the root reaches frame 2, not on the
        // frame of arrival.
        runFrames(1);
        EXPECT_EQ(stepClass(), "HomeGameStep");
        EXPECT_EQ(acquired_, 1) << "once per run";

        auto script = scriptRequests();
        // An assertion and not an expectation, since the next line indexes the first element.
        ASSERT_EQ(script.size(), 1u);
        EXPECT_EQ(script[0].queryValue("os"), "AND");
        ASSERT_EQ(reports().size(), 1u);
        auto report = reports()[0];
        EXPECT_EQ(report.queryValue("int_agree"), "1");
        EXPECT_EQ(report.queryValue("int_age"), "18");
        EXPECT_EQ(report.queryValue("int_iba"), "1");
        EXPECT_EQ(report.queryValue("str_country"), "EU");
        // The value holds the two characters that separate query parameters. Sent unescaped it
        // would arrive as str_probe "a" plus a parameter b with "c", so getting "a&b=c" back
        // proves the escaping.
        EXPECT_EQ(report.queryValue("str_probe"), "a&b=c") << "escaped on the way";
        EXPECT_EQ(report.queryValue("int_callback"), "1");
        // This mark belongs to a consent opened with the Consent button on the title; the flow at
        // the start must not send it.
        EXPECT_FALSE(report.hasQuery("int_from_menu"));
        // The report went out with int_callback 1, and the flag falls back to 0 afterwards. It is
        // waited for because that need not have happened yet when the server has recorded the
        // request.
        ASSERT_TRUE(waitFor([&] { return val("int_callback") == rt::Value(0); }));

        // The data directory is still the one of this pass, so the saved answers are found again.
        restart();
        int formsBefore = form.formsShown();
        bool popupSeen = false;
        // The popup is looked for inside the condition, at each check, so one that opened and
        // closed again on the way would still be noticed. The controller may not exist at first,
        // hence the null test.
        ASSERT_TRUE(runUntil([&] {
            auto c = PrivacyPolicy::INS().ctrl();
            popupSeen = popupSeen || (c && c->popupShown());
            return root().currentFrame() == 2;
        }, 400));
        EXPECT_FALSE(popupSeen);
        EXPECT_EQ(form.formsShown(), formsBefore) << "the form answered before is not shown again";
        // The requests were not cleared before the restart, so 1 is the total of both starts and
        // the second one added none.
        EXPECT_EQ(scriptRequests().size(), 1u) << "a later start asks for no script";
        EXPECT_EQ(val("int_agree"), 1);
        EXPECT_EQ(val("str_country"), "EU");
        EXPECT_EQ(PrivacyPolicy::INS().btnMainConsent()->scaleX(), 1) << "the saved scale of the Consent button";
        EXPECT_EQ(game::privacy::AdvertConsent::instance()->storageSupported(), accept) << "the stored answer";
    }
}

TEST_F(ConsentFlowTest, AChildGoesToTheParentsTaskAndTwoWrongAnswersSetTheChildRules) {
    serveSample(sampleScript());
    startWith(server_.baseUrl());
    ASSERT_TRUE(waitFor([&] { return shown(std::string(P) + "agebtns20_age.mc.b12"); }));
    ASSERT_TRUE(tapNow(std::string(P) + "agebtns20_age.mc.b12"));  // 7
    ASSERT_TRUE(tapNow(std::string(P) + "btn_next"));
    ASSERT_TRUE(shown(std::string(P) + "prtask_task.mc.b0"));
    // The task object is needed for its right result, so that the loop below can avoid it on
    // purpose.
    auto task = std::dynamic_pointer_cast<game::privacy::VobParentsTask>(PrivacyPolicy::INS().ctrl()->element("prtask_task"));
    ASSERT_TRUE(task);
    look("popup_parents_flag.png");
    // Gives at most two wrong answers, and stops early if the forms close sooner, when there would
    // be no button left to tap.
    for (int round = 0; round < 2 && PrivacyPolicy::INS().formsClosedCount() == 0; ++round) {
        for (int i = 0; i < 6; ++i) {
            std::string b = std::string(P) + "prtask_task.mc.b" + std::to_string(i);
            auto tf = std::dynamic_pointer_cast<rt::TextField>(driver().find(b + ".txt"));
            // Taps the first button whose label is not the result. If the result were 12 and b0
            // read "12", b0 would be passed over and b1 tapped. The result is read again each
            // time, so a task that changes after a wrong answer is handled too; a button without a
            // label is skipped.
            if (tf && tf->text() != std::to_string(task->result)) {
                ASSERT_TRUE(tapNow(b));
                break;
            }
        }
        if (round == 0) look("popup_parents_flag_wrong.png");
    }
    ASSERT_TRUE(waitFor([&] { return consented(); }, 40));
    EXPECT_EQ(val("int_age"), 7);
    EXPECT_EQ(val("int_coppa"), 1);
    EXPECT_EQ(val("int_coppa_eu"), 1);
    EXPECT_EQ(val("int_iba"), 0);
    // Two wrong answers still count as an answered consent: int_agree is 1, while the child flags
    // are on and interest-based ads are off.
    EXPECT_EQ(val("int_agree"), 1);
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400));
}

TEST_F(ConsentFlowTest, AServiceThatRefusesOrAnswers404GivesTheBuiltInValuesAtOnce) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "refused" : "404");
        testsupport::ClosedPort closed;
        LoopbackServer server;
        server.on("GET", "/consent.php", Reply::empty(404));
        std::string base = kind == 0 ? closed.baseUrl() : server.baseUrl();
        // The address is copied into the function, because beforeStart_ is a member and outlives
        // the variables of this pass.
        beforeStart_ = [base] { game::privacy::consentBaseAddress() = base; };
        // Both passes share one data directory. The second still asks for a script because the
        // built-in values leave int_agree unset, which is checked below.
        kind == 0 ? start() : restart();
        ASSERT_TRUE(waitFor([&] { return consented(); }, 40));
        // Far below the 151 frames of the watchdog, so it was the failure itself that brought the
        // built-in values and not the time limit.
        EXPECT_LT(frames(), 40u);
        EXPECT_EQ(val("int_coppa"), 1);
        EXPECT_EQ(val("int_coppa_wr"), 1);
        EXPECT_EQ(val("int_skip_fundingchoice"), 1);
        EXPECT_TRUE(val("int_agree").is_null()) << "the next start asks again";
        EXPECT_FALSE(PrivacyPolicy::INS().ctrl()->popupShown());
        EXPECT_TRUE(log_.contains("ERROR [PrivacyPolice] loadPopupData: "));
        // Only the server that answers 404 can count requests; a refused connection leaves nothing
        // to look at.
        if (kind == 1) {
            EXPECT_TRUE(waitFor([&] { return server.requestsTo("/consent.php").size() == 2; }, 100))
                << "the script request, then the report";
        }
        ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400));
    }
}

TEST_F(ConsentFlowTest, ASilentServiceGivesTheBuiltInValuesAtThe151stFrame) {
    // The delay of 20 seconds is far longer than the frames run here, so the script cannot arrive
    // before the watchdog acts.
    server_.on("GET", "/consent.php", Reply::text(sampleScript()).withDelay(20000));
    startWith(server_.baseUrl());
    int at = 0;
    // Goes one frame at a time to catch the exact frame on which the forms close; 0 means not yet.
    // The limit of 200 leaves room beyond the expected 153.
    for (int i = 0; i < 200 && !at; ++i) {
        runFrames(1);
        if (PrivacyPolicy::INS().formsClosedCount() > 0) at = int(frames());
    }
    // The kit starts on the second frame; its watchdog counts from the next one.
    EXPECT_EQ(at, 2 + 151);
    EXPECT_FALSE(consented()) << "the advertising identifier comes after";
    ASSERT_TRUE(waitFor([&] { return consented(); }, 30));
    EXPECT_EQ(val("int_coppa"), 1);
    EXPECT_FALSE(PrivacyPolicy::INS().ctrl()->popupShown());
    // With the request gone, a late script cannot come in and replace the values already in use.
    EXPECT_EQ(rt::net::Http::instance().pending(), 0u) << "the request is dropped";
}

TEST_F(ConsentFlowTest, WithoutAnAddressNothingIsAskedAndPlayGoesOn) {
    startWith("");
    // The kit starts on the second frame, so two frames are just enough for the forms to have
    // closed once.
    runFrames(2);
    EXPECT_EQ(PrivacyPolicy::INS().formsClosedCount(), 1) << "the built-in values on the kit's first frame";
    ASSERT_TRUE(runUntil([&] { return consented(); }, 30));
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_TRUE(log_.contains("[PrivacyPolicy] no consent service address: the built-in script"));
}

// A first-run script that shows no popup and never closes the consent flow would hold play for
// ever: the built-in values take over.
TEST_F(ConsentFlowTest, AScriptThatNeitherShowsAPopupNorClosesGetsTheBuiltInValues) {
    // Without goto=game and without a popup, nothing in this script can end the flow.
    serveSample("onStart:'int_iba=1; str_country=str_EU;'");
    startWith(server_.baseUrl());
    ASSERT_TRUE(waitFor([&] { return consented(); }, 60));
    EXPECT_EQ(val("int_coppa"), 1);
    // The script had set int_iba to 1, so a false here shows that the built-in values replaced
    // what it left behind.
    EXPECT_FALSE(BootUp::instance()->isIBA());
    EXPECT_TRUE(log_.contains("the script shows no popup and does not close the consent flow"));
}

// An adult in the EU whom no consent form asks: the rights follow the popups' interest-based-ads
// answer, all four only for int_iba 1; a limited ad tracking turns int_iba 1 into 0 first.
TEST_F(ConsentFlowTest, PublisherConsentInMemoryFollowsTheInterestBasedAdsAnswer) {
    // One run of the game per case: iba goes into the script, limitTracking into the device,
    // rights is expected of all four consent rights and isIBA of BootUp.
    struct Case {
        const char* name;
        int iba;
        bool limitTracking;
        bool rights, isIBA;
    };
    const Case cases[] = {
        {"int_iba 1", 1, false, true, true},
        {"int_iba 2: not a yes", 2, false, false, false},
        {"int_iba 0", 0, false, false, false},
        {"int_iba 1, tracking limited", 1, true, false, false},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.clearRequests();
        // The three child flags at 0 make an adult, int_fundingchoice=0 keeps the ad network's
        // form away, int_callback=1 asks for the report and goto=game closes the flow. What is
        // left to decide the rights is int_iba and the tracking limit.
        serveSample("onStart:'int_agree=1; int_callback=1; int_iba=" + std::to_string(c.iba) +
                    "; int_coppa=0; int_coppa_eu=0; int_coppa_wr=0; str_country=str_EU; int_fundingchoice=0; goto=game;'");
        // The case's name is also its data directory, so names must differ; a shared one would let
        // the saved answer of one case decide the next.
        rt::storage::setDataDir(base_ / c.name);
        // The case is copied, as the stored function must not refer to the loop's variable. The
        // tracking limit has to be set before the start, because the flow reads it while deciding
        // int_iba.
        beforeStart_ = [this, c] {
            game::privacy::consentBaseAddress() = server_.baseUrl();
            rt::services::SimAdvertisingId::sim().setLimitAdTracking(c.limitTracking);
        };
        first ? start() : restart();
        first = false;
        ASSERT_TRUE(waitFor([&] { return consented(); }, 60));
        auto consent = game::privacy::AdvertConsent::instance();
        EXPECT_EQ(BootUp::instance()->isIBA(), c.isIBA);
        EXPECT_EQ(consent->storageSupported(), c.rights);
        EXPECT_EQ(consent->createPersonalisedAdsSupported(), c.rights);
        EXPECT_EQ(consent->selectPersonalisedAdsSupported(), c.rights);
        EXPECT_EQ(consent->measureAdPerformanceSupported(), c.rights);
        ASSERT_TRUE(waitFor([&] { return reports().size() == 1; }));
        // A limit turns the reported value into 0, while an answer of 2 is reported as 2 although
        // it does not count as a yes. So the four cases send 1, 2, 0 and 0.
        EXPECT_EQ(reports()[0].queryValue("int_iba"), c.isIBA ? "1" : (c.limitTracking ? "0" : std::to_string(c.iba)));
    }
}

// The kit's debug switches: a debug script replaces the service's answer; "always ask" ignores the
// saved answers, so a later start asks again.
TEST_F(ConsentFlowTest, DebugScriptAndAlwaysAsk) {
    serveSample(sampleScript());
    beforeStart_ = [this] {
        game::privacy::consentBaseAddress() = server_.baseUrl();
        auto& kit = PrivacyPolicy::INS();
        // Names another country than the sample script does, so str_country tells which of the two
        // was run.
        kit.DEBUG_POPUPS_DATA = "onStart:'int_agree=1; int_iba=0; str_country=str_US; int_fundingchoice=0; goto=game;'";
        kit.DEBUG_POPUP_ALWAYS_ASK_AGE = 1;
    };
    start();
    ASSERT_TRUE(waitFor([&] { return consented(); }, 60));
    EXPECT_EQ(val("str_country"), "US") << "the debug script, not the service's";
    EXPECT_FALSE(PrivacyPolicy::INS().ctrl()->popupShown());
    restart();
    ASSERT_TRUE(waitFor([&] { return consented(); }, 60));
    // One request per start: the debug script replaces the answer but does not stop the request.
    // Since int_agree 1 was saved, the second request comes from the "always ask" switch.
    EXPECT_EQ(scriptRequests().size(), 2u) << "the saved answer is ignored: the script is asked for again";
}

// A script that answers int_agree 0: the next start asks for the script again and shows no popup.
TEST_F(ConsentFlowTest, AgreeZeroAsksForTheScriptAgainWithoutPopups) {
    serveSample("onStart:'int_agree=0; int_fundingchoice=0; int_iba=0; goto=game;'");
    startWith(server_.baseUrl());
    ASSERT_TRUE(waitFor([&] { return consented(); }, 60));
    EXPECT_EQ(val("int_agree"), 0);
    beforeStart_ = [this] { game::privacy::consentBaseAddress() = server_.baseUrl(); };
    restart();
    bool popupSeen = false;
    ASSERT_TRUE(waitFor([&] {
        auto c = PrivacyPolicy::INS().ctrl();
        popupSeen = popupSeen || (c && c->popupShown());
        // Both conditions are needed so that the wait covers the script's close as well; consent
        // alone does not show that the script has been run on this start.
        return consented() && PrivacyPolicy::INS().formsClosedCount() == 1;
    }, 60));
    EXPECT_FALSE(popupSeen);
    EXPECT_EQ(scriptRequests().size(), 2u);
    EXPECT_TRUE(log_.contains("[BootUp] ALREADY REQUESTED IFDA, WAIT MORE")) << "the script's close comes second";
}

}  // namespace
}  // namespace privacytest

namespace privacytest {
namespace {

// The Consent button on the title reopens the ad network's form (it is shown only where consent was
// obtained before); a changed answer reaches the rights and the summary.
TEST_F(ConsentFlowTest, TheConsentButtonReopensTheAdNetworksForm) {
    serveSample(sampleScript());
    startWith(server_.baseUrl());
    ASSERT_TRUE(waitFor([&] { return shown(std::string(P) + "agebtns20_age.mc.b1"); }));
    ASSERT_TRUE(tapNow(std::string(P) + "agebtns20_age.mc.b1"));
    ASSERT_TRUE(tapNow(std::string(P) + "btn_next"));
    ASSERT_TRUE(tapNow(std::string(P) + "btn_accept"));
    auto& form = rt::services::SimConsentForm::sim();
    ASSERT_TRUE(waitFor([&] { return form.formShowing(); }, 60));
    ASSERT_TRUE(form.answer(true));
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 600));
    // Gives the cover over the title up to 90 frames to go before the picture and the tap. The
    // result is not asserted.
    runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
    // Establishes that the right is on first, so that finding it off after the second answer is a
    // real change.
    EXPECT_TRUE(game::privacy::AdvertConsent::instance()->selectPersonalisedAdsSupported());

    const std::string consentBtn = "privacyTxt.btnConfigMc.menu.btnCns.btnMainConsent";
    ASSERT_TRUE(shown(consentBtn)) << "the script made the Consent button visible";
    look("title_with_settings.png");
    ASSERT_TRUE(tapNow(consentBtn));
    EXPECT_EQ(val("int_from_menu"), 1);
    ASSERT_TRUE(waitFor([&] { return form.formShowing(); }, 60)) << "consent was obtained: the form can change it";
    ASSERT_TRUE(form.answer(false));
    // isInit is already true from the first answer, so it cannot tell when the second one has been
    // dealt with; the log line marks that end.
    ASSERT_TRUE(waitFor([&] { return log_.contains("END RESUME"); }, 60));
    EXPECT_TRUE(log_.contains("RESUME CONSENT BUTTON"));
    auto consent = game::privacy::AdvertConsent::instance();
    EXPECT_FALSE(consent->storageSupported());
    EXPECT_FALSE(consent->selectPersonalisedAdsSupported());
    EXPECT_EQ(acquired_, 0) << "no second CONSENT_ACQUIRE";
    EXPECT_TRUE(BootUp::instance()->isInit());
}

}  // namespace
}  // namespace privacytest
