#pragma once
// The germ-search find tool: it searches only while its hand is inside the lens's inner circle,
// finds the first target under the hand's tip ("hit"), then turns the target to its found frame
// and fades it out over the hand's find animation, counts it and drops the tool. The release is
// ignored during the fade. A tool whose last target has faded is complete.
#include <memory>

#include "game/steps/downHelp/BaseDownHelp.h"

namespace game::steps {

class XiaoduDownHelp : public BaseDownHelp {
public:
    // The lens; it must hold a part "innerCircle". The radius is kept only.
    void setLook(const std::shared_ptr<rt::MovieClip>& lookMC, double lookRadius);
    void stopTool() override;

protected:
    void searchStep() override;
    void onHasFind() override;

private:
    void fadeStep();
    void endFind();

    std::shared_ptr<rt::MovieClip> m_lookMC;
    double m_lookRadius = 0;
    std::shared_ptr<rt::MovieClip> findAnimation_;
    Hook fadeHook_;
    bool outOfLens_ = false;
};

}  // namespace game::steps
