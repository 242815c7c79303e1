#include "runtime/render/DrawList.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayRevision.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Hash.h"

namespace rt::render {

// Growing an empty box leaves it empty, so padding cannot make something visible out of nothing.
// The sums are made in long long because a coordinate near the limit plus a large margin could
// overflow int.
IBox IBox::grown(int l, int t, int r, int b) const {
    if (empty()) return {};
    auto add = [](int v, int d) { return int(std::clamp<long long>((long long)v + d, -kCoordLimit, kCoordLimit)); };
    return {add(x0, -l), add(y0, -t), add(x1, r), add(y1, b)};
}

// Smallest whole-pixel box that holds r: x 1.2 with width 2.5 ends at 3.7 and gives 1..4. The
// sizes are tested in negated form so that NaN counts as empty too.
IBox outward(const Rect& r) {
    if (!(r.width > 0) || !(r.height > 0)) return {};
    // Clamped while still a double, because converting a value outside the range of int is
    // undefined.
    auto lo = [](double v) { return int(std::clamp(std::floor(v), -kCoordLimit, kCoordLimit)); };
    auto hi = [](double v) { return int(std::clamp(std::ceil(v), -kCoordLimit, kCoordLimit)); };
    if (std::isnan(r.x) || std::isnan(r.y)) return {};
    IBox b{lo(r.x), lo(r.y), hi(r.x + r.width), hi(r.y + r.height)};
    return b.empty() ? IBox{} : b;
}

Rect toRect(const IBox& b) { return {double(b.x0), double(b.y0), double(b.width()), double(b.height())}; }

bool finite(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

double clamp01(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }  // NaN gives 0

long long maxRasterPixels() {
    return std::min<long long>(kMaxRasterPixels, (long long)(RasterBudget::shared().limit() / 4 / 4));
}

// The origin is taken off the translation, so an entry placed by m keeps its signature when it
// moves together with its surroundings: tx 105 at origin 100 and tx 205 at origin 200 both add 5.
// Alpha and filtering are added here because `what` describes the content alone.
std::uint64_t signatureAt(const Entry& e, int ox, int oy) {
    return Hasher(e.what).add(e.m.a).add(e.m.b).add(e.m.c).add(e.m.d).add(e.m.tx - ox).add(e.m.ty - oy)
        .add(e.nearest).add(e.alpha).add(std::uint64_t(e.kind)).value();
}

// Null means either no element with a path or more than one. Elements with an empty path do not
// count against the single one.
const GraphicsElement* onlyDrawnElement(const Graphics& g) {
    const GraphicsElement* only = nullptr;
    for (const GraphicsElement& e : g.elements()) {
        if (e.path.empty()) continue;
        if (only) return nullptr;
        only = &e;
    }
    return only;
}

TextKey textKeyOf(const TextField& tf) {
    return {tf.content(), tf.background(), tf.border(), tf.backgroundColor(), tf.borderColor()};
}

// A transform that changes nothing but the alpha multiplier is folded into alpha and needs no new
// pixels, so a fade can go on using one raster: alpha 0.5 with multiplier 0.5 becomes 0.25. When
// the result is true, alpha is left as it was, since baking applies the whole transform, its alpha
// part included.
bool needsBake(const ColorTransform& ct, double& alpha) {
    if (ct.isIdentity()) return false;
    ColorTransform noAlpha = ct;
    noAlpha.alphaMultiplier = 1;
    if (noAlpha.isIdentity()) {
        alpha = clamp01(alpha * ct.alphaMultiplier);
        return false;
    }
    return true;
}

namespace {

// Pixel scale of a raster: rounded to single precision (24 significant bits), so that the tiny
// differences that rotation leaves in sqrt(a^2 + b^2) do not make a new raster every frame.
double quantiseScale(double s) {
    // Zero, negative, NaN and huge scales give 0, which the emit functions take as nothing to
    // draw. The upper limit lies well inside the range of float, so the conversion below cannot
    // give infinity.
    if (!(s > 0) || !(s < 1e30)) return 0;
    return double(float(s));
}

// Length of one transformed unit axis. A pure rotation gives 1 and a mirrored axis loses its sign,
// so both are left to the matrix of the blit and the raster can be shared across angles.
double axisScale(double p, double q) { return quantiseScale(std::sqrt(p * p + q * q)); }

// True when m maps raster pixels one to one onto target pixels (no scale, turns of 90 degrees at
// most); m is then snapped to exact values and a whole-pixel translation, and the blit is a copy.
bool snapPixelExact(Matrix& m, int w, int h) {
    // The error of a matrix entry adds up across the raster, so larger rasters get a tighter
    // tolerance: 256 pixels allow 1/16384 per entry, which is 1/64 pixel at the far edge. The 1 in
    // the list prevents a division by zero.
    const double tol = 1.0 / (64.0 * std::max({w, h, 1}));  // at most 1/64 pixel over the raster
    auto near = [tol](double v, double t) { return std::fabs(v - t) <= tol; };
    const bool straight = near(std::fabs(m.a), 1) && near(m.b, 0) && near(m.c, 0) && near(std::fabs(m.d), 1);
    const bool turned = near(m.a, 0) && near(m.d, 0) && near(std::fabs(m.b), 1) && near(std::fabs(m.c), 1);
    // m is untouched up to here, so after a false result the caller still has the real placement.
    if (!straight && !turned) return false;
    m.a = std::round(m.a);
    m.b = std::round(m.b);
    m.c = std::round(m.c);
    m.d = std::round(m.d);
    // Halves go upwards on both sides of zero: -0.5 gives 0 and 0.5 gives 1. std::round would give
    // -1 and 1, two pixels apart for positions that differ by one.
    m.tx = std::floor(m.tx + 0.5);
    m.ty = std::floor(m.ty + 0.5);
    return true;
}

// Conservative content bounds of graphics: every end and control point (a curve stays inside the
// hull of its control points) grown by what the line adds.
Rect hullBounds(const Graphics& g) {
    Rect out;
    bool any = false;
    for (const GraphicsElement& e : g.elements()) {
        if (drawsNothing(e)) continue;
        // The box starts inverted, so the first finite point sets all four sides. If l is still
        // greater than r after the path, no usable point was found and the element is skipped.
        double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
        auto add = [&](Point p) {
            // One infinite or NaN coordinate would otherwise spoil the bounds of the whole
            // graphics.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
            l = std::min(l, p.x);
            t = std::min(t, p.y);
            r = std::max(r, p.x);
            b = std::max(b, p.y);
        };
        for (const PathCommand& c : e.path) {
            add(c.to);
            if (c.op == PathCommand::Op::Cubic) {
                add(c.c1);
                add(c.c2);
            }
        }
        if (l > r) continue;
        double half = 0;
        if (e.line.active() && std::isfinite(e.line.thickness))
            half = e.line.thickness * (e.line.roundJoints ? 0.5 : 1.5);  // miter joins reach 3 x half
        // A mitred line of thickness 2 from (0, 0) to (10, 0) has half = 3 and gives the box -3,
        // -3, 16 x 6; with round joints half is 1 and the box is -1, -1, 12 x 2.
        Rect box{l - half, t - half, r - l + 2 * half, b - t + 2 * half};
        // Rect::united() ignores zero-size boxes, but a lone point or a straight line still counts.
        if (!any) {
            out = box;
            any = true;
        } else {
            double nl = std::min(out.x, box.x), nt = std::min(out.y, box.y);
            out = {nl, nt, std::max(out.right(), box.right()) - nl, std::max(out.bottom(), box.bottom()) - nt};
        }
    }
    return out;
}

// The images behind bitmap fills: their changes must reach the graphics' raster.
std::uint64_t bitmapFillsHash(const Graphics& g) {
    // Stays 0 without bitmap fills. Each hash seeds the next one, so the order of the images
    // counts as well as their addresses and versions.
    std::uint64_t h = 0;
    for (const GraphicsElement& e : g.elements())
        if (e.fill.kind == FillStyle::Kind::Bitmap && e.fill.bitmap)
            h = Hasher(h).add(e.fill.bitmap.get()).add(e.fill.bitmap->version()).value();
    return h;
}

void addFormat(Hasher& h, const text::TextFormat& f) {
    h.add(f.font).add(f.size).add(f.bold).add(f.italic).add(f.underline).add(f.color).add(int(f.align))
        .add(f.leading).add(f.letterSpacing).add(f.url);
}

// Covers the same properties that sameText() compares. The hash finds a candidate in the cache and
// the full comparison then confirms it.
std::uint64_t textHash(const TextField& tf) {
    const text::TextContent& c = tf.content();
    Hasher h;
    h.add(c.text).add(c.width).add(c.height).add(c.multiline).add(c.wordWrap);
    addFormat(h, c.defaultFormat);
    h.add(std::uint64_t(c.runs.size()));
    for (const auto& r : c.runs) {
        h.add(r.begin).add(r.end);
        addFormat(h, r.format);
    }
    h.add(tf.background()).add(tf.backgroundColor()).add(tf.border()).add(tf.borderColor());
    return h.value();
}

// Two different texts can share a hash. Without this comparison such a collision would show the
// wrong text.
bool sameText(const TextKey& k, const TextField& tf) {
    return k.background == tf.background() && k.border == tf.border() &&
           k.backgroundColor == tf.backgroundColor() && k.borderColor == tf.borderColor() && k.content == tf.content();
}

// Whether the graphics is one axis-aligned rectangle with a solid fill (content units), with what
// its line, if any, reaches beyond each side (lineReach; negative without a line). A fade cover of
// 10000 x 10000 with its outline far off the stage is one.
bool rectShapeOf(const Graphics& g, Rect& out, double& lineReach, std::uint32_t& color, double& alpha) {
    const GraphicsElement* only = onlyDrawnElement(g);
    if (!only) return false;
    const GraphicsElement& e = *only;
    if (e.fill.kind != FillStyle::Kind::Solid || e.path.size() < 4 || e.path.size() > 6 ||
        e.path[0].op != PathCommand::Op::Move)
        return false;
    Point pts[5];
    std::size_t n = 0;
    pts[n++] = e.path[0].to;
    for (std::size_t i = 1; i < e.path.size(); ++i) {
        const PathCommand& c = e.path[i];
        if (c.op == PathCommand::Op::Line && n < 5) pts[n++] = c.to;
        else if (c.op != PathCommand::Op::Close || i + 1 != e.path.size()) return false;
    }
    if (n == 5 && pts[4] == pts[0]) --n;
    if (n != 4) return false;
    const auto [minX, maxX] = std::minmax({pts[0].x, pts[1].x, pts[2].x, pts[3].x});
    const auto [minY, maxY] = std::minmax({pts[0].y, pts[1].y, pts[2].y, pts[3].y});
    if (!(maxX > minX) || !(maxY > minY)) return false;
    for (int i = 0; i < 4; ++i) {
        const Point& a = pts[i];
        const Point& b = pts[(i + 1) % 4];
        if ((a.x != minX && a.x != maxX) || (a.y != minY && a.y != maxY)) return false;  // not a corner
        if (a.x != b.x && a.y != b.y) return false;                                      // a slanted side
    }
    const Rect r{minX, minY, maxX - minX, maxY - minY};
    lineReach = -1;
    if (e.line.active()) {
        if (!std::isfinite(e.line.thickness)) return false;
        lineReach = e.line.thickness * 1.5 + 1;  // miter joins reach 3 x half; a pixel of antialiasing
        if (!(r.width > 2 * lineReach && r.height > 2 * lineReach)) return false;
    }
    out = r;
    color = e.fill.color;
    alpha = e.fill.alpha;
    return true;
}

// The target rectangle of a rectangle shape (rectShapeOf) through m, which must neither turn nor
// skew, when its line, if any, lies wholly outside `visible` (target pixels).
bool solidRectThrough(const Graphics::RenderSummary& s, const Matrix& m, const IBox& visible, Rect& out) {
    if (!s.solidRect || m.b != 0 || m.c != 0) return false;
    const Rect& r = s.rect;
    if (s.lineReach >= 0) {
        const double half = s.lineReach;
        const Rect inner = m.transformRect({r.x + half, r.y + half, r.width - 2 * half, r.height - 2 * half});
        if (!(inner.x <= visible.x0 && inner.y <= visible.y0 && inner.right() >= visible.x1 &&
              inner.bottom() >= visible.y1))
            return false;
    }
    out = m.transformRect(r);
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.width) && std::isfinite(out.height);
}

IBox rasterBoxOf(const Raster& r) { return {r.originX, r.originY, r.originX + r.width, r.originY + r.height}; }

}  // namespace

// The callback captures this, so it is tied to the builder's address. The surface it returns is
// borrowed: the local pointer ends with the call, so another owner, such as the cache, has to keep
// the raster alive while the surface is used.
DrawListBuilder::DrawListBuilder(RasterCache& cache, Stats& stats) : cache_(cache), stats_(stats) {
    bitmapSource_ = [this](const std::shared_ptr<BitmapData>& b) -> cairo_surface_t* {
        RasterPtr r = bitmapRaster(b, nullptr);
        return r ? r->surface : nullptr;
    };
}

// asContainer() only reports what the object is; it is not const in the display classes.
const DisplayObjectContainer* DrawListBuilder::containerOf(const DisplayObject& o) {
    return const_cast<DisplayObject&>(o).asContainer();
}

// Linear search over the objects listed in active_.
bool DrawListBuilder::isActive(const DisplayObject* o) const {
    return std::find(active_.begin(), active_.end(), o) != active_.end();
}

bool under(const DisplayObject* o, const DisplayObject& root) {
    while (o && o != &root) o = o->parent();
    return o != nullptr;
}

namespace {
// An entry that stands for itself as it is: a filled rectangle, or a blit of a raster made
// already (not one drawn as paths or from a stand-in while its raster waits).
bool madeAlready(const Entry& e) {
    return e.kind == EntryKind::SolidRect || (e.kind == EntryKind::Blit && e.raster && !e.paths && !e.standIn);
}
}  // namespace

void DrawListBuilder::build(const DisplayObject& root, const Matrix& toPixels, const IBox& cull,
                            std::vector<Entry>& out) {
    lastEpoch_ = epoch_;
    epoch_ = beginDisplayEpoch();
    // Read after the epoch begins: a change to graphics from here on moves it for the next build.
    const std::uint64_t rev = graphicsRevision();
    graphicsStill_ = lastEpoch_ > 0 && rev == graphicsRev_;
    graphicsRev_ = rev;
    refine_.clear();
    // The objects used as masks under the root, and whether they are those of the last build.
    masks_.clear();
    const Stage* onStage = dynamic_cast<const Stage*>(&root);
    for (const DisplayObject* o : DisplayObject::masked()) {
        if (o->mask().get() == o) continue;
        if (onStage ? o != &root && o->stage() != onStage : !under(o, root)) continue;
        masks_.push_back(o->mask().get());
    }
    std::sort(masks_.begin(), masks_.end());
    masks_.erase(std::unique(masks_.begin(), masks_.end()), masks_.end());
    std::uint64_t sig = 0;
    for (const DisplayObject* mk : masks_) sig = Hasher(sig).add(mk).value();
    masksSame_ = sig == masksSig_;
    masksSig_ = sig;
    recording_.clear();
    candidatesFrame_ = frame;
    keptUsed_ = 0;
    candidates_.clear();
    if (changed_.size() > 4096) changed_.clear();  // a bound; at worst some leaves are kept a build later
    noteChanged(root);
    Ctx ctx{cull, false, &out};
    visit(root, toPixels, 1, {}, ctx, true);
    // Subtrees this build did not draw are let go at once: their entries hold rasters. (Each
    // one kept is used at most once a build: when all were, none is left to let go.)
    if (keptUsed_ == kept_.size()) return;
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->second.frame != frame) {
            retire(it->second);
            it = kept_.erase(it);
        } else {
            ++it;
        }
    }
}

