// The simulated rating service: counters and conditions kept across runs, its three-button dialog,
// the store page it opens, and the store's review sheet.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

#include "device/PlatformFixture.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/services/RatingService.h"
#include "runtime/services/SystemLayer.h"
#include "runtime/storage/SharedObject.h"
#include "runtime/storage/Storage.h"

using namespace rt;
using namespace rt::services;

namespace {

// Gives the rating tests small, fixed conditions. Counters live in a saved store, but the settings
// and listeners are applied again through configure after a restart.
class RatingTest : public rt::test::PlatformTest {
protected:
    RatingService& rating() { return RatingService::instance(); }

    // Two launches and one event are enough to meet the conditions. With -1 the days since first
    // use hold nothing back, and automatic prompts are off so that a dialog opens only when a test
    // asks for it.
    void configure() {
        rating().setAutoPrompt(false);
        rating().setLaunchesUntilPrompt(2);
        rating().setSignificantEventsUntilPrompt(1);
        rating().setDaysUntilPrompt(-1);
        rating().setTimeBeforeReminding(1);
        // A fixed day number frees the tests from the real clock, and later days are set relative
        // to it.
        SimRatingService::sim().setDayForTests(20000);
        record(rating(), {RatingEvent::SELECTED_RATE, RatingEvent::SELECTED_LATER, RatingEvent::SELECTED_NEVER,
                          RatingEvent::DIALOG_DISPLAYED, RatingEvent::REVIEW_COMPLETE});
    }
};

TEST_F(RatingTest, CountersAndConditionsLastAcrossRuns) {
    configure();
    rating().applicationLaunched();
    rating().userDidSignificantEvent();
    // The single event is enough, but only one of the two launches has been counted.
    EXPECT_FALSE(rating().areConditionsMet()) << "two launches are needed";
    restart();
    configure();
    EXPECT_EQ(SimRatingService::sim().launches(), 1);
    EXPECT_EQ(SimRatingService::sim().significantEvents(), 1);
    rating().applicationLaunched();
    EXPECT_TRUE(rating().areConditionsMet());

    // Days since the first use count when asked for.
    rating().setDaysUntilPrompt(3);
    EXPECT_FALSE(rating().areConditionsMet());
    // First use was on day 20000, so day 20003 is exactly three days later. The limit is
    // inclusive.
    SimRatingService::sim().setDayForTests(20003);
    EXPECT_TRUE(rating().areConditionsMet());

    // Launches return to 0, so the conditions fail again although the day is still late enough.
    rating().reset();
    EXPECT_EQ(SimRatingService::sim().launches(), 0);
    EXPECT_FALSE(rating().areConditionsMet());
}

// Takes the three answers in turn. The order matters because each leaves a mark in the saved
// state: "later" lapses with time, "rate" stays until the reset, and "never" is tested on fresh
// counters.
TEST_F(RatingTest, DialogAnswers) {
    configure();
    rating().applicationLaunched();
    rating().applicationLaunched();
    rating().userDidSignificantEvent();
    ASSERT_TRUE(rating().areConditionsMet());

    // Later: not again until the reminding time has passed.
    rating().showRatingDialog();
    ASSERT_EQ(SystemLayer::instance().currentKind(), "rating");
    EXPECT_EQ(SystemLayer::instance().current()->buttons.size(), 3u);
    ASSERT_TRUE(run(R"([{"dialog": "later"}])"));
    EXPECT_EQ(events_, (std::vector<std::string>{"dialogDisplayed", "selectedLater"}));
    EXPECT_FALSE(rating().areConditionsMet());
    // The answer was given on day 20000 with a reminding time of 1, so the same day is refused and
    // day 20001 is allowed.
    SimRatingService::sim().setDayForTests(20001);
    EXPECT_TRUE(rating().areConditionsMet());

    // Rate: the store page opens and this version is not asked again.
    events_.clear();
    rating().retrieveApplicationId();
    rating().showRatingDialog();
    // Answering through the simulator sends the notice on the next frame, so a frame is run before
    // the events are compared.
    ASSERT_TRUE(SimRatingService::sim().answerDialog(SimRatingService::Answer::Rate));
    driver().runFrames(1);
    EXPECT_EQ(events_, (std::vector<std::string>{"dialogDisplayed", "selectedRate"}));
    ASSERT_FALSE(device::openedUrls().empty());
    EXPECT_EQ(device::openedUrls().back(), "market://details?id=air.com.orvandi.toothclinic");
    // The counters still stand at two launches and one event, so only the recorded rating can make
    // this false.
    EXPECT_FALSE(rating().areConditionsMet());

    // Never: not again at all.
    rating().reset();
    // The reset emptied the counters. They are filled again so that the final check fails because
    // of the answer and not for want of launches.
    rating().applicationLaunched();
    rating().applicationLaunched();
    rating().userDidSignificantEvent();
    rating().showRatingDialog();
    ASSERT_TRUE(SimRatingService::sim().answerDialog(SimRatingService::Answer::Never));
    driver().runFrames(1);
    EXPECT_EQ(events_.back(), "selectedNever");
    // Day 30000 lies far beyond the reminding time of one day, so waiting does not undo this
    // answer.
    SimRatingService::sim().setDayForTests(30000);
    EXPECT_FALSE(rating().areConditionsMet());
}

TEST_F(RatingTest, AutoPromptShowsTheDialogWhenTheConditionsAreMet) {
    configure();
    // This must follow configure, which turns automatic prompts off.
    rating().setAutoPrompt(true);
    rating().applicationLaunched();
    rating().applicationLaunched();
    EXPECT_FALSE(SimRatingService::sim().dialogShowing());
    // The launches were already complete, so the event meets the last condition and opens the
    // dialog within the same call.
    rating().userDidSignificantEvent();
    EXPECT_TRUE(SimRatingService::sim().dialogShowing());
}

// Separates a store that shows no sheet from one without the feature: the first still reports
// completion, the second reports nothing. It then checks the store chosen on iOS.
TEST_F(RatingTest, InAppReviewSheetAndStores) {
    configure();
    EXPECT_EQ(rating().installerStore(), device::InstallerStore::GooglePlay);
    ASSERT_TRUE(rating().isInAppReviewSupported());
    rating().requestInAppReview();
    ASSERT_EQ(SystemLayer::instance().currentKind(), "review");
    EXPECT_TRUE(SystemLayer::instance().current()->stars);
    ASSERT_TRUE(SimRatingService::sim().completeReview());
    driver().runFrames(1);
    EXPECT_EQ(events_, std::vector<std::string>{"reviewComplete"});

    // The store may decide to show nothing; the request still completes.
    SimRatingService::sim().setInAppReviewShows(false);
    rating().requestInAppReview();
    EXPECT_FALSE(SystemLayer::instance().isShowing());
    driver().runFrames(1);
    EXPECT_EQ(events_.size(), 2u);
    SimRatingService::sim().setInAppReviewSupported(false);
    rating().requestInAppReview();
    driver().runFrames(1);
    EXPECT_EQ(events_.size(), 2u);
    // Three requests were made, but the unsupported one is not counted.
    EXPECT_EQ(SimRatingService::sim().reviewRequests(), 2);

    options_.device = "ios";
    restart();
    EXPECT_EQ(rating().installerStore(), device::InstallerStore::AppStore);
    rating().setApplicationId("", RatingImplementation::Ios);
    rating().retrieveApplicationId();
    // The store page opens directly, without the rating dialog in between.
    rating().openStoreRating();
    EXPECT_EQ(device::openedUrls().back(), "itms-apps://itunes.apple.com/app/id1000000001?action=write-review");
    // A store set by hand takes precedence over the one that follows from the device.
    SimRatingService::sim().setInstallerStore(device::InstallerStore::Amazon);
    EXPECT_EQ(rating().installerStore(), device::InstallerStore::Amazon);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Saved rating state as a hostile user might leave it.
class SavedRatingTest : public RatingTest {
protected:
    // The path is built with the storage code's own functions, so the test finds the same file as
    // the service.
    fs::path file() const { return storage::storesDir() / storage::storeFileName("rt.services.rating"); }
    // Plants a saved file and starts a new run on it. The temporary stream closes at the end of
    // its statement, so the text is written out before the restart. The log is cleared last,
    // leaving only what the test itself triggers.
    void startWith(const std::string& json) {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::trunc) << json;
        restart();
        configure();
        log_.clear();
    }
    // Stream buffer iterators keep white space, so the comparison is exact. A file that cannot be
    // opened reads as empty text.
    std::string readBack(const fs::path& p) const {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Numbers outside the useful range are adjusted without complaint: too large becomes the maximum,
// negative counts as 0 and a fraction is cut off.
TEST_F(SavedRatingTest, CountersAreWideAndStopAtTheLargestValue) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Each row gives the saved text and the count after one more use. For example, -5 is taken as
    // 0 and becomes 1, while 2.5 is taken as 2 and becomes 3.
    const struct {
        const char* saved;
        std::int64_t afterOneMore;
    } rows[] = {
        {"2147483647", 2147483648},            // where a 32-bit counter wrapped
        {"9223372036854775806", kMax},
        {"9223372036854775807", kMax},         // saturated, stays
        {"18446744073709551615", kMax},        // larger than the wide integer
        {"1e300", kMax},
        {"-5", 1},
        {"2.5", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.saved);
        // The value is inserted without quotes so that it stays a JSON number. With quotes it
        // would be a string, which counts as the wrong type.
        startWith(std::string("{\"launches\": ") + row.saved + ", \"events\": " + row.saved + "}");
        rating().applicationLaunched();
        rating().userDidSignificantEvent();
        EXPECT_EQ(SimRatingService::sim().launches(), row.afterOneMore);
        EXPECT_EQ(SimRatingService::sim().significantEvents(), row.afterOneMore);
        // The second reading comes from the saved file, so it shows that large values survive
        // being written and parsed.
        restart();
        EXPECT_EQ(SimRatingService::sim().launches(), row.afterOneMore) << "saved as it was counted";
        EXPECT_FALSE(log_.contains("[SharedObject] "));
        EXPECT_FALSE(log_.contains("[SimRating] "));
    }
}

// A value of the wrong type resets only itself, and the file is first copied aside unchanged.
TEST_F(SavedRatingTest, WrongTypesAreKeptAsDamagedBeforeTheReset) {
    // Each row damages one value and keeps a good one beside it. The second column is how the log
    // line names the bad value.
    const struct {
        const char* saved;
        const char* line;
    } rows[] = {
        {R"({"launches": "5", "events": 2})", "launches = \"5\""},
        {R"({"events": [1], "launches": 2})", "events = [1]"},
        {R"({"never": "yes", "launches": 2})", "never = \"yes\""},
        {R"({"ratedVersion": 1.0, "launches": 2})", "ratedVersion = 1.0"},
        {R"({"firstDay": {}, "launches": 2})", "firstDay = {}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.saved);
        // Clearing the folder removes the copy left by the previous row, so each row can expect
        // the suffix to be 1.
        fs::remove_all(file().parent_path());
        startWith(row.saved);
        // One launch is added to what survived. In the first row the launches were the bad value,
        // so they restart at 0 and give 1; in the others the saved 2 becomes 3.
        rating().applicationLaunched();
        EXPECT_TRUE(log_.contains(std::string("[SharedObject] store \"rt.services.rating\": values of the wrong type reset: ") + row.line));
        // The += operator appends to the file name itself, where / would add a new path element.
        const fs::path aside = fs::path(file()) += ".corrupt-1";
        EXPECT_EQ(readBack(aside), row.saved) << "the damaged file is kept as it was";
        // The good values are kept, the bad one starts again.
        EXPECT_EQ(SimRatingService::sim().launches(), std::string(row.line).rfind("launches", 0) == 0 ? 1 : 3);
        // The first run must have saved the repaired values, or this run would report the same
        // damage again.
        restart();
        log_.clear();
        rating().applicationLaunched();
        EXPECT_FALSE(log_.contains("wrong type")) << "repaired once";
    }
}

}  // namespace
