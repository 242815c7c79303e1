#pragma once
// The step contract: the step sequencer only ever disposes a step. A step is also a display clip
// that the sequencer adds to the step container.

namespace game::webgame {

class IGameStep {
public:
    virtual ~IGameStep() = default;
    virtual void dispose() = 0;
};

}  // namespace game::webgame
