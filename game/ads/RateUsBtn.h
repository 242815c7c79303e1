#pragma once
// The rate-us button clip. It decides its own visibility once, when it is first added to the stage,
// from the root's rating prompt; it hides itself when the player rates or the review limit is
// reached; a tap opens the rating prompt (nothing where the root has none).
#include "runtime/display/MovieClip.h"

namespace game::ads {

class RateUsBtn : public rt::MovieClip {
public:
    RateUsBtn();
    void displayRating();

private:
    void firstOnStage();
    bool placed_ = false;
};

}  // namespace game::ads
