#pragma once
// The parts of a root frame reached by instance path ("char_mc.mouth.t3"): a missing part or one
// that is not a clip is logged once per path and skipped; after silence() nothing more is logged
// (a screen that has ended still answers late calls, quietly).
#include <memory>
#include <set>
#include <string>

#include "runtime/display/MovieClip.h"

namespace game::timeline {

class NamedParts {
public:
    explicit NamedParts(std::weak_ptr<rt::MovieClip> root) : root_(std::move(root)) {}

    rt::DisplayObjectPtr find(const std::string& path);
    rt::MovieClipPtr clip(const std::string& path);
    void silence() { silent_ = true; }

private:
    std::weak_ptr<rt::MovieClip> root_;
    bool silent_ = false;
    std::set<std::string> logged_;
};

// Button mode on a part that is a sprite (every clip is); other objects have none.
inline void setButton(rt::DisplayObject& obj, bool on) {
    if (auto* sp = dynamic_cast<rt::Sprite*>(&obj)) sp->setButtonMode(on);
}

}  // namespace game::timeline
