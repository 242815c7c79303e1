#pragma once
// The rate-us button clip. It decides its own visibility once, when it is first added to the stage,
// from the root's rating prompt; it hides itself when the player rates or the review limit is
// reached; a tap opens the rating prompt (nothing where the root has none).
#include <memory>
#include <vector>

#include "runtime/display/MovieClip.h"

namespace game::ads {

class RateBoxExample;

class RateUsBtn : public rt::MovieClip {
public:
    RateUsBtn();
    ~RateUsBtn() override;
    void displayRating();

private:
    void firstOnStage();
    bool placed_ = false;
    std::weak_ptr<RateBoxExample> rateBox_;
    std::vector<rt::ListenerId> listeners_;
};

}  // namespace game::ads
