/*
 * Builds the base engine with its own log prefix and leaves removing a field to the base's
 * removeFromAreas.
 */
#include "game/localization/LocalizationVob.h"

#include "runtime/core/Log.h"

namespace game {

LocalizationVob::LocalizationVob(int /*flagColumnNum*/, const std::string& /*alignment*/)
    : LocalizationBase("[LocalizationVob] ") {
    rt::debugLine("[LocalizationVob v1.73]");
}

void LocalizationVob::removeTextFieldFromRedrawList(rt::TextField& field) { removeFromAreas(field); }

}  // namespace game
