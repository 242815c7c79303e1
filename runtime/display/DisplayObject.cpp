/*
 * Implements placement, coordinate conversion, bounds, hit tests and mask bookkeeping for one node
 * of the display tree. Position, scales and rotation are kept as separate fields, and matrix()
 * builds a transform from them on demand. concatenatedMatrix() chains these up the parent links,
 * and the point conversions and getBounds() rest on it. Changes to what is shown go through
 * setShownHere() or noteChange(), which stamp this object and its ancestors with the current
 * epoch. The list of masked objects and the instance factory are shared by the whole process.
 */
#include "runtime/display/DisplayObject.h"

#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Stage.h"

namespace rt {
namespace {
DisplayObject::InstanceFactory g_factory;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

DisplayObject::DisplayObject() = default;
namespace {
// Never destroyed: objects held by other statics may be destroyed after it at exit.
std::vector<const DisplayObject*>& maskedObjects() {
    static auto* objects = new std::vector<const DisplayObject*>();
    return *objects;
}
}  // namespace

DisplayObject::~DisplayObject() {
    // The list holds raw pointers, so an object that still has a mask must take itself out before
    // it dies.
    if (mask_) std::erase(maskedObjects(), this);
}

const std::vector<const DisplayObject*>& DisplayObject::masked() { return maskedObjects(); }

void DisplayObject::setMask(std::shared_ptr<DisplayObject> m) {
    if (m == mask_) return;
    // The list changes only when the mask goes from none to some or back, so an object stands in
    // it at most once. Replacing one mask by another leaves the entry alone.
    if (!mask_) maskedObjects().push_back(this);
    else if (!m) std::erase(maskedObjects(), this);
    mask_ = std::move(m);
    noteChange();
}

void DisplayObject::setInstanceFactory(InstanceFactory f) { g_factory = std::move(f); }

std::shared_ptr<DisplayObject> DisplayObject::newInstance() const {
    if (className_.empty() || !g_factory) {
        log("[Display] ", "newInstance: no class for object '" + name_ + "'");
        return nullptr;
    }
    return g_factory(className_);
}

void DisplayObject::setRotation(double degrees) {
    if (!std::isfinite(degrees)) return;
    // fmod keeps the sign and leaves less than one turn, so a single correction is enough: 270
    // becomes -90, and -540 becomes -180.
    double r = std::fmod(degrees, 360.0);
    if (r > 180) r -= 360;
    if (r < -180) r += 360;
    setShownHere(rotation_, r);
}

DisplayObject* DisplayObject::parentObject() const { return parent_; }

Matrix DisplayObject::matrix() const { return placementMatrix(x_, y_, scaleX_, scaleY_, rotation_); }

Matrix DisplayObject::placementMatrix(double x, double y, double scaleX, double scaleY, double degrees) {
    double r = std::fmod(degrees, 360.0);  // as setRotation keeps it
    if (r > 180) r -= 360;
    if (r < -180) r += 360;
    Matrix m;
    if (r == 0) {
        m.a = scaleX;
        m.d = scaleY;
    } else {
        double rad = r * kPi / 180.0;
        double cs = std::cos(rad), sn = std::sin(rad);
        m.a = scaleX * cs;
        m.b = scaleX * sn;
        m.c = -scaleY * sn;
        m.d = scaleY * cs;
    }
    m.tx = x;
    m.ty = y;
    return m;
}

void DisplayObject::setMatrix(const Matrix& m) {
    noteChange();
    x_ = m.tx;
    y_ = m.ty;
    double sx = std::sqrt(m.a * m.a + m.b * m.b);
    double sy = std::sqrt(m.c * m.c + m.d * m.d);
    // Lengths carry no sign, so a mirrored matrix shows only in its determinant, and the flip goes
    // to the y scale. A matrix made with scaleX -1 reads back as scaleY -1 and rotation 180, which
    // draws the same.
    if (m.determinant() < 0) sy = -sy;
    scaleX_ = sx;
    scaleY_ = sy;
    rotation_ = (sx != 0) ? std::atan2(m.b, m.a) * 180.0 / kPi : 0.0;
}

void DisplayObject::setFilters(const FilterList& f) {
    // Filters are not compared, so setting an equal list again still counts as a change.
    if (filters_.empty() && f.empty()) return;
    noteChange();
    filters_.clear();
    for (auto& x : f)
        if (x) filters_.push_back(x->clone());
}

std::shared_ptr<DisplayObjectContainer> DisplayObject::parentPtr() const {
    if (!parent_) return nullptr;
    // Gives nullptr while no shared_ptr owns the parent, for example during the parent's
    // constructor.
    return std::static_pointer_cast<DisplayObjectContainer>(parent_->weak_from_this().lock());
}

DisplayObject* DisplayObject::root() const {
    if (!stage_) return nullptr;
    const DisplayObject* cur = this;
    if (cur == stage_) return nullptr;
    while (cur->parent_ && cur->parent_ != stage_) cur = cur->parent_;
    return const_cast<DisplayObject*>(cur);
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = matrix();
    // Own matrix first, outermost ancestor last; off the stage the result is relative to the space
    // around the topmost ancestor.
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = m.then(p->matrix());
    return m;
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }
Point DisplayObject::globalToLocal(Point p) const { return concatenatedMatrix().inverted().apply(p); }

Rect DisplayObject::getBounds(const DisplayObject* targetSpace) const {
    Rect local = localBounds();
    Matrix toStage = concatenatedMatrix();
    Matrix m = targetSpace ? toStage.then(targetSpace->concatenatedMatrix().inverted()) : toStage;
    // An object without extent still reports where it stands: its origin is mapped as a bare
    // point.
    if (local.width == 0 && local.height == 0 && local.x == 0 && local.y == 0) {
        Point o = m.apply({0, 0});
        return {o.x, o.y, 0, 0};
    }
    return m.transformRect(local);
}

double DisplayObject::width() const {
    return matrix().transformRect(localBounds()).width;
}

double DisplayObject::height() const {
    return matrix().transformRect(localBounds()).height;
}

void DisplayObject::setWidth(double w) {
    if (!std::isfinite(w)) return;
    Rect lb = localBounds();
    double rad = rotation_ * kPi / 180.0;
    double sign = scaleX_ < 0 ? -1.0 : 1.0;
    double perScale = std::fabs(std::cos(rad)) * lb.width;
    if (perScale == 0) return;
    // The rotated box is |cos| * width * |scaleX| + |sin| * height * |scaleY| wide, solved here
    // for scaleX. For a 100 x 50 box at 60 degrees with scaleY 1, perScale is 50 and other about
    // 43.3, so w = 143.3 gives scale 2.
    double other = std::fabs(std::sin(rad)) * lb.height * std::fabs(scaleY_);
    setShownHere(scaleX_, sign * (w - other) / perScale);
}

void DisplayObject::setHeight(double h) {
    if (!std::isfinite(h)) return;
    Rect lb = localBounds();
    if (lb.height == 0) return;
    double rad = rotation_ * kPi / 180.0;
    // The sign is kept so that a mirrored object stays mirrored: unrotated, 40 high and flipped,
    // it gets scaleY -2 for h = 80.
    double sign = scaleY_ < 0 ? -1.0 : 1.0;
    double perScale = std::fabs(std::cos(rad)) * lb.height;
    if (perScale == 0) return;
    double other = std::fabs(std::sin(rad)) * lb.width * std::fabs(scaleX_);
    setShownHere(scaleY_, sign * (h - other) / perScale);
}

bool DisplayObject::hitTestContent(Point local, bool) const { return contentBounds().contains(local.x, local.y); }

bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) const {
    // This box is aligned to the stage axes, so a rotated object also hits in the corners around
    // it.
    if (!shapeFlag) return getBounds(nullptr).contains(stageX, stageY);
    Point local = globalToLocal({stageX, stageY});
    return hitTestLocal(local, true);
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    return getBounds(nullptr).intersects(other.getBounds(nullptr));
}

void DisplayObject::collectAncestors(std::vector<std::shared_ptr<EventDispatcher>>& out) {
    for (DisplayObject* p = parent_; p; p = p->parent_) {
        // Nearest parent first; the strong references keep the ancestors alive as long as the list
        // exists.
        auto sp = p->weak_from_this().lock();
        if (sp) out.push_back(std::move(sp));
    }
}

}  // namespace rt
