#pragma once
// The publisher's client as the consent flow calls it (the app group, the installed-games scan and
// rights, the authentication after a regained network). The shell installs it at start-up.
#include "game/privacy/ServiceLinks.h"

namespace game::publisher {

// The one link over the client's class-wide state.
privacy::PublisherLink& consentLink();

}  // namespace game::publisher
