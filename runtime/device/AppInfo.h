#pragma once
// The application's identity as the platform reports it: the id and version that the rating store
// name, the store addresses and the consent service's requests are built from, the name shown in
// system dialogs and the window title, and the data folder's name. The app passes its own at start
// (before the window, the stores or the services are made); the runtime itself names no app.
#include <string>

namespace rt::device {

struct AppInfo {
    std::string id = "air.app";    // as the runtime's application object reports it ("air." ids)
    std::string version = "1.0.0";  // as the application descriptor declares it
    std::string name = "App";       // "<name> would like to send you notifications"
    std::string appStoreId;         // the numeric App Store id used in store addresses (ios profile)
    std::string dataFolder = "rt-app";  // under $XDG_DATA_HOME (or ~/.local/share)
};

const AppInfo& appInfo();
void setAppInfo(AppInfo info);

}  // namespace rt::device
