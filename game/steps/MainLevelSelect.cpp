/*
 * Offers three modes and guards two of them with a rewarded ad. A badge press goes to rewardCheck,
 * which opens an unlocked mode directly or shows an ad and waits for either its failure or its
 * closing; rewardContinue then restores sound and preloader, and if the reward was received saves
 * the unlock and opens the mode. The unlock flags are read from the "level_log" shared object at
 * construction. Dispose withdraws the waiting listeners, which hold a raw pointer to this step.
 */
#include "game/steps/MainLevelSelect.h"

#include "game/ads/AdMobAsV3.h"
#include "game/shell/GameMain.h"
#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/common/MusicController.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"

namespace game::steps {

using webgame::API;
using webgame::GameType;

namespace {
const char* const kLog = "[MainLevelSelect] ";

// Returns null for a missing clip, so callers must check the result before using it. The
// listener's id is not kept, so each action passed in has to check disposed_ itself.
std::shared_ptr<rt::DisplayObject> armPress(const std::shared_ptr<rt::MovieClip>& parent, const char* name,
                                            std::function<void()> action) {
    auto obj = parent ? parent->getChildByName(name) : nullptr;
    if (!obj) {
        rt::log(kLog, std::string("no ") + name + "; skipped");
        return nullptr;
    }
    if (auto* sp = dynamic_cast<rt::Sprite*>(obj.get())) sp->setButtonMode(true);
    obj->addEventListener(rt::MouseEvent::MOUSE_DOWN, [action](rt::Event&) { action(); });
    return obj;
}
}  // namespace

rt::ListenerKey MainLevelSelect::continuationKey(const MainLevelSelect* self, int mode) {
    // Listeners are added and removed by this key, so both sides must build it here. The step
    // pointer separates one step from another, and the name separates mode 2 from mode 3.
    return rt::ListenerKey{self, mode == 2 ? "rewardContinue2" : "rewardContinue3"};
}

MainLevelSelect::MainLevelSelect() {
    sharedObj2 = rt::SharedObject::getLocal("level_log");
    auto& data = sharedObj2->data();
    // Set before the reads below, so game3_add is found true and mode 3 starts unlocked. A missing
    // game2_add keeps the field's default of true.
    data["game3_add"] = true;
    if (data.contains("game2_add")) game2_add = rt::truthy(data["game2_add"]);
    if (data.contains("game3_add")) game3_add = rt::truthy(data["game3_add"]);

    m_stepMC = child<rt::MovieClip>("stepMC");
    if (!m_stepMC) rt::log(kLog, "no stepMC; skipped");
    lv1 = armPress(m_stepMC, "lev1", [this] {
        if (disposed_) return;
        _levelCall = 1;
        if (auto* sp = dynamic_cast<rt::Sprite*>(lv1.get())) sp->setButtonMode(false);
        API::eventListener().send(GameType::NEXT_GAME);
    });
    lv2 = armPress(m_stepMC, "lev2", [this] {
        if (disposed_) return;
        _levelCall = 2;
        if (GameMain::instance) GameMain::instance->gotoAndStop(11);
    });
    lv3 = armPress(m_stepMC, "lev3", [this] {
        if (disposed_) return;
        _levelCall = 3;
        webgame::MusicController::getInstance().muteSound(0);
        if (GameMain::instance) GameMain::instance->gotoAndStop(15);
    });
    ad1_v = armPress(m_stepMC, "ad1", [this] { rewardCheck(2); });
    ad2_v = armPress(m_stepMC, "ad2", [this] { rewardCheck(3); });

    badgeTask_ = rt::setTimeout(
        [this] {
            // The id is zeroed once the task runs, so dispose and the destructor do not clear a
            // task that has already fired.
            badgeTask_ = 0;
            if (game2_add && ad1_v) ad1_v->setVisible(false);
            if (game3_add && ad2_v) ad2_v->setVisible(false);
        },
        100);

    if (GameMain::instance) GameMain::instance->countPlay += 1;
}

MainLevelSelect::~MainLevelSelect() {
    if (badgeTask_) rt::clearTimeout(badgeTask_);
}

void MainLevelSelect::rewardCheck(int mode) {
    if (disposed_) return;
    auto* root = GameMain::instance;
    const bool unlocked = mode == 2 ? game2_add : game3_add;
    const bool ads = root && root->adMob && root->adMob->isSupported();
    // There are three outcomes: locked with ads available shows the ad, unlocked opens the mode,
    // and locked without ads does nothing.
    if (ads && !unlocked) {
        root->activateSound(false);
        root->preloaderActive = rt::Value(1);
        auto cont = [this, mode](rt::Event&) { rewardContinue(mode); };
        // Both listeners are in place before the ad is requested, so even an immediate failure is
        // heard. The same continuation serves both events because didReceiveReward tells the
        // outcomes apart.
        root->adMob->addEventListener(ads::AdMobAsV3::FAILED_LOAD, continuationKey(this, mode), cont);
        root->adMob->addEventListener(ads::AdMobAsV3::REWARDED_CLOSED, continuationKey(this, mode), cont);
        root->adMob->showRewardAd();
    } else if (unlocked) {
        openMode(mode);
    }
}

void MainLevelSelect::rewardContinue(int mode) {
    auto* root = GameMain::instance;
    if (!root || !root->adMob || !root->adMob->isSupported()) return;
    // The check makes the restoring of preloader and sound happen once: when one of the two events
    // has removed the listeners, a later call finds none and skips the block.
    if (root->adMob->hasEventListener(ads::AdMobAsV3::REWARDED_CLOSED)) {
        root->preloaderActive = rt::Value(0);
        root->adMob->removeEventListener(ads::AdMobAsV3::FAILED_LOAD, continuationKey(this, mode));
        root->adMob->removeEventListener(ads::AdMobAsV3::REWARDED_CLOSED, continuationKey(this, mode));
        root->activateSound(true);
    }
    // After a failed load or an ad closed without reward nothing is unlocked and the step stays as
    // it is.
    if (root->adMob->didReceiveReward()) {
        const char* field = mode == 2 ? "game2_add" : "game3_add";
        (mode == 2 ? game2_add : game3_add) = true;
        sharedObj2->data()[field] = true;
        sharedObj2->flush();
        // The unlock is saved even for a disposed step; only the jump to the mode is held back,
        // since it would move the root away from a newer screen.
        if (!disposed_) openMode(mode);
    }
}

void MainLevelSelect::openMode(int mode) {
    auto& badge = mode == 2 ? ad1_v : ad2_v;
    if (badge) badge->setVisible(false);
    if (mode == 3) webgame::MusicController::getInstance().muteSound(0);
    if (GameMain::instance) GameMain::instance->gotoAndStop(mode == 2 ? 11 : 15);
}

void MainLevelSelect::dispose() {
    disposed_ = true;
    if (badgeTask_) rt::clearTimeout(badgeTask_);
    badgeTask_ = 0;
    // A rewarded ad still pending holds continuations that point at this step.
    auto* root = GameMain::instance;
    if (root && root->adMob) {
        for (int mode : {2, 3}) {
            // Only an ad this step is waiting for is cleaned up. Without the key check, disposing
            // would switch the sound on and reset the preloader for an ad that belongs to someone
            // else.
            if (root->adMob->hasListenerKey(ads::AdMobAsV3::REWARDED_CLOSED, continuationKey(this, mode))) {
                root->adMob->removeEventListener(ads::AdMobAsV3::FAILED_LOAD, continuationKey(this, mode));
                root->adMob->removeEventListener(ads::AdMobAsV3::REWARDED_CLOSED, continuationKey(this, mode));
                root->preloaderActive = rt::Value(0);
                root->activateSound(true);
            }
        }
    }
    BaseGameStep::dispose();
}

}  // namespace game::steps
