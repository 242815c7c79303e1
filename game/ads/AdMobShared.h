#pragma once
// What the ad wrapper's parts share: its debug lines with their prefix, the clock in whole
// milliseconds as the activation rules count it, and the error code of an ad notice.
#include <string>
#include <string_view>

#include "runtime/core/Clock.h"
#include "runtime/core/Log.h"
#include "runtime/services/AdNetwork.h"

namespace game::ads {

inline void adLog(std::string_view line) { rt::log("[AdMob] ", line); }

inline int adNowMs() { return static_cast<int>(rt::clock().nowMs()); }

// The code an ad notice carries, as text; "0" for a notice without one.
inline std::string adErrorCode(rt::Event& e) {
    auto* ae = dynamic_cast<rt::services::AdEvent*>(&e);
    return std::to_string(ae ? ae->errorCode : 0);
}

}  // namespace game::ads
