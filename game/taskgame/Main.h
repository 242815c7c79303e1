#pragma once
// The tooth-task game's root container, made by the root's frame 15 and kept in its mn1. When it is
// added to the stage it becomes INS, adds its own gesture component, takes the stage's size, starts
// the game's sound manager, switches the game's music on through the root, shows its menu and
// makes the curtain (Zat) that covers every later change of screen. One screen shows at a time:
// the menu first, then treatment screens.
//
// Leaving the game (its removal from the stage) takes the per-entry listeners with it, so entries
// do not pile up handlers. While the game shows, a loss of focus with the game's music switched on
// marks the music to come back when the shell switches sound on again (after the resume dialog).
#include <memory>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

namespace game::taskgame {

class Game;
class MainMenu;
class Zat;

class Main : public rt::Sprite {
public:
    // The Main most recently added to the stage. Held weakly: the root's mn1 owns it, and no static
    // outlives the display tree at exit.
    static inline std::weak_ptr<Main> INS;
    static inline bool MOBILE = true;
    static constexpr int DESIGN_WIDTH = 1365, DESIGN_HEIGHT = 768;

    Main();
    ~Main() override;

    // Plays the click of the more-games buttons, then the root's more-games action.
    void moreGamesBtn(rt::Event* event = nullptr);
    void zatToGame();
    void zatToMenu();
    void toGame();
    void toMainMenu();

    int loadingTime = 270;
    int widthStage = DESIGN_WIDTH, heightStage = DESIGN_HEIGHT;
    const std::shared_ptr<Game>& game() const { return _game; }
    const std::shared_ptr<MainMenu>& menu() const { return _menu; }
    const std::shared_ptr<Zat>& curtain() const { return _zat; }

private:
    void start();
    void place(const std::shared_ptr<rt::DisplayObject>& screen);
    void removeScreens();
    void onDeactivate();
    bool musicButtonOn() const;

    bool started_ = false;
    std::shared_ptr<Game> _game;
    std::shared_ptr<MainMenu> _menu;
    std::shared_ptr<Zat> _zat;
    rt::ListenerId deactivateId_ = 0;
};

}  // namespace game::taskgame
