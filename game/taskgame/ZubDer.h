#pragma once
// Pulling a bad tooth by tilting (art McZubDer). Started, the forceps `ukl` move out into the zoom
// container, their `zb` shows the tooth's shape (the digit ending the placeholder's name when its
// third character is "n" or "f", else 1), and they play their approach from frame 2 to 20. Then
// each frame in which the tilt x reading differs from the last accepted one by more than 0.05 is
// one step (the reading is accepted): the pulling sound below progress 80, at most once every 60
// frames, +2 progress, forceps frame 20 + progress. At 100 (the 50th step) the bubble sound plays
// and the forceps play the tooth out from frame 101; on their last frame the task completes.
// Presses are ignored: tilt alone drives it. Before the first reading nothing steps.
#include "game/taskgame/ZubBase.h"

namespace game::taskgame {

class ZubDer : public ZubBase {
public:
    static constexpr int FRAME_APPROACH = 2, FRAME_READY = 20, FRAME_OUT = 101, STEP = 2, SOUND_BELOW = 80;
    static constexpr double MIN_CHANGE = 0.05;
    // Where the forceps go further on a rotated (upper) tooth.
    static constexpr double ROTATED_DX = -455, ROTATED_DY = 570;

    ZubDer(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : ZubBase(std::move(clip), std::move(placeholder)) {
        restTool("ukl");
    }
    ~ZubDer() override;
    int xCam() const override { return clipX(); }
    int yCam() const override { return rotated() ? clipY() - 370 : clipY() + 240; }
    double proStep() const override { return STEP; }
    void startGame() override;
    void upd() override;
    void free() override;
    // One step of the extraction.
    void proPlus();

    // The tooth's shape by the placeholder's name ("u4f1" gives 1, "n8x3" gives 1, "n2f2" gives 2).
    static int shapeOf(const std::string& placeholderName);

    // --- state, for tests ---
    bool started() const { return _canUpd; }
    // Started and past the tool's approach (the appearance, for the gum spot).
    bool ready() const { return _canUpd && !_preAnim; }
    bool live() const { return _live; }
    double progress() const { return _pro; }
    double acceptedTilt() const { return _accVol; }
    int shape() const { return shape_; }
    const std::shared_ptr<rt::MovieClip>& forceps() const { return _clh; }

private:
    bool offXM();
    void showShape();
    void stopShapeWatch();

    bool _canUpd = false, _preAnim = true, _live = true;
    double _pro = 0, _accVol = 0;
    int shape_ = 1;
    std::shared_ptr<rt::MovieClip> _clh;
    rt::ListenerId shapeId_ = 0;
};

}  // namespace game::taskgame
