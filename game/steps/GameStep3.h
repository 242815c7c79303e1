#pragma once
// Step 5, the decoration: two scrolling galleries in stepMC (desings with p1..p60, colors with
// c1..c54, each seen through its window desingsWindow or colorsWindow) load a design into the
// design tool btn2 or a colour into the colour tool btn1; a press on a tool makes a copy that
// follows the finger and paints every tooth (Ya children y1..y22) its paint area "hit" meets, once
// per load; released, the copy glides home. reset_btn opens the reset_mc question (answers wired
// after 200 ms); Next (btnNext) hands the teeth to the end step in DataVo.data["temArr"] and moves
// on. The step wires itself when it reaches the stage.
#include <memory>
#include <string>
#include <vector>

#include "game/steps/DecorGallery.h"
#include "game/steps/Hook.h"
#include "game/steps/ScrollInHints.h"
#include "game/webgame/interfaces/IGameStep.h"
#include "game/webgame/utils/EventMap.h"
#include "runtime/core/Timer.h"
#include "runtime/display/MovieClip.h"

namespace game::steps {

class GameStep3 : public rt::MovieClip, public webgame::IGameStep {
public:
    static constexpr int kDesigns = 60, kColors = 54;
    static constexpr int kDesignsFree = 6, kColorsFree = 9;  // entries applied without the reward check
    static constexpr double kResetDelayMs = 200;
    static constexpr double kDesignArrow = 68, kColorArrow = 67;

    // A tool copy on its way: dragged, then gliding home.
    struct Copy {
        std::shared_ptr<rt::MovieClip> clip;
        int endX = 0, endY = 0;
        bool isMove = false;
        // One glide step home (0.3 of the way per frame, snapping when the step gets small);
        // true in the frame it arrives.
        bool updata();
    };

    GameStep3();
    ~GameStep3() override;
    void dispose() override;
    bool disposed() const { return disposed_; }

    DecorGallery& designs() { return designs_; }
    DecorGallery& colors() { return colors_; }
    const std::vector<std::shared_ptr<rt::MovieClip>>& teeth() const { return yaArr; }
    const std::vector<std::shared_ptr<Copy>>& copies() const { return itemArr; }
    bool holding() const { return currentItem != nullptr; }
    bool resetWired() const { return doResetHook_.active(); }

private:
    void wire();
    void tapDesign(int k);
    void tapColor(int k);
    void rewardCheck1();
    void rewardCheck2();
    void ad_call_aftr();
    void ad_call_aftr_apply();
    void ad_call_aftr_apply2();
    void setToolFrame(const std::shared_ptr<rt::MovieClip>& tool, int frame);
    void takeTool(const std::shared_ptr<rt::MovieClip>& tool);
    void paint();
    void releaseTool();
    void glideCopies();
    void openReset();
    void wireReset();
    void answerReset(bool reset);
    void nextClick();

    bool disposed_ = false, wired_ = false;
    rt::ListenerId addedId_ = 0;
    std::shared_ptr<rt::MovieClip> m_stepMC, btn1_, btn2_, m_selectMC, resetMc_;
    std::shared_ptr<rt::DisplayObject> resetBtn_, btnNext_;
    std::shared_ptr<rt::DisplayObject> arrows_[4];
    std::shared_ptr<Copy> currentItem;
    std::vector<std::shared_ptr<rt::MovieClip>> yaArr;
    std::vector<std::shared_ptr<Copy>> itemArr;
    DecorGallery designs_{948, -116};
    DecorGallery colors_{346, -172};
    ScrollInHints designsIn_, colorsIn_;  // the entries each gallery's motion brings in next
    std::shared_ptr<rt::Timer> resetDelay_;
    webgame::EventMap eventMap_;
    Hook resetBtnHook_, doResetHook_, notResetHook_, resetDelayHook_;
    Hook tool1Hook_, tool2Hook_, paintHook_, releaseHook_, glideHook_;
    Hook arrowHooks_[4];
};

}  // namespace game::steps
