#pragma once
// The leave and resume dialog: one art symbol with two panels that the root makes once and keeps.
// The leave panel (leave_ui) answers the back and menu keys with the question whether to leave the
// game; its yes button is the only way the app ends itself. The resume panel (resume_ui) opens when
// the app loses focus while nothing full-screen is under way, silences the game and waits for a tap.
// While the dialog is on the stage it carries the publisher's banner and the ad banner is hidden.
//
// The dialog is laid out for 800 x 480 and stretched to 0.95 of the stage's width.
#include <memory>
#include <string>

#include "runtime/display/InputEvents.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"

namespace game {
class GameMain;
}

namespace game::shell {

class LeaveUi : public rt::MovieClip {
public:
    static constexpr const char* SYMBOL = "LeaveUi";
    static constexpr const char* EVENT_RESUME_OPEN = "LEAVEUI_RESUME_OPEN";
    static constexpr const char* EVENT_LEAVE_OPEN = "LEAVEUI_LEAVE_OPEN";
    static constexpr const char* EVENT_RESUME_CLOSE = "LEAVEUI_RESUME_CLOSE";
    // Declared for listeners; the dialog never dispatches it.
    static constexpr const char* EVENT_LEAVE_CLOSE = "LEAVEUI_LEAVE_CLOSE";
    static constexpr int DESIGN_WIDTH = 800;
    static constexpr int DESIGN_HEIGHT = 480;

    // The dialog of the art, sized and listening; width and height 0 take the stage's.
    static std::shared_ptr<LeaveUi> create(const std::shared_ptr<rt::Stage>& stage, GameMain& host, int width = 0,
                                           int height = 0);

    LeaveUi();
    ~LeaveUi() override;

    // The resume panel is open.
    bool resumeOn = false;
    // The app has lost focus and not regained it.
    bool backgroundMode = false;

    int dialogWidth() const { return width_; }
    int dialogHeight() const { return height_; }
    double widthRatio() const { return widthRatio_; }
    double heightRatio() const { return heightRatio_; }

    // What the keys, focus and buttons do (public for the root and tests).
    void onKey(rt::KeyboardEvent& key);
    void onDeactivate();
    void onActivate();
    void onExiting();
    void showLeavePanel();
    void leaveYes();
    void leaveNo();
    void resumeTap();

private:
    void setUp(const std::shared_ptr<rt::Stage>& stage, GameMain& host, int width, int height);
    void putOnTop();
    void takeOffStage();
    void onAddedToStage();
    void onRemovedFromStage();
    std::shared_ptr<rt::MovieClip> panel(const char* name) const;
    void arm(const std::shared_ptr<rt::MovieClip>& panel, const char* button, const std::string& key, void (LeaveUi::*fn)());
    void soundOn();

    std::weak_ptr<rt::Stage> stage_;
    std::weak_ptr<GameMain> host_;
    int designWidth_ = DESIGN_WIDTH, designHeight_ = DESIGN_HEIGHT;
    int width_ = DESIGN_WIDTH, height_ = DESIGN_HEIGHT;
    double widthRatio_ = 1, heightRatio_ = 1;
    int stageWidth_ = 1365, stageHeight_ = 768;
    // The resume panel switched the sound off and nothing has switched it on since.
    bool soundHeldOff_ = false;
    rt::ListenerId keyListener_ = 0, deactivateListener_ = 0, activateListener_ = 0, exitListener_ = 0;
};

}  // namespace game::shell
