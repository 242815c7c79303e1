#pragma once
// The overlay the ad wrapper lays over the stage before an interstitial: the texts loading and wait
// and the bar progress_bar.bar, whose horizontal scale the wrapper sets. On its first frame it stops,
// finds the game's text catalogue and writes its two texts through the catalogue's shared instance,
// recorded for redrawing on a change of language.
#include "runtime/display/MovieClip.h"

namespace game {
class LocalizationGAMETITLE;
}

namespace game::ads {

class Loading : public rt::MovieClip {
public:
    Loading();
    // The catalogue the texts were written with; null when none could be had.
    LocalizationGAMETITLE* LocalizationClass = nullptr;
};

}  // namespace game::ads
