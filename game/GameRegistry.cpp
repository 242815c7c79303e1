// Binds the game's classes to their art symbols.
#include "game/GameRegistry.h"

#include "game/AppIdentity.h"

#include "game/ads/Registry.h"
#include "game/localization/Symbol5_796.h"
#include "game/privacy/Registry.h"
#include "game/publisher/construct/Vobrelix.h"
#include "game/shell/GameMain.h"
#include "game/shell/RootSymbols.h"
#include "game/steps/EndStep.h"
#include "game/steps/GameStep1.h"
#include "game/steps/GameStep2.h"
#include "game/steps/GameStep3.h"
#include "game/steps/HomeGameStep.h"
#include "game/steps/LevelSelect.h"
#include "game/steps/MainLevelSelect.h"
#include "game/steps/tol/Registry.h"
#include "game/taskgame/Registry.h"
#include "game/timeline/TimelineClips.h"
#include "game/webgame/Registry.h"

namespace game {
void registerClasses(rt::art::Library& lib) {
    // Whatever runs the game's classes runs them as this app (stores, dialogs, store addresses).
    installAppIdentity();
    webgame::registerClasses(lib);

    lib.bind<GameMain>("GameMain");
    shell::registerRootSymbols(lib);
    timeline::registerTimelineSymbols(lib);

    lib.bind<steps::HomeGameStep>("HomeGameStep");
    lib.bind<steps::MainLevelSelect>("MainLevelSelect");
    lib.bind<steps::LevelSelect>("LevelSelect");
    lib.bind<steps::GameStep1>("GameStep1");
    lib.bind<steps::GameStep2>("GameStep2");
    lib.bind<steps::GameStep3>("GameStep3");
    lib.bind<steps::EndStep>("EndStep");
    steps::registerTreatmentClasses(lib);

    ads::registerClasses(lib);

    taskgame::registerClasses(lib);
    privacy::registerClasses(lib);

    // The banner area an art screen may reserve for the publisher's promoted games.
    lib.bind<publisher::Vobrelix>("Vobrelix");

    // The language picker's placeholder of the root's art (the localization engine binds nothing
    // itself).
    lib.bind<Symbol5_796>("Symbol5_796");
}

std::vector<std::string> requiredSymbols() {
    return {"GameMain", "McStepContainer", "HomeGameStep", "MainLevelSelect", "LevelSelect",
            "GameStep1", "GameStep2", "GameStep3", "EndStep"};
}

}  // namespace game
