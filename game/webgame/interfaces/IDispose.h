#pragma once
// Components that must let go of their listeners implement dispose().

namespace game::webgame {

class IDispose {
public:
    virtual ~IDispose() = default;
    virtual void dispose() = 0;
};

}  // namespace game::webgame
