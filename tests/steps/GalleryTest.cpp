// The patient gallery: arrows, drag and glide at their figures, the tap rule, the back and Next
// buttons, a tap between patients, and a disposed gallery that neither moves nor answers.
#include <vector>

#include "steps/StepsFixture.h"

namespace steptest {
namespace {

using game::steps::LevelSelect;
using rt::host::PointerInput;

constexpr double kRowY = 410;  // the gallery's row on the stage

class Gallery : public StepsTest {
protected:
    void SetUp() override {
        StepsTest::SetUp();
        startToTitle();
        goToStep(2);
        ASSERT_TRUE(gallery());
        ASSERT_EQ(galleryX(), LevelSelect::LEFT_X);
    }
    // The stage x of a patient's centre where the gallery stands now.
    double patientX(int k) {
        auto strip = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(chars());
        auto patient = strip ? strip->getChildByName("char" + std::to_string(k)) : nullptr;
        EXPECT_TRUE(patient) << k;
        return patient ? galleryX() + patient->x() : 0;
    }
    // Runs frames until the gallery stops gliding; the x after every frame.
    std::vector<double> glide() {
        std::vector<double> xs;
        for (int i = 0; i < 60 && gallery()->list().scrollSpeed != 0; ++i) {
            runFrames(1);
            xs.push_back(galleryX());
        }
        return xs;
    }
    void press(double x, double y = kRowY) {
        player().queuePointer({PointerInput::Kind::Move, x, y});
        player().queuePointer({PointerInput::Kind::Down, x, y});
    }
};

TEST_F(Gallery, OneArrowPressCrossesTheWholeTravel) {
    EXPECT_FALSE(shown("stepMC.left_mc"));
    EXPECT_TRUE(shown("stepMC.right_mc"));
    auto right = driver().find("main.#0.stepMC.right_mc");
    ASSERT_TRUE(right);
    // The press alone sets the speed; the next frame moves by the 100 px cap.
    press(right->x(), right->y());
    runFrames(1);
    player().queuePointer({PointerInput::Kind::Up, right->x(), right->y()});
    std::vector<double> xs{galleryX()};
    for (double x : glide()) xs.push_back(x);
    // 250, 230, ... 110 move 100 px each, then 90 ... 10; the bound stops the gallery at -650.
    const std::vector<double> expected = {395, 295, 195, 95, -5, -105, -205, -305, -395, -475, -545,
                                          -605, -650, -650, -650, -650, -650};
    EXPECT_EQ(xs, expected);
    EXPECT_EQ(gallery()->list().scrollSpeed, 0);
    EXPECT_TRUE(shown("stepMC.left_mc"));
    EXPECT_FALSE(shown("stepMC.right_mc"));

    // And back with the left arrow.
    ASSERT_TRUE(driver().tap("main.#0.stepMC.left_mc"));
    glide();
    EXPECT_EQ(galleryX(), LevelSelect::LEFT_X);
    EXPECT_FALSE(shown("stepMC.left_mc"));
    EXPECT_TRUE(shown("stepMC.right_mc"));
}

TEST_F(Gallery, ADragFollowsThePointerAndGlidesOnFromItsLastMove) {
    // Three moves of 30 px to the left: the gallery follows, then glides 30, 20 and 10 px.
    driver().dragFromTo({700, kRowY}, {610, kRowY}, 3);
    glide();
    EXPECT_EQ(galleryX(), LevelSelect::LEFT_X - 90 - 60);
    EXPECT_TRUE(shown("stepMC.left_mc"));
    EXPECT_TRUE(shown("stepMC.right_mc"));
    EXPECT_EQ(stepClass(), "LevelSelect") << "a drag is no tap";

    // Pressed against the left bound, a drag throws nothing.
    ASSERT_TRUE(driver().tap("main.#0.stepMC.left_mc"));
    glide();
    driver().dragFromTo({600, kRowY}, {900, kRowY}, 5);
    EXPECT_EQ(galleryX(), LevelSelect::LEFT_X);
    EXPECT_EQ(gallery()->list().scrollSpeed, 0);
    runFrames(3);
    EXPECT_EQ(galleryX(), LevelSelect::LEFT_X);
}

TEST_F(Gallery, TheTapRule) {
    struct Case {
        int holdFrames;  // frames of moves between press and release
        double dx;       // how far the pointer ends from the press
        bool isTap;
    } cases[] = {
        {1, 0, true},  {1, 9, true},   {1, -9, true}, {1, 10, false},
        {1, -10, false}, {8, 0, false}, {2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hold " << c.holdFrames << " dx " << c.dx);
        goToStep(2);
        ASSERT_TRUE(gallery());
        root().char_num = 1;
        const double x = patientX(2);
        driver().dragFromTo({x, kRowY}, {x + c.dx, kRowY}, c.holdFrames);
        if (c.isTap) {
            EXPECT_EQ(stepClass(), "GameStep1");
            EXPECT_EQ(root().char_num, 2);
        } else {
            EXPECT_EQ(stepClass(), "LevelSelect");
            EXPECT_EQ(root().char_num, 1);
        }
    }
}

TEST_F(Gallery, EveryPatientIsChosenByItsTap) {
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        goToStep(2);
        if (k > 3) {
            ASSERT_TRUE(driver().tap("main.#0.stepMC.right_mc"));
            glide();
        }
        ASSERT_TRUE(driver().tap("main.#0.stepMC.chars_mc.char" + std::to_string(k)));
        EXPECT_EQ(stepClass(), "GameStep1");
        EXPECT_EQ(root().char_num, k);
    }
}

// Between two patients no patient is under the release point: nobody is chosen and the screen
// stays, so char_num stays a patient's number.
TEST_F(Gallery, ATapBetweenTwoPatientsChoosesNobody) {
    root().char_num = 4;
    const double between = (patientX(1) + patientX(2)) / 2;
    driver().tapAt(between, kRowY);
    runFrames(1);
    EXPECT_EQ(stepClass(), "LevelSelect");
    EXPECT_EQ(root().char_num, 4);
    EXPECT_TRUE(log_.contains("[LevelSelect] "));
    EXPECT_EQ(LevelSelect::patientNumber("char3"), 3);
    for (const char* name : {"chars_mc", "char", "char0", "char7", "charX", "char-1", ""})
        EXPECT_EQ(LevelSelect::patientNumber(name), 0) << name;
}

TEST_F(Gallery, NextKeepsThePatientAndBackReturnsToTheModeSelect) {
    ASSERT_TRUE(tapStep("stepMC.level_select_btn"));
    EXPECT_EQ(stepClass(), "MainLevelSelect");
    EXPECT_EQ(root().m_currentStep, 1);
    goToStep(2);
    ASSERT_TRUE(tapStep("btnNext"));
    EXPECT_EQ(stepClass(), "GameStep1");
    EXPECT_EQ(root().char_num, 1) << "the default patient";
}

TEST_F(Gallery, ADisposedGalleryNeitherMovesNorAnswers) {
    auto step = gallery();
    auto strip = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(chars());
    ASSERT_TRUE(driver().tap("main.#0.stepMC.right_mc"));
    // Pressed and still held while the step goes.
    press(patientX(1));
    runFrames(1);
    step->dispose();
    const double x = strip->x();
    runFrames(5);
    player().queuePointer({PointerInput::Kind::Up, 300, kRowY});
    runFrames(2);
    EXPECT_EQ(strip->x(), x);
    EXPECT_FALSE(strip->hasEventListener(rt::Event::ENTER_FRAME));
    EXPECT_FALSE(strip->hasEventListener(rt::MouseEvent::MOUSE_DOWN));
    EXPECT_FALSE(strip->hasEventListener(rt::MouseEvent::MOUSE_MOVE));
    EXPECT_FALSE(player().stage().hasEventListener(rt::MouseEvent::MOUSE_UP));
    EXPECT_FALSE(driver().find("main.#0.btnNext")->hasEventListener(rt::MouseEvent::CLICK));
    EXPECT_EQ(root().char_num, 1);
}

}  // namespace
}  // namespace steptest
