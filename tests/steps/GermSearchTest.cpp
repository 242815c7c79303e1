// The germ search through real input: the lens by its handle, the find tools' cases (in and out
// of the lens, two germs under the tip, a release during the fade, a complete tool pressed again,
// a tool without targets), the reward graded by the time taken, Next through the interstitial
// pause, and a disposed step that no handler reaches.
#include "steps/StepPlay.h"
#include "steps/StepsFixture.h"

#include "game/steps/commands/SOData.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/dataVo/EffectParamVo.h"
#include "game/steps/downHelp/XiaoduDownHelp.h"
#include "game/webgame/common/MusicController.h"
#include "game/webgame/common/ParamEvent.h"
#include "runtime/display/InputEvents.h"
#include "game/webgame/utils/DragManager.h"
#include "game/webgame/commonLink/ProgressBar.h"
#include "runtime/art/Library.h"
#include "runtime/media/Audio.h"

namespace steptest {
namespace {

using game::steps::GameStep2;
using game::webgame::API;
using namespace stepplay;

// Plays the germ search step with driver input and checks the parts on screen, the counts of its
// tools and the shared gold. SetUp enters the step anew for each test, and step(), germ() and
// bar() look their objects up again on every call, so they also follow a step that is entered a
// second time. A find needs an order: the lens over the germ first, then the tool held there, then
// frames until the fade is over. The hand, the log, the gold and the event bus are not owned by
// the step, so tests clear them or compare with a value taken before.
class GermSearch : public StepsTest {
protected:
    void SetUp() override {
        StepsTest::SetUp();
        startToTitle();
        enter();
    }
    // The sequencer builds the germ search; the time it was built is kept.
    void enter() {
        send(game::webgame::GameType::NEXT_GAME, 4, std::string("stay"));
        // Taken before the frames of the fading cover run, so that wait counts towards the time by
        // which the reward is graded.
        builtAt_ = now();
        runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
        // A fatal check leaves only this helper. From SetUp it also keeps the test body from
        // running; a test that calls enter() itself goes on after it.
        ASSERT_TRUE(step());
    }
    std::shared_ptr<GameStep2> step() { return germStep(driver()); }
    rt::DisplayObjectPtr germ(const std::string& name) { return driver().find("main.#0.stepMC." + name); }
    // The germ's own origin in global coordinates, as the input helpers take them. The name must
    // exist under stepMC, because the found part is used unchecked.
    rt::Point at(const std::string& name) { return germ(name)->localToGlobal({0, 0}); }
    game::webgame::ProgressBar* bar() {
        return dynamic_cast<game::webgame::ProgressBar*>(driver().find("main.#0.progressBar").get());
    }
    // A null hand means that no tool is held. After a find the hand goes only when the fade is
    // over, so the tests wait on this to know that the find has ended.
    bool handShows() { return API::mouseManager().hand() != nullptr; }
    double builtAt_ = 0;
};

TEST_F(GermSearch, TheScreenStartsWithNextHiddenEveryToolOpenAndTheLensAside) {
    EXPECT_FALSE(shown("btnNext"));
    EXPECT_FALSE(shown("progressBar"));
    EXPECT_FALSE(shown("stepMC.bindBox"));
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(step()->tool(k));
        EXPECT_FALSE(step()->tool(k)->isComplete());
        EXPECT_FALSE(step()->tool(k)->targets().empty());
        if (k > 1) {
            EXPECT_FALSE(shown("stepMC.lock_" + std::to_string(k)));
            EXPECT_FALSE(shown("stepMC.bg_" + std::to_string(k)));
        }
    }
    EXPECT_EQ(step()->tool(3)->total(), 3);
    // The lens follows the finger 150 units below its glass, and stays where it is let go.
    placeLens(driver(), {600, 420});
    EXPECT_EQ(lensOrigin(driver()).x, 600);
    EXPECT_EQ(lensOrigin(driver()).y, 420);
    // A move after the lens was let go: if it still followed the pointer, its x would become 100.
    moveTo(driver(), {100, 100});
    EXPECT_EQ(lensOrigin(driver()).x, 600);
}

// The cases share one step and run in order. Each takes another tool, so germs found and counts
// made by one case do not disturb the next; a new case needs germs that are still unfound.
TEST_F(GermSearch, FindToolCases) {
    auto& d = driver();
    struct Case {
        const char* what;
        std::function<void()> play;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"inside the lens the germ under the tip is found, fades, is counted and the tool drops",
         [&] {
             placeLens(d, at("p1_1"));
             holdTool(d, 1, at("p1_1"));
             snapshotIfAsked(d, "germ-finding.png");
             EXPECT_TRUE(shown("stepMC.bindBox"));
             EXPECT_EQ(step()->currentTool(), step()->tool(1));
             runFrames(1);
             auto g = std::dynamic_pointer_cast<rt::MovieClip>(germ("p1_1"));
             EXPECT_EQ(g->currentFrame(), 2) << "found: popped";
             EXPECT_TRUE(API::mouseManager().lockMove()) << "the hand holds still while the germ fades";
             EXPECT_EQ(API::mouseManager().hand()->currentFrame(), 2);
             // The hand goes by itself at the end of the fade, with the press still held. The
             // release after it only frees the pointer for the next case.
             runUntil([&] { return !handShows(); }, 40);
             EXPECT_EQ(g->alpha(), 0);
             release(d, at("p1_1"));
         },
         [&] {
             EXPECT_EQ(step()->tool(1)->index(), 1);
             // Tool 1 starts with four germs. A find moves one from the targets to the index, so
             // three are left and the bar reads 1 of 4.
             EXPECT_EQ(step()->tool(1)->targets().size(), 3u);
             EXPECT_FALSE(shown("progressBar")) << "the bar hides with the drop";
             EXPECT_EQ(bar()->value(), 1);
             EXPECT_EQ(bar()->total(), 4);
             EXPECT_FALSE(shown("stepMC.bindBox"));
         }},
        {"outside the lens nothing is found, whatever the tip touches; the release drops the tool",
         [&] {
             // The lens is put far from p2_1 while the tip is held right on it, so only the lens
             // can be the reason that nothing is found.
             placeLens(d, {1140, 300});
             holdTool(d, 2, at("p2_1"));
             runFrames(10);
             EXPECT_TRUE(handShows());
             EXPECT_TRUE(shown("progressBar"));
             release(d, at("p2_1"));
         },
         [&] {
             EXPECT_FALSE(handShows());
             EXPECT_EQ(step()->tool(2)->index(), 0);
             EXPECT_EQ(germ("p2_1")->alpha(), 1);
             EXPECT_TRUE(log_.contains("[XiaoduDownHelp] the hand is outside the lens"));
         }},
        {"two germs under the tip: the earlier in the list is found, the other waits for a new press",
         [&] {
             // Four units apart, both germs lie under the same tip, and the order in the target
             // list has to decide.
             germ("p3_2")->setX(germ("p3_1")->x() + 4);
             germ("p3_2")->setY(germ("p3_1")->y());
             EXPECT_TRUE(findGerm(d, 3, "p3_1"));
         },
         [&] {
             EXPECT_EQ(germ("p3_2")->alpha(), 1);
             EXPECT_EQ(step()->tool(3)->index(), 1);
             // This check plays input itself and has to stay last: the press finds p3_2 and so
             // changes the alpha and the index tested above.
             EXPECT_TRUE(findGerm(d, 3, "p3_2", false)) << "a new press finds the second";
         }},
        {"a release during the fade neither stops it nor drops the tool early",
         [&] {
             placeLens(d, at("p4_1"));
             holdTool(d, 4, at("p4_1"));
             // Two frames let the fade begin but not end, so the release falls in the middle of
             // it.
             runFrames(2);
             release(d, at("p4_1"));
             EXPECT_TRUE(handShows()) << "still fading";
             EXPECT_GT(germ("p4_1")->alpha(), 0);
             runUntil([&] { return !handShows(); }, 40);
         },
         [&] {
             EXPECT_EQ(germ("p4_1")->alpha(), 0);
             EXPECT_EQ(step()->tool(4)->index(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a log line expected by a check was written by that case.
        log_.clear();
        c.play();
        c.check();
    }
}

TEST_F(GermSearch, ACompleteToolAnswersWithItsHandAndAFullBarButFindsNothing) {
    int completes = 0;
    // Added before the finds, since COMPLETE is raised by the last of them; the count must still
    // be 1 after the later press.
    step()->tool(3)->addEventListener(game::steps::AbstractHelp::COMPLETE, [&](rt::Event&) { ++completes; });
    for (const char* g : {"p3_1", "p3_2", "p3_3"}) ASSERT_TRUE(findGerm(driver(), 3, g)) << g;
    EXPECT_TRUE(step()->tool(3)->isComplete());
    EXPECT_EQ(completes, 1);
    // Pressed again over a germ of another tool and over where its own were.
    placeLens(driver(), at("p1_2"));
    // Lens and tip are both right for p1_2, but it is a target of tool 1. Tool 3 has none left, so
    // the germ stays whole.
    holdTool(driver(), 3, at("p1_2"));
    runFrames(5);
    EXPECT_TRUE(handShows());
    EXPECT_TRUE(shown("progressBar"));
    EXPECT_EQ(bar()->value(), 3);
    EXPECT_EQ(bar()->total(), 3);
    EXPECT_EQ(germ("p1_2")->alpha(), 1);
    release(driver(), at("p1_2"));
    EXPECT_EQ(completes, 1);
    // One complete tool is not enough for Next; the other three still have germs.
    EXPECT_FALSE(shown("btnNext"));
}

TEST_F(GermSearch, AToolWithoutTargetsCountsCompleteAndABareToolHasNoDisappearing) {
    auto button = std::make_shared<rt::Sprite>();
    button->setName("tool_9");
    game::steps::XiaoduDownHelp empty;
    empty.setData(button, {});
    // With an empty list start() alone completes the tool, without a press or a find. The button
    // has a name because the log line quotes it.
    empty.start();
    EXPECT_TRUE(empty.isComplete());
    EXPECT_TRUE(log_.contains("tool_9 has no targets; counted complete"));
    empty.dispose();
}

TEST_F(GermSearch, TheRewardIsGradedByTheTimeFromTheStepsCreation) {
    struct Case {
        double seconds;
        int grade, gold;
    } cases[] = {{45, 3, 160}, {60, 2, 120}, {90, 1, 80}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        if (!first) enter();
        first = false;
        // The gold carries over from one round to the next, so only the difference is compared.
        const int goldBefore = game::steps::SOData::myGoldNum();
        std::vector<int> grades;
        const auto effectId = API::eventListener().add(game::webgame::GameType::EFFECT, [&](const game::webgame::BusEvent& e) {
            if (auto vo = e.dataAs<game::webgame::EffectParamVo>(); vo && vo->effectName == "goldEffect")
                grades.push_back(vo->goldType);
        });
        // Everything but the last germ, then the last one found at the given time.
        auto last = step()->tool(4)->targets().back()->name();
        for (int k = 1; k <= 4; ++k) {
            // The names are copied first, because each find takes its germ off the tool's target
            // list and a loop over that list would run while it changes.
            std::vector<std::string> names;
            for (const auto& t : step()->tool(k)->targets()) names.push_back(t->name());
            for (const auto& n : names) {
                if (n == last) continue;
                ASSERT_TRUE(findGerm(driver(), k, n)) << n;
            }
        }
        // The lens is placed before the wait, so that moving it adds nothing to the measured time.
        placeLens(driver(), at(last));
        // The find ends about half a second after the press.
        while (now() < builtAt_ + c.seconds * 1000 - 400) runFrames(1);
        EXPECT_FALSE(shown("btnNext"));
        holdTool(driver(), 4, at(last));
        runUntil([&] { return !handShows(); }, 40);
        release(driver(), at(last));
        // For 45 seconds the wait ends at about 44600 ms, the fade brings it to about 45100 ms,
        // and the whole seconds give 45.
        EXPECT_EQ(step()->costTime(), static_cast<int>(c.seconds)) << "about when the last find ended";
        EXPECT_TRUE(shown("btnNext"));
        EXPECT_EQ(game::steps::SOData::myGoldNum() - goldBefore, c.gold);
        // Comparing the whole list also proves that the reward effect was sent just once.
        EXPECT_EQ(grades, std::vector<int>{c.grade});
        // The listener writes to this round's grades by reference, so it has to go before they do.
        API::eventListener().remove(game::webgame::GameType::EFFECT, effectId);
    }
}

TEST_F(GermSearch, SoundsOfAFind) {
    auto plays = [](const std::string& name) {
        int n = 0;
        for (const auto& e : rt::media::Audio::log())
            if (e.event == "play" && e.sound == name) ++n;
        return n;
    };
    // The audio log already holds earlier plays, so the counts from before the press are
    // subtracted.
    const int selects = plays("SelectToolSound"), finding = plays("jiguang");
    placeLens(driver(), at("p2_2"));
    holdTool(driver(), 2, at("p2_2"));
    EXPECT_EQ(plays("SelectToolSound") - selects, 1) << "the press";
    EXPECT_EQ(plays("jiguang") - finding, 1) << "the find starts the tool's sound";
    EXPECT_TRUE(game::webgame::MusicController::getInstance().isActive("jiguang"));
    runUntil([&] { return !handShows(); }, 40);
    // The sound repeats for as long as the fade lasts and stops with it; the empty completion
    // sound plays nothing and says so.
    EXPECT_GE(plays("jiguang") - finding, 1);
    EXPECT_FALSE(game::webgame::MusicController::getInstance().isActive("jiguang"));
    EXPECT_TRUE(log_.contains("soundError:"));
    release(driver(), at("p2_2"));
}

TEST_F(GermSearch, TheLensIgnoresAPressWhileTheDragManagerDrags) {
    auto dragged = std::make_shared<rt::Sprite>();
    root().addChild(dragged);
    game::webgame::DragManager::startDrag(dragged);
    const rt::Point before = lensOrigin(driver());
    placeLens(driver(), {600, 400});
    EXPECT_EQ(lensOrigin(driver()).x, before.x);
    EXPECT_EQ(lensOrigin(driver()).y, before.y);
    // The drag is global state. Ending it and repeating the same lens move shows that the drag,
    // not the place, held the lens back.
    game::webgame::DragManager::stopDrag();
    root().removeChild(dragged.get());
    placeLens(driver(), {600, 400});
    EXPECT_EQ(lensOrigin(driver()).x, 600);
}

TEST_F(GermSearch, ABoughtToolIsBuiltAgainWithOnePressHandlerAndOneHand) {
    // One germ is found first, so that the full count and the germ's return to frame 1 show a real
    // reset.
    ASSERT_TRUE(findGerm(driver(), 2, "p2_1"));
    auto old = step()->tool(2);
    game::webgame::ParamEvent bought(game::webgame::ParamEvent::PARAM_EVENT, rt::Value(2));
    step()->lockHelp()->dispatchEvent(bought);
    auto fresh = step()->tool(2);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->targets().size(), 4u) << "its germs count again";
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(germ("p2_1"))->currentFrame(), 1);
    // Both tools belong to the same button. If the replaced one still listened to it, one press
    // would open both.
    int oldOpens = 0, newOpens = 0;
    old->addEventListener(game::steps::AbstractHelp::OPEN, [&](rt::Event&) { ++oldOpens; });
    fresh->addEventListener(game::steps::AbstractHelp::OPEN, [&](rt::Event&) { ++newOpens; });
    holdTool(driver(), 2, {700, 700});
    EXPECT_EQ(oldOpens, 0);
    EXPECT_EQ(newOpens, 1);
    EXPECT_TRUE(fresh->searching());
    EXPECT_FALSE(old->searching());
    release(driver(), {700, 700});
    EXPECT_FALSE(handShows());
}

TEST_F(GermSearch, ADisposedStepLetsGoOfItsToolsHandAndHandlers) {
    placeLens(driver(), at("p1_1"));
    // The tip is away from the lens, so nothing is found and the tool is still searching when the
    // step is left.
    holdTool(driver(), 1, {700, 700});
    EXPECT_TRUE(handShows());
    // Held here so that the step and its tools can still be asked after the sequencer has moved
    // on.
    auto old = step();
    goToStep(5);
    EXPECT_TRUE(old->disposed());
    EXPECT_FALSE(handShows()) << "the held tool went with the step";
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(old->tool(k)->searching());
    // The old buttons and lens answer nothing any more.
    old->tool(1)->button()->dispatchEvent(rt::MouseEvent(rt::MouseEvent::MOUSE_DOWN));
    EXPECT_FALSE(handShows());
    // The press began in the old step and ends in the new one, where it must change nothing.
    release(driver(), {700, 700});
    EXPECT_EQ(stepClass(), "GameStep3");
}

TEST_F(GermSearch, MissingPartsAreSkippedWithADebugLine) {
    // The full step from SetUp writes to the same log; only lines of the bare step may satisfy the
    // checks below.
    log_.clear();
    auto bare = bareStep<GameStep2>("BareGermSearch", R"([{"name": "tool_1", "symbol": "GermTool1", "at": [100, 100]},
                                                         {"name": "p1_1", "symbol": "GermKind1", "at": [300, 300]}])");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(log_.contains("no lookMc.innerCircle"));
    EXPECT_TRUE(log_.contains("no tool_2; skipped"));
    EXPECT_TRUE(bare->tool(1));
    // A tool without its button stays null, so callers of tool(k) have to test the result.
    EXPECT_FALSE(bare->tool(4));
    bare->dispose();
}

}  // namespace
}  // namespace steptest
