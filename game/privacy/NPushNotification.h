#pragma once
// The push-notification client (cloud messaging). Made with the root on consent; the constructor
// sets the push service up where push is supported (no notices while the app is active, the user's
// privacy consent required), and askAuthorisation() asks for the permission when the consent allows
// the selection of personalised ads.
//
// This first version has no consent rights to read yet (they come with the ad consent of the privacy
// kit), so askAuthorisation() ends after its checks without asking.
#include <memory>

#include "runtime/display/DisplayObjectContainer.h"

namespace game::privacy {

class NPushNotification {
public:
    explicit NPushNotification(const std::shared_ptr<rt::DisplayObjectContainer>& root);

    // Returns at once where push is unsupported or the network is unreachable.
    void askAuthorisation();

    bool isSupported() const;

private:
    std::weak_ptr<rt::DisplayObjectContainer> root_;
};

}  // namespace game::privacy
