#pragma once
// The overlay the ad wrapper lays over the stage before an interstitial: the texts loading and wait
// and the bar progress_bar.bar, whose horizontal scale the wrapper sets. On its first frame it writes
// its two texts through the game catalogue's shared instance.
#include "runtime/display/MovieClip.h"

namespace game::ads {

class Loading : public rt::MovieClip {
public:
    Loading();
};

}  // namespace game::ads
