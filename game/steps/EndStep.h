#pragma once
// Step 6, the end screen: the patient (char_mcc) with the teeth y1..y22 as the decoration step
// left them (from DataVo.data["temArr"]; the designs of the eleventh entry on mirrored), the win
// sound, the publisher's interstitial on every arrival, and Replay (btnReplay), which goes back to
// the mode select. The root's music button shows and the ad banner goes.
#include <memory>

#include "game/steps/Hook.h"
#include "game/webgame/interfaces/IGameStep.h"
#include "runtime/core/Value.h"
#include "runtime/display/MovieClip.h"

namespace game::steps {

class EndStep : public rt::MovieClip, public webgame::IGameStep {
public:
    static constexpr int kUpright = 10;  // entries before this position keep their designs upright

    EndStep();
    void dispose() override;
    bool disposed() const { return disposed_; }

    // Puts the teeth of a screen in the state a hand-over record gives; entries that name no
    // tooth or a frame it lacks are skipped with a debug line.
    static void applyRecord(rt::DisplayObjectContainer& screen, const rt::Value& record);

private:
    Hook replayHook_;
    bool disposed_ = false;
};

}  // namespace game::steps
