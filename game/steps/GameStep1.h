#pragma once
// Step 3, the treatment. The patient's open mouth in stepMC (drawn at twice the stage size, shown
// at half scale), ten tool buttons used in a fixed order (0, 1, 2, 9, 3, 4, 5, 6, 7, 8), a lamp and
// six spare teeth. Only the active tool (alpha 1) can be taken: a copy of it follows the finger and
// works the targets of its type on contact; when the last target of its type is worked the type
// pays its gold, its copy glides home, its tick pops in and one second later the next tool lights
// up. The pliers are pinned to a bad tooth and pull it out while the device is shaken (the arrow
// keys on the desktop, a tap on the pinned pliers without an accelerometer); the second pulled
// tooth finishes them. After the last tool Next slides in and asks for the next step through the
// interstitial pause.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/mobile/Shake.h"
#include "game/steps/help/LockStringHelp.h"
#include "game/steps/tol/Enemy.h"
#include "game/steps/tol/ITEM.h"
#include "game/webgame/interfaces/IGameStep.h"
#include "game/webgame/utils/EventMap.h"
#include "runtime/core/Scheduler.h"
#include "runtime/display/MovieClip.h"

namespace rt {
class Stage;
class MouseEvent;
}  // namespace rt
namespace rt::tween {
class Tween;
}
namespace game::webgame {
class ProgressBar;
}

namespace game::steps {

class GameStep1 : public rt::MovieClip, public webgame::IGameStep {
public:
    static constexpr int kTools = 10;
    static constexpr int kLamp = 10;
    static constexpr int kPliers = 7;
    static constexpr int kSyringe = 4;
    static constexpr int kSprayFrames = 30;
    static constexpr double kNextX = 422, kNextY = 253;
    static constexpr double kHandX = 2070, kHandY = 1312;  // in stepMC, by the pliers' button
    static constexpr double kPinDrop = 225;                // pinned pliers sit this far below the tooth
    static constexpr int kExtractionEnd = 70;              // the pliers' clip frame that ends a pull

    GameStep1();
    ~GameStep1() override;
    void dispose() override;

    // The tool after a type in the order (8 stays 8).
    static int nextType(int type);
    // A button's type from its class name: the number after its first five letters; -1 when none.
    static int typeOfClass(const std::string& className);

    // Lights a tool: full alpha, the button cursor and its press handler (a type with nothing to
    // work on is finished at once).
    void init_func(int type);

    // --- state, read by tests ---
    int num_var = 0;
    std::array<bool, kTools> fin_var{};  // fin_var[k]: type k finished
    std::array<std::vector<std::shared_ptr<rt::MovieClip>>, kTools> manager;
    std::array<int, kTools> dataManager{};
    std::array<int, kTools> typeScoreManager{100, 100, 100, 100, 100, 100, 100, 100, 100, 0};
    std::vector<std::shared_ptr<ITEM>> itemArr;
    std::vector<std::shared_ptr<Enemy>> yaArr;
    std::shared_ptr<ITEM> currentItem;
    std::shared_ptr<ITEM> currentOB;
    bool isTool9 = false;
    bool isMove = false;  // the extraction lock
    int teeth_fix_var = 0;
    int extractions() const { return extractions_; }
    bool completed(int type) const { return type >= 0 && type < kTools && completed_[type]; }
    bool disposed() const { return disposed_; }
    bool shaking() const { return shakeId_ != 0; }
    mobile::Shake& shake() { return *shake_; }
    const std::shared_ptr<rt::MovieClip>& stepMC() const { return m_stepMC; }

private:
    void init();
    template <class T> std::shared_ptr<T> part(const std::string& name, bool required = true);
    std::shared_ptr<rt::MovieClip> eyes() const;
    void eyesTo(int frame);
    void tipTo(int frame);
    void tipOff();
    static void playSoundOnce(const std::string& name);

    void readBox();
    void armButton(const std::shared_ptr<ITEM>& btn);
    void disarmButton(const std::shared_ptr<ITEM>& btn);
    std::shared_ptr<ITEM> button(int type) const;
    void setTool9();

    void onClick(const std::shared_ptr<ITEM>& btn, rt::MouseEvent& e);
    void onU();
    void onM(rt::MouseEvent& e);
    void onRun();
    void UpdataLoadBar();
    void listenMoves(bool on);

    bool inContact(ITEM& copy, rt::MovieClip& target, double stageX, double stageY) const;
    void work(int type, const std::shared_ptr<rt::MovieClip>& target);
    bool fade(const std::shared_ptr<rt::MovieClip>& target, double step);
    void inject(const std::shared_ptr<rt::MovieClip>& target);
    void onDie();
    void fixTooth(ITEM& copy);
    void glideHome(const std::shared_ptr<ITEM>& copy);

    void extract(const std::shared_ptr<rt::MovieClip>& tooth);
    void beginShakePhase();
    void onShake();
    void endExtraction();
    void hide_visible1();

    void finishType(int type);
    void rewardType(int type);
    void complete(int type);
    void hide_not_visib_func();
    void schedule(double ms, void (GameStep1::*fn)());

    std::unique_ptr<mobile::Shake> shake_;
    webgame::EventMap eventMap_;
    LockStringHelp lock_;
    std::shared_ptr<rt::MovieClip> m_stepMC, char_mcc, tip, effce, hide_mc, hand_sy, koushui, lock_9;
    std::shared_ptr<webgame::ProgressBar> progressBar;
    std::shared_ptr<rt::DisplayObject> btnNext;
    std::array<std::shared_ptr<ITEM>, kTools + 1> btns_;
    std::vector<std::shared_ptr<ITEM>> spares_;
    std::vector<std::pair<std::weak_ptr<rt::DisplayObject>, rt::ListenerId>> listeners_;  // removed at teardown
    std::vector<std::pair<std::shared_ptr<ITEM>, rt::ListenerId>> armed_;
    std::vector<std::pair<std::weak_ptr<rt::MovieClip>, rt::ListenerId>> dieIds_;
    std::array<bool, kTools> completed_{};
    std::shared_ptr<ITEM> obCopy_;             // the copy that currentOB is hidden for
    std::shared_ptr<rt::MovieClip> pullClip_;  // the pinned pliers' extraction clip
    std::vector<rt::TaskId> timers_;
    rt::TaskId hintId_ = 0;
    rt::ListenerId shakeId_ = 0, addedId_ = 0, lockId_ = 0, frameId_ = 0, upId_ = 0, moveId_ = 0;
    rt::Stage* stage_ = nullptr;
    std::shared_ptr<rt::tween::Tween> nextTween_;
    int extractions_ = 0;
    bool shakePhase_ = false;
    bool disposed_ = false;
};

}  // namespace game::steps
