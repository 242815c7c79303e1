#pragma once
// The push-notification client (cloud messaging). Made by the root on consent: the constructor sets
// the push service up where push is supported (no notices while the app is active, the user's privacy
// consent required), and askAuthorisation() gives that consent and asks for permission only when the
// consent rights allow the selection of personalised ads and the network is reachable.
//
// The object the root makes is a handle: the client's state lives in a part that the push service's
// registrations hold, so it keeps listening after the handle is gone. The device token is sent
// nowhere; a received payload's "market_url" is opened in the system (web and store addresses only).
#include <memory>
#include <string>

#include "runtime/display/DisplayObjectContainer.h"

namespace game::privacy {

class NPushNotification {
public:
    explicit NPushNotification(const std::shared_ptr<rt::DisplayObjectContainer>& root);

    // Ends at once where push is unsupported or the network is unreachable.
    void askAuthorisation();

    bool isSupported() const;

    // The address a payload asks to open, or empty: JSON object text whose "market_url" is a web or
    // store address. Anything else (not JSON, no object, null, another scheme) gives empty, logged.
    static std::string marketUrlOf(const std::string& payload);

    struct Client;

private:
    std::shared_ptr<Client> client_;
};

}  // namespace game::privacy
