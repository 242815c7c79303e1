#include "game/shell/GameMain.h"

namespace game {

GameMain::GameMain() {
    // The root never plays on by itself: frame 1 stops, every later move is a jump.
    addFrameScript(1, [this] { stop(); });
}

}  // namespace game
