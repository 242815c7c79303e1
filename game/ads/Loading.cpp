/*
 * Prepares the loading overlay when its first frame runs, writing each text only if the art has a
 * field of that name.
 */
#include "game/ads/Loading.h"

#include "game/ads/AdMobShared.h"
#include "game/localization/LocalizationGAMETITLE.h"
#include "runtime/display/TextField.h"

namespace game::ads {

Loading::Loading() {
    addFrameScript(1, [this] {
        stop();
        // A bare pointer into the shared instance, which stays the owner; null leaves both texts
        // unwritten.
        LocalizationClass = LocalizationGAMETITLE::instance().get();
        if (!LocalizationClass) {
            adLog("the loading overlay has no text catalogue; its texts stay empty");
            return;
        }
        if (auto f = child<rt::TextField>("loading"))
            LocalizationClass->locText(*f, LocalizationGAMETITLE::IDS_TR_LOADING, 1, true, "caseUp");
        if (auto f = child<rt::TextField>("wait"))
            LocalizationClass->locText(*f, LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT, 1, true);
    });
}

}  // namespace game::ads
