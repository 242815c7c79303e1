// What each tool does on contact, the syringe's end, the lamp in every state, the pliers' pull
// (lock, hint, the second pull, spare teeth, no accelerometer, a dropped copy), the teardown in the
// middle of a pull, and a screen with parts missing.
#include "steps/TreatmentFixture.h"

#include "game/webgame/common/MusicController.h"
#include "runtime/art/Library.h"
#include "runtime/device/Capabilities.h"
#include "runtime/media/Audio.h"

namespace steptest {
namespace {

using game::steps::GameStep1;

int plays(const std::string& sound) {
    int n = 0;
    for (const auto& e : rt::media::SilentAudio::log())
        if (e.event == "play" && e.sound == sound) ++n;
    return n;
}

class TreatmentRules : public TreatmentTest {
protected:
    void SetUp() override {
        TreatmentTest::SetUp();
        enterTreatment();
        ASSERT_TRUE(waitForTool(0));
    }
    // Takes a tool and holds it on a target: the first contact.
    void holdOn(int type, const std::string& target) {
        take("btn" + std::to_string(type));
        ASSERT_TRUE(step()->currentItem) << "tool " << type << " not taken";
        moveTo(on(target));
    }
    // Lights tools out of their turn, as if the earlier ones were done.
    void lightTool(int type) {
        step()->num_var = type;
        step()->init_func(type);
    }
};

TEST_F(TreatmentRules, ContactRulesOfTheTools) {
    auto s = step();
    auto koushui = partAs<rt::MovieClip>("koushui");
    const std::string spray = targetsOf(0).at(0);

    // Spray: koushui goes one frame on per contact; on frame 30 the next contact removes the target.
    rt::media::SilentAudio::clearLog();
    const int gold = game::steps::SOData::myGoldNum();
    holdOn(0, spray);
    EXPECT_TRUE(s->currentItem->isAttat());
    EXPECT_EQ(koushui->currentFrame(), 2);
    EXPECT_TRUE(driver().isShown("main.#0.progressBar"));
    rub(on(spray), 28);
    EXPECT_EQ(koushui->currentFrame(), 30) << "the 29th contact";
    EXPECT_EQ(s->manager[0].size(), 1u);
    EXPECT_GE(plays("penwu"), 1);
    EXPECT_LT(plays("penwu"), 10) << "a sound starts only when it is not playing";
    rub(on(spray), 1);
    EXPECT_TRUE(s->manager[0].empty()) << "the 30th contact";
    EXPECT_TRUE(s->fin_var[0]);
    EXPECT_EQ(game::steps::SOData::myGoldNum(), gold + 100) << "gold at the last contact";
    EXPECT_FALSE(s->currentItem) << "the copy glides home by itself";
    EXPECT_FALSE(driver().isShown("main.#0.progressBar"));
    EXPECT_FALSE(shown("stepMC.right0"));
    release(on(spray));
    ASSERT_TRUE(runUntil([&] { return s->completed(0); }, 40));
    EXPECT_TRUE(shown("stepMC.right0"));
    EXPECT_TRUE(shown("stepMC.btn0")) << "home again";
    EXPECT_EQ(s->num_var, 0);
    runMs(1000);
    EXPECT_EQ(s->num_var, 1);

    // Polisher: 0.02 a contact; the contact after the one that brings it to 0.2 or less takes it
    // to 0 and brings the copy back to its resting frame.
    ASSERT_TRUE(waitForTool(1));
    const std::string plaque = targetsOf(1).at(0);
    auto p = std::dynamic_pointer_cast<rt::MovieClip>(part(plaque));
    holdOn(1, plaque);
    EXPECT_NEAR(p->alpha(), 0.98, 1e-9);
    while (p->alpha() > 0.2 + 1e-9) rub(on(plaque), 1);
    EXPECT_GT(p->alpha(), 0);
    EXPECT_TRUE(s->currentItem->isAttat());
    rub(on(plaque), 1);
    EXPECT_EQ(p->alpha(), 0);
    EXPECT_FALSE(s->currentItem->isAttat());
    EXPECT_EQ(s->manager[1].size(), 2u);
    release(on(plaque));

    // Drill before the magnifier: a hidden cavity takes no change, no sound, no working frame.
    runUntil([&] { return !s->currentItem && s->itemArr.empty(); }, 60);
    lightTool(3);
    const std::string cavity = targetsOf(3).at(0);
    rt::media::SilentAudio::clearLog();
    holdOn(3, cavity);
    rub(on(cavity), 3);
    EXPECT_EQ(part(cavity)->alpha(), 1);
    EXPECT_FALSE(s->currentItem->isAttat());
    EXPECT_EQ(plays("dianzuan"), 0);
    release(on(cavity));
    // The magnifier shows it; then the drill works it.
    runUntil([&] { return s->itemArr.empty(); }, 60);
    lightTool(9);
    holdOn(9, cavity);
    EXPECT_TRUE(part(cavity)->visible());
    release(on(cavity));
    runUntil([&] { return s->itemArr.empty(); }, 60);
    lightTool(3);
    holdOn(3, cavity);
    EXPECT_NEAR(part(cavity)->alpha(), 0.95, 1e-9);
    EXPECT_EQ(plays("dianzuan"), 1);
    release(on(cavity));
}

TEST_F(TreatmentRules, TheSyringeComesBackWithTheGumsDieAndItsTickComes200msAfterTheLast) {
    auto s = step();
    lightTool(4);
    const auto gums = targetsOf(4);
    for (size_t i = 0; i < gums.size(); ++i) {
        SCOPED_TRACE(gums[i]);
        auto gum = std::dynamic_pointer_cast<rt::MovieClip>(part(gums[i]));
        ASSERT_TRUE(runUntil([&] { return buttonLit(4); }, 30));
        take("btn4");
        moveTo(on(gums[i]));
        EXPECT_FALSE(s->currentItem) << "the syringe is used up at once";
        EXPECT_FALSE(shown("stepMC.btn4")) << "its button waits for the gum";
        EXPECT_TRUE(gum->isPlaying());
        if (i + 1 < gums.size()) {
            // The gum dies on its frame 12, ten frames after frame 2: the button is back. The contact
            // comes in the input phase, so the gum's playhead already moves on in that frame.
            int frames = 0;
            while (!shown("stepMC.btn4") && frames < 30) {
                if (frames == 0)
                    release(on(gums[i]));
                else
                    runFrames(1);
                ++frames;
            }
            EXPECT_EQ(frames, 9);
            EXPECT_EQ(gum->currentFrame(), 12);
        } else {
            release(on(gums[i]));
        }
    }
    EXPECT_TRUE(s->fin_var[4]);
    const double finished = now();
    EXPECT_FALSE(s->completed(4));
    ASSERT_TRUE(runUntil([&] { return s->completed(4); }, 30));
    EXPECT_NEAR(now() - finished, 200, 34);
    EXPECT_TRUE(shown("stepMC.right4"));
}

TEST_F(TreatmentRules, TheLampWorksInEveryStateAndChangesNothingElse) {
    auto s = step();
    auto lamp = partAs<rt::MovieClip>("btn10");
    const int gold = game::steps::SOData::myGoldNum();
    rt::media::SilentAudio::clearLog();
    ASSERT_TRUE(driver().tap("main.#0.stepMC.btn10"));
    EXPECT_EQ(lamp->currentFrame(), 2);
    EXPECT_EQ(plays("numbersnd"), 1);
    ASSERT_TRUE(driver().tap("main.#0.stepMC.btn10"));
    EXPECT_EQ(lamp->currentFrame(), 1);
    EXPECT_EQ(s->num_var, 0);
    EXPECT_EQ(game::steps::SOData::myGoldNum(), gold);

    // A tool out of its turn only hides the hint hand.
    take("btn1");
    EXPECT_FALSE(s->currentItem);
    EXPECT_FALSE(shown("stepMC.hand_sy"));
    release(centre("btn1"));

    // The spray's last contact, let go, the lamp pressed while the copy glides: the button shows
    // at once and the tick comes when the copy is home.
    const std::string spray = targetsOf(0).at(0);
    holdOn(0, spray);
    rub(on(spray), 29);
    EXPECT_TRUE(s->fin_var[0]);
    release(on(spray));
    ASSERT_EQ(s->itemArr.size(), 1u);
    ASSERT_TRUE(driver().tap("main.#0.stepMC.btn10"));
    EXPECT_TRUE(shown("stepMC.btn0")) << "the lamp shows the gliding copy's button";
    EXPECT_FALSE(s->completed(0));
    ASSERT_TRUE(runUntil([&] { return s->itemArr.empty(); }, 40));
    EXPECT_TRUE(s->completed(0)) << "the waiting type completes when its copy arrives";
    ASSERT_TRUE(waitForTool(1, 60));
}

// Teeth stand apart by more than a tool's contact box, so a tool on one tooth meets no other.
TEST_F(TreatmentRules, AToolOnOneToothMeetsNoOther) {
    take("btn0");
    auto hit = step()->currentItem->hit();
    ASSERT_TRUE(hit);
    const rt::Rect box = hit->getBounds(nullptr);
    release(centre("btn0"));
    for (int a = 1; a <= 22; ++a) {
        const rt::Rect ta = part("y" + std::to_string(a))->getBounds(nullptr);
        const rt::Rect grown{ta.x - box.width, ta.y - box.height, ta.width + 2 * box.width, ta.height + 2 * box.height};
        for (int b = a + 1; b <= 22; ++b)
            EXPECT_FALSE(grown.intersects(part("y" + std::to_string(b))->getBounds(nullptr))) << "y" << a << " y" << b;
    }
}

class Pliers : public TreatmentRules {
protected:
    void SetUp() override {
        TreatmentRules::SetUp();
        lightTool(7);
    }
    void pinOn(const std::string& tooth) {
        take("btn7");
        moveTo(on(tooth));
        release(on(tooth));
    }
};

TEST_F(Pliers, TwoPullsWithLockAndHintFinishThePliersAndSpareTeethDoNot) {
    auto s = step();
    // A good tooth under the pliers does nothing.
    pinOn("y5");
    EXPECT_FALSE(s->currentItem);
    ASSERT_TRUE(runUntil([&] { return s->itemArr.empty(); }, 40));

    // A spare tooth fills a gap: it counts as a fixed tooth but is no pull.
    auto gap = partAs<rt::MovieClip>("y8");
    ASSERT_EQ(gap->alpha(), 0);
    take("p3");
    moveTo(on("y8"));
    EXPECT_EQ(gap->alpha(), 1);
    EXPECT_EQ(gap->currentFrame(), 3);
    EXPECT_EQ(s->teeth_fix_var, 1);
    release(on("y8"));
    ASSERT_TRUE(runUntil([&] { return s->itemArr.empty(); }, 40));

    // Pinned on the bad tooth: 225 below it, on the pliers' second frame; moves and releases
    // leave it there.
    pinOn("y4");
    auto pliers = s->currentItem;
    ASSERT_TRUE(pliers && pliers->isDing);
    auto y4 = partAs<game::steps::Enemy>("y4");
    EXPECT_EQ(pliers->x(), y4->x());
    EXPECT_EQ(pliers->y(), y4->y() + GameStep1::kPinDrop);
    EXPECT_EQ(pliers->currentFrame(), 2);
    EXPECT_NEAR(y4->alpha(), 0.99, 1e-9);
    EXPECT_EQ(y4->aa()->alpha(), 0);
    const double pinnedAt = now();
    moveTo({100, 100});
    EXPECT_EQ(pliers->x(), y4->x());

    // The hint comes every 4000 ms from the pinning.
    ASSERT_TRUE(runUntil([&] { return s->shaking(); }, 90));
    auto hint = pliers->showShake();
    ASSERT_TRUE(hint);
    EXPECT_FALSE(hint->visible());
    ASSERT_TRUE(runUntil([&] { return hint->visible(); }, 200));
    EXPECT_NEAR(now() - pinnedAt, 4000, 34);
    shakeDevice(1);
    EXPECT_FALSE(hint->visible()) << "a shake hides the hint";

    // Ten shakes from the label pull the tooth; the pliers glide home, the hand comes back.
    for (int i = 0; i < 40 && s->extractions() == 0; ++i) shakeDevice(1);
    const double pulledAt = now();
    EXPECT_EQ(s->extractions(), 1);
    EXPECT_FALSE(s->shaking());
    EXPECT_FALSE(pliers->isDing);
    EXPECT_TRUE(pliers->isMove());
    EXPECT_TRUE(shown("stepMC.hand_sy"));
    EXPECT_EQ(part("hand_sy")->x(), GameStep1::kHandX);
    EXPECT_FALSE(s->completed(7)) << "a spare tooth and one pull are not two pulls";
    EXPECT_TRUE(s->shake().isActive()) << "the detector keeps running";

    // The lock holds for 1000 ms after the pull.
    ASSERT_TRUE(runUntil([&] { return s->itemArr.empty(); }, 40));
    ASSERT_TRUE(s->isMove);
    pinOn("y20");
    EXPECT_FALSE(s->currentItem) << "no second pull during the lock";
    ASSERT_TRUE(runUntil([&] { return !s->isMove; }, 60));
    EXPECT_NEAR(now() - pulledAt, 1000, 70);
    ASSERT_TRUE(runUntil([&] { return s->itemArr.empty(); }, 40));
    pull("y20");
    EXPECT_TRUE(s->completed(7)) << "the second pull finishes the pliers";
    EXPECT_TRUE(shown("stepMC.right7"));
    EXPECT_FALSE(s->fin_var[7]);
    ASSERT_TRUE(waitForTool(8, 90));
}

TEST_F(Pliers, WithoutAnAccelerometerATapOnThePinnedPliersIsAShake) {
    auto noAccel = rt::device::profile();
    noAccel.accelerometer = false;
    rt::device::setProfile(noAccel);
    goToStep(3);
    auto s = step();
    ASSERT_FALSE(s->shake().isSupported());
    lightTool(7);
    pinOn("y4");
    ASSERT_TRUE(runUntil([&] { return s->shaking(); }, 90));
    for (int i = 0; i < 20 && s->extractions() == 0; ++i) {
        auto pliers = s->currentItem;
        ASSERT_TRUE(pliers);
        const auto at = rt::host::Driver::centreOf(*pliers);
        press(at);
        release(at);
    }
    EXPECT_EQ(s->extractions(), 1);
}

TEST_F(Pliers, ADroppedPinnedCopyStillEndsItsPull) {
    auto s = step();
    pinOn("y4");
    ASSERT_TRUE(s->currentItem && s->currentItem->isDing);
    EXPECT_FALSE(s->shaking());
    // The lamp shows the pliers' button; taking them again drops the pinned copy.
    ASSERT_TRUE(driver().tap("main.#0.stepMC.btn10"));
    take("btn7");
    EXPECT_TRUE(s->shaking()) << "the dropped copy's pull asks for shaking at once";
    release(centre("btn7"));
    for (int i = 0; i < 40 && s->extractions() == 0; ++i) shakeDevice(1);
    EXPECT_EQ(s->extractions(), 1);
}

TEST_F(Pliers, DisposedInTheMiddleOfAPullNothingOfTheStepRunsOn) {
    auto s = step();
    pinOn("y4");
    ASSERT_TRUE(runUntil([&] { return s->shaking(); }, 90));
    shakeDevice(3);
    goToStep(4);
    EXPECT_TRUE(s->disposed());
    EXPECT_FALSE(s->shake().isActive());
    EXPECT_FALSE(s->shaking());
    EXPECT_TRUE(s->itemArr.empty());
    std::weak_ptr<GameStep1> w = s;
    s.reset();
    shakeDevice(30);
    runMs(9000);
    EXPECT_TRUE(w.expired()) << "nothing holds the disposed step";
    EXPECT_EQ(stepClass(), "GameStep2");
}

// Left during the second between the last tick and Next's slide: the pending advance, the slide
// and the blocker's end never run on the disposed step.
TEST_F(TreatmentRules, DisposedBeforeNextSlidesInNothingRunsOn) {
    auto s = step();
    partAs<rt::MovieClip>("koushui")->gotoAndStop(30);  // as the spray left it
    lightTool(8);
    useOn(8, {"koushui"});
    ASSERT_TRUE(s->completed(8));
    auto next = driver().find("main.#0.btnNext");
    ASSERT_TRUE(next);
    const double x = next->x();
    goToStep(4);
    EXPECT_TRUE(s->disposed());
    runMs(2500);
    EXPECT_EQ(next->x(), x);
    EXPECT_FALSE(rt::tween::Tween::isTweening(next));
    EXPECT_EQ(s->num_var, 0);
}

TEST(TreatmentTypes, AButtonsTypeIsTheNumberAfterItsFiveLetters) {
    const std::pair<const char*, int> cases[] = {{"ToolA0", 0},  {"ToolA9", 9}, {"ToolA10", 10}, {"Tooth13", 13},
                                                 {"Toolk4", 4},  {"ToolA", -1}, {"ToolAx", -1},  {"Tool", -1},
                                                 {"ToolA7b", -1}, {"ToolA100", -1}};
    for (auto [cls, type] : cases) EXPECT_EQ(GameStep1::typeOfClass(cls), type) << cls;
    // The order, and 8 stays 8.
    std::vector<int> order{0};
    while (order.size() < 11) order.push_back(GameStep1::nextType(order.back()));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 9, 3, 4, 5, 6, 7, 8, 8}));
}