void DrawListBuilder::buildAhead(const DisplayObject& root, const Matrix& toPixels, double alpha,
                                 const ColorTransform& ct, const IBox& cull, std::vector<Entry>& out) {
    if (!finite(toPixels) || alpha <= 0) return;
    // The masks are the last frame's build's (it walked the whole tree, hidden parts included).
    const bool keep = keepSubtrees, defer = deferLargeRasters;
    keepSubtrees = false;
    deferLargeRasters = false;  // made now, between frames, is what deferral waits for anyway
    ahead_ = true;
    Ctx ctx{cull, false, &out};
    visit(root, toPixels, alpha, ct, ctx, true);
    keepSubtrees = keep;
    deferLargeRasters = defer;
    ahead_ = false;
}

void DrawListBuilder::visit(const DisplayObject& obj, const Matrix& parent, double alpha, const ColorTransform& ct,
                            Ctx& ctx, bool root) {
    if (root) {
        if (finite(parent)) visitContent(obj, parent, alpha, ct, ctx);
        return;
    }
    const bool keep = keepable(ctx);
    bool none = false;  // known to have no kept entries
    if (keep && reuseKept(obj, parent, alpha, ct, ctx, none)) return;
    if (!obj.visible() || isMask(&obj) || (ctx.mask && isActive(&obj))) return;
    const Matrix m = obj.matrix().then(parent);
    if (!finite(m)) return;
    double a = alpha;
    ColorTransform c = ct;
    if (!ctx.mask) {
        a *= clamp01(obj.alpha());
        if (a <= 0) return;
        if (!obj.colorTransform().isIdentity()) c = ct.concat(obj.colorTransform());
        const DisplayObject* mk = obj.mask().get();
        const bool masked = mk && mk != &obj && !isActive(mk);
        if (masked || !obj.filters().empty()) {
            if (ahead_) return;
            visitGroup(obj, m, a, c, ctx, masked ? mk : nullptr);
            return;
        }
    }
    if (keep) return visitKept(obj, parent, alpha, ct, m, a, c, ctx, none);
    visitContent(obj, m, a, c, ctx);
}

