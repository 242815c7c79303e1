/*
 * Reads the runtime version and application id once, at construction, and derives the platform
 * flags from them.
 */
#include "game/privacy/PlatformPrivacy.h"

#include "runtime/core/Log.h"
#include "runtime/device/NativeApplication.h"

namespace game::privacy {

PlatformPrivacy::PlatformPrivacy() {
    auto& app = rt::device::NativeApplication::instance();
    os_ = app.runtimeVersion().substr(0, 3);
    id_ = app.applicationId();
    // Taken before the placeholder is filled in; afterwards id_ is never empty and air_ would
    // always be true.
    air_ = !id_.empty();
    if (id_.empty()) id_ = "none";
    mobile_ = os_.find("WIN") == std::string::npos && os_.find("MAC") == std::string::npos &&
              os_.find("LNX") == std::string::npos;
    rt::log("[Platform]", std::string(" ") + (mobile_ ? "MOBILE" : "DESKTOP") + " " + os_ + " " + id_);
}

}  // namespace game::privacy
