#include "game/steps/tol/Registry.h"

#include <string>

#include "game/steps/tol/Enemy.h"
#include "game/steps/tol/ITEM.h"
#include "game/steps/tol/PlayOnce.h"
#include "runtime/art/Library.h"

namespace game::steps {

void registerTreatmentClasses(rt::art::Library& lib) {
    // Each button is its own class: five letters and the type number.
    for (int k = 0; k <= 10; ++k) lib.bind<ITEM>("ToolA" + std::to_string(k));
    for (int n = 11; n <= 16; ++n) lib.bind<ITEM>("Tooth" + std::to_string(n));
    lib.bind<ITEM>("Toolk4");
    lib.bind<Enemy>("Enemy");
    // Targets: plain ones, then the injected gums that end with "die".
    const struct {
        int type, count;
    } plain[] = {{0, 1}, {1, 3}, {2, 1}, {3, 5}, {5, 6}, {6, 3}, {7, 8}, {8, 1}};
    for (auto [type, count] : plain)
        for (int n = 0; n < count; ++n) lib.bind<Enemy>("enemy" + std::to_string(type) + "_" + std::to_string(n));
    for (int n = 0; n < 5; ++n) lib.bind<GumEnemy>("enemy4_" + std::to_string(n));
    lib.bind<GumEnemyCopy>("元件53copy");
    for (const char* name : {"TreatTick", "TreatSparkles", "ShakeHint", "PliersPull", "TreatHeldTooth"}) lib.bind<PlayOnce>(name);
}

}  // namespace game::steps
