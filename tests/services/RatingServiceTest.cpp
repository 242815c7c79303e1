// The simulated rating service: counters and conditions kept across runs, its three-button dialog,
// the store page it opens, and the store's review sheet.
#include <gtest/gtest.h>

#include "device/PlatformFixture.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/services/RatingService.h"
#include "runtime/services/SystemLayer.h"

using namespace rt;
using namespace rt::services;

namespace {

class RatingTest : public rt::test::PlatformTest {
protected:
    RatingService& rating() { return RatingService::instance(); }

    void configure() {
        rating().setAutoPrompt(false);
        rating().setLaunchesUntilPrompt(2);
        rating().setSignificantEventsUntilPrompt(1);
        rating().setDaysUntilPrompt(-1);
        rating().setTimeBeforeReminding(1);
        SimRatingService::sim().setDayForTests(20000);
        record(rating(), {RatingEvent::SELECTED_RATE, RatingEvent::SELECTED_LATER, RatingEvent::SELECTED_NEVER,
                          RatingEvent::DIALOG_DISPLAYED, RatingEvent::REVIEW_COMPLETE});
    }
};

TEST_F(RatingTest, CountersAndConditionsLastAcrossRuns) {
    configure();
    rating().applicationLaunched();
    rating().userDidSignificantEvent();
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
    SimRatingService::sim().setDayForTests(20003);
    EXPECT_TRUE(rating().areConditionsMet());

    rating().reset();
    EXPECT_EQ(SimRatingService::sim().launches(), 0);
    EXPECT_FALSE(rating().areConditionsMet());
}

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
    SimRatingService::sim().setDayForTests(20001);
    EXPECT_TRUE(rating().areConditionsMet());

    // Rate: the store page opens and this version is not asked again.
    events_.clear();
    rating().retrieveApplicationId();
    rating().showRatingDialog();
    ASSERT_TRUE(SimRatingService::sim().answerDialog(SimRatingService::Answer::Rate));
    driver().runFrames(1);
    EXPECT_EQ(events_, (std::vector<std::string>{"dialogDisplayed", "selectedRate"}));
    ASSERT_FALSE(device::openedUrls().empty());
    EXPECT_EQ(device::openedUrls().back(), "market://details?id=air.com.orvandi.toothclinic");
    EXPECT_FALSE(rating().areConditionsMet());

    // Never: not again at all.
    rating().reset();
    rating().applicationLaunched();
    rating().applicationLaunched();
    rating().userDidSignificantEvent();
    rating().showRatingDialog();
    ASSERT_TRUE(SimRatingService::sim().answerDialog(SimRatingService::Answer::Never));
    driver().runFrames(1);
    EXPECT_EQ(events_.back(), "selectedNever");
    SimRatingService::sim().setDayForTests(30000);
    EXPECT_FALSE(rating().areConditionsMet());
}

TEST_F(RatingTest, AutoPromptShowsTheDialogWhenTheConditionsAreMet) {
    configure();
    rating().setAutoPrompt(true);
    rating().applicationLaunched();
    rating().applicationLaunched();
    EXPECT_FALSE(SimRatingService::sim().dialogShowing());
    rating().userDidSignificantEvent();
    EXPECT_TRUE(SimRatingService::sim().dialogShowing());
}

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
    EXPECT_EQ(SimRatingService::sim().reviewRequests(), 2);

    options_.device = "ios";
    restart();
    EXPECT_EQ(rating().installerStore(), device::InstallerStore::AppStore);
    rating().setApplicationId("", RatingImplementation::Ios);
    rating().retrieveApplicationId();
    rating().openStoreRating();
    EXPECT_EQ(device::openedUrls().back(), "itms-apps://itunes.apple.com/app/id1000000001?action=write-review");
    SimRatingService::sim().setInstallerStore(device::InstallerStore::Amazon);
    EXPECT_EQ(rating().installerStore(), device::InstallerStore::Amazon);
}

}  // namespace
