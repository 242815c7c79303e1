#pragma once
// The level-complete window (art McLoad), shown after each completed level. It waits at frame 33
// with a continue and a more-games button (and hides the level window behind it); at frame 49 it
// decides: all six kinds done or no ad moment (Game::showAdds, read once) skip to frame 89; at an
// ad moment frame 61 runs a loading bar over 270 counted frames and frame 83 waits for the next
// button. Frame 90 brings back the overview and the last frame hides the window.
//
// Hiding the window drops a count cut short, so a later showing never plays on by itself.
#include "runtime/display/MovieClip.h"

namespace game::taskgame {

class WinLoad : public rt::MovieClip {
public:
    static constexpr int CONTINUE_FRAME = 33, DECISION_FRAME = 49, BAR_FRAME = 61, NEXT_FRAME = 83,
                         SKIP_TO = 89, OVERVIEW_FRAME = 90;
    WinLoad();
    ~WinLoad() override;

    void showThisWin();
    void hideThisWin();
    // Drops the per-frame count and the button listeners.
    void free();

    int timer() const { return _timer; }
    int timerMax() const { return _timerMax; }
    bool counting() const { return _updateBar; }

private:
    void onFrame();
    void armContinue();
    void armNext();
    void disarm();

    int _timer = 0;
    int _timerMax = 270;
    bool _updateBar = false;
    rt::ListenerId frameId_ = 0;
    std::vector<std::pair<std::shared_ptr<rt::DisplayObject>, rt::ListenerId>> buttons_;
};

}  // namespace game::taskgame
