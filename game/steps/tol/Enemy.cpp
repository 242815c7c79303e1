#include "game/steps/tol/Enemy.h"

#include "runtime/core/Log.h"

namespace game::steps {

Enemy::Enemy() {
    stop();
    // A target that is played (the hook's food bit) plays out once and stays on its last frame.
    if (totalFrames() > 1) addFrameScript(totalFrames(), [this] { stop(); });
}

DyingEnemy::DyingEnemy(int dieFrame) {
    if (totalFrames() < dieFrame) {
        rt::log("[Enemy] ", "a dying target of " + std::to_string(totalFrames()) + " frames has no frame " +
                                std::to_string(dieFrame) + " to end on; it never dies");
        return;
    }
    addFrameScript(dieFrame, [this] {
        stop();
        rt::Event e(DIE);
        dispatchEvent(e);
    });
}

}  // namespace game::steps