void DrawListBuilder::retire(Kept& k) {
    if (!k.entries.empty()) retired_.push_back(std::move(k.entries));
    k.entries.clear();
}

void DrawListBuilder::forgetSubtrees() {
    for (auto& [obj, k] : kept_) retire(k);
    kept_.clear();
}

void DrawListBuilder::noteChanged(const DisplayObject& obj) {
    changedAsked_ = nullptr;
    auto [it, fresh] = changed_.try_emplace(&obj, 0, frame);
    if (fresh) return;
    it->second.first = it->second.second;
    it->second.second = frame;
}

bool DrawListBuilder::changedBefore(const DisplayObject* obj) const {
    // Asked for each leaf in turn under the same parent: the last answer is kept.
    if (obj == changedAsked_ && frame == changedAskedFrame_) return changedAnswer_;
    auto it = obj ? changed_.find(obj) : changed_.end();
    changedAsked_ = obj;
    changedAskedFrame_ = frame;
    changedAnswer_ = it != changed_.end() && it->second.second == frame && it->second.first + 1 == frame;
    return changedAnswer_;
}

bool DrawListBuilder::keepable(const Ctx& ctx) const {
    return keepSubtrees && cacheEnabled && !ctx.mask && active_.empty();
}

bool DrawListBuilder::graphicsSame(const Kept& k) const {
    return graphicsStill_ || std::all_of(k.graphics.begin(), k.graphics.end(),
                       [](const auto& g) { return g.first->version() == g.second; });
}

bool DrawListBuilder::reuseKept(const DisplayObject& obj, const Matrix& parent, double alpha, const ColorTransform& ct,
                                Ctx& ctx, bool& none) {
    // Unchanged since the last build began, with the objects used as masks the same: its own
    // placement, alpha, visibility, mask and filters are what they were, so under the same parent
    // placement it shows as the last build drew it, whatever its placement works out to.
    if (!masksSame_ || lastEpoch_ == 0 || obj.changeEpoch() >= lastEpoch_) return false;
    auto it = kept_.find(&obj);
    if (it == kept_.end()) {
        none = true;
        return false;
    }
    Kept& k = it->second;
    if (!k.keep || k.frame + 1 != frame || !(k.parent == parent) || k.parentAlpha != alpha || !(k.cull == ctx.cull) ||
        !(k.parentCt == ct) || !graphicsSame(k))
        return false;
    takeKept(k, ctx);
    return true;
}

