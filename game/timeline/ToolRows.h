#pragma once
// One row per drag tool of the tool screen: everything that tells one tool from another (its
// slot's frames, its targets and contact rule, its frames, sound, eye, glide and parking points,
// and what happens around a pick, a release and the hand-over). The protocol in ToolScreen reads
// only these rows, so a later panel adds tools by adding rows.
#include <functional>
#include <string>
#include <vector>

#include "runtime/display/Geometry.h"

namespace game::timeline {

class ToolScreen;

// Frames of a tool slot; 0 where the slot has no such state.
struct SlotFrames {
    int waiting = 0, active = 0, inUse = 0, done = 0;
};

struct ToolRow {
    int tool = 0;  // the slot is panel_mc.item<tool>_mc, the tool clip item<tool>
    int step = 0;  // its step of the hint indicator
    SlotFrames slot{};

    // Targets: instance paths from the root, tested in this order, the first in contact wins.
    std::vector<std::string> targets{};
    bool targetHit = true;    // test the target's child "hit" (else the whole target clip)
    bool onlyFrame1 = false;  // only a target still on frame 1 counts
    bool skipLast = false;    // a target already on its last frame does not count
    bool playOnContact = false;  // contact starts the target playing (else: one frame on per move)
    int lastFrame = 1;
    // The child of the target that advances and must reach lastFrame ("" the target itself).
    std::string advance{};
    // Contact counted once per displayed frame, five frames a target (in place of moves).
    bool perFrame = false;
    std::string toolHit = "hit";  // the tool's contact area

    std::string loop{};  // looping sound while in contact ("" none)
    int eyeInContact = 0;    // eye frame while in contact (0: the tool leaves the eye alone)
    bool eyeWhileHeld = false;  // eye frame 2 from pick to release or completion
    // Tool frames; 0 leaves the frame as it is.
    int idleFrame = 0, workingFrame = 0, releaseFrame = 0, doneFrame = 0;
    std::string anim{};  // child animation that runs while working and rests on frame 1 ("" none)

    rt::Point releaseGlide{}, doneGlide{}, park{};
    bool strongEase = false;  // quintic ease-out (else quadratic)
    bool keepHintOnRelease = false;

    // Extras around the shared steps (may be empty).
    std::function<void(ToolScreen&)> onPick{}, onRelease{}, onReleaseParked{}, onComplete{};
    // After the completion glide has parked the tool and the slot shows done.
    std::function<void(ToolScreen&)> handOver{};
};

// The rows of the first panel (tools 1 to 5; tool 6 is the close-up's water tool).
const std::vector<ToolRow>& firstPanelRows();
// The drag tools of the second panel (7, 8, 10, 11, 12; tool 9 has steps of its own).
const std::vector<ToolRow>& secondPanelRows();

// The hint step for a set of step flags (index 1 to 13), 0 when none is set.
int hintStep(const bool* flags);

}  // namespace game::timeline
