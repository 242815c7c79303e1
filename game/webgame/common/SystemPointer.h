#pragma once
// Whether the system pointer should be shown. The framework hides it while it drags a clip or
// shows a hand of its own; the runtime has no cursor control yet, so this records the wish for a
// host to honour.
namespace game::webgame {

class SystemPointer {
public:
    static void show() { visible_ = true; }
    static void hide() { visible_ = false; }
    static bool visible() { return visible_; }

private:
    static inline bool visible_ = true;
};

}  // namespace game::webgame
