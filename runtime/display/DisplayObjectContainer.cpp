/*
 * Edits the ordered child list of a container and sends the events that go with it. Adding runs
 * from addChild() through addChildAt(), which refuses cycles and frees the child from its old
 * parent, to insertChild(), which links it and brings its subtree onto the stage. Removal sends
 * its events and leaves the stage while the links still stand, and unlinks last. Handlers run in
 * the middle of both paths and may edit the tree, so parents and positions are checked again after
 * dispatching. Bounds and hit tests recurse through the children by way of each child's matrix.
 */
#include "runtime/display/DisplayObjectContainer.h"

#include <algorithm>

#include "runtime/core/Log.h"
#include "runtime/display/FramePhase.h"
#include "runtime/display/Stage.h"

namespace rt {

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children may outlive the container through other owners, and their plain parent pointer
    // would then dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

void propagateStage(DisplayObject& obj, Stage* stage) {
    // An object already in the wanted state gets no second event, even if a handler moved it there
    // meanwhile.
    if (obj.stage_ == stage) return;
    bool arriving = stage != nullptr;
    if (!arriving) {
        // Leaving: tell the subtree first, while it still reaches the stage.
        Event ev(Event::REMOVED_FROM_STAGE);
        obj.dispatchEvent(ev);
    }
    // The pointer changes before the children are visited. Arriving children therefore hear
    // ADDED_TO_STAGE before their parent does, while on leaving the parent hears first.
    obj.stage_ = stage;
    obj.stageChanged();
    if (auto* c = obj.asContainer()) {
        auto kids = c->children();  // a handler may change the list
        for (auto& k : kids)
            if (k->parent() == c) propagateStage(*k, stage);
    }
    if (arriving) {
        Event ev(Event::ADDED_TO_STAGE);
        obj.dispatchEvent(ev);
    }
}

void DisplayObjectContainer::detachFromOldParent(const DisplayObjectPtr& child) {
    // A full removal with its events, so a child moved between two parents on the same stage
    // leaves that stage and comes back.
    if (auto* old = child->parent_) old->removeChild(child.get());
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child) {
    if (!child) {
        log("[Display] ", "addChild: null child");
        return nullptr;
    }
    if (child->parent_ == this) {
        // Move to the top without events.
        auto it = std::find(children_.begin(), children_.end(), child);
        // Already on top, so no change is noted. The find above succeeds because a parent link to
        // this container goes with an entry in its list.
        if (it + 1 == children_.end()) return child;
        children_.erase(it);
        children_.push_back(child);
        noteChange();
        return child;
    }
    return addChildAt(child, numChildren());
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
    if (!child) {
        log("[Display] ", "addChildAt: null child");
        return nullptr;
    }
    // Such a child would close a loop in the parent links, and walks up the tree would never end.
    if (child.get() == this || (child->asContainer() && child->asContainer()->contains(this))) {
        log("[Display] ", "addChild: an object cannot be added to itself or to its own descendant");
        return nullptr;
    }
    if (child->parent_ == this) {
        setChildIndex(child.get(), std::clamp(index, 0, numChildren() - 1));
        return child;
    }
    detachFromOldParent(child);
    // Clamped after the detach, because handlers run there may have changed the length of this
    // list.
    index = std::clamp(index, 0, numChildren());
    insertChild(child, index);
    return child;
}

void DisplayObjectContainer::insertChild(DisplayObjectPtr child, int index) {
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    noteChange();
    FramePhase::current().noteArrival();
    Event added(Event::ADDED, true);
    child->dispatchEvent(added);
    // A handler of ADDED may have taken the child away again; only one that is still here follows
    // this container onto the stage.
    if (stage() && child->parent_ == this) propagateStage(*child, stage());
}

DisplayObjectPtr DisplayObjectContainer::removeChild(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const DisplayObjectPtr& c) { return c.get() == child; });
    if (it == children_.end()) {
        log("[Display] ", "removeChild: the object is not a child of the caller");
        return nullptr;
    }
    // The list may hold the last reference, so this one keeps the child alive through the erase
    // and for the caller.
    DisplayObjectPtr keep = *it;
    Event removed(Event::REMOVED, true);
    // Sent while the child is still linked, so that the event can bubble through this container.
    keep->dispatchEvent(removed);
    if (keep->stage()) propagateStage(*keep, nullptr);
    // A handler may have moved it meanwhile.
    it = std::find(children_.begin(), children_.end(), keep);
    // If a handler has already removed the child, its parent link may belong to another container
    // and must not be cleared.
    if (it != children_.end()) {
        children_.erase(it);
        keep->parent_ = nullptr;
        noteChange();
    }
    return keep;
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) {
        log("[Display] ", "removeChildAt: index out of range");
        return nullptr;
    }
    return removeChild(children_[index].get());
}

