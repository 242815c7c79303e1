#pragma once
// The tooth-task game's short menu (art McMainMenu): the music and effects buttons at the right
// edge, the more-games button and a play picture. 500 ms after it first shows, the curtain takes
// the player on to the treatment screen. Each showing counts a play on the root and may offer the
// rating prompt, once per run.
//
// The sound buttons are laid out in design units (1365 wide): the stage maps the design area onto
// the device, so device pixels would put them off the screen.
#include <memory>

#include "runtime/core/Scheduler.h"
#include "runtime/display/MovieClip.h"

namespace game::taskgame {

class BtnSfx;
class BtnMus;

class MainMenu : public rt::MovieClip {
public:
    static constexpr double DELAY_MS = 500;
    MainMenu();
    ~MainMenu() override;
    void call_first();
    void free();
    bool inited() const { return _inited; }

private:
    void start();
    void layOutSoundButtons();
    void offerRating();

    bool _inited = false;
    bool started_ = false;
    std::shared_ptr<BtnSfx> sfx_;
    std::shared_ptr<BtnMus> mus_;
    std::shared_ptr<rt::DisplayObject> btnMg_;
    rt::ListenerId mgId_ = 0;
};

}  // namespace game::taskgame
