/*
 * Wires the button once, in its constructor; the click handler captures nothing and leaves the
 * response to whoever listens for MORE_GAME.
 */
#include "game/webgame/commonLink/BtnMoreGame.h"

#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "runtime/display/InputEvents.h"

namespace game::webgame {

BtnMoreGame::BtnMoreGame() {
    setButtonMode(true);
    addEventListener(rt::MouseEvent::CLICK, [](rt::Event&) { API::eventListener().send(GameType::MORE_GAME); });
}

}  // namespace game::webgame
