#pragma once
// Flossing between teeth (art McZubNit). Started, the floss container `nit` moves out into the zoom
// container (mirrored on a lower tooth: task clip y above 1300) and plays its approach to frame 20.
// Then, while a finger is held and a two-finger pan has been seen since the last release, each
// pointer movement of more than 5 units from the last accepted point (in the task clip's x, times
// the container's direction) saws the floss: a movement one way is taken while the floss position
// is below 100, the other way while it is above 0; the position moves by half the movement, within
// 0 to 100, and the floss `nit` shows it (frames 1-100 drawn one way, 100-199 drawn back, with its
// own sound each, at most once every 20 frames; drawn back, the dirt `grz` may come loose). Each
// accepted movement is one step of 0.7; at 100 (the 143rd) the container plays its exit and the
// task completes on its last frame. One-finger drags change nothing.
#include "game/taskgame/ZubBase.h"

namespace game::taskgame {

class ZubNit : public ZubBase {
public:
    static constexpr int FRAME_READY = 20, FRAME_FIRST_STEP = 21, MIN_MOVE = 5;
    static constexpr double STEP = 0.7, LOWER_Y = 1300;

    ZubNit(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : ZubBase(std::move(clip), std::move(placeholder), {"nit", 1, FRAME_READY, 3, {-150, 100}, {-150, 100}}) {}
    double proStep() const override { return STEP; }
    // A press is taken before the start too.
    void mDown() override;
    void free() override;
    // One step of the floss.
    void proPlus();

    // --- state, for tests ---
    bool mirrored() const { return mirrored_; }
    int position() const { return _nitSPro; }
    int steps() const { return steps_; }
    const std::shared_ptr<rt::MovieClip>& container() const { return tool(); }
    const std::shared_ptr<rt::MovieClip>& floss() const { return _nit; }

private:
    void setUp() override;
    void liveStep() override;
    int offXM() const;
    void saw();

    bool mirrored_ = false;
    double _xs = 0;
    int _nitSPro = 0, steps_ = 0;
    std::shared_ptr<rt::MovieClip> _nit, grz_;
};

}  // namespace game::taskgame
