#pragma once
// Base of everything on the display tree.
//
// Objects are owned by std::shared_ptr; the parent owns its children and the child's parent link is a
// plain non-owning pointer that the parent clears when it lets the child go, so the link is valid even
// while a subclass constructor runs (the timeline builds a clip's first frame before the constructor
// body of a bound class). Coordinates are design units of the 1365 x 768 stage.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/display/Filters.h"
#include "runtime/display/DisplayRevision.h"
#include "runtime/display/Geometry.h"

namespace rt {

class DisplayObjectContainer;
class Stage;
class MovieClip;
class DisplayObject;
void propagateStage(DisplayObject& obj, Stage* stage);

class DisplayObject : public EventDispatcher {
public:
    DisplayObject();
    ~DisplayObject() override;

    // Identity.
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // Art symbol or bound class name of this instance ("" for plain runtime objects).
    const std::string& className() const { return className_; }
    void setClassName(std::string n) { className_ = std::move(n); }
    // A new instance of the same class, made by the art library; nullptr for plain objects.
    std::shared_ptr<DisplayObject> newInstance() const;
    using InstanceFactory = std::function<std::shared_ptr<DisplayObject>(const std::string& className)>;
    static void setInstanceFactory(InstanceFactory f);

    // Placement in the parent.
    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v) { setShownHere(x_, v); }
    void setY(double v) { setShownHere(y_, v); }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScaleX(double v) { setShownHere(scaleX_, v); }
    void setScaleY(double v) { setShownHere(scaleY_, v); }
    // Degrees, kept in -180..180.
    double rotation() const { return rotation_; }
    void setRotation(double degrees);
    // Exact double; the renderer clamps to 0..1.
    double alpha() const { return alpha_; }
    void setAlpha(double v) { setShownHere(alpha_, v); }
    bool visible() const { return visible_; }
    void setVisible(bool v) { setShownHere(visible_, v); }
    // Size of the bounds in the parent's space; the setters change the scale.
    double width() const;
    double height() const;
    virtual void setWidth(double w);
    virtual void setHeight(double h);
    Matrix matrix() const;
    // The matrix of an object placed at (x, y) with these scales and rotation (degrees).
    static Matrix placementMatrix(double x, double y, double scaleX, double scaleY, double degrees);
    void setMatrix(const Matrix& m);
    const ColorTransform& colorTransform() const { return colorTransform_; }
    void setColorTransform(const ColorTransform& ct) { setShownHere(colorTransform_, ct); }
    // Copies of the filters are kept, as the original runtime does.
    const FilterList& filters() const { return filters_; }
    void setFilters(const FilterList& f);
    // A mask object: only the parts of this object under the mask's drawn content show.
    const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
    void setMask(std::shared_ptr<DisplayObject> m);
    // Every object of the process whose mask is set (the renderers find the masks on their tree
    // from these, not by walking the tree).
    static const std::vector<const DisplayObject*>& masked();
    bool cacheAsBitmap() const { return cacheAsBitmap_; }
    void setCacheAsBitmap(bool v) { setShownHere(cacheAsBitmap_, v); }

    // Tree.
    DisplayObjectContainer* parent() const { return parent_; }
    std::shared_ptr<DisplayObjectContainer> parentPtr() const;
    Stage* stage() const { return stage_; }
    // The top object below the stage that holds this one; nullptr when off the stage.
    DisplayObject* root() const;
    std::shared_ptr<DisplayObject> self() { return std::static_pointer_cast<DisplayObject>(shared_from_this()); }
    template <class T> std::shared_ptr<T> selfAs() { return std::dynamic_pointer_cast<T>(weak_from_this().lock()); }
    virtual DisplayObjectContainer* asContainer() { return nullptr; }
    // The frame loop's walks ask this for every object, so it is a plain virtual, not a cast.
    virtual MovieClip* asMovieClip() { return nullptr; }
    // Objects that can be the target of pointer events (sprites, clips, text fields, the stage).
    virtual bool isInteractive() const { return false; }
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }

    // Geometry.
    Matrix concatenatedMatrix() const;
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;
    // Bounds of this object and its children in the coordinate space of target (stage when nullptr).
    Rect getBounds(const DisplayObject* targetSpace) const;
    // Bounds in own coordinates (content and children).
    virtual Rect localBounds() const { return contentBounds(); }
    // Stage point test: against the bounds, or with shapeFlag against what is drawn. An invisible
    // object still answers (the pointer code checks visibility); alpha 0 content still hits.
    bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
    bool hitTestObject(const DisplayObject& other) const;

    // Own drawn content (not children), in local coordinates.
    virtual Rect contentBounds() const { return {}; }
    virtual bool hitTestContent(Point local, bool shapeFlag) const;
    // Recursive hit test in local coordinates, for the pointer and hitTestPoint.
    virtual bool hitTestLocal(Point local, bool shapeFlag) const { return hitTestContent(local, shapeFlag); }
    // Called right after the object has come onto a stage or left it.
    virtual void stageChanged() {}

    // Bumped when the object's own drawn content changes (for the renderer's caches).
    std::uint64_t contentVersion() const { return contentVersion_; }
    // The display epoch (DisplayRevision.h) of the latest change to what this object or anything
    // under it shows: its placement, visibility, alpha, colour transform, filters, mask, own
    // content or child list, or any of these of a descendant. Graphics and image pixels are not
    // covered (they do not know who shows them); the renderer checks those itself.
    std::uint64_t changeEpoch() const { return changeEpoch_; }

protected:
    void bumpContent() {
        ++contentVersion_;
        noteChange();
    }
    // A change to what this object shows: the global revision moves on, and this object and its
    // ancestors note the current epoch.
    void noteChange() {
        noteDisplayChange();
        const std::uint64_t e = displayEpoch();
        for (DisplayObject* o = this; o && o->changeEpoch_ != e; o = o->parentObject()) o->changeEpoch_ = e;
    }
    template <class T, class V> void setShownHere(T& field, const V& value) {
        if (field == value) return;
        field = value;
        noteChange();
    }
    void collectAncestors(std::vector<std::shared_ptr<EventDispatcher>>& out) override;

private:
    friend class DisplayObjectContainer;
    friend class Stage;
    friend void propagateStage(DisplayObject& obj, Stage* stage);
    std::string name_;
    std::string className_;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    bool visible_ = true;
    bool mouseEnabled_ = true;
    bool cacheAsBitmap_ = false;
    ColorTransform colorTransform_;
    FilterList filters_;
    std::shared_ptr<DisplayObject> mask_;
    DisplayObjectContainer* parent_ = nullptr;
    Stage* stage_ = nullptr;
    std::uint64_t contentVersion_ = 1;
    std::uint64_t changeEpoch_ = displayEpoch();  // new: changed now
    DisplayObject* parentObject() const;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace rt
