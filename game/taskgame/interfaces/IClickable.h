#pragma once
// Pointer presses and releases over the treatment screen, forwarded to the current task.
namespace game::taskgame {

class IClickable {
public:
    virtual ~IClickable() = default;
    virtual void mDown() = 0;
    virtual void mUp() = 0;
};

}  // namespace game::taskgame
