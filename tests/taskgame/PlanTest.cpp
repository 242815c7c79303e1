// The random task plan: what each count of open patients gives over many seeds, one seed's exact
// plan, the shuffle, and the plan stream that one run's seed fixes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game/taskgame/GM1.h"

namespace tasktest {
namespace {

using game::taskgame::GM1::makeRandomLevel;
using game::taskgame::GM1::Plan;

// Counts the tasks of each kind on teeth. A negative slot is a tooth without a task, and gum spots
// are missing here because the plan keeps them apart in pip.
std::map<int, int> countsOf(const Plan& plan) {
    std::map<int, int> counts;
    for (int s : plan.slots)
        if (s >= 0) ++counts[s];
    return counts;
}

// The seeds are fixed, so a failure repeats. The limits are checked on every plan, while the sets
// gather what all 400 plans of a case gave, to show that each permitted value really occurs.
TEST(TaskPlan, EachCountOfOpenPatientsGivesItsKindsAndCounts) {
    struct Case {
        int openChar;
        std::set<int> allowedKinds;
        int minKinds, maxKinds;
        bool gumSpots;
    } cases[] = {
        {-3, {0, 1, 2}, 3, 3, false},  // a bad stored value counts as 0
        {0, {0, 1, 2}, 3, 3, false},
        {1, {0, 1, 2, 3}, 4, 4, false},
        {2, {0, 1, 2, 3, 4}, 4, 5, false},
        {3, {0, 1, 2, 3, 4, 5}, 4, 5, true},
        {4, {0, 1, 2, 3, 4, 5}, 4, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("openChar " + std::to_string(c.openChar));
        std::set<int> kindsSeen, pipsSeen, totalsSeen;
        for (std::uint64_t seed = 1; seed <= 400; ++seed) {
            // A fresh generator for each seed keeps a plan independent of the ones before it.
            rt::Random random(seed);
            Plan plan = makeRandomLevel(c.openChar, random);
            ASSERT_EQ(plan.slots.size(), 16u);
            auto counts = countsOf(plan);
            int tooth = 0;
            for (auto [kind, n] : counts) {
                ASSERT_TRUE(c.allowedKinds.count(kind)) << kind;
                ASSERT_NE(kind, 5) << "gum spots never sit on teeth";
                ASSERT_GE(n, 1);
                ASSERT_LE(n, 3) << "at most three tasks of a kind on teeth";
                tooth += n;
                kindsSeen.insert(kind);
            }
            // Gum spots count as one kind however many there are: three kinds on teeth with a pip
            // of 3 make four kinds.
            const int kinds = int(counts.size()) + (plan.pip > 0 ? 1 : 0);
            ASSERT_GE(kinds, c.minKinds);
            ASSERT_LE(kinds, c.maxKinds);
            if (c.openChar <= 0) {
                // Three kinds with at most three tasks each can only reach nine if every kind has
                // exactly three.
                ASSERT_EQ(tooth, 9);
            }
            if (plan.pip > 0) {
                ASSERT_TRUE(c.gumSpots);
                ASSERT_GE(plan.pip, 2);
                ASSERT_LE(plan.pip, 4);
                pipsSeen.insert(plan.pip);
            }
            const int total = tooth + plan.pip;
            ASSERT_GE(total, 9);
            ASSERT_LE(total, 12);
            ASSERT_LE(tooth, 12) << "never more than 12 of the 16 teeth";
            if (plan.pip > 0 && total == 12) {
                // That leaves nine tasks for the teeth.
                ASSERT_EQ(plan.pip, 3) << "a count of 12 takes 3 gum spots";
            }
            totalsSeen.insert(total);
        }
        if (c.openChar <= 0) {
            EXPECT_EQ(totalsSeen, (std::set<int>{9}));
        } else {
            // With one patient open there are four kinds and no gum spots, so a total of 12 needs
            // all four at their limit of three.
            EXPECT_EQ(totalsSeen, (std::set<int>{9, 10, 11, 12})) << "9 to 12 with equal chance";
        }
        // Kind 5 never enters kindsSeen, so any gum spots seen add the one that is missing: 5 + 1
        // = 6 for the last two cases.
        EXPECT_EQ(kindsSeen.size() + (pipsSeen.empty() ? 0 : 1), c.allowedKinds.size()) << "every kind comes up";
        if (c.gumSpots) {
            EXPECT_EQ(pipsSeen, (std::set<int>{2, 3, 4}));
        }
    }
}

// One seed's plan, pinned: a change in the order or number of draws shows here.
TEST(TaskPlan, OneSeedGivesOnePlan) {
    rt::Random a(7), b(7);
    Plan p1 = makeRandomLevel(3, a), p2 = makeRandomLevel(3, b);
    EXPECT_EQ(p1.slots, p2.slots);
    EXPECT_EQ(p1.pip, p2.pip);
    // The first two generators have already advanced, so this plan needs a new one to start from
    // the seed.
    rt::Random c(7);
    Plan p0 = makeRandomLevel(0, c);
    // Kinds 0, 1 and 2 appear three times each, and the other seven teeth stay free.
    EXPECT_EQ(p0.slots, (std::vector<int>{1, 0, 0, 1, -1, 2, -1, 2, -1, 2, 1, -1, 0, -1, -1, -1}));
}

TEST(TaskPlan, TheShuffleKeepsEveryEntry) {
    rt::Random random(3);
    std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
    game::taskgame::GM1::shuffle(list, random);
    auto sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Swaps could in principle restore the order, but the fixed seed makes the result the same on
    // every run.
    EXPECT_NE(list, sorted) << "20 swaps move something";
    std::vector<int> empty;
    // An empty list has no index to draw, so the call must leave it alone.
    game::taskgame::GM1::shuffle(empty, random);
    EXPECT_TRUE(empty.empty());
}

TEST(TaskPlan, ThePlanStreamFollowsTheRunsSeed) {
    // The reset has to follow the seeding and come before the draw. Without it the second plan for
    // seed 11 would carry on the old stream instead of starting it again.
    auto planOf = [](std::uint64_t seed) {
        rt::Random::global().seed(seed);
        game::taskgame::GM1::resetPlanRandom();
        return makeRandomLevel(2, game::taskgame::GM1::planRandom()).slots;
    };
    EXPECT_EQ(planOf(11), planOf(11));
    EXPECT_NE(planOf(11), planOf(12));
    // The plan stream and the global generator are shared by the whole process, so both are put
    // back to a known state for the tests that follow.
    game::taskgame::GM1::resetPlanRandom();
    rt::Random::global().seed(1);
}

}  // namespace
}  // namespace tasktest
