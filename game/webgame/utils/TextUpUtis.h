#pragma once
// The floating score text: a green number that rises 250 units and fades to 0.3 over 2 s, then
// goes away.
#include <memory>
#include <optional>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Geometry.h"
#include "runtime/display/TextField.h"

namespace game::webgame {

class TextUpUtis {
public:
    static void initContainer(const std::shared_ptr<rt::DisplayObjectContainer>& container);
    // Shows the score at the point ((512, 340) when none is given); returns the field, or null
    // when no container was given.
    static std::shared_ptr<rt::TextField> addText(int score, std::optional<rt::Point> point = std::nullopt);
    static void resetForTests() { m_container.reset(); }

    static inline std::weak_ptr<rt::DisplayObjectContainer> m_container;
};

}  // namespace game::webgame
