#pragma once
// The payload of the EFFECT message.
#include <functional>
#include <optional>
#include <string>

#include "runtime/display/Geometry.h"

namespace game::webgame {

struct EffectParamVo {
    std::optional<std::string> musicName;  // sound played once with the effect
    std::optional<std::string> effectName; // library class of the effect clip
    int goldType = -1;                     // -1: the clip is the animation; else the frame to stop on
    std::function<void()> callback;        // called when the animation has ended
    std::optional<rt::Point> goalPt;       // in the container's coordinates; none: the stage centre
    double scaleX = 1;
    double scaleY = 1;
    bool withModule = true;                // the input blocker lies over the stage while it plays
};

}  // namespace game::webgame
