#pragma once
// Step 0, the title screen: the intro (stepMC) plays, then Play (stepMC.btnPlay) answers, the
// rating prompt may be offered and the rate-us button is set; Play shows an interstitial where
// ads are supported, then moves on to the mode select.
#include <memory>

#include "game/webgame/interfaces/IGameStep.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/display/MovieClip.h"

namespace game::steps {

class HomeGameStep : public rt::MovieClip, public webgame::IGameStep {
public:
    HomeGameStep();
    void dispose() override;
    bool disposed() const { return disposed_; }

private:
    void endScript();
    void playClick();
    void playNow();

    std::shared_ptr<rt::MovieClip> m_stepMC;
    std::weak_ptr<rt::DisplayObject> btnPlay_;
    rt::ListenerId playId_ = 0;
    bool disposed_ = false;
};

}  // namespace game::steps
