#pragma once
// Step 2, the patient select: a gallery of six patients (stepMC.chars_mc.char1..char6, seen through
// stepMC.charsWindow) that is dragged with inertia or scrolled by the arrows (stepMC.right_mc,
// stepMC.left_mc). A tap on a patient stores its number in the root's char_num and moves on to the
// treatment; Next (btnNext) moves on with the patient stored before; the back button
// (stepMC.level_select_btn) returns to the mode select.
#include <memory>
#include <string>

#include "game/steps/BaseGameStep.h"
#include "game/webgame/utils/EventMap.h"
#include "runtime/core/Timer.h"

namespace rt {
class Stage;
}

namespace game::steps {

class LevelSelect : public BaseGameStep {
public:
    LevelSelect();
    ~LevelSelect() override;
    void dispose() override;

    // The patient number a clip name stands for ("char3" gives 3), or 0 for any other name.
    static int patientNumber(const std::string& name);

    static constexpr double LEFT_X = 495;
    static constexpr double RIGHT_X = -650;

    double scrollSpeed4 = 0;
    double scrollDeceleration4 = 10;
    double maxSpeed4 = 100;
    bool scrollMode4 = false;
    double deltaX4 = 0;
    double startScrollX4 = 0;
    double leftX4 = LEFT_X;
    double rightX4 = RIGHT_X;

private:
    void onPress(rt::Event& e);
    void onMove(rt::Event& e);
    void onRelease(rt::Event& e);
    void onFrame();
    void arrowPress(double speed);
    void backPress();
    void tapPatient(rt::Event& e);
    double clampX(double x) const;
    void dropPointerListeners();

    webgame::EventMap eventMap_;
    std::shared_ptr<rt::Timer> timerToCheckTap4;
    std::shared_ptr<rt::MovieClip> m_stepMC;
    std::shared_ptr<rt::DisplayObjectContainer> chars_;
    std::shared_ptr<rt::DisplayObject> left_, right_, back_;
    rt::ListenerId pressId_ = 0, frameId_ = 0, leftId_ = 0, rightId_ = 0, backId_ = 0;
    rt::ListenerId moveId_ = 0, upId_ = 0;
    rt::Stage* upStage_ = nullptr;
};

}  // namespace game::steps
