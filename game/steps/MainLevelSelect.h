#pragma once
// Step 1, the mode select: lev1 goes on to the patient select, lev2 to the timeline game (root
// frame 11), lev3 to the tooth-task game (root frame 15). The badges ad1 and ad2 over modes 2
// and 3 show while the mode is locked and unlock it for good with a granted rewarded ad.
#include <memory>

#include "game/steps/BaseGameStep.h"
#include "runtime/core/Scheduler.h"
#include "runtime/storage/SharedObject.h"

namespace game::steps {

class MainLevelSelect : public BaseGameStep {
public:
    MainLevelSelect();
    ~MainLevelSelect() override;
    void dispose() override;

    bool game2_add = true;
    bool game3_add = true;
    int levelCall() const { return _levelCall; }

private:
    void rewardCheck(int mode);
    void rewardContinue(int mode);
    void openMode(int mode);
    static rt::ListenerKey continuationKey(const MainLevelSelect* self, int mode);

    std::shared_ptr<rt::SharedObject> sharedObj2;
    std::shared_ptr<rt::MovieClip> m_stepMC;
    std::shared_ptr<rt::DisplayObject> lv1, lv2, lv3;
    std::shared_ptr<rt::DisplayObject> ad1_v, ad2_v;
    int _levelCall = 0;
    rt::TaskId badgeTask_ = 0;
};

}  // namespace game::steps
