#pragma once
// The game's identity as the platform reports it: application id, version, the name in system
// dialogs and the window title, the App Store id of the ios profile and the data folder's name.
#include "runtime/device/AppInfo.h"

namespace game {

rt::device::AppInfo appIdentity();
// Hands the identity to the runtime; done before the window, stores or services are made.
void installAppIdentity();

}  // namespace game
