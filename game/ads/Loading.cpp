#include "game/ads/Loading.h"

#include "game/localization/LocalizationGAMETITLE.h"
#include "runtime/display/TextField.h"

namespace game::ads {

Loading::Loading() {
    addFrameScript(1, [this] {
        stop();
        auto& loc = LocalizationGAMETITLE::instance();
        if (!loc) return;
        if (auto f = child<rt::TextField>("loading")) loc->locText(*f, LocalizationGAMETITLE::IDS_TR_LOADING, 1, true, "caseUp");
        if (auto f = child<rt::TextField>("wait")) loc->locText(*f, LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT, 1);
    });
}

}  // namespace game::ads
