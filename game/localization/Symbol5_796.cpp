/*
 * Frame 1's script asks a class-wide source for the catalogue each time it runs, so the source may
 * be set after placeholders are constructed.
 */
#include "game/localization/Symbol5_796.h"

#include "game/localization/Localization.h"
#include "game/localization/McComboBox.h"
#include "runtime/core/Log.h"

namespace game {
namespace {

Symbol5_796::CatalogueSource& source() {
    static Symbol5_796::CatalogueSource s;
    return s;
}

}  // namespace

Symbol5_796::Symbol5_796() {
    addFrameScript(1, [this] {
        stop();
        showPicker();
    });
}

void Symbol5_796::setCatalogueSource(CatalogueSource s) { source() = std::move(s); }

void Symbol5_796::showPicker() {
    // Set only once a picker is added, so a run without a catalogue or picker leaves a later run
    // free to try again.
    if (_holdsPicker) return;
    Localization* loc = source() ? source()() : nullptr;
    if (!loc) {
        rt::log("[Localization] ", "no root catalogue yet; the language picker is not shown");
        return;
    }
    removeChildren();
    if (auto picker = loc->mcComboBox()) {
        addChild(picker);
        _holdsPicker = true;
    }
}

}  // namespace game