void DrawListBuilder::takeKept(Kept& k, Ctx& ctx) {
    stats_.entriesKept += k.entries.size();
    ctx.out->insert(ctx.out->end(), k.entries.begin(), k.entries.end());
    useKept(k);
    if (!recording_.empty()) {
        auto& up = recording_.back().graphics;
        up.insert(up.end(), k.graphics.begin(), k.graphics.end());
        recording_.back().tookKept = true;
    }
    // Their rasters count as used, a slice of them a frame: each well within the cache's idle
    // limit.
    for (std::size_t i = frame % 16; i < k.entries.size(); i += 16)
        if (const Raster* r = k.entries[i].raster.get()) cache_.touch(r, frame);
}

void DrawListBuilder::keepMade(const std::vector<Entry>& list) {
    // The list is the last build's only while no other build came since (an image drawn into).
    if (candidatesFrame_ != frame) candidates_.clear();
    std::vector<Candidate> candidates = std::move(candidates_);
    candidates_.clear();
    for (Candidate& cd : candidates) {
        if (cd.end > list.size()) continue;
        const auto first = list.begin() + std::ptrdiff_t(cd.begin), last = list.begin() + std::ptrdiff_t(cd.end);
        if (!std::all_of(first, last, madeAlready)) {
            // A raster still not made: looked at again after more are made, else built again
            // (content hidden under an opaque entry).
            candidates_.push_back(std::move(cd));
            continue;
        }
        storeKept(*cd.obj, std::move(cd.placed), first, last);
    }
}

void DrawListBuilder::storeKept(const DisplayObject& obj, Kept placed, std::vector<Entry>::const_iterator first,
                                std::vector<Entry>::const_iterator last) {
    auto [it, fresh] = kept_.try_emplace(&obj);
    Kept& k = it->second;
    if (!fresh) retire(k);
    k = std::move(placed);
    useKept(k);
    k.entries.assign(first, last);
    for (Entry& e : k.entries) {
        e.pending.reset();  // made: the raster is what it stood for
        e.skipped = false;
        // Signed once: the frames that take them again do not sign them anew.
        e.sig = signatureAt(e, 0, 0);
    }
}

namespace {
// Whether the masks [begin, end) lie in obj's subtree.
bool masksUnder(const std::vector<const DisplayObject*>& masks, std::size_t begin, std::size_t end,
                const DisplayObject& obj) {
    return std::all_of(masks.begin() + std::ptrdiff_t(begin), masks.begin() + std::ptrdiff_t(end),
                       [&obj](const DisplayObject* mk) { return under(mk, obj); });
}
}  // namespace

void DrawListBuilder::visitKept(const DisplayObject& obj, const Matrix& parent, double parentAlpha,
                                const ColorTransform& parentCt, const Matrix& m, double a, const ColorTransform& c,
                                Ctx& ctx, bool none) {
    // Unchanged since the last build began: nothing at or under it noted a change since.
    const bool still = lastEpoch_ > 0 && obj.changeEpoch() < lastEpoch_;
    auto it = none ? kept_.end() : kept_.find(&obj);
    if (it != kept_.end() && !it->second.keep) {
        // Found not worth keeping a while ago (it shows an image or a group, or it moves every
        // frame): built without looking again for a few frames; what lies under it may be kept.
        // One placed anew is looked at again as soon as it is placed as in the last build (what
        // moved it has stopped).
        Kept& k = it->second;
        const bool stopped = k.placedAnew && k.placedAs(m, a, c, ctx.cull);
        if (still && k.frame + 1 == frame && frame < k.retryAt && !stopped) {
            useKept(k);
            k.place(m, a, c, ctx.cull);
            if (!recording_.empty()) recording_.back().live = true;
            return visitContent(obj, m, a, c, ctx);
        }
        retire(it->second);
        kept_.erase(it);
        it = kept_.end();
    }
    if (it != kept_.end()) {
        Kept& k = it->second;
        const bool same = still && masksSame_ && k.frame + 1 == frame && k.placedAs(m, a, c, ctx.cull) &&
                          graphicsSame(k);
        if (!same && still && k.frame + 1 == frame) {
            // Placed anew (its parent moves, fades...): keeping it would cost every frame.
            retire(k);
            k = Kept{};
            k.keep = false;
            k.placedAnew = true;
            k.place(m, a, c, ctx.cull);
            useKept(k);
            k.retryAt = frame + 8;
            if (!recording_.empty()) recording_.back().live = true;
            return visitContent(obj, m, a, c, ctx);
        }
        if (same) {
            takeKept(k, ctx);
            return;
        }
        retire(k);
        kept_.erase(it);
    }
    // Under an ancestor being recorded: that one keeps it all (what it holds is noted in the
    // ancestor's recording), so that a deep tree is not copied level by level. Its children are
    // noted as parts, kept on their own should the whole not be.
    if (!recording_.empty()) {
        if (recording_.back().obj != obj.parent()) return visitContent(obj, m, a, c, ctx);
        return visitPart(obj, parent, parentAlpha, parentCt, m, a, c, ctx, still);
    }
    if (!still) {
        noteChanged(obj);
        // Changed in the last build too (it moves or animates frame after frame): built, not
        // kept. Changed once (put on the stage, shown, moved once): recorded as it is now, for
        // the next build to take if it stays so.
        if (changedBefore(&obj)) return visitContent(obj, m, a, c, ctx);
    }
    // A leaf is kept on its own only beside something that changes frame after frame (a dragged
    // tool's siblings): its parent changed in the last build too. Under a parent that changed
    // once (a page just put on the stage) the parent is kept whole from the next build on.
    if (!containerOf(obj) && !changedBefore(obj.parent())) return visitContent(obj, m, a, c, ctx);
    const std::size_t before = ctx.out->size();
    recording_.emplace_back();
    recording_.back().obj = &obj;
    visitContent(obj, m, a, c, ctx);
    Recording rec = std::move(recording_.back());
    recording_.pop_back();
    // A subtree that changed is kept only when it is new as a whole (a page put on the stage), not
    // when kept subtrees lie under it (something deep inside it changed: a copy of what is kept
    // already, for a subtree likely to change again).
    if (!still && rec.tookKept) return;
    Kept placed = Kept::placedAt(m, a, c, ctx.cull, parent, parentAlpha, parentCt);
    placed.graphics = rec.parts.empty() ? std::move(rec.graphics) : rec.graphics;  // the parts may need them
    if (!rec.live && record(obj, std::move(placed), before, ctx.out->size(), masksUnder(rec.clipMasks, 0, rec.clipMasks.size(), obj), ctx))
        return;
    Kept& k = kept_[&obj];
    k.keep = false;
    useKept(k);
    k.retryAt = frame + 32;
    k.entries.clear();
    k.graphics.clear();
    // Its children that hold no image or group of their own are kept on their own, so that the
    // next build, which builds the rest anew, takes them.
    for (Part& part : rec.parts) {
        part.placed.graphics.assign(rec.graphics.begin() + std::ptrdiff_t(part.graphicsBegin),
                                    rec.graphics.begin() + std::ptrdiff_t(part.graphicsEnd));
        record(*part.obj, std::move(part.placed), part.begin, part.end,
               masksUnder(rec.clipMasks, part.masksBegin, part.masksEnd, *part.obj), ctx);
    }
}

