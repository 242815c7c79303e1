#pragma once
// Plays effect clips on an EFFECT message (once, optionally with a sound, an input blocker over
// the stage and a callback at the end) and shows or hides menu clips on a MENU message, in the
// container given to init() (the root).
#include <memory>

#include "game/webgame/common/BusEvent.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Geometry.h"
#include "runtime/display/Shape.h"

namespace game::webgame {

class EffectManager {
public:
    // Stores the container, registers the EFFECT and MENU handlers and builds the blocker from the
    // stage's size as it is now.
    static void init(const std::shared_ptr<rt::DisplayObjectContainer>& container);
    static void resetForTests();

    static void __effectHandler(const BusEvent& event);
    static void __menuHandler(const BusEvent& event);

    static inline std::weak_ptr<rt::DisplayObjectContainer> m_container;
    // The one input blocker shared by all effects: an alpha-0 fill over the stage that takes presses.
    static inline std::shared_ptr<rt::Shape> m_moduleSp;

private:
    static rt::Point stageCentre(const rt::DisplayObjectContainer& container);
    static inline int s_stageWidth = 1365, s_stageHeight = 768;
};

}  // namespace game::webgame
