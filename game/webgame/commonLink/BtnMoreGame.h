#pragma once
// The more-games button: a click anywhere on it posts MORE_GAME. It holds the label clip
// IDS_TR_MORE_GAMES, which writes its own text.
#include "runtime/display/MovieClip.h"

namespace game::webgame {

class BtnMoreGame : public rt::MovieClip {
public:
    BtnMoreGame();
};

}  // namespace game::webgame
