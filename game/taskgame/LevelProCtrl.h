#pragma once
// The level window's progress bar (a clip of 300 frames). The tasks add their progress with
// proPlus(); every frame the bar eases towards the level's progress by at least one frame and a
// fifth of the way left, and never moves back except when a level starts afresh.
#include <array>
#include <memory>

#include "game/taskgame/interfaces/IUpdable.h"
#include "runtime/display/MovieClip.h"

namespace game::taskgame {

class LevelProCtrl : public IUpdable {
public:
    static constexpr int FRAMES = 300;
    // The newest bar controller (owned by its treatment screen).
    static inline std::weak_ptr<LevelProCtrl> INS;

    LevelProCtrl(std::shared_ptr<rt::MovieClip> bar, const std::array<double, 6>& steps);
    static std::shared_ptr<LevelProCtrl> make(std::shared_ptr<rt::MovieClip> bar, const std::array<double, 6>& steps);

    void upd() override;
    void proPlus() { _levelPro += _levelProStep; }
    void changeProStep(int kind);
    void changePro(int kind, double step);

    double levelPro() const { return _levelPro; }
    double step(int kind) const { return kind >= 0 && kind < 6 ? _levelProStepArr[kind] : 0; }
    // The frame the bar eases to next from frame f towards the target (f itself when there).
    static int nextFrame(int f, int target);

private:
    std::shared_ptr<rt::MovieClip> _bar;
    double _levelPro = 0;
    double _levelProStep = 0;
    std::array<double, 6> _levelProStepArr{};
};

}  // namespace game::taskgame