void DrawListBuilder::visitPart(const DisplayObject& obj, const Matrix& parent, double parentAlpha,
                                const ColorTransform& parentCt, const Matrix& m, double a, const ColorTransform& c,
                                Ctx& ctx, bool still) {
    // As on its own: a leaf is cheap to build again, and a child that changed in the last build
    // too (it animates) would cost a copy every frame.
    if (!still) noteChanged(obj);
    const bool candidate = containerOf(obj) && (still || !changedBefore(&obj));
    Recording& rec = recording_.back();
    Part part;
    part.obj = &obj;
    part.begin = ctx.out->size();
    part.graphicsBegin = rec.graphics.size();
    part.masksBegin = rec.clipMasks.size();
    const bool live = rec.live, tookKept = rec.tookKept;
    rec.live = rec.tookKept = false;
    visitContent(obj, m, a, c, ctx);
    Recording& after = recording_.back();  // the same: no recording starts under another
    const bool partLive = after.live, partTook = after.tookKept;
    after.live = after.live || live;
    after.tookKept = after.tookKept || tookKept;
    if (!candidate || partLive || (!still && partTook)) return;
    part.end = ctx.out->size();
    part.graphicsEnd = after.graphics.size();
    part.masksEnd = after.clipMasks.size();
    part.placed = Kept::placedAt(m, a, c, ctx.cull, parent, parentAlpha, parentCt);
    after.parts.push_back(std::move(part));
}

bool DrawListBuilder::record(const DisplayObject& obj, Kept placed, std::size_t begin, std::size_t end,
                             bool clipsInside, const Ctx& ctx) {
    // Only entries that stand for themselves are kept: drawn from a raster made already, or a
    // filled rectangle; not an image's (its pixels change unseen), a mask group's (its mask lies
    // elsewhere) or another filter's (it may read an image), nor one waiting for its raster (made
    // later: kept then). A filter group of the subtree's own content is kept with it. Entries
    // clipped to a window (a scrolling list's) are kept when the window lies under the subtree
    // too: a change to it is a change to the subtree.
    bool waiting = false;
    for (std::size_t i = begin; i < end; ++i) {
        const Entry& e = (*ctx.out)[i];
        waiting = waiting || !madeAlready(e);
        if (!(e.kind == EntryKind::Blit || e.kind == EntryKind::SolidRect) || (e.sub != 0 && !e.ownGroup) ||
            e.version != 0 || !e.damage.empty() || (e.clipped && !clipsInside))
            return false;
    }
    // Kept once its rasters are made (in its frame, or between frames), and by a host that makes
    // rasters between frames always then: the copy of its entries is no work for the frame.
    if (waiting || deferRecords) {
        candidates_.push_back({&obj, begin, end, std::move(placed)});
        return true;
    }
    storeKept(obj, std::move(placed), ctx.out->begin() + std::ptrdiff_t(begin), ctx.out->begin() + std::ptrdiff_t(end));
    return true;
}

// A sprite's own graphics are emitted before its children, and the children in list order, which
// gives the bottom-first order that compositing relies on. Objects of other types add no entry.
void DrawListBuilder::visitContent(const DisplayObject& obj, const Matrix& m, double a, const ColorTransform& c,
                                   Ctx& ctx) {
    if (const DisplayObjectContainer* cont = containerOf(obj)) {
        if (auto* sp = dynamic_cast<const Sprite*>(cont)) emitGraphics(obj, sp->graphics(), m, a, c, ctx);
        for (const auto& k : cont->children())
            if (k) visit(*k, m, a, c, ctx, false);
    } else if (auto* sh = dynamic_cast<const Shape*>(&obj)) {
        emitGraphics(obj, sh->graphics(), m, a, c, ctx);
    } else if (auto* tf = dynamic_cast<const TextField*>(&obj)) {
        emitText(*tf, m, a, c, ctx);
    } else if (auto* bm = dynamic_cast<const Bitmap*>(&obj)) {
        emitBitmap(*bm, m, a, c, ctx);
    }
}

// Origin is the place of the raster's first pixel in scaled content pixels and is negative when
// content starts left of or above zero. Cairo image surfaces start out transparent, so no clearing
// is needed before drawing.
RasterPtr DrawListBuilder::newRaster(int originX, int originY, int w, int h) {
    cairo_surface_t* s = newSurface(CAIRO_FORMAT_ARGB32, w, h);
    if (!s) return nullptr;
    auto r = std::make_shared<Raster>();
    r->surface = s;
    r->width = w;
    r->height = h;
    r->originX = originX;
    r->originY = originY;
    return r;
}

bool DrawListBuilder::rasterBox(const Rect& lb, double sx, double sy, IBox& box) {
    const double l = std::floor(lb.x * sx), t = std::floor(lb.y * sy);
    const double r = std::ceil(lb.right() * sx), b = std::ceil(lb.bottom() * sy);
    if (!(r - l + 2 * kPad <= kMaxRasterSide) || !(b - t + 2 * kPad <= kMaxRasterSide)) return false;
    if (!(std::fabs(l) < kCoordLimit) || !(std::fabs(t) < kCoordLimit)) return false;
    const int ox = int(l) - kPad, oy = int(t) - kPad;
    const int w = int(r - l) + 2 * kPad, h = int(b - t) + 2 * kPad;
    if ((long long)w * h > maxRasterPixels()) return false;
    box = {ox, oy, ox + w, oy + h};
    return true;
}

