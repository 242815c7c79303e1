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
        : ZubBase(std::move(clip), std::move(placeholder)) {
        restTool("ukl");
    }
    int xCam() const override { return rotated() ? clipX() - 230 : clipX() + 230; }
    int yCam() const override { return rotated() ? clipY() - 50 : clipY() + 100; }
    double proStep() const override { return STEP; }
    void startGame() override;
    void mDown() override;
    void mUp() override { _drag = false; }
    void upd() override;
    void free() override;
    // One step of the injection.
    void proPlus();

    // --- state, for tests ---
    bool started() const { return _canUpd; }
    // Started and past the tool's approach (the appearance, for the gum spot).
    bool ready() const { return _canUpd && !_preAnim; }
    bool live() const { return _live; }
    bool held() const { return _drag; }
    double progress() const { return _pro; }
    const std::shared_ptr<rt::MovieClip>& syringe() const { return _ukl; }

private:
    bool offXM() const;

    bool _canUpd = false, _preAnim = true, _live = true, _drag = false;
    double _pro = 0;
    std::shared_ptr<rt::MovieClip> _ukl;
};

}  // namespace game::taskgame
