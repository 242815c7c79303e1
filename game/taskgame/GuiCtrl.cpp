/*
 * Runs the bar of kind buttons, from the clicks that open a level to the win menu that replaces
 * them. The constructor wires the buttons once, and each new plan then goes through addBtns(),
 * which shows and centres those with tasks. Button mode doubles as the usable flag: addBtns() and
 * btnDisable() set it, and open() checks it before passing the kind to Game::INS.
 */
#include "game/taskgame/GuiCtrl.h"

#include "game/taskgame/Game.h"
#include "game/taskgame/Main.h"
#include "game/taskgame/SoundManager.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"

namespace game::taskgame {
namespace {

void moreGames() {
    if (auto m = Main::INS.lock()) m->moreGamesBtn();
}

}  // namespace

GuiCtrl::GuiCtrl(std::shared_ptr<rt::MovieClip> bar) : _bar(std::move(bar)) {
    if (!_bar) return;
    _btnMG = _bar->getChildByName("btnMG");
    if (_btnMG) listeners_.emplace_back(_btnMG, _btnMG->addEventListener(rt::MouseEvent::CLICK, [](rt::Event&) { moreGames(); }));
    for (int k = 0; k < 6; ++k) {
        auto b = _bar->child<rt::MovieClip>("bt" + std::to_string(k + 1));
        _btns[k] = b;
        if (!b) {
            rt::log("[TaskGame] ", "the kind bar has no bt" + std::to_string(k + 1));
            continue;
        }
        // The handler holds a bare this, so free() must remove it before the controller goes; the
        // destructor sees to that.
        listeners_.emplace_back(b, b->addEventListener(rt::MouseEvent::CLICK, [this, k](rt::Event&) { open(k); }));
        b->setButtonMode(true);
        b->stop();
    }
}

GuiCtrl::~GuiCtrl() { free(); }

std::shared_ptr<rt::MovieClip> GuiCtrl::button(int kind) const {
    return kind >= 0 && kind < 6 ? _btns[kind] : nullptr;
}

void GuiCtrl::open(int kind) {
    auto b = button(kind);
    // A disabled button stays visible and still receives clicks, so they are stopped here.
    if (!b || !b->buttonMode()) return;
    if (SoundManager::INS) SoundManager::INS->sfx(0);
    if (Game::INS) Game::INS->newLevelStart(kind);
}

// Places the shown buttons from x 0 in order of kind, then shifts them all to centre the row. c
// ends as the index of the last one shown, or -1 if there is none.
void GuiCtrl::addBtns(const std::array<TaskList, 6>& lists) {
    int c = -1;
    for (int k = 0; k < 6; ++k) {
        auto b = _btns[k];
        if (!b) continue;
        const bool has = !lists[k].empty();
        b->setVisible(has);
        if (has) {
            ++c;
            b->setButtonMode(true);
            b->gotoAndStop(1);
            b->setX(SPACING * c);
        } else {
            b->setButtonMode(false);
        }
    }
    _addBtnX = c;
    // For three buttons c is 2, so d is (1180 - 330) / 2 = 425 and they stand at 425, 590 and 755.
    // Hidden buttons shift too, but get a new x when next shown.
    const int d = int((1180 - SPACING * c) / 2);
    for (auto& b : _btns)
        if (b) b->setX(b->x() + d);
}

void GuiCtrl::btnDisable(int kind) {
    auto b = button(kind);
    if (!b) return;
    b->setButtonMode(false);
    b->gotoAndStop(b->totalFrames());
}

void GuiCtrl::winCongratulations() {
    rt::debugLine("CONGRATULATIONS!");
    if (!_bar) return;
    auto menu = rt::art::Library::instance().createAs<rt::MovieClip>("McWinMenu");
    if (!menu) return;
    menu->setName("winMenu");
    menu->setX(WIN_MENU_X);
    menu->setY(WIN_MENU_Y);
    if (auto again = menu->getChildByName("btn"))
        again->addEventListener(rt::MouseEvent::CLICK, [](rt::Event&) {
            if (SoundManager::INS) SoundManager::INS->sfx(0);
            if (auto m = Main::INS.lock()) m->zatToGame();
        });
    if (auto more = menu->getChildByName("btnMore"))
        more->addEventListener(rt::MouseEvent::CLICK, [](rt::Event&) { moreGames(); });
    // Runs backwards so that a removal does not shift the children still to be visited. An earlier
    // win menu is a MovieClip too and goes with the buttons.
    for (int i = _bar->numChildren() - 1; i >= 0; --i)
        if (std::dynamic_pointer_cast<rt::MovieClip>(_bar->getChildAt(i))) _bar->removeChildAt(i);
    _bar->addChild(menu);
}

// May run more than once, as the destructor calls it again: by then the listener list is empty and
// the bar has no parent.
void GuiCtrl::free() {
    for (auto& [obj, id] : listeners_) obj->removeEventListener(id);
    listeners_.clear();
    if (_bar && _bar->parent()) _bar->parent()->removeChild(_bar.get());
}

}  // namespace game::taskgame