void DisplayObjectContainer::removeChildren(int begin, int end) {
    // With 5 children, (1, -1) removes indexes 1 to 4. An empty list makes end -1 and returns
    // below.
    if (end < 0 || end >= numChildren()) end = numChildren() - 1;
    if (begin < 0) begin = 0;
    if (begin > end) return;
    // Copied first, since each removal shifts the indexes and handlers may edit the list.
    std::vector<DisplayObjectPtr> doomed(children_.begin() + begin, children_.begin() + end + 1);
    for (auto& c : doomed)
        if (c->parent_ == this) removeChild(c.get());
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[index];
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (int i = 0; i < numChildren(); ++i)
        if (children_[i].get() == child) return i;
    return -1;
}

bool DisplayObjectContainer::setChildIndex(const DisplayObject* child, int index) {
    int cur = getChildIndex(child);
    if (cur < 0) {
        log("[Display] ", "setChildIndex: the object is not a child of the caller");
        return false;
    }
    index = std::clamp(index, 0, numChildren() - 1);
    if (index == cur) return true;
    noteChange();
    auto keep = children_[cur];
    // The index is the final position, counted without the moved child: moving A to 2 in A, B, C
    // leaves B, C and then gives B, C, A.
    children_.erase(children_.begin() + cur);
    children_.insert(children_.begin() + index, keep);
    return true;
}

void DisplayObjectContainer::swapChildren(const DisplayObject* a, const DisplayObject* b) {
    int i = getChildIndex(a), j = getChildIndex(b);
    if (i < 0 || j < 0 || i == j) return;
    std::swap(children_[i], children_[j]);
    noteChange();
}

bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
    // Climbs from obj instead of searching the children, so the cost is the depth of obj.
    for (const DisplayObject* p = obj; p; p = p->parent())
        if (p == this) return true;
    return false;
}

Rect DisplayObjectContainer::localBounds() const {
    Rect r = contentBounds();
    for (auto& c : children_) {
        Rect cb = c->localBounds();
        // A child 100 wide and 0 high still goes into the union. Invisible children count here
        // too, unlike in hitTestLocal().
        if (cb.isEmpty() && !(cb.width > 0 || cb.height > 0)) {
            // Children without extent add nothing.
            if (cb.width == 0 && cb.height == 0) continue;
        }
        r = r.united(c->matrix().transformRect(cb));
    }
    return r;
}

bool DisplayObjectContainer::hitTestLocal(Point local, bool shapeFlag) const {
    if (hitTestContent(local, shapeFlag)) return true;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        const auto& c = *it;
        // A child scaled to nothing on an axis covers no point.
        if (!c->visible() || c->matrix().determinant() == 0) continue;
        // The determinant check above ensures that the inverse exists. A child at x 100 with scale
        // 2 sees a local x of 140 as 20.
        Point p = c->matrix().inverted().apply(local);
        if (c->hitTestLocal(p, shapeFlag)) return true;
    }
    return false;
}

}  // namespace rt
