#pragma once
// What the seven step screens share until each gets its own play: a screen of its art with its name
// and buttons that post what the step posts on the bus. A disposed step's buttons answer no more.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/webgame/interfaces/IGameStep.h"
#include "runtime/display/MovieClip.h"

namespace game::steps {

class PlaceholderStep : public rt::MovieClip, public webgame::IGameStep {
public:
    PlaceholderStep();
    void dispose() override;
    bool disposed() const { return disposed_; }

protected:
    // Arms the button at a dotted path below the step (a click runs the action once per click).
    void onTap(const std::string& path, std::function<void()> action);
    // Posts a step change: NEXT_GAME with no data, or with data and a data type.
    static void postNextGame();
    static void postNextGame(int data, const std::string& dataType);
    // Posts MID_LOADING carrying NEXT_GAME (the sequencer paces its interstitials on it).
    static void postMidLoading();

private:
    std::vector<std::pair<std::weak_ptr<rt::DisplayObject>, rt::ListenerId>> taps_;
    bool disposed_ = false;
};

}  // namespace game::steps
