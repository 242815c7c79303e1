#pragma once
// The bar of kind buttons on the treatment screen (art guiMc): bt1 to bt6 open the levels of kinds
// 0 to 5 while usable, btnMG is the more-games button. A new plan shows only the kinds that have
// tasks, 165 apart and centred; a kind with no task left is disabled (its last, greyed frame).
// Once the patient is finished the win menu takes the bar's place.
#include <array>
#include <memory>
#include <vector>

#include "runtime/display/MovieClip.h"

namespace game::taskgame {

class ZubBase;
using TaskList = std::vector<std::shared_ptr<ZubBase>>;

class GuiCtrl {
public:
    static constexpr int SPACING = 165;
    static constexpr int WIN_MENU_X = 352, WIN_MENU_Y = 460;

    explicit GuiCtrl(std::shared_ptr<rt::MovieClip> bar);
    ~GuiCtrl();

    void addBtns(const std::array<TaskList, 6>& lists);
    void btnDisable(int kind);
    void winCongratulations();
    void free();

    // The kind button of a kind (null when the art has none).
    std::shared_ptr<rt::MovieClip> button(int kind) const;
    // The x of the first of k buttons shown: int((1180 - 165 (k - 1)) / 2).
    static int firstX(int shown) { return int((1180 - SPACING * (shown - 1)) / 2); }

private:
    void open(int kind);

    std::shared_ptr<rt::MovieClip> _bar;
    std::array<std::shared_ptr<rt::MovieClip>, 6> _btns{};
    std::shared_ptr<rt::DisplayObject> _btnMG;
    int _addBtnX = -1;
    std::vector<std::pair<std::shared_ptr<rt::DisplayObject>, rt::ListenerId>> listeners_;
};

}  // namespace game::taskgame
