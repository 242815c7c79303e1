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

    // The forceps stop on the tooth when their approach ends: the pull and the way out are played by
    // the tilt alone. The task clip keeps frame 2 when they are gone.
    ZubDer(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : ZubBase(std::move(clip), std::move(placeholder),
                  {"ukl", FRAME_APPROACH, FRAME_READY, 0, {0, 240}, {0, -370}}) {}
    ~ZubDer() override;
    double proStep() const override { return STEP; }
    void free() override;
    // One step of the extraction.
    void proPlus();

    // The tooth's shape by the placeholder's name ("u4f1" gives 1, "n8x3" gives 1, "n2f2" gives 2).
    static int shapeOf(const std::string& placeholderName);

    // --- state, for tests ---
    double acceptedTilt() const { return _accVol; }
    int shape() const { return shape_; }
    const std::shared_ptr<rt::MovieClip>& forceps() const { return tool(); }

private:
    void setUp() override;
    void approachBegun() override { showShape(); }
    void liveStep() override;
    bool offXM();
    void showShape();
    void stopShapeWatch();

    double _accVol = 0;
    int shape_ = 1;
    rt::ListenerId shapeId_ = 0;
};

}  // namespace game::taskgame
