#pragma once
// Releases the art and the listeners a part holds; safe to call more than once.
namespace game::taskgame {

class IFreeable {
public:
    virtual ~IFreeable() = default;
    virtual void free() = 0;
};

}  // namespace game::taskgame
