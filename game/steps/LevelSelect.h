#pragma once
// Step 2, the patient select: a gallery of six patients (stepMC.chars_mc.char1..char6, seen through
// stepMC.charsWindow) that is dragged with inertia or scrolled by the arrows (stepMC.right_mc,
// stepMC.left_mc). A tap on a patient stores its number in the root's char_num and moves on to the
// treatment; Next (btnNext) moves on with the patient stored before; the back button
// (stepMC.level_select_btn) returns to the mode select.
#include <memory>
#include <string>

#include "game/steps/BaseGameStep.h"
#include "game/steps/ScrollInHints.h"
#include "game/webgame/common/DragList.h"
#include "game/webgame/utils/EventMap.h"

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

    // The patients' strip: dragged on x between RIGHT_X and LEFT_X, pushed by the arrows.
    webgame::DragList& list() { return list_; }

private:
    void showArrows();
    void backPress();
    void tapPatient(rt::DisplayObject* target);

    webgame::EventMap eventMap_;
    webgame::DragList list_{{.vertical = false, .lower = RIGHT_X, .upper = LEFT_X}};
    ScrollInHints scrollIn_;  // the patients the strip's motion brings in next, rasterised ahead
    std::shared_ptr<rt::MovieClip> m_stepMC;
    std::shared_ptr<rt::DisplayObjectContainer> chars_;
    std::shared_ptr<rt::DisplayObject> left_, right_, back_;
    rt::ListenerId frameId_ = 0, backId_ = 0;
    bool arrowHinted_[2] = {false, false};  // the hidden left and right arrows, hinted to show soon

public:
    // The gallery's state under the step's own names; the list (declared above, so made first)
    // holds it.
    static constexpr double leftX4 = LEFT_X, rightX4 = RIGHT_X;
    double& scrollSpeed4 = list_.scrollSpeed;
    double& scrollDeceleration4 = list_.scrollDeceleration;
    double& maxSpeed4 = list_.maxSpeed;
    bool& scrollMode4 = list_.scrollMode;
    double& deltaX4 = list_.deltaX;
    double& startScrollX4 = list_.startScrollX;
    const rt::Timer& timerToCheckTap4() const { return list_.tapTimer(); }
};

}  // namespace game::steps
