#pragma once
// The injection beside a tooth (art McZubUkol). Started, the syringe `ukl` moves out into the zoom
// container and plays its approach to frame 20. Then every frame in which a finger is held (pressed
// after the start) and the last zoom gesture spread the fingers (zx above 1) is one step: the
// injection sound at most once every 5 frames, +3 progress, syringe frame 21 + progress. At 100
// (the 34th step, progress 102, frame 123) the task clip shows its last frame (numbed) and the
// syringe plays its withdrawal; on its last frame it goes and the task completes.
#include "game/taskgame/ZubBase.h"

namespace game::taskgame {

class ZubUkol : public ZubBase {
public:
    static constexpr int FRAME_READY = 20, FRAME_FIRST_STEP = 21, STEP = 3;
    // Where the syringe goes further on a rotated (upper) tooth.
    static constexpr double ROTATED_DX = 380, ROTATED_DY = 450;

    ZubUkol(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : ZubBase(std::move(clip), std::move(placeholder), {"ukl", 1, FRAME_READY, 3, {230, 100}, {-230, -50}}) {}
    double proStep() const override { return STEP; }
    void mDown() override;
    // One step of the injection.
    void proPlus();

    // --- state, for tests ---
    const std::shared_ptr<rt::MovieClip>& syringe() const { return tool(); }

private:
    void setUp() override;
    void liveStep() override;
    bool offXM() const;
};

}  // namespace game::taskgame
