/*
 * Builds the end screen in one pass when the clip is constructed: it settles music button, ads and
 * Replay, puts the teeth on plain frames, then lays the decoration record over them. applyRecord
 * is static and works on whatever container it is given. Faulty art or data costs a log line and
 * the affected part, not the screen. dispose is needed to detach Replay.
 */
#include "game/steps/EndStep.h"

#include <string>

#include "game/ads/AdMobAsV3.h"
#include "game/publisher/VobRelix.h"
#include "game/shell/GameMain.h"
#include "game/webgame/API.h"
#include "game/webgame/DataVo.h"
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
const char* const kLog = "[EndStep] ";

// A whole number field of a record entry, or 0 when it is missing or not a number.
int intField(const rt::Value& entry, const char* key) {
    // The object test comes first because contains and the key lookup are meant for objects; an
    // entry of another kind gives 0, which the frame checks reject.
    if (!entry.is_object() || !entry.contains(key)) return 0;
    const auto& v = entry[key];
    return v.is_number() ? v.get<int>() : 0;
}

bool goToFrame(rt::MovieClip& clip, int frame, const std::string& what) {
    // Frames count from 1, so 0 is refused like a number past the end, and the clip stays where it
    // was.
    if (frame < 1 || frame > clip.totalFrames()) {
        rt::log(kLog, what + " has no frame " + std::to_string(frame) + "; entry skipped");
        return false;
    }
    clip.gotoAndStop(frame);
    return true;
}
}  // namespace

EndStep::EndStep() {
    addFrameScript(1, [this] { stop(); });
    // The root may be null; its button and ads are then left out and the patient falls back to
    // frame 1.
    auto* root = GameMain::instance;
    if (root) {
        if (auto music = root->btnMusic()) music->setVisible(true);
        if (root->adMob) {
            if (root->adMob->isSupported()) root->adMob->destroyAd();
            root->adMob->setVisibility(false);
        }
        // The interstitial call wants a shared display object, so the root's weak pointer is
        // locked and cast; if either fails, no interstitial is asked for.
        if (auto self = std::dynamic_pointer_cast<rt::DisplayObject>(root->weak_from_this().lock()))
            publisher::VobRelix::showInterstitialAds(self);
    }
    if (auto replay = getChildByName("btnReplay")) {
        if (auto* sp = dynamic_cast<rt::Sprite*>(replay.get())) {
            sp->setButtonMode(true);
            sp->setMouseChildren(false);
        }
        replayHook_.on(replay.get(), rt::MouseEvent::CLICK, [this](rt::Event&) {
            if (!disposed_) API::eventListener().send(GameType::NEXT_GAME, rt::Value(1), std::string("stay"));
        });
    } else {
        rt::log(kLog, "no btnReplay; skipped");
    }
    // Every tooth starts plain; the record then says what the decoration made of it.
    for (int i = 0; i < numChildren(); ++i) {
        auto c = std::dynamic_pointer_cast<rt::MovieClip>(getChildAt(i));
        // Teeth are recognised by class here, while applyRecord finds them by instance name.
        if (!c || c->className() != "Ya") continue;
        c->gotoAndStop(1);
        if (auto w = c->child<rt::MovieClip>("wupin")) w->gotoAndStop(1);
    }
    const auto& data = webgame::DataVo::data;
    // Has to follow the loop above, which would otherwise set the recorded frames back to 1.
    if (data.is_object() && data.contains("temArr"))
        applyRecord(*this, data["temArr"]);
    else
        rt::log(kLog, "no record of the decorated teeth; the teeth stay plain");
    if (auto chars = child<rt::MovieClip>("char_mcc"))
        goToFrame(*chars, root ? root->char_num : 1, "char_mcc");
    auto& music = webgame::MusicController::getInstance();
    // Not started a second time if the win sound is still playing.
    if (!music.isActive("wining")) music.playSound("wining", 1);
}

void EndStep::applyRecord(rt::DisplayObjectContainer& screen, const rt::Value& record) {
    if (!record.is_array()) {
        rt::log(kLog, "the record of the decorated teeth is not a list; the teeth stay plain");
        return;
    }
    for (size_t i = 0; i < record.size(); ++i) {
        const auto& entry = record[i];
        // A missing or non-text Name becomes an empty string and takes the same skip path as a
        // name that matches no tooth.
        const std::string name = entry.is_object() && entry.contains("Name") && entry["Name"].is_string()
                                     ? entry["Name"].get<std::string>()
                                     : std::string();
        auto tooth = name.empty() ? nullptr : screen.child<rt::MovieClip>(name);
        auto wupin = tooth ? tooth->child<rt::MovieClip>("wupin") : nullptr;
        if (!tooth || !wupin) {
            rt::log(kLog, "entry " + std::to_string(i) + " names no tooth with a design layer ('" + name + "'); skipped");
            continue;
        }
        const int frame = intField(entry, "Frame"), design = intField(entry, "mcIndext");
        // Both frames are checked before anything is changed, so a bad entry leaves its tooth
        // wholly plain instead of half dressed.
        if (frame < 1 || frame > tooth->totalFrames() || design < 1 || design > wupin->totalFrames()) {
            rt::log(kLog, "entry " + std::to_string(i) + " (" + name + ") asks for frames " + std::to_string(frame) + ", " +
                              std::to_string(design) + " it lacks; skipped");
            continue;
        }
        // Positions count from 0 in the record and include skipped entries: index 9 stays upright,
        // index 10 is the first to be flipped, even if an earlier entry was passed over.
        if (i >= kUpright) wupin->setScaleY(-1);
        tooth->gotoAndStop(frame);
        wupin->gotoAndStop(design);
    }
}

void EndStep::dispose() {
    // The click handler tests this flag too, so a click arriving after disposal sends nothing.
    disposed_ = true;
    replayHook_.off();
}

}  // namespace game::steps