// A screen whose art lacks parts and carries a button without a type: debug lines, no crash,
// and the tool that is there still works.
TEST_F(TreatmentTest, MissingPartsAndUntypedButtonsAreLoggedAndSkipped) {
    auto& lib = rt::art::Library::instance();
    lib.loadJson(rt::Value::parse(R"({"symbols": {
        "TreatBrokenMC": {"size": [400, 400], "frames": 1, "items": [
          {"symbol": "ToolA0", "name": "btn0", "at": [100, 100]},
          {"symbol": "ToolA2", "name": "btn1", "at": [200, 100]},
          {"symbol": "Tooth11", "name": "p1", "at": [300, 100]},
          {"symbol": "enemy2_0", "at": [100, 300]}]},
        "TreatBroken": {"size": [400, 400], "frames": 1, "items": [
          {"symbol": "TreatBrokenMC", "name": "stepMC"}]}}})"),
                 "broken.json");
    lib.bind<GameStep1>("TreatBroken");
    startToTitle();
    auto broken = lib.createAs<GameStep1>("TreatBroken");
    ASSERT_TRUE(broken);
    root().addChild(broken);
    runFrames(2);
    EXPECT_TRUE(log_.contains("[GameStep1] no tip in stepMC; skipped"));
    EXPECT_TRUE(log_.contains("[GameStep1] no y1 in stepMC; skipped"));
    EXPECT_TRUE(log_.contains("[GameStep1] btn1 of class ToolA2 is not of type 1; skipped"));
    EXPECT_TRUE(log_.contains("[GameStep1] no btnNext; skipped"));
    EXPECT_TRUE(log_.contains("type 0 has no targets; finished at once"));
    // The spare tooth's button works with no teeth at all.
    auto p1 = driver().find("#1.stepMC.p1");
    if (!p1) p1 = broken->stepMC()->getChildByName("p1");
    ASSERT_TRUE(p1);
    press(rt::host::Driver::centreOf(*p1));
    moveTo({50, 50});
    release({50, 50});
    runMs(3000);
    broken->dispose();
    root().removeChild(broken);
}

}  // namespace
}  // namespace steptest
