#pragma once
// The tooth-task game's root container, made by the root's frame 15 and kept in its mn1. When it is
// added to the stage it becomes INS, adds its own gesture component, takes the stage's size, starts
// the game's sound manager, switches the game's music on through the root and shows its menu.
//
// This first version's menu is a placeholder screen holding the patient panel with its leave
// button (btnReplay), which leaves the game through the root's nextbaby_func, and a more-games
// button.
#include <memory>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

namespace game::taskgame {

class Main : public rt::Sprite {
public:
    // The Main most recently added to the stage. Held weakly: the root's mn1 owns it, and no static
    // outlives the display tree at exit.
    static inline std::weak_ptr<Main> INS;
    static inline bool MOBILE = true;

    Main();

    // Plays the click of the more-games buttons, then the root's more-games action.
    void moreGamesBtn(rt::Event* event = nullptr);
    void toMainMenu();

    int widthStage = 1365, heightStage = 768;
    const std::shared_ptr<rt::MovieClip>& menu() const { return _menu; }

private:
    void start();
    bool started_ = false;
    std::shared_ptr<rt::MovieClip> _menu;
};

}  // namespace game::taskgame
