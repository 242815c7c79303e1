#pragma once
// The root's more-games clip: its frame 1 arms the child button more_btn1 with the root's
// more-games action (network check, then the publisher's more-games list). Arming again adds nothing.
#include "runtime/display/MovieClip.h"

namespace game::shell {

class MoreGamesClip : public rt::MovieClip {
public:
    MoreGamesClip();

private:
    void arm();
};

}  // namespace game::shell
