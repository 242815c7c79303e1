#pragma once
// A deferred action without arguments.

namespace game::webgame {

class IHandlerAction {
public:
    virtual ~IHandlerAction() = default;
    // Spelled as the rest of the framework spells it.
    virtual void excute() = 0;
};

}  // namespace game::webgame
