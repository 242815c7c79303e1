#pragma once
// Squeezing a gum spot (art McZubPip). Started, the swelling `pip` moves out into the zoom container
// and plays its appearance up to frame 15. Then, while a finger is held (pressed after the start)
// and the last zoom gesture pinched (zy below 1), the spot fills by 9 a frame, else it drains by 1;
// pip shows the fill on frames 15 (empty) to 24 (full). Full, it bursts: the bubble sound, pip plays
// 24 to 30, `prsh` plays, the bar steps, and the finger must be lifted and pressed again. After the
// sixth burst pip plays its closing from frame 31 and the task completes on its last frame.
#include "game/taskgame/ZubBase.h"

namespace game::taskgame {

class ZubPip : public ZubBase {
public:
    static constexpr int BURSTS = 6, FILL_STEP = 9, FILL_FULL = 100;
    static constexpr int FRAME_APPEAR = 2, FRAME_EMPTY = 15, FRAME_FULL = 24, FRAME_BURST_END = 30, FRAME_CLOSE = 31;

    ZubPip(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : ZubBase(std::move(clip), std::move(placeholder),
                  {"pip", FRAME_APPEAR, FRAME_EMPTY, 3, {280, -200}, {-230, -50}}),
          _proMySt(100.0 / BURSTS) {}
    double proStep() const override { return 100.0 / BURSTS; }
    void mDown() override;
    void free() override;

    // --- state, for tests ---
    bool bursting() const { return _airPhase; }
    int fill() const { return _pipFrm; }
    int bursts() const { return bursts_; }
    const std::shared_ptr<rt::MovieClip>& pip() const { return tool(); }

private:
    void setUp() override;
    void liveStep() override;
    // The squeeze test: a finger held and the last zoom gesture closed the fingers.
    bool updM() const;
    void burst();

    bool _airPhase = false;
    int _pipFrm = 0, bursts_ = 0;
    double _proMySt;
    std::shared_ptr<rt::MovieClip> _prsh;
};

}  // namespace game::taskgame
