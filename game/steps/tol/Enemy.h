#pragma once
// A target clip of the treatment screen (a tooth, plaque, a cavity, a germ...), stopped on its
// first frame until a tool works it. "aa" is the part the pliers take away from a bad tooth.
//
// DyingEnemy adds the end of an injected gum: when its playhead reaches its last scripted frame it
// stops there and dispatches "die" (each time it gets there).
#include <memory>

#include "runtime/display/MovieClip.h"

namespace game::steps {

class Enemy : public rt::MovieClip {
public:
    Enemy();
    std::shared_ptr<rt::DisplayObject> aa() const { return getChildByName("aa"); }
};

class DyingEnemy : public Enemy {
public:
    static constexpr const char* DIE = "die";
    explicit DyingEnemy(int dieFrame);
};

// The syringe targets end on frame 12, the spare sore-gum symbol on frame 11.
class GumEnemy : public DyingEnemy {
public:
    GumEnemy() : DyingEnemy(12) {}
};
class GumEnemyCopy : public DyingEnemy {
public:
    GumEnemyCopy() : DyingEnemy(11) {}
};

}  // namespace game::steps
