#pragma once
// The curtain (art McZatWin) over every change of screen of the tooth-task game. It rests on its
// last frame; show() lays it on top and plays it from frame 1: at frame 15, closed, the old screen
// goes and the new one (a treatment screen when toGame, else the menu) comes in below it; at the
// last frame it stops and leaves the display tree.
#include "runtime/display/MovieClip.h"

namespace game::taskgame {

class Zat : public rt::MovieClip {
public:
    static constexpr int SWITCH_FRAME = 15;
    Zat();
    void show();
    void hide();
    bool toGame = true;
};

}  // namespace game::taskgame
