/*
 * Turns EFFECT and MENU messages into clips in one container. init() must run first: it stores the
 * container, registers both handlers on the bus and builds the blocker. For an effect,
 * __effectHandler() creates the clip, finds the animation in it, starts it and ties its end to
 * endEffect(), which cleans up and runs the callback. For a menu, the class name also serves as
 * the clip's name, so that a later message can find and remove it. A missing payload or container
 * is logged and the message skipped.
 */
#include "game/webgame/common/EffectManager.h"

#include <cmath>
#include <string>

#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/common/MusicController.h"
#include "game/webgame/dataVo/EffectParamVo.h"
#include "game/webgame/dataVo/MenuVo.h"
#include "game/webgame/interfaces/IDispose.h"
#include "runtime/art/Library.h"
#include "runtime/core/Event.h"
#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/host/Player.h"

namespace game::webgame {

namespace {
constexpr const char* kLog = "[EffectManager] ";
// Owner of the two bus registrations.
const rt::ListenerOwner kBusOwner;

// What the end of one effect needs.
struct EffectRun {
    // Weak, because the animation's own frame script or listener holds this run: a strong pointer
    // back would keep the clip alive for good.
    std::weak_ptr<rt::MovieClip> effect;
    std::weak_ptr<rt::MovieClip> anim;
    bool withModule = true;
    std::function<void()> callback;
    bool done = false;
};

void endEffect(const std::shared_ptr<EffectRun>& run) {
    if (run->done) return;
    // Set before the removals and the callback, so that a second call, even one made from inside
    // them, returns at once.
    run->done = true;
    if (auto anim = run->anim.lock()) anim->stop();
    auto container = EffectManager::m_container.lock();
    auto& blocker = EffectManager::m_moduleSp;
    if (container && blocker && run->withModule && blocker->parent() == container.get())
        container->removeChild(blocker.get());
    if (auto effect = run->effect.lock()) {
        if (auto* parent = effect->parent()) parent->removeChild(effect.get());
    }
    // The callback comes last, after the clip and blocker are taken away, so it may send the next
    // effect at once.
    if (run->callback) run->callback();
}
}  // namespace

void EffectManager::init(const std::shared_ptr<rt::DisplayObjectContainer>& container) {
    m_container = container;
    auto& bus = API::eventListener();
    // The keys make a second init() keep the first registrations; plain adds would play each
    // effect twice.
    bus.add(GameType::EFFECT, rt::ListenerKey{kBusOwner, "__effectHandler"}, &EffectManager::__effectHandler);
    bus.add(GameType::MENU, rt::ListenerKey{kBusOwner, "__menuHandler"}, &EffectManager::__menuHandler);
    // The container's own stage is preferred, then the current player's. With neither, the sizes
    // keep their last values, 1365 by 768 at the start.
    if (container && container->stage()) {
        s_stageWidth = container->stage()->stageWidth();
        s_stageHeight = container->stage()->stageHeight();
    } else if (auto* player = rt::host::Player::current()) {
        s_stageWidth = player->stage().stageWidth();
        s_stageHeight = player->stage().stageHeight();
    }
    m_moduleSp = std::make_shared<rt::Shape>();
    m_moduleSp->setName("moduleSp");
    m_moduleSp->graphics().beginFill(0x000000, 0);
    m_moduleSp->graphics().drawRect(0, 0, s_stageWidth, s_stageHeight);
    m_moduleSp->graphics().endFill();
}

void EffectManager::resetForTests() {
    if (m_moduleSp && m_moduleSp->parent()) m_moduleSp->parent()->removeChild(m_moduleSp.get());
    m_moduleSp.reset();
    m_container.reset();
    s_stageWidth = 1365;
    s_stageHeight = 768;
}

rt::Point EffectManager::stageCentre(const rt::DisplayObjectContainer& container) {
    int w = s_stageWidth, h = s_stageHeight;
    if (auto* stage = container.stage()) {
        w = stage->stageWidth();
        h = stage->stageHeight();
    }
    // Rounded down to whole pixels: 1365 by 768 gives 682 and 384.
    return {std::floor(w / 2.0), std::floor(h / 2.0)};
}

void EffectManager::__effectHandler(const BusEvent& event) {
    auto vo = event.dataAs<EffectParamVo>();
    if (!vo) {
        rt::log(kLog, "EFFECT without an EffectParamVo; skipped");
        return;
    }
    auto container = m_container.lock();
    if (!container) {
        rt::log(kLog, "no container: init() was not called; effect skipped");
        return;
    }
    auto& lib = rt::art::Library::instance();
    const std::string name = vo->effectName.value_or("");
    if (name.empty() || !lib.hasDefinition(name)) {
        rt::log(kLog, "no effect class '" + name + "'; skipped");
        return;
    }
    auto effect = lib.createAs<rt::MovieClip>(name);
    if (!effect) {
        rt::log(kLog, "effect class '" + name + "' is not a clip; skipped");
        return;
    }
    container->addChild(effect);
    rt::Point at = vo->goalPt ? *vo->goalPt : stageCentre(*container);
    effect->setX(at.x);
    effect->setY(at.y);

    std::shared_ptr<rt::MovieClip> anim;
    // With -1 the clip itself is the animation. Any other value is the frame to stop it on, and
    // the animation is then the child "mc" or, failing that, the first child if it is a clip: 3
    // stops on frame 3 and plays that child.
    if (vo->goldType == -1) {
        anim = effect;
    } else {
        effect->gotoAndStop(vo->goldType);
        anim = effect->child<rt::MovieClip>("mc");
        if (!anim && effect->numChildren() > 0)
            anim = std::dynamic_pointer_cast<rt::MovieClip>(effect->getChildAt(0));
        if (!anim) {
            rt::log(kLog, "还是没有找到");
            // Nothing would ever end it: take the clip away again rather than leave it for good.
            container->removeChild(effect.get());
            return;
        }
    }

    auto run = std::make_shared<EffectRun>();
    run->effect = effect;
    run->anim = anim;
    run->withModule = vo->withModule;
    run->callback = vo->callback;
    anim->gotoAndPlay(1);
    if (anim->totalFrames() > 1) {
        anim->addFrameScript(anim->totalFrames(), [run] { endEffect(run); });
    } else {
        // A one-frame animation never comes back to its last frame: it ends with the next frame.
        auto id = std::make_shared<rt::ListenerId>(0);
        // The listener lives on the animation, so it must not hold it strongly. Its id is known
        // only after addEventListener() returns, hence the shared slot that the lambda reads
        // later.
        std::weak_ptr<rt::MovieClip> weakAnim = anim;
        *id = anim->addEventListener(rt::Event::ENTER_FRAME, [run, id, weakAnim](rt::Event&) {
            if (auto a = weakAnim.lock()) a->removeEventListener(*id);
            endEffect(run);
        });
    }
    // With a goldType other than -1 this scales the inner animation, not the clip around it.
    anim->setScaleX(vo->scaleX);
    anim->setScaleY(vo->scaleY);
    // Added after the effect, so the blocker lies above it.
    if (vo->withModule && m_moduleSp) container->addChild(m_moduleSp);
    if (vo->musicName && !vo->musicName->empty()) {
        if (lib.hasSound(*vo->musicName))
            MusicController::getInstance().playSound(*vo->musicName, 1);
        else
            rt::log(kLog, "no sound class '" + *vo->musicName + "'; skipped");
    }
}

void EffectManager::__menuHandler(const BusEvent& event) {
    auto vo = event.dataAs<MenuVo>();
    if (!vo) {
        rt::log(kLog, "MENU without a MenuVo; skipped");
        return;
    }
    auto container = m_container.lock();
    if (!container) {
        rt::log(kLog, "no container: init() was not called; menu skipped");
        return;
    }
    if (vo->isShow) {
        auto clip = rt::art::Library::instance().create(vo->menuClzName);
        if (!clip) {
            rt::log(kLog, "no menu class '" + vo->menuClzName + "'; skipped");
            return;
        }
        clip->setName(vo->menuClzName);
        container->addChild(clip);
        // The centre is written into the sender's own object, so showing the same MenuVo again
        // reuses that point even if the stage size has changed.
        if (!vo->pt) vo->pt = stageCentre(*container);
        clip->setX(vo->pt->x);
        clip->setY(vo->pt->y);
        return;
    }
    auto clip = container->getChildByName(vo->menuClzName);
    if (!clip) return;
    if (auto* d = dynamic_cast<IDispose*>(clip.get())) d->dispose();
    container->removeChild(clip.get());
}

}  // namespace game::webgame
