/*
 * Builds the bus, the pointer manager and the countdown registry each at its first call as a
 * function-local static, and resets them in place for tests, so references taken earlier stay
 * valid.
 */
#include "game/webgame/API.h"

#include "game/webgame/DataVo.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/CursorManager.h"
#include "game/webgame/common/EffectManager.h"
#include "game/webgame/common/MouseManager.h"
#include "game/webgame/common/MusicController.h"
#include "game/webgame/common/ShareObjectManager.h"
#include "game/webgame/common/SystemPointer.h"
#include "game/webgame/common/TimeManager.h"
#include "game/webgame/gameHelp/FadeScreenHelp.h"
#include "game/webgame/utils/DragManager.h"
#include "game/webgame/utils/TextUpUtis.h"

namespace game::webgame {

BusEventListener& API::eventListener() {
    static BusEventListener bus;
    return bus;
}

MouseManager& API::mouseManager() {
    static MouseManager manager;
    return manager;
}

TimeManager& API::timeManager() {
    static TimeManager manager;
    return manager;
}

void resetForTests() {
    // This also drops the EFFECT and MENU handlers, which EffectManager::resetForTests() leaves
    // registered.
    API::eventListener().refersh();
    API::mouseManager().reset();
    API::timeManager().reset();
    MusicController::resetForTests();
    EffectManager::resetForTests();
    TextUpUtis::resetForTests();
    FadeScreenHelp::stage.reset();
    CursorManager::resetForTests();
    DragManager::resetForTests();
    ShareObjectManager::resetForTests();
    // MouseManager::reset() shows the pointer only if a hand was up, so a pointer hidden by
    // CursorManager is brought back here.
    SystemPointer::show();
    DataVo::resetForTests();
}

}  // namespace game::webgame