bool DrawListBuilder::realise(Entry& e) {
    if (e.raster) return true;
    if (e.kind != EntryKind::Blit) return true;
    if (!e.pending || e.pending->source == PendingRaster::Source::None) return false;
    // Another entry of this frame may have made it already (two instances of one symbol): the miss
    // counted when the list was built turns into a hit.
    const PendingRaster& p = *e.pending;
    if (RasterPtr r = cache_.find(p.key, frame)) {
        const bool text = p.source == PendingRaster::Source::Text;
        if (!text || (r->text && sameText(*r->text, *static_cast<const TextField*>(e.id)))) {
            --stats_.cacheMisses;
            ++stats_.cacheHits;
            e.raster = std::move(r);
            return true;
        }
    }
    RasterPtr r = rasterise(e);
    if (!r) return false;
    if (p.bake) applyColorTransform(r->surface, p.ct);
    r->classify();
    ++stats_.rasterisations;
    cache_.put(p.key, r, frame);
    e.raster = std::move(r);
    return true;
}

const Graphics::RenderSummary& DrawListBuilder::summaryOf(const Graphics& g) {
    Graphics::RenderSummary& s = g.renderSummary();
    if (s.version == g.version()) return s;
    s = {};
    s.version = g.version();
    s.hull = hullBounds(g);
    s.nothing = drawsNothing(g);
    s.bitmapFills = std::any_of(g.elements().begin(), g.elements().end(),
                                [](const GraphicsElement& e) { return e.fill.kind == FillStyle::Kind::Bitmap; });
    s.solidRect = rectShapeOf(g, s.rect, s.lineReach, s.color, s.alpha);
    return s;
}

RasterPtr DrawListBuilder::rasterise(const Entry& e) {
    if (!e.pending) return nullptr;
    const PendingRaster& p = *e.pending;
    const bool text = p.source == PendingRaster::Source::Text;
    if (text ? !e.id : !e.graphics) return nullptr;
    IBox box;
    Matrix toRaster;  // content -> raster pixels
    if (p.source == PendingRaster::Source::ClippedGraphics) {
        box = p.box;
        toRaster = p.toTarget.then(Matrix{1, 0, 0, 1, double(-box.x0), double(-box.y0)});
    } else {
        if (!rasterBox(p.contentBounds, p.sx, p.sy, box)) return nullptr;
        toRaster = Matrix{p.sx, 0, 0, p.sy, double(-box.x0), double(-box.y0)};
    }
    if (box.empty()) return nullptr;
    RasterPtr raster = newRaster(box.x0, box.y0, box.width(), box.height());
    if (!raster) return nullptr;
    cairo_t* cr = cairo_create(raster->surface);
    cairo_matrix_t cm;
    toCairo(toRaster, cm);
    cairo_transform(cr, &cm);
    if (text) {
        raster->text = std::make_unique<TextKey>(textKeyOf(*static_cast<const TextField*>(e.id)));
        drawTextField(cr, *raster->text);
    } else {
        drawGraphics(cr, *e.graphics, bitmapSource_);
    }
    cairo_destroy(cr);
    return raster;
}

// Adds a blit of a raster covering rb (pixels of the content scaled by (sx, sy)) placed by m: made
// already, or pending (g and p say how to make it).
void DrawListBuilder::pushRaster(const DisplayObject& obj, RasterPtr raster, const Graphics* g,
                                 std::shared_ptr<const PendingRaster> p, const IBox& rb, const Matrix& m, double sx,
                                 double sy, bool smooth, std::uint64_t what, double alpha, Ctx& ctx) {
    Matrix t = Matrix{1, 0, 0, 1, double(rb.x0), double(rb.y0)}.then(Matrix{1 / sx, 0, 0, 1 / sy, 0, 0}).then(m);
    const bool exact = snapPixelExact(t, rb.width(), rb.height());
    IBox bounds = outward(t.transformRect({0, 0, double(rb.width()), double(rb.height())})).intersect(ctx.cull);
    if (bounds.empty()) return;
    Entry e;
    e.id = &obj;
    e.kind = EntryKind::Blit;
    e.bounds = bounds;
    e.what = what;
    e.m = t;
    e.nearest = exact || !smooth;
    e.alpha = alpha;
    e.raster = std::move(raster);
    e.graphics = g;
    e.pending = std::move(p);
    ctx.out->push_back(std::move(e));
}

void DrawListBuilder::pushBlit(const DisplayObject& obj, RasterPtr raster, const Matrix& m, double sx, double sy,
                               bool smooth, std::uint64_t what, double alpha, Ctx& ctx) {
    const IBox rb = rasterBoxOf(*raster);
    pushRaster(obj, std::move(raster), nullptr, nullptr, rb, m, sx, sy, smooth, what, alpha, ctx);
}

void DrawListBuilder::pushPending(const DisplayObject& obj, const Graphics* g, PendingRaster p, const Matrix& m,
                                  bool smooth, std::uint64_t what, double alpha, Ctx& ctx) {
    if (p.source == PendingRaster::Source::ClippedGraphics) {  // already in target pixels
        const IBox rb = p.box;
        return pushRaster(obj, nullptr, g, std::make_shared<const PendingRaster>(std::move(p)), rb, Matrix{}, 1, 1,
                          smooth, what, alpha, ctx);
    }
    IBox rb;
    if (!rasterBox(p.contentBounds, p.sx, p.sy, rb)) return;
    const double sx = p.sx, sy = p.sy;
    pushRaster(obj, nullptr, g, std::make_shared<const PendingRaster>(std::move(p)), rb, m, sx, sy, smooth, what,
               alpha, ctx);
}

bool DrawListBuilder::pushStandIn(const DisplayObject& obj, const Graphics& g, const PendingRaster& exact,
                                  const Matrix& m, std::uint64_t what, double alpha, Ctx& ctx) {
    constexpr std::size_t kMaxRefine = 256;  // a bound on the rasters left for one idle time
    if (refine_.size() >= kMaxRefine) return false;
    double sx = 0, sy = 0;
    RasterPtr near = cache_.findNear(exact.key, frame, kMinStandInRatio, kMaxStandInRatio, exact.contentBounds.width,
                                     exact.contentBounds.height, kStandInSlackPixels, sx, sy);
    if (!near) return false;
    // Its own signature: the frame that has the exact raster draws it again.
    const std::uint64_t standInWhat = Hasher(what).add(sx).add(sy).value();
    const std::size_t before = ctx.out->size();
    pushBlit(obj, std::move(near), m, sx, sy, true, standInWhat, alpha, ctx);
    if (ctx.out->size() == before) return true;  // culled after all
    ctx.out->back().standIn = true;
    ++stats_.standIns;
    Entry e;
    e.id = &obj;
    e.kind = EntryKind::Blit;
    e.graphics = &g;
    e.pending = std::make_shared<const PendingRaster>(exact);
    refine_.push_back(std::move(e));
    return true;
}

