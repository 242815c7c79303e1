#pragma once
// One displayed frame has passed.
namespace game::taskgame {

class IUpdable {
public:
    virtual ~IUpdable() = default;
    virtual void upd() = 0;
};

}  // namespace game::taskgame
