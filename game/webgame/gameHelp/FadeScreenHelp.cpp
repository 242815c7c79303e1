/*
 * Fades a white cover out over the container and then runs the caller's action, or runs the action
 * at once when no container is alive.
 */
#include "game/webgame/gameHelp/FadeScreenHelp.h"

#include "runtime/core/Log.h"
#include "runtime/tween/Tween.h"

namespace game::webgame {

std::shared_ptr<rt::Shape> FadeScreenHelp::start(std::shared_ptr<IHandlerAction> callback) {
    m_callback = std::move(callback);
    auto container = stage.lock();
    if (!container) {
        rt::log("[FadeScreenHelp] ", "no stage set; fade skipped");
        if (m_callback) m_callback->excute();
        return nullptr;
    }
    auto cover = std::make_shared<rt::Shape>();
    cover->setName("fadeCover");
    cover->graphics().lineStyle(1, 0x000000);
    cover->graphics().beginFill(0xFFFFFF);
    cover->graphics().drawRect(-5000, -5000, 10000, 10000);
    cover->graphics().endFill();
    cover->setAlpha(1);
    container->addChild(cover);
    // The end handler holds the cover weakly and has its own share of the action, so it relies
    // neither on this helper object nor on the cover still being on display.
    std::weak_ptr<rt::Shape> weak = cover;
    auto done = m_callback;
    rt::tween::Tween::to(cover, kFadeSeconds, {{"alpha", 0}},
                         {.ease = rt::tween::ease::quadOut, .onComplete = [weak, done] {
                              auto c = weak.lock();
                              if (c && c->parent()) c->parent()->removeChild(c.get());
                              if (done) done->excute();
                          }});
    return cover;
}

}  // namespace game::webgame
