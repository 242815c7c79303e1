#pragma once
// A display object with an ordered child list (index 0 draws at the bottom).
//
// Events: ADDED (bubbles) after a child is inserted, REMOVED (bubbles) before it goes. ADDED_TO_STAGE
// and REMOVED_FROM_STAGE reach every object of the moved subtree, only when it comes onto the stage
// from off it or leaves it. Adding a child that has another parent takes it from that parent first;
// adding a child again to its own parent moves it to the top.
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.h"

namespace rt {

class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer() = default;
    ~DisplayObjectContainer() override;

    DisplayObjectContainer* asContainer() override { return this; }
    bool isInteractive() const override { return true; }

    // Return the child, or nullptr (logged) when it cannot be added (itself or an ancestor).
    DisplayObjectPtr addChild(DisplayObjectPtr child);
    DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
    // Return the child, or nullptr when it is not a child (logged).
    DisplayObjectPtr removeChild(DisplayObject* child);
    DisplayObjectPtr removeChild(const DisplayObjectPtr& child) { return removeChild(child.get()); }
    DisplayObjectPtr removeChildAt(int index);
    // Removes children with indexes begin..end (inclusive; end -1 means the last).
    void removeChildren(int begin = 0, int end = -1);

    int numChildren() const { return static_cast<int>(children_.size()); }
    DisplayObjectPtr getChildAt(int index) const;
    // First child with this instance name, or nullptr.
    DisplayObjectPtr getChildByName(const std::string& name) const;
    template <class T> std::shared_ptr<T> child(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(getChildByName(name));
    }
    int getChildIndex(const DisplayObject* child) const;
    bool setChildIndex(const DisplayObject* child, int index);
    void swapChildren(const DisplayObject* a, const DisplayObject* b);
    // True for the object itself and every descendant.
    bool contains(const DisplayObject* obj) const;
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }

    Rect localBounds() const override;
    bool hitTestLocal(Point local, bool shapeFlag) const override;

protected:
    // Inserts without the index checks of the public calls (the timeline places its children with it).
    void insertChild(DisplayObjectPtr child, int index);

private:
    void detachFromOldParent(const DisplayObjectPtr& child);
    std::vector<DisplayObjectPtr> children_;
    bool mouseChildren_ = true;
};

// Sets the stage pointer of a subtree and sends ADDED_TO_STAGE / REMOVED_FROM_STAGE.
void propagateStage(DisplayObject& obj, Stage* stage);

}  // namespace rt
