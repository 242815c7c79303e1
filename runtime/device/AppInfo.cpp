/*
 * Holds the process-wide AppInfo, which has its default fields until setAppInfo replaces it whole.
 */
#include "runtime/device/AppInfo.h"

namespace rt::device {
namespace {
AppInfo& current() {
    static AppInfo info;
    return info;
}
}  // namespace

const AppInfo& appInfo() { return current(); }
void setAppInfo(AppInfo info) { current() = std::move(info); }

}  // namespace rt::device