void DrawListBuilder::pushDirect(const DisplayObject& obj, EntryKind kind, const Graphics* g, const Rect& lb,
                                 const Matrix& m, std::uint64_t what, double alpha, bool bake,
                                 const ColorTransform& ct, Ctx& ctx) {
    IBox bounds = outward(m.transformRect(lb)).grown(kPad, kPad, kPad, kPad).intersect(ctx.cull);
    if (bounds.empty()) return;
    Entry e;
    e.id = &obj;
    e.kind = kind;
    e.bounds = bounds;
    e.what = Hasher(what).add(bake).add(bake ? Hasher().add(ct).value() : 0).value();
    e.m = m;
    e.alpha = alpha;
    e.graphics = g;
    if (bake) e.bake = std::make_shared<const ColorTransform>(ct);
    ctx.out->push_back(std::move(e));
}

// Quick visibility test before any raster work: the content's box (with some slack for curves
// and strokes) against the cull box.
bool DrawListBuilder::mayShow(const Rect& lb, const Matrix& m, const Ctx& ctx) {
    // The slack is 2% of the longer side in target pixels plus a fixed part: 1000 units at scale 1
    // give kPad + 21. The cap at 1e6 keeps the conversion to int in range.
    const int slack = kPad + 1 + int(std::min(1e6, 0.02 * std::max(lb.width, lb.height) *
                                                       std::max(std::fabs(m.a) + std::fabs(m.b),
                                                                std::fabs(m.c) + std::fabs(m.d))));
    return !outward(m.transformRect(lb)).grown(slack, slack, slack, slack).intersect(ctx.cull).empty();
}

bool DrawListBuilder::pushSolidRect(const DisplayObject& obj, const Graphics::RenderSummary& s, const Matrix& m,
                                    double alpha, bool bake, const ColorTransform& ct, Ctx& ctx) {
    Rect r;
    if (!solidRectThrough(s, m, ctx.cull, r)) return false;
    const IBox bounds = outward(r).intersect(ctx.cull);
    if (bounds.area() < kMinSolidRectPixels) return false;
    const Rgba c = transformColor(s.color, s.alpha, bake ? &ct : nullptr);
    Entry e;
    e.id = &obj;
    e.kind = EntryKind::SolidRect;
    e.bounds = bounds;
    e.what = Hasher(7).add(r.x).add(r.y).add(r.width).add(r.height).add(c.r).add(c.g).add(c.b).add(c.a).value();
    e.alpha = alpha;
    e.rect = r;
    e.colour = c;
    ctx.out->push_back(std::move(e));
    return true;
}

void DrawListBuilder::emitGraphics(const DisplayObject& obj, const Graphics& g, const Matrix& m, double alpha,
                                   const ColorTransform& ct, Ctx& ctx) {
    if (!recording_.empty()) recording_.back().graphics.emplace_back(&g, g.version());
    if (g.empty()) return;
    double a = ctx.mask ? 1 : alpha;
    const bool bake = !ctx.mask && needsBake(ct, a);
    if (a <= 0) return;
    const Graphics::RenderSummary& info = summaryOf(g);
    if (info.nothing) return;  // an invisible hit area (a panel's or button's clear rectangle)
    const double sx = axisScale(m.a, m.b), sy = axisScale(m.c, m.d);
    if (sx == 0 || sy == 0) return;
    // Images behind fills are converted by the frame that shows them (as images are).
    if (ahead_ && info.bitmapFills) return;
    if (info.solidRect && pushSolidRect(obj, info, m, a, bake, ct, ctx)) return;
    const ColorTransform baked = bake ? ct : ColorTransform{};
    if (info.bitmapFills && !recording_.empty()) recording_.back().live = true;
    const std::uint64_t fills = info.bitmapFills ? bitmapFillsHash(g) : 0;
    RasterKey key{RasterKey::Kind::Graphics, g.version(), fills, sx, sy, bake, baked};
    const std::uint64_t what = key.seal().hash;
    if (cacheEnabled) {
        if (RasterPtr r = cache_.find(key, frame)) {
            ++stats_.cacheHits;
            return pushBlit(obj, std::move(r), m, sx, sy, true, what, a, ctx);
        }
        const Rect quick = g.bounds();
        if ((quick.width <= 0 && quick.height <= 0) || !mayShow(quick, m, ctx)) return;
        const Rect& lb = info.hull;
        IBox box;
        if (rasterBox(lb, sx, sy, box)) {
            ++stats_.cacheMisses;
            const IBox shown = outward(m.transformRect(lb)).intersect(ctx.cull);
            if (deferred_.size() > 4096) deferred_.clear();  // a bound; at worst a few more frames of paths
            if (deferLargeRasters && !ctx.mask && box.area() >= kDeferRasterPixels && box.area() > 4 * shown.area() &&
                ++deferred_[key.hash] <= kDeferFrames) {
                const std::size_t before = ctx.out->size();
                pushPending(obj, &g, {PendingRaster::Source::Graphics, key, lb, sx, sy, m, {}, bake, baked}, m, true,
                            what, a, ctx);
                if (ctx.out->size() > before) ctx.out->back().paths = true;
                return;
            }
            PendingRaster exact{PendingRaster::Source::Graphics, key, lb, sx, sy, {}, {}, bake, baked};
            if (nearScales && !ahead_ && pushStandIn(obj, g, exact, m, what, a, ctx)) return;
            return pushPending(obj, &g, std::move(exact), m, true, what, a, ctx);
        }
        // Too large for a raster of its own: the part on the target, in target pixels, for this
        // placement (a full-screen cover that only fades keeps its raster).
        const IBox clip = outward(m.transformRect(lb)).grown(kPad, kPad, kPad, kPad).intersect(ctx.cull);
        if (clip.empty()) return;
        if (clip.area() <= kMaxRasterPixels) {
            RasterKey ck{RasterKey::Kind::Graphics, g.version(),
                         Hasher(key.extra).add(m).add(clip.x0).add(clip.y0).add(clip.x1).add(clip.y1).value(), 1, 1,
                         bake, baked};
            const std::uint64_t clippedWhat = ck.seal().hash;
            if (RasterPtr r = cache_.find(ck, frame)) {
                ++stats_.cacheHits;
                return pushBlit(obj, std::move(r), Matrix{}, 1, 1, false, clippedWhat, a, ctx);
            }
            ++stats_.cacheMisses;
            return pushPending(obj, &g, {PendingRaster::Source::ClippedGraphics, ck, {}, 1, 1, m, clip, bake, baked},
                               m, false, clippedWhat, a, ctx);
        }
    }
    if (!mayShow(g.bounds(), m, ctx)) return;
    pushDirect(obj, EntryKind::DirectGraphics, &g, info.hull, m, what, a, bake, ct, ctx);
}

