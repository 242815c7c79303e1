#pragma once
// The white cover laid over the root at each step change; it fades out over 1.5 s and removes
// itself. A new object serves each fade.
#include <memory>

#include "game/webgame/handler/IHandlerAction.h"
#include "game/webgame/interfaces/IDispose.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Shape.h"

namespace game::webgame {

class FadeScreenHelp : public IDispose {
public:
    // The container that receives the covers (the root).
    static inline std::weak_ptr<rt::DisplayObjectContainer> stage;

    // Runs one fade; the callback runs when it has ended. Returns the cover (null without a stage).
    std::shared_ptr<rt::Shape> start(std::shared_ptr<IHandlerAction> callback = nullptr);
    void dispose() override {}

    static constexpr double kFadeSeconds = 1.5;

private:
    std::shared_ptr<IHandlerAction> m_callback;
};

}  // namespace game::webgame
