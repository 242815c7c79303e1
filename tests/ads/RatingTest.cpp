// The rating prompt by installer store, its per-version store, the busy flag around a review sheet,
// the rating choice, an unsupported service and a damaged store; the rate-us button's cases.
#include "ads/AdsFixture.h"

#include "game/ads/RateBoxExample.h"
#include "game/ads/RateUsBtn.h"
#include "runtime/device/AppInfo.h"
#include "runtime/services/RatingService.h"

namespace adstest {
namespace {

namespace fs = std::filesystem;

using game::ads::RateBoxExample;
using rt::device::InstallerStore;
using rt::services::SimRatingService;

// The one simulated rating service, shared by the cases here and by the game under test. Its
// counters are read as differences in ask(), so totals from earlier calls do not matter.
SimRatingService& rating() { return SimRatingService::sim(); }

class RatingTest : public AdsTest {
protected:
    // The settings go in through beforeStart_ because the store and the review support must be in
    // place before the game builds its prompt. They are captured by value: the closure is kept in
    // the fixture and outlives this call.
    void startOn(InstallerStore store, bool inAppReview = true) {
        beforeStart_ = [store, inAppReview] {
            game::GameMain::adUnitIds() = shelltest::testAdUnits();
            rating().setInstallerStore(store);
            rating().setInAppReviewSupported(inAppReview);
        };
        // The first call in a test starts the game; a later one finds root_ set and restarts it,
        // so a test can loop over stores or languages.
        if (root_)
            restart();
        else
            start();
        runFrames(2);
    }
    // Needs a started game whose rateBox exists; without ads there is none, and this must not be
    // called.
    RateBoxExample& box() { return *root().rateBox; }
    // One call: 'R' for the store's review sheet, 'L' for the service's own dialog; answered.
    char ask() {
        // Taken before the call: the answer comes from which of the two counts has risen
        // afterwards.
        const int reviews = rating().reviewRequests(), dialogs = rating().dialogsShown();
        box().showRatingDialog();
        // Whatever opened is answered at once, so nothing is left up for the next call. Later is
        // an answer that does not rate.
        if (rating().reviewShowing()) rating().completeReview();
        if (rating().dialogShowing()) rating().answerDialog(SimRatingService::Answer::Later);
        runFrames(1);
        // A review request wins over a dialog; '-' means that neither count moved.
        if (rating().reviewRequests() > reviews) return 'R';
        return rating().dialogsShown() > dialogs ? 'L' : '-';
    }
};

// Five calls per store, written as letters. Google Play gives "RRLLL": two review sheets, then the
// service's dialog. Its limit already reads T after the first request, yet no event goes out; the
// App Store reaches its limit at the fourth request and announces it once.
TEST_F(RatingTest, ReviewOrDialogByStore) {
    struct Case {
        const char* what;
        InstallerStore store;
        bool inAppReview;
        std::string calls;   // what each of five calls shows
        std::string limit;   // isRatingControllerLimitReached before the first and after each call
        int limitEvents;
    } cases[] = {
        {"Google Play", InstallerStore::GooglePlay, true, "RRLLL", "FTTTTT", 0},
        {"App Store", InstallerStore::AppStore, true, "RRRRL", "FFFFTT", 1},
        {"Amazon", InstallerStore::Amazon, true, "LLLLL", "FFFFFF", 0},
        {"unknown store", InstallerStore::Unknown, true, "RRLLL", "FFFFFF", 0},
        {"another store", InstallerStore::Other, true, "LLLLL", "FFFFFF", 0},
        {"no in-app review", InstallerStore::GooglePlay, false, "LLLLL", "FFFFFF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // The request counter lives on disk, so the folder is emptied before the start; otherwise
        // a case would begin with the count of the one before it. The error_code form reports a
        // failure without throwing.
        fs::remove_all(base_ / "data", ec);
        startOn(c.store, c.inAppReview);
        int limitEvents = 0;
        // Added after startOn, since a restart brings a new root and with it another prompt.
        box().addEventListener(RateBoxExample::REVIEW_LIMIT_REACHED, [&](rt::Event&) { ++limitEvents; });
        // Begins with the state before any call, so the string ends up one letter longer than the
        // calls.
        std::string calls, limit(1, box().isRatingControllerLimitReached() ? 'T' : 'F');
        for (int i = 0; i < 5; ++i) {
            calls += ask();
            limit += box().isRatingControllerLimitReached() ? 'T' : 'F';
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(limit, c.limit);
        EXPECT_EQ(limitEvents, c.limitEvents);
        // The stored counter counts review sheets and not dialogs: 2 for Google Play, 4 for the
        // App Store, 0 for Amazon.
        const int reviews = static_cast<int>(std::count(c.calls.begin(), c.calls.end(), 'R'));
        EXPECT_EQ(rt::SharedObject::getLocal(RateBoxExample::storeName())->data()["reviewControllerCounter"], reviews);
    }
}

// The store is per version: a new version starts with no requests and no rating.
TEST_F(RatingTest, ANewVersionStartsAgain) {
    startOn(InstallerStore::GooglePlay);
    EXPECT_EQ(ask(), 'R');
    // The second request uses up Google Play's review sheets, so the third call brings the dialog,
    // which is where a Rate answer can be given.
    box().showRatingDialog();
    rating().completeReview();
    box().showRatingDialog();
    ASSERT_TRUE(rating().dialogShowing());
    rating().answerDialog(SimRatingService::Answer::Rate);
    runFrames(1);
    EXPECT_TRUE(box().didRateCurrentVersion());
    auto info = rt::device::appInfo();
    // The name is kept before the version changes, because storeName() follows the current app
    // info.
    const std::string oldStore = RateBoxExample::storeName();
    info.version = info.version + ".1";
    // Set before the restart, so the new prompt opens the store of the new version. The old store
    // stays on disk, which makes the zero counter below a matter of the name and not of a
    // deletion.
    rt::device::setAppInfo(info);
    restart();
    runFrames(2);
    EXPECT_NE(RateBoxExample::storeName(), oldStore);
    EXPECT_FALSE(box().didRateCurrentVersion());
    EXPECT_EQ(box().reviewControllerCounter(), 0);
    EXPECT_EQ(ask(), 'R');
}

// "didRate" goes out before the choice is written; the store then holds 1.
TEST_F(RatingTest, RatingIsAnnouncedThenStored) {
    // Amazon goes straight to the dialog, with no review sheets to get through first.
    startOn(InstallerStore::Amazon);
    std::vector<bool> ratedDuringEvent;
    box().addEventListener(RateBoxExample::DID_RATE,
                           [&](rt::Event&) { ratedDuringEvent.push_back(box().didRateCurrentVersion()); });
    box().showRatingDialog();
    ASSERT_TRUE(rating().answerDialog(SimRatingService::Answer::Rate));
    runFrames(1);
    // One entry shows that the event came once; its value false shows that the handler still saw
    // the version as unrated.
    EXPECT_EQ(ratedDuringEvent, std::vector<bool>{false});
    EXPECT_EQ(rt::SharedObject::getLocal(RateBoxExample::storeName())->data()["didRate"], 1);
    EXPECT_TRUE(box().didRateCurrentVersion());
}

// The busy flag is held while the review sheet is up: released when it completes, at the latest
// 10 s after the request; a flag someone else holds is left to them.
TEST_F(RatingTest, BusyFlagFollowsTheReviewSheet) {
    // The App Store allows four review sheets, so the three requests below all bring a sheet and
    // none falls to the dialog.
    startOn(InstallerStore::AppStore);
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400));
    // Cleared by hand so that the prompt finds the flag free and takes it itself.
    root().preloaderActive = 0;
    box().showRatingDialog();
    EXPECT_EQ(root().preloaderActive, rt::Value(1));
    runMs(3000);
    EXPECT_EQ(root().preloaderActive, rt::Value(1));
    rating().completeReview();
    runFrames(2);
    EXPECT_EQ(root().preloaderActive, rt::Value(0)) << "released when the review completes";

    box().showRatingDialog();  // left unanswered
    // 9900 ms is just short of the limit and the further 200 ms make 10100, so the release is
    // pinned between the two.
    runMs(9900);
    EXPECT_EQ(root().preloaderActive, rt::Value(1));
    runMs(200);
    EXPECT_EQ(root().preloaderActive, rt::Value(0)) << "at most 10 s";
    // The sheet is still up although the flag is free; completing it now leaves none showing for
    // the next part.
    rating().completeReview();
    runFrames(2);

    root().preloaderActive = 1;  // an ad's caller holds it
    box().showRatingDialog();
    rating().completeReview();
    // Runs past the 10 s limit as well, so neither the completion nor the timeout may clear a flag
    // that was 1 before the request.
    runMs(10100);
    EXPECT_EQ(root().preloaderActive, rt::Value(1)) << "not the prompt's to clear";
}

TEST_F(RatingTest, UnsupportedServiceLeavesAnInertPrompt) {
    // Set directly and not through startOn, because the service as a whole must be unsupported
    // before the start.
    beforeStart_ = [] {
        game::GameMain::adUnitIds() = shelltest::testAdUnits();
        rating().setSupported(false);
    };
    start();
    runFrames(2);
    ASSERT_TRUE(root().rateBox);
    EXPECT_TRUE(log_.contains("RateBox is not supported on this platform (not android or ios!)"));
    // The object exists on the root but does not register itself as the shared instance.
    EXPECT_EQ(RateBoxExample::ins, nullptr);
    EXPECT_FALSE(box().areRatingConditionsMet());
    EXPECT_FALSE(box().didRateCurrentVersion());
    EXPECT_FALSE(box().isRatingControllerLimitReached());
    // On an inert prompt these calls must pass quietly: no system dialog opens, and no store file
    // is written.
    box().showRatingDialog();
    box().incrementEventCounter();
    box().resetRateBox();
    EXPECT_FALSE(rt::services::SystemLayer::instance().isShowing());
    EXPECT_FALSE(fs::exists(base_ / "data" / "stores" / (RateBoxExample::storeName() + ".json")));
}

// A store whose counter is not a number reads as 0; the prompt goes on.
TEST_F(RatingTest, ADamagedStoreReadsAsNoRequests) {
    // A first start, so the store is written under the name the restarted game will read.
    startOn(InstallerStore::GooglePlay);
    auto store = rt::SharedObject::getLocal(RateBoxExample::storeName());
    store->data()["reviewControllerCounter"] = "lots";
    store->data()["didRate"] = "0";
    store->flush();
    restart();
    runFrames(2);
    EXPECT_EQ(box().reviewControllerCounter(), 0);
    EXPECT_EQ(ask(), 'R');
    // The request has replaced the text "lots" with a proper count, 0 + 1.
    EXPECT_EQ(box().reviewControllerCounter(), 1);
}

// The five texts come from the catalogue in the device's language, first letter upper-cased, and are
// what the service's dialog shows.
TEST_F(RatingTest, TextsFromTheCatalogueReachTheServicesDialog) {
    for (const char* lang : {"en", "ru"}) {
        SCOPED_TRACE(lang);
        // The language must be set before startOn, which starts or restarts the game with these
        // options.
        options_.lang = lang;
        startOn(InstallerStore::Amazon);
        const auto& t = rating().texts();
        const std::vector<std::pair<std::string, std::string>> pairs = {{box().Title, t.title},
                                                                         {box().Message, t.message},
                                                                         {box().LabelRate, t.rate},
                                                                         {box().AskMeLater, t.later},
                                                                         {box().NeverAskAgain, t.never}};
        for (const auto& [mine, shown] : pairs) {
            EXPECT_EQ(mine, shown);
            ASSERT_FALSE(mine.empty());
            // Length in bytes of the first UTF-8 character: bytes of the form 10xxxxxx continue
            // it. A Latin letter gives 1; a Cyrillic one takes two bytes, so n becomes 2 and
            // substr does not cut it in half.
            size_t n = 1;
            while (n < mine.size() && (static_cast<unsigned char>(mine[n]) & 0xC0) == 0x80) ++n;
            // Upper-casing a letter that is already a capital changes nothing, which is how the
            // capital is recognised.
            EXPECT_EQ(game::LocalizationBase::changeCase(mine.substr(0, n), game::LocalizationBase::CASE_UP),
                      mine.substr(0, n))
                << mine;
        }
        if (std::string(lang) == "ru") {
            EXPECT_NE(box().LabelRate, "Rate Now") << "not the English default";
        }
    }
}

// --- The rate-us button ---

class RateUsBtnTest : public RatingTest {
protected:
    // Made through the library and put on the root, as the button needs a stage to be part of the
    // game.
    std::shared_ptr<game::ads::RateUsBtn> place() {
        auto b = rt::art::Library::instance().createAs<game::ads::RateUsBtn>("RateUsBtn");
        root().addChild(b);
        return b;
    }
};

TEST_F(RateUsBtnTest, HidesOnRatingAndStartsHiddenAfterwards) {
    startOn(InstallerStore::Amazon);
    auto b = place();
    EXPECT_TRUE(b->visible()) << "Amazon: no limit, not rated";
    b->displayRating();
    ASSERT_TRUE(rating().answerDialog(SimRatingService::Answer::Rate));
    runFrames(1);
    EXPECT_FALSE(b->visible());
    // A button made after the rating reads the stored choice and starts hidden, without having
    // heard the event.
    EXPECT_FALSE(place()->visible());
}

TEST_F(RateUsBtnTest, AppStoreButtonsHideAtTheFourthRequest) {
    startOn(InstallerStore::AppStore);
    auto b = place();
    // Three requests stay below the App Store's limit; the fourth reaches it and its event hides
    // the button.
    for (int i = 0; i < 3; ++i) ask();
    EXPECT_TRUE(b->visible());
    ask();
    EXPECT_FALSE(b->visible());
}

TEST_F(RateUsBtnTest, WithoutAdsTheButtonShowsAndDoesNothing) {
    // With no ad network the root gets no rateBox, so the button has no prompt to ask or to listen
    // to.
    beforeStart_ = [] { SimAdNetwork::sim().setSupported(false); };
    start();
    runFrames(2);
    EXPECT_FALSE(root().rateBox);
    auto b = place();
    EXPECT_TRUE(b->visible());
    b->displayRating();
    EXPECT_FALSE(rt::services::SystemLayer::instance().isShowing());
}

// A button that goes takes its listeners off the prompt (on frame 1 no other button listens).
TEST_F(RateUsBtnTest, ListenersGoWithTheButton) {
    startOn(InstallerStore::Amazon);
    // Without this, the checks at the end could fail because of somebody else's listener.
    ASSERT_FALSE(box().hasEventListener(RateBoxExample::DID_RATE));
    {
        auto b = place();
        EXPECT_TRUE(box().hasEventListener(RateBoxExample::DID_RATE));
        EXPECT_TRUE(box().hasEventListener(RateBoxExample::REVIEW_LIMIT_REACHED));
        // Leaving the stage and then the end of the block, which drops the local reference, both
        // come before the checks.
        root().removeChild(b.get());
    }
    EXPECT_FALSE(box().hasEventListener(RateBoxExample::DID_RATE));
    EXPECT_FALSE(box().hasEventListener(RateBoxExample::REVIEW_LIMIT_REACHED));
}

}  // namespace
}  // namespace adstest