// Works like emitGraphics() but without a raster of the visible part: text too large for one
// raster is drawn directly. An empty field is still drawn if it has a background or a border.
void DrawListBuilder::emitText(const TextField& tf, const Matrix& m, double alpha, const ColorTransform& ct,
                               Ctx& ctx) {
    const text::TextContent& c = tf.content();
    if (c.text.empty() && !tf.background() && !tf.border()) return;
    if (!(c.width > 0) || !(c.height > 0) || !std::isfinite(c.width) || !std::isfinite(c.height)) return;
    const Rect lb{0, 0, c.width, c.height};
    double a = ctx.mask ? 1 : alpha;
    const bool bake = !ctx.mask && needsBake(ct, a);
    if (a <= 0) return;
    const double sx = axisScale(m.a, m.b), sy = axisScale(m.c, m.d);
    if (sx == 0 || sy == 0) return;
    const ColorTransform baked = bake ? ct : ColorTransform{};
    RasterKey key{RasterKey::Kind::Text, textHash(tf), 0, sx, sy, bake, baked};
    const std::uint64_t what = key.seal().hash;
    if (cacheEnabled) {
        RasterPtr r = cache_.find(key, frame);
        // A raster found under the same hash but holding other text counts as a miss.
        if (r && r->text && sameText(*r->text, tf)) {
            ++stats_.cacheHits;
            return pushBlit(tf, std::move(r), m, sx, sy, true, what, a, ctx);
        }
        if (!mayShow(lb, m, ctx)) return;
        IBox box;
        if (rasterBox(lb, sx, sy, box)) {
            ++stats_.cacheMisses;
            return pushPending(tf, nullptr, {PendingRaster::Source::Text, key, lb, sx, sy, {}, {}, bake, baked}, m,
                               true, what, a, ctx);
        }
    }
    if (!mayShow(lb, m, ctx)) return;
    pushDirect(tf, EntryKind::DirectText, nullptr, lb, m, what, a, bake, ct, ctx);
}

// The image as a premultiplied raster (with a colour transform baked in when given). The raster
// of an image is kept across its changes and converted again only where it changed. An opaque
// image's pixels are premultiplied already: with shareImagePixels its raster shows them in place
// (holding them), and a change needs no conversion.
RasterPtr DrawListBuilder::bitmapRaster(const std::shared_ptr<BitmapData>& bd, const ColorTransform* bake,
                                        IBox* changed) {
    if (!bd || bd->width() <= 0 || bd->height() <= 0) return nullptr;
    RasterKey key{RasterKey::Kind::Bitmap, std::uint64_t(reinterpret_cast<std::uintptr_t>(bd.get())), 0, 1, 1,
                  bake != nullptr, bake ? *bake : ColorTransform{}};
    key.seal();
    const IBox whole{0, 0, bd->width(), bd->height()};
    if (changed) *changed = {};
    RasterPtr r = cache_.find(key, frame);
    const auto store = bd->pixelStore();
    // A raster over pixels the image no longer shows (replaced by a copy or a dispose) is made anew.
    const bool sameStore = r && (!r->pixels || (r->pixels == store && cairo_image_surface_get_data(r->surface) ==
                                                                         reinterpret_cast<const unsigned char*>(store->data())));
    if (r && sameStore && r->bitmap.lock() == bd && r->width == bd->width() && r->height == bd->height()) {
        ++stats_.cacheHits;
        if (r->bitmapVersion != bd->version()) {
            IBox box = outward(bd->changedSince(r->bitmapVersion)).intersect(whole);
            if (bake) box = whole;  // the transform is applied to the whole raster
            if (!box.empty() && r->pixels) {
                cairo_surface_mark_dirty_rectangle(r->surface, box.x0, box.y0, box.width(), box.height());
            } else if (!box.empty()) {
                writePixels(*bd, r->surface, box.x0, box.y0, box.x1, box.y1);
                if (bake) applyColorTransform(r->surface, *bake);
                ++stats_.rasterisations;
            }
            r->bitmapVersion = bd->version();
            r->changedX0 = box.x0, r->changedY0 = box.y0, r->changedX1 = box.x1, r->changedY1 = box.y1;
            r->changedFrame = frame;
        }
        if (changed)
            *changed = r->changedFrame == frame ? IBox{r->changedX0, r->changedY0, r->changedX1, r->changedY1} : IBox{};
        return r;
    }
    ++stats_.cacheMisses;
    const bool inPlace = shareImagePixels && !bd->transparent() && !bake &&
                         cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, bd->width()) == bd->width() * 4;
    cairo_surface_t* s = inPlace ? cairo_image_surface_create_for_data(
                                       reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(store->data())),
                                       CAIRO_FORMAT_ARGB32, bd->width(), bd->height(), bd->width() * 4)
                                 : premultipliedCopy(*bd);
    if (s && cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        s = nullptr;
    }
    if (!s) return nullptr;
    r = std::make_shared<Raster>();
    r->surface = s;
    if (inPlace) r->pixels = store;
    r->width = bd->width();
    r->height = bd->height();
    r->bitmap = bd;
    r->bitmapVersion = bd->version();
    static std::uint64_t serials = 0;
    r->serial = ++serials;
    if (bake) applyColorTransform(s, *bake);
    if (!bd->transparent() && !bake) r->setOpaque();
    ++stats_.rasterisations;
    cache_.put(key, r, frame);
    if (changed) *changed = {};  // a new raster: its entries are new to the frame diff as a whole
    return r;
}

void DrawListBuilder::emitBitmap(const Bitmap& bm, const Matrix& m, double alpha, const ColorTransform& ct,
                                 Ctx& ctx) {
    if (ahead_) return;
    if (!recording_.empty()) recording_.back().live = true;
    const auto& bd = bm.bitmapData();
    if (!bd || bd->width() <= 0 || bd->height() <= 0) return;
    if (outward(m.transformRect(bd->rect())).intersect(ctx.cull).empty()) return;
    double a = ctx.mask ? 1 : alpha;
    const bool bake = !ctx.mask && needsBake(ct, a);
    if (a <= 0) return;
    IBox changed;
    RasterPtr r = bitmapRaster(bd, bake ? &ct : nullptr, &changed);
    if (!r) return;
    const std::uint64_t what =
        Hasher(3).add(bd.get()).add(r->serial).add(bake).add(bake ? Hasher().add(ct).value() : 0).value();
    const std::size_t before = ctx.out->size();
    pushBlit(bm, std::move(r), m, 1, 1, bm.smoothing(), what, a, ctx);
    if (ctx.out->size() == before) return;
    Entry& e = ctx.out->back();
    e.version = bd->version();
    // What the changed image pixels touch on the target; smoothing reaches one pixel further.
    if (!changed.empty())
        e.damage = outward(e.m.transformRect(toRect(changed))).grown(1, 1, 1, 1).intersect(e.bounds);
}

}  // namespace rt::render
