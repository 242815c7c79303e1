#pragma once
// The common root of the tooth tasks: the task clip that shows the task and the placeholder, the
// tooth or gum-spot clip of the mouth art on whose place it stands. Its per-frame step does
// nothing; each task brings its own.
#include <memory>

#include "game/taskgame/interfaces/IUpdable.h"
#include "runtime/display/MovieClip.h"

namespace game::taskgame {

class Ctrl : public IUpdable {
public:
    Ctrl(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : _mc(std::move(clip)), _mcP(std::move(placeholder)) {}
    void upd() override {}

protected:
    std::shared_ptr<rt::MovieClip> _mc;
    std::shared_ptr<rt::MovieClip> _mcP;
};

}  // namespace game::taskgame
