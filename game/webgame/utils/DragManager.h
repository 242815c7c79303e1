#pragma once
// Drags one clip at a time, remembering where it came from so it can glide back.
#include <functional>
#include <memory>
#include <optional>

#include "runtime/display/Geometry.h"
#include "runtime/display/Sprite.h"

namespace game::webgame {

class DragManager {
public:
    // The clip follows the pointer (its origin on the pointer when lockcenter), kept inside bounds
    // (in its parent's space) when given; it and its children take no pointer input meanwhile, and
    // the system pointer is hidden.
    static void startDrag(const std::shared_ptr<rt::Sprite>& mc, bool lockcenter = true,
                          std::optional<rt::Rect> bounds = std::nullopt);
    // When true: remembers the clip's place among its siblings and brings it to the top.
    static void withUp(bool value);
    // The clip's origin in stage coordinates; none without a clip on the stage.
    static std::optional<rt::Point> getGp();
    // Ends the drag. With isEase the clip glides back to where the drag started over 0.5 s and the
    // callback runs when it arrives; without it the callback is not called.
    static void stopDrag(bool isEase = false, std::function<void()> callback = nullptr);
    static void pause();
    static void resume();
    static std::shared_ptr<rt::Sprite> getDragMC() { return m_dragMC.lock(); }
    static bool isDraging() { return m_isDragging; }
    static void resetForTests();

    static constexpr double kGlideSeconds = 0.5;

private:
    static inline std::weak_ptr<rt::Sprite> m_dragMC;
    static inline bool m_lockCenter = true;
    static inline std::optional<rt::Rect> m_bounds;
    static inline bool m_mouseChildren = true, m_mouseEnabled = true;
    static inline bool m_isDragging = false;
    static inline bool m_isUp = false;
    static inline double m_initX = 0, m_initY = 0;
    static inline int m_childIndex = 0;
};

}  // namespace game::webgame
