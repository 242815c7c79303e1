// The facade: one start, the two gates as timelines, the keys with the list open and closed, the
// banner's 100 ms build and the events it dispatches.
#include "publisher/PublisherFixture.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"
#include "runtime/services/Reachability.h"

namespace publishertest {
namespace {

using P = PublisherService;

// Requests made before the start must leave no trace: init() only prepares, and inited() stays
// false until initByEvent() runs. Showing the list, showing the interstitial and a network change
// are tried in between because each of them can send something once started.
TEST_F(PublisherTest, StartsOnceAndNothingGoesOutBeforeTheStart) {
    consent(allRights());
    VobRelix::setServiceAddressForTests(service_.baseUrl());
    VobRelix::init(root_, kKey);
    VobRelix::showMoreGamesApp(root_);
    VobRelix::showInterstitialAds(root_);
    VobRelix::hndNewWork();
    EXPECT_FALSE(VobRelix::inited());
    EXPECT_EQ(service_.server().requestCount(), 0u) << "nothing before the start";

    // The start event may come repeatedly. The single authentication counted below shows that the
    // later four calls do nothing.
    for (int i = 0; i < 5; ++i) VobRelix::initByEvent();
    settle();
    EXPECT_TRUE(VobRelix::inited());
    EXPECT_EQ(count(P::AUTH), 1u);
    EXPECT_EQ(VobRelix::getAuthLoaded(), 1);
    EXPECT_EQ(VobRelix::master_id(), 7);
    EXPECT_TRUE(VobRelix::moreGamesEnable);
    EXPECT_EQ(VobRelix::moreGameListloaded(), 1) << "an accepted authentication closes the fetch gate";
    ASSERT_NE(VobRelix::moreGamesApp(), nullptr);
    EXPECT_EQ(VobRelix::moreGamesApp()->viewList().size(), 12u);
    EXPECT_FALSE(VobRelix::interstitialAds()->DATA().is_null());
    EXPECT_EQ(VobRelix::banner().nextCampaign()["games"].size(), 3u);
    // Entries are campaign and game ids joined by an underscore and separated by commas. Twelve
    // characters cover the whole first entry, 50_500, the comma and most of the second, so order
    // and format are checked without fixing the rest of the list.
    EXPECT_EQ(VobRelix::moreGamesAppList().substr(0, 12), "50_500,51_50");
}

TEST_F(PublisherTest, NoServiceAddressOrNoKeyStartsOfflineAndLogsItOnce) {
    // Pass 0 has a good key but no address, pass 1 an address but a malformed key. Either lack
    // alone must be enough to keep the facade offline.
    for (int kind = 0; kind < 2; ++kind) {
        // The facade's state is static, so without this reset the second pass would find it
        // already started. Clearing the log keeps the count of one "started offline" line a count
        // for this pass.
        resetStatics();
        log_.clear();
        consent(allRights());
        VobRelix::setServiceAddressForTests(kind == 0 ? "" : service_.baseUrl());
        VobRelix::init(root_, kind == 0 ? kKey : "not-a-key");
        for (int i = 0; i < 3; ++i) VobRelix::initByEvent();
        VobRelix::hndNewWork();
        runMs(2000);
        VobRelix::showMoreGamesApp(root_);
        VobRelix::show("horizontal", 0, 0, 100, 50, root_, 0, 0, 100, 50);
        runMs(200);
        EXPECT_TRUE(VobRelix::inited()) << kind;
        // The test server cannot see a request sent to some other address, so the client's own
        // queue is checked as well.
        EXPECT_EQ(rt::net::Http::instance().pending(), 0u) << kind;
        EXPECT_EQ(logged("started offline"), 1) << kind;
    }
    EXPECT_EQ(service_.server().requestCount(), 0u);
}

// Network changes 5 s and 7 s after an authentication request: only the second sends one.
TEST_F(PublisherTest, TheAuthenticationGateReopensSixSecondsAfterItsRequest) {
    consent(allRights());
    start();
    settle();
    // Taken after settle(), so the request is slightly older than this moment. The first check
    // relies on settling taking well under the one second that separates 5 s from the gate's 6 s.
    const double sent = now();
    runMs(5000 - (now() - sent));
    VobRelix::hndNewWork();
    settle();
    EXPECT_EQ(count(P::AUTH), 1u) << "5 s after the request";
    runMs(2000);
    VobRelix::hndNewWork();
    settle();
    EXPECT_EQ(count(P::AUTH), 2u) << "7 s after the request";
    EXPECT_EQ(VobRelix::getAuthLoaded(), 1) << "the second answer was applied";

    // The runtime's own network notice reaches the gate the same way: here the notice of the
    // network coming back (while it is down a request fails without reaching the service).
    rt::services::SimReachability::sim().setReachable(false);
    // Counted from the second request, 6100 ms take the gate past its six seconds, so the notice
    // of the network's return finds it open and can send the third authentication.
    runMs(6100);
    rt::services::SimReachability::sim().setReachable(true);
    runMs(100);
    settle();
    EXPECT_EQ(count(P::AUTH), 3u);
}

// An answer taken after its request's timer fired used to leave the gate shut for good.
TEST_F(PublisherTest, AnAnswerAfterSixSecondsStillLetsTheGateReopen) {
    consent(allRights());
    // The service receives the request but keeps its answer back, so the gate's timer can fire
    // while the request is still under way.
    service_.server().holdReplies();
    start();
    runMs(6500);
    EXPECT_EQ(VobRelix::getAuthLoaded(), 0) << "the timer reopened the gate";
    service_.server().releaseReplies();
    settle();
    EXPECT_EQ(VobRelix::getAuthLoaded(), 1);
    EXPECT_EQ(VobRelix::master_id(), 7) << "the late answer is applied";
    VobRelix::hndNewWork();
    // Applying the late answer shuts the gate again, from 0 to 1, and starts a new wait. The
    // network change just before therefore sends nothing, although the request itself is more than
    // six seconds old.
    EXPECT_EQ(count(P::AUTH), 1u) << "right after the answer the gate is shut";
    runMs(6100);
    VobRelix::hndNewWork();
    settle();
    EXPECT_EQ(count(P::AUTH), 2u) << "6 s after the late answer it is open again";
}

TEST_F(PublisherTest, TwoAnswersInFlightTheSecondIsDropped) {
    consent(allRights());
    service_.server().holdReplies();
    start();
    runMs(6100);
    // The first answer is still held when the timer reopens the gate, so this network change sends
    // a second authentication beside the first.
    VobRelix::hndNewWork();
    EXPECT_EQ(inFlight(), 2u);
    service_.answer(P::AUTH, Reply::json(R"({"success":true,"master_id":9,"banners":{"total":0,"games":[]},)"
                                         R"("moreapps":{"total":0,"games":[]},"interstitials":{"games":[]}})"));
    service_.server().releaseReplies();
    settle();
    // Only one of the two answers may be applied. The other is logged and discarded, and the gate
    // ends up shut as after a single answer.
    EXPECT_EQ(logged("authentication answer dropped"), 1);
    EXPECT_EQ(VobRelix::getAuthLoaded(), 1);
}

// The list within and after 1.5 s of the start, while no authentication answer has come.
TEST_F(PublisherTest, TheListIsFetchedAtMostOncePerOneAndAHalfSecondsUntilOneArrives) {
    consent(allRights());
    service_.server().holdReplies();
    start();
    ASSERT_EQ(inFlight(), 1u) << "the authentication, held";
    runMs(1000);
    VobRelix::showMoreGamesApp(root_);
    EXPECT_EQ(inFlight(), 1u) << "within 1.5 s of the start";
    runMs(600);
    VobRelix::showMoreGamesApp(root_);
    EXPECT_EQ(inFlight(), 2u) << "after 1.5 s";
    runMs(1000);
    VobRelix::showMoreGamesApp(root_);
    EXPECT_EQ(inFlight(), 2u) << "within 1.5 s of that request";
    EXPECT_FALSE(VobRelix::moreGamesOpen()) << "no list yet";

    // A list answer without games leaves the gate to its timer.
    service_.answer(P::LIST, Reply::json(R"({"total":3})"));
    // The authentication has to fail here: an accepted one would bring a list of its own and close
    // the fetch gate, and the list's timer could no longer be observed.
    service_.answer(P::AUTH, Reply::empty(500));
    service_.server().releaseReplies();
    settle();
    // The list answer had a total but no games, so it does not count as loaded. -1 is what the
    // gate shows while it waits for its timer, as opposed to the 1 of an accepted list.
    EXPECT_EQ(VobRelix::moreGameListloaded(), -1);
    EXPECT_EQ(count(P::LIST), 1u);
    // With the 1000 ms before, the last list request is now about 1600 ms old, just past the 1.5 s
    // limit, so the next show may ask again.
    runMs(600);
    VobRelix::showMoreGamesApp(root_);
    EXPECT_EQ(inFlight(), 1u);
    EXPECT_EQ(logged("VobRelix.getMoreApps: "), 1);

    // A list with games closes it for good and opens the list.
    service_.answer(P::LIST, Reply::json(PublisherService::sample("list.json")));
    settle();
    EXPECT_EQ(VobRelix::moreGameListloaded(), 1);
    EXPECT_FALSE(VobRelix::moreGamesEnable) << "a list answer does not enable the list by itself";
    // Twice the gate's 1.5 s: a gate that only waited for its timer would be open by now. The
    // count staying at 2 shows that the accepted list closed it.
    runMs(3000);
    VobRelix::showMoreGamesApp(root_);
    settle();
    EXPECT_EQ(count(P::LIST), 2u);
}

TEST_F(PublisherTest, BackAndMenuCloseAnOpenListAndGoNoFurther) {
    consent(allRights());
    start();
    settle();
    int seenByLater = 0, dismissed = 0;
    bool prevented = false;
    // Stands for whatever listens to keys behind the facade. It also notes whether the key's
    // default action had been stopped by the time the event reached it.
    root_->stage()->addEventListener(rt::KeyboardEvent::KEY_DOWN, [&](rt::Event& e) {
        ++seenByLater;
        prevented = e.isDefaultPrevented();
    });
    VobRelix::DISPACHER().addEventListener(VobRelix::MOREAPPS_DISMISSED, [&](rt::Event&) { ++dismissed; });
    for (unsigned key : {rt::Keyboard::BACK, rt::Keyboard::MENU}) {
        // Both counters start again for each key, so the expected ones below hold for BACK and for
        // MENU separately.
        seenByLater = dismissed = 0;
        VobRelix::showMoreGamesApp(root_);
        ASSERT_TRUE(VobRelix::moreGamesOpen()) << key;
        driver_->key(key);
        EXPECT_FALSE(VobRelix::moreGamesOpen()) << key;
        EXPECT_EQ(dismissed, 1) << key;
        EXPECT_EQ(seenByLater, 0) << "the leave dialog does not see the key " << key;
        // The same key again, now with the list closed: it must pass on to later listeners and
        // must not announce a second dismissal.
        driver_->key(key);
        EXPECT_EQ(seenByLater, 1) << "with the list closed the key goes on " << key;
        EXPECT_EQ(dismissed, 1) << key;
        // With the list closed, BACK still arrives with its default stopped, while MENU arrives
        // untouched.
        EXPECT_EQ(prevented, key == rt::Keyboard::BACK) << "back's default is always stopped";
    }
    settle();
    EXPECT_EQ(count(P::MORE_IMPRESSION), 2u) << "each opening reports an impression";
}

TEST_F(PublisherTest, ShowBuildsTheWaitingCampaignAfterAHundredMillisecondsThenAsksForTheNext) {
    consent(allRights());
    start();
    settle();
    auto holder = std::make_shared<rt::MovieClip>();
    root_->addChild(holder);
    VobRelix::show("horizontal", 10, 20, 300, 100, holder, 1, 2, 290, 90);
    // show() only notes what to build. Neither the banner nor the request for the next campaign
    // may happen before the 100 ms have passed.
    EXPECT_FALSE(VobRelix::banner().isBuilt());
    EXPECT_EQ(count(P::CAMPAIGN), 0u);
    runMs(150);
    settle();
    ASSERT_TRUE(VobRelix::banner().isBuilt());
    EXPECT_EQ(VobRelix::banner().builtVersion(), 2);
    // Game 300 came with the authentication answer and was already waiting. The campaign answer,
    // which starts with game 303, takes the waiting place and does not replace the banner on
    // screen.
    EXPECT_EQ(VobRelix::banner().currentCampaign()["games"][0]["game_id"], "300");
    EXPECT_EQ(VobRelix::params().key, kKey);
    // 290 is the ninth argument of show(), the container's width, not the 300 given before the
    // holder.
    EXPECT_EQ(VobRelix::params().cont_width, 290);
    EXPECT_EQ(count(P::CAMPAIGN), 1u);
    EXPECT_EQ(VobRelix::banner().nextCampaign()["games"][0]["game_id"], "303") << "the answer waits for the next show";
    EXPECT_FALSE(VobRelix::hide());
    EXPECT_FALSE(VobRelix::banner().isBuilt());

    // A holder gone before the 100 ms have passed gets nothing; the next campaign is asked all the same.
    auto gone = std::make_shared<rt::MovieClip>();
    VobRelix::show("vertical", 0, 0, 100, 300, gone, 0, 0, 100, 300);
    // The holder was not added to root_, so this was the last reference outside the facade. The
    // pending build must not keep its holder alive.
    gone.reset();
    runMs(150);
    settle();
    EXPECT_FALSE(VobRelix::banner().isBuilt());
    EXPECT_EQ(count(P::CAMPAIGN), 2u);
}

TEST_F(PublisherTest, TheInterstitialIsAnnouncedAndReportedOnlyWithData) {
    consent(allRights());
    int displayed = 0;
    VobRelix::DISPACHER().addEventListener(VobRelix::INTERSTITIAL_DISPLAYED, [&](rt::Event&) { ++displayed; });
    // Set before start(), so that the first authentication is refused. Its master_id does not make
    // it an accepted answer, and no interstitial data comes with it.
    service_.answer(P::AUTH, Reply::json(R"({"success":false,"master_id":3})"));
    start();
    settle();
    VobRelix::showInterstitialAds(root_);
    settle();
    EXPECT_EQ(displayed, 0);
    EXPECT_EQ(count(P::INTERSTITIAL_IMPRESSION), 0u);

    service_.answer(P::AUTH, Reply::json(PublisherService::sample("auth.json")));
    // The authentication gate must reopen before the network change can fetch the good answer.
    runMs(6100);
    VobRelix::hndNewWork();
    settle();
    VobRelix::showInterstitialAds(root_);
    // Checked before settle(): the event is dispatched within the call itself, while the
    // impression below has to travel to the service first.
    EXPECT_EQ(displayed, 1);
    settle();
    EXPECT_EQ(count(P::INTERSTITIAL_IMPRESSION), 1u);
    // The earlier call without data is not counted as a showing.
    EXPECT_EQ(VobRelix::interstitialAds()->showCount(), 1);
}

TEST_F(PublisherTest, ARowTappedIsAnnouncedOpenedAndReported) {
    consent(allRights());
    start();
    settle();
    std::vector<std::string> order;
    // Records how many addresses had been opened when the event came, so that the order of
    // announcing and opening can be checked afterwards.
    VobRelix::DISPACHER().addEventListener(VobRelix::MOREAPPS_CLICKED, [&](rt::Event&) {
        order.push_back("clicked, opened " + std::to_string(rt::device::openedUrls().size()));
    });
    // Rows count from 0. The list starts at 50_500, so row 2 is campaign 52 with game 502, the ids
    // expected in the click report.
    VobRelix::moreGamesApp()->click(2);
    settle();
    EXPECT_EQ(order, std::vector<std::string>{"clicked, opened 0"}) << "announced before the store opens";
    ASSERT_EQ(rt::device::openedUrls().size(), 1u);
    EXPECT_EQ(rt::device::openedUrls()[0], "market://details?id=com.example.more2");
    EXPECT_EQ(params(last(P::MORE_CLICK)),
              "id_campaign=52\ngame_id=502\nmaster_id=7\ndevice_id=" + std::string(kTracking) + "\n");
}

TEST_F(PublisherTest, TheDeactivateAndActivateNoticesAreFollowed) {
    consent(allRights());
    start();
    runMs(100);
    auto& app = rt::device::NativeApplication::instance();
    // The notice is only queued here. It takes effect on a later frame, hence the run before each
    // check.
    app.queueDeactivate();
    runMs(100);
    EXPECT_TRUE(VobRelix::appDeactivatedNow());
    app.queueActivate();
    runMs(100);
    EXPECT_FALSE(VobRelix::appDeactivatedNow());
}

}  // namespace
}  // namespace publishertest
