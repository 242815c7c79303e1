#pragma once
// Controls over which a custom hand item gives way to the system pointer. Controls are held
// weakly: a registration alone keeps no control alive.
#include <memory>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/display/DisplayObject.h"

namespace game::webgame {

class CursorManager {
public:
    static CursorManager& getInstance();
    static void resetForTests();

    void addStatic(const std::shared_ptr<rt::DisplayObject>& control);
    void addDynamic(const std::shared_ptr<rt::DisplayObject>& control);
    void removeStatic(const std::shared_ptr<rt::DisplayObject>& control);
    void removeDynamic(const std::shared_ptr<rt::DisplayObject>& control);
    void clearAllStatic();
    void clearAllDynamic();
    // Sets the hand item; none shows the system pointer.
    void addHandsItem(const std::shared_ptr<rt::DisplayObject>& item);

    bool hasStatic(const rt::DisplayObject* control) const;
    bool hasDynamic(const rt::DisplayObject* control) const;
    std::size_t staticCount() const;
    std::size_t dynamicCount() const;

private:
    struct Entry {
        std::weak_ptr<rt::DisplayObject> control;
        const rt::DisplayObject* raw = nullptr;
        rt::ListenerId over = 0, out = 0, removed = 0;
    };
    using Registry = std::vector<Entry>;
    void add(Registry& reg, const std::shared_ptr<rt::DisplayObject>& control);
    static void unlisten(Entry& e);
    void remove(Registry& reg, const rt::DisplayObject* control);
    void clear(Registry& reg);
    void onOver();
    void onOut();
    void onRemoved(const rt::DisplayObject* control);

    std::weak_ptr<rt::DisplayObject> m_handsItem;
    Registry staticDic;
    Registry dynamicDic;
};

}  // namespace game::webgame
