#pragma once
// The OS code and the application id that the consent service is told: the first three characters
// of the runtime's version text ("AND", "IOS"), and the application id ("none" when none is had).
#include <string>

namespace game::privacy {

class PlatformPrivacy {
public:
    PlatformPrivacy();
    const std::string& platformOS() const { return os_; }
    const std::string& applicationID() const { return id_; }
    bool air() const { return air_; }
    bool mobile() const { return mobile_; }

private:
    std::string os_, id_;
    bool air_ = false, mobile_ = true;
};

}  // namespace game::privacy
