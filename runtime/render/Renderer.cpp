#include "runtime/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Filters.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/CairoDraw.h"
#include "runtime/render/Hash.h"
#include "runtime/render/RasterCache.h"
#include "runtime/text/TextLayout.h"

namespace rt::render {
namespace {

constexpr int kPad = 2;                                 // transparent margin around rasters (antialiasing)
constexpr long long kMaxRasterPixels = 4096LL * 4096;   // larger content is drawn as paths instead
constexpr int kMaxRasterSide = 16384;
constexpr int kMaxDirtyRects = 32;                      // more than this: their bounding box
constexpr double kCoordLimit = 1 << 28;                 // pixel coordinates are clamped to this

// Half-open integer pixel box [x0, x1) x [y0, y1).
struct IBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    IBox intersect(const IBox& o) const {
        IBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        return r.empty() ? IBox{} : r;
    }
    IBox unite(const IBox& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    IBox grown(int l, int t, int r, int b) const {
        if (empty()) return {};
        auto add = [](int v, int d) { return int(std::clamp<long long>((long long)v + d, -kCoordLimit, kCoordLimit)); };
        return {add(x0, -l), add(y0, -t), add(x1, r), add(y1, b)};
    }
    bool operator==(const IBox&) const = default;
};

// Smallest pixel box holding the rectangle; empty for NaN or an empty rectangle.
IBox outward(const Rect& r) {
    if (!(r.width > 0) || !(r.height > 0)) return {};
    auto lo = [](double v) { return int(std::clamp(std::floor(v), -kCoordLimit, kCoordLimit)); };
    auto hi = [](double v) { return int(std::clamp(std::ceil(v), -kCoordLimit, kCoordLimit)); };
    if (std::isnan(r.x) || std::isnan(r.y)) return {};
    IBox b{lo(r.x), lo(r.y), hi(r.x + r.width), hi(r.y + r.height)};
    return b.empty() ? IBox{} : b;
}

bool finite(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

double clamp01(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }  // NaN gives 0

// Pixel scale of a raster: rounded to single precision (24 significant bits), so that the tiny
// differences that rotation leaves in sqrt(a^2 + b^2) do not make a new raster every frame.
double quantiseScale(double s) {
    if (!(s > 0) || !(s < 1e30)) return 0;
    return double(float(s));
}

double axisScale(double p, double q) { return quantiseScale(std::sqrt(p * p + q * q)); }

// True when m maps raster pixels one to one onto target pixels (no scale, turns of 90 degrees at
// most); m is then snapped to exact values and a whole-pixel translation, and the blit is a copy.
bool snapPixelExact(Matrix& m, int w, int h) {
    const double tol = 1.0 / (64.0 * std::max({w, h, 1}));  // at most 1/64 pixel over the raster
    auto near = [tol](double v, double t) { return std::fabs(v - t) <= tol; };
    const bool straight = near(std::fabs(m.a), 1) && near(m.b, 0) && near(m.c, 0) && near(std::fabs(m.d), 1);
    const bool turned = near(m.a, 0) && near(m.d, 0) && near(std::fabs(m.b), 1) && near(std::fabs(m.c), 1);
    if (!straight && !turned) return false;
    m.a = std::round(m.a);
    m.b = std::round(m.b);
    m.c = std::round(m.c);
    m.d = std::round(m.d);
    m.tx = std::floor(m.tx + 0.5);
    m.ty = std::floor(m.ty + 0.5);
    return true;
}

// A colour transform that only scales alpha is carried by the blit's alpha; any other is baked
// into the raster's pixels.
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

// Conservative content bounds of graphics: every end and control point (a curve stays inside the
// hull of its control points) grown by what the line adds.
Rect hullBounds(const Graphics& g) {
    Rect out;
    bool any = false;
    for (const GraphicsElement& e : g.elements()) {
        if (e.path.empty()) continue;
        double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
        auto add = [&](Point p) {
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

bool sameText(const TextKey& k, const TextField& tf) {
    return k.background == tf.background() && k.border == tf.border() &&
           k.backgroundColor == tf.backgroundColor() && k.borderColor == tf.borderColor() && k.content == tf.content();
}

TextKey textKeyOf(const TextField& tf) {
    return {tf.content(), tf.background(), tf.border(), tf.backgroundColor(), tf.borderColor()};
}

// Parameters of the known filters; any other filter gets a new value each time, so a group with it
// is drawn again every frame rather than shown stale.
std::uint64_t filterHash(const BitmapFilter& f) {
    Hasher h;
    if (auto* m = dynamic_cast<const ColorMatrixFilter*>(&f)) {
        h.add(1);
        for (double v : m->matrix) h.add(v);
    } else if (auto* b = dynamic_cast<const BlurFilter*>(&f)) {
        h.add(2).add(b->blurX).add(b->blurY).add(b->quality);
    } else if (auto* g = dynamic_cast<const GlowFilter*>(&f)) {
        h.add(3).add(g->color).add(g->alpha).add(g->blurX).add(g->blurY).add(g->strength).add(g->quality)
            .add(g->inner).add(g->knockout);
    } else if (auto* d = dynamic_cast<const DropShadowFilter*>(&f)) {
        h.add(4).add(d->distance).add(d->angle).add(d->color).add(d->alpha).add(d->blurX).add(d->blurY)
            .add(d->strength).add(d->quality).add(d->inner).add(d->knockout).add(d->hideObject);
    } else if (auto* x = dynamic_cast<const DisplacementMapFilter*>(&f)) {
        h.add(5).add(x->mapBitmap.get()).add(x->mapBitmap ? x->mapBitmap->version() : 0).add(x->mapPoint.x)
            .add(x->mapPoint.y).add(x->componentX).add(x->componentY).add(x->scaleX).add(x->scaleY)
            .add(int(x->mode)).add(x->color).add(x->alpha);
    } else {
        static std::uint64_t unique = 0;
        h.add(6).add(++unique);
    }
    return h.value();
}

enum class EntryKind : std::uint8_t { Blit, DirectGraphics, DirectText };

// One drawn leaf or group of a frame's draw list.
struct Entry {
    const DisplayObject* id = nullptr;  // never dereferenced after the frame that built it
    std::uint8_t sub = 0;               // 0: the object's own content, 1: its filter/mask group
    EntryKind kind = EntryKind::Blit;
    IBox bounds;                        // target pixels it can touch
    std::uint64_t what = 0;             // what is drawn, wherever it is
    std::uint64_t sig = 0;              // what and where (top-level entries, for the frame diff)
    Matrix m;                           // Blit: raster pixels -> target; Direct: content -> target
    bool nearest = false;
    double alpha = 1;
    RasterPtr raster;
    const Graphics* graphics = nullptr;  // DirectGraphics
    bool bake = false;                   // Direct: the colour transform to apply to the colours
    ColorTransform ct;
};

// Signature of an entry placed relative to an origin (a group's top-left pixel).
std::uint64_t signatureAt(const Entry& e, int ox, int oy) {
    return Hasher(e.what).add(e.m.a).add(e.m.b).add(e.m.c).add(e.m.d).add(e.m.tx - ox).add(e.m.ty - oy)
        .add(e.nearest).add(e.alpha).add(std::uint64_t(e.kind)).value();
}

struct IdKey {
    const DisplayObject* id;
    std::uint8_t sub;
    bool operator==(const IdKey&) const = default;
};
struct IdKeyHash {
    std::size_t operator()(const IdKey& k) const { return std::size_t(Hasher().add(k.id).add(int(k.sub)).value()); }
};

// Where a list goes and what it may touch.
struct Ctx {
    IBox cull;          // entries outside are left out
    bool mask = false;  // building a mask: coverage only, alpha and colour transforms ignored
    std::vector<Entry>* out = nullptr;
};

Rect toRect(const IBox& b) { return {double(b.x0), double(b.y0), double(b.width()), double(b.height())}; }

cairo_surface_t* newSurface(cairo_format_t format, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(format, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

}  // namespace

struct Renderer::Impl {
    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0;
    std::uint32_t background = 0xFFFFFFFF;
    bool cacheEnabled = true;
    bool fullDirty = true;
    RasterCache cache;
    std::uint64_t frame = 0;
    Stats stats;
    std::vector<Entry> prev, cur;
    std::vector<Rect> dirty;
    std::vector<IBox> forced;  // pixels to redraw next frame whatever the diff says
    std::unordered_set<const DisplayObject*> masks;  // objects used as masks this frame
    std::vector<const DisplayObject*> active;         // objects whose group is being built
    BitmapSource bitmapSource;

    Impl() {
        bitmapSource = [this](const std::shared_ptr<BitmapData>& b) -> cairo_surface_t* {
            RasterPtr r = bitmapRaster(b, nullptr);
            return r ? r->surface : nullptr;
        };
    }
    ~Impl() {
        if (surface) cairo_surface_destroy(surface);
    }

    // asContainer() only reports what the object is; it is not const in the display classes.
    static const DisplayObjectContainer* containerOf(const DisplayObject& o) {
        return const_cast<DisplayObject&>(o).asContainer();
    }

    bool isActive(const DisplayObject* o) const { return std::find(active.begin(), active.end(), o) != active.end(); }

    void collectMasks(const DisplayObject& o) {
        if (o.mask() && o.mask().get() != &o) masks.insert(o.mask().get());
        if (auto* c = containerOf(o))
            for (const auto& k : c->children())
                if (k) collectMasks(*k);
    }

    // --- the draw list ---

    void visit(const DisplayObject& obj, const Matrix& parent, double alpha, const ColorTransform& ct, Ctx& ctx,
               bool root) {
        if (root) {
            if (finite(parent)) visitContent(obj, parent, alpha, ct, ctx);
            return;
        }
        if (!obj.visible() || masks.count(&obj) || (ctx.mask && isActive(&obj))) return;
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
                visitGroup(obj, m, a, c, ctx, masked ? mk : nullptr);
                return;
            }
        }
        visitContent(obj, m, a, c, ctx);
    }

    void visitContent(const DisplayObject& obj, const Matrix& m, double a, const ColorTransform& c, Ctx& ctx) {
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

    // Looks a raster up; a hit must also pass check (which guards against reused keys).
    template <typename Check>
    RasterPtr lookup(const RasterKey& key, Check&& check) {
        RasterPtr r = cache.find(key, frame);
        if (r && check(*r)) {
            ++stats.cacheHits;
            return r;
        }
        ++stats.cacheMisses;
        return nullptr;
    }

    RasterPtr newRaster(int originX, int originY, int w, int h) {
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

    // A raster of content whose bounds are lb (content units) drawn at scale (sx, sy).
    template <typename Draw>
    RasterPtr rasterise(const Rect& lb, double sx, double sy, const ColorTransform* bake, Draw&& draw) {
        const double l = std::floor(lb.x * sx), t = std::floor(lb.y * sy);
        const double r = std::ceil(lb.right() * sx), b = std::ceil(lb.bottom() * sy);
        if (!(r - l + 2 * kPad <= kMaxRasterSide) || !(b - t + 2 * kPad <= kMaxRasterSide)) return nullptr;
        if (!(std::fabs(l) < kCoordLimit) || !(std::fabs(t) < kCoordLimit)) return nullptr;  // drawn as paths
        const int ox = int(l) - kPad, oy = int(t) - kPad;
        const int w = int(r - l) + 2 * kPad, h = int(b - t) + 2 * kPad;
        if ((long long)w * h > kMaxRasterPixels) return nullptr;
        RasterPtr raster = newRaster(ox, oy, w, h);
        if (!raster) return nullptr;
        cairo_t* cr = cairo_create(raster->surface);
        cairo_translate(cr, -ox, -oy);
        cairo_scale(cr, sx, sy);
        draw(cr);
        cairo_destroy(cr);
        if (bake) applyColorTransform(raster->surface, *bake);
        ++stats.rasterisations;
        return raster;
    }

    // Adds a blit of raster (whose pixels map to content space through its origin and the scale).
    void pushBlit(const DisplayObject& obj, RasterPtr raster, const Matrix& m, double sx, double sy, bool smooth,
                  std::uint64_t what, double alpha, Ctx& ctx) {
        Matrix t = Matrix{1, 0, 0, 1, double(raster->originX), double(raster->originY)}
                       .then(Matrix{1 / sx, 0, 0, 1 / sy, 0, 0})
                       .then(m);
        const bool exact = snapPixelExact(t, raster->width, raster->height);
        IBox bounds = outward(t.transformRect({0, 0, double(raster->width), double(raster->height)})).intersect(ctx.cull);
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
        ctx.out->push_back(std::move(e));
    }

    void pushDirect(const DisplayObject& obj, EntryKind kind, const Graphics* g, const Rect& lb, const Matrix& m,
                    std::uint64_t what, double alpha, bool bake, const ColorTransform& ct, Ctx& ctx) {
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
        e.bake = bake;
        e.ct = ct;
        ctx.out->push_back(std::move(e));
    }

    // Quick visibility test before any raster work: the content's box (with some slack for curves
    // and strokes) against the cull box.
    static bool mayShow(const Rect& lb, const Matrix& m, const Ctx& ctx) {
        const int slack = kPad + 1 + int(std::min(1e6, 0.02 * std::max(lb.width, lb.height) *
                                                           std::max(std::fabs(m.a) + std::fabs(m.b),
                                                                    std::fabs(m.c) + std::fabs(m.d))));
        return !outward(m.transformRect(lb)).grown(slack, slack, slack, slack).intersect(ctx.cull).empty();
    }

    void emitGraphics(const DisplayObject& obj, const Graphics& g, const Matrix& m, double alpha,
                      const ColorTransform& ct, Ctx& ctx) {
        if (g.empty()) return;
        double a = ctx.mask ? 1 : alpha;
        const bool bake = !ctx.mask && needsBake(ct, a);
        if (a <= 0) return;
        const double sx = axisScale(m.a, m.b), sy = axisScale(m.c, m.d);
        if (sx == 0 || sy == 0) return;
        RasterKey key{RasterKey::Kind::Graphics, g.version(), bitmapFillsHash(g), sx, sy, bake,
                      bake ? ct : ColorTransform{}};
        const std::uint64_t what = key.seal().hash;
        if (cacheEnabled) {
            RasterPtr r = cache.find(key, frame);
            if (r) {
                ++stats.cacheHits;
            } else {
                const Rect quick = g.bounds();
                if ((quick.width <= 0 && quick.height <= 0) || !mayShow(quick, m, ctx)) return;
                ++stats.cacheMisses;
                const Rect lb = hullBounds(g);
                r = rasterise(lb, sx, sy, bake ? &ct : nullptr,
                              [&](cairo_t* cr) { drawGraphics(cr, g, bitmapSource); });
                if (r) cache.put(key, r, frame);
            }
            if (r) return pushBlit(obj, std::move(r), m, sx, sy, true, what, a, ctx);
        }
        if (!mayShow(g.bounds(), m, ctx)) return;
        pushDirect(obj, EntryKind::DirectGraphics, &g, hullBounds(g), m, what, a, bake, ct, ctx);
    }

    void emitText(const TextField& tf, const Matrix& m, double alpha, const ColorTransform& ct, Ctx& ctx) {
        const text::TextContent& c = tf.content();
        if (c.text.empty() && !tf.background() && !tf.border()) return;
        if (!(c.width > 0) || !(c.height > 0) || !std::isfinite(c.width) || !std::isfinite(c.height)) return;
        const Rect lb{0, 0, c.width, c.height};
        double a = ctx.mask ? 1 : alpha;
        const bool bake = !ctx.mask && needsBake(ct, a);
        if (a <= 0) return;
        const double sx = axisScale(m.a, m.b), sy = axisScale(m.c, m.d);
        if (sx == 0 || sy == 0) return;
        RasterKey key{RasterKey::Kind::Text, textHash(tf), 0, sx, sy, bake, bake ? ct : ColorTransform{}};
        const std::uint64_t what = key.seal().hash;
        if (cacheEnabled) {
            RasterPtr r = cache.find(key, frame);
            if (r && r->text && sameText(*r->text, tf)) {
                ++stats.cacheHits;
            } else {
                if (!mayShow(lb, m, ctx)) return;
                ++stats.cacheMisses;
                auto tk = std::make_unique<TextKey>(textKeyOf(tf));
                r = rasterise(lb, sx, sy, bake ? &ct : nullptr, [&](cairo_t* cr) { drawTextField(cr, *tk); });
                if (r) {
                    r->text = std::move(tk);
                    cache.put(key, r, frame);
                }
            }
            if (r) return pushBlit(tf, std::move(r), m, sx, sy, true, what, a, ctx);
        }
        if (!mayShow(lb, m, ctx)) return;
        pushDirect(tf, EntryKind::DirectText, nullptr, lb, m, what, a, bake, ct, ctx);
    }

    // The image as a premultiplied raster (with a colour transform baked in when given).
    RasterPtr bitmapRaster(const std::shared_ptr<BitmapData>& bd, const ColorTransform* bake) {
        if (!bd || bd->width() <= 0 || bd->height() <= 0) return nullptr;
        RasterKey key{RasterKey::Kind::Bitmap, std::uint64_t(reinterpret_cast<std::uintptr_t>(bd.get())),
                      bd->version(), 1, 1, bake != nullptr, bake ? *bake : ColorTransform{}};
        key.seal();
        RasterPtr r = lookup(key, [&](const Raster& x) { return x.bitmap.lock() == bd; });
        if (r) return r;
        cairo_surface_t* s = premultipliedCopy(*bd);
        if (!s) return nullptr;
        r = std::make_shared<Raster>();
        r->surface = s;
        r->width = bd->width();
        r->height = bd->height();
        r->bitmap = bd;
        if (bake) applyColorTransform(s, *bake);
        ++stats.rasterisations;
        cache.put(key, r, frame);
        return r;
    }

    void emitBitmap(const Bitmap& bm, const Matrix& m, double alpha, const ColorTransform& ct, Ctx& ctx) {
        const auto& bd = bm.bitmapData();
        if (!bd || bd->width() <= 0 || bd->height() <= 0) return;
        if (outward(m.transformRect(bd->rect())).intersect(ctx.cull).empty()) return;
        double a = ctx.mask ? 1 : alpha;
        const bool bake = !ctx.mask && needsBake(ct, a);
        if (a <= 0) return;
        RasterPtr r = bitmapRaster(bd, bake ? &ct : nullptr);
        if (!r) return;
        const std::uint64_t what = Hasher(3).add(bd.get()).add(bd->version()).add(bake)
                                       .add(bake ? Hasher().add(ct).value() : 0).value();
        pushBlit(bm, std::move(r), m, 1, 1, bm.smoothing(), what, a, ctx);
    }

    // An object with filters or a mask: its content goes into an offscreen image, shown as one entry.
    void visitGroup(const DisplayObject& obj, const Matrix& m, double alpha, const ColorTransform& ct, Ctx& ctx,
                    const DisplayObject* mask) {
        const FilterList& filters = obj.filters();
        const bool filtered = !filters.empty();
        active.push_back(&obj);
        // Room the filters need around what is shown: content that far outside still glows in. What
        // lies off the left edge shows through the filters' growth to the right, and so on.
        IBox reach = ctx.cull;
        if (filtered) {
            Rect probe{0, 0, 64, 64};
            for (const auto& f : filters)
                if (f) probe = f->outputRect(probe);
            auto margin = [](double v) { return int(std::clamp(std::ceil(v), 0.0, 4096.0)); };
            reach = ctx.cull.grown(margin(probe.right() - 64), margin(probe.bottom() - 64), margin(-probe.x),
                                   margin(-probe.y));
        }
        // Filtered content is drawn opaque and untinted; the object's alpha and colour transform then
        // apply to the filtered image. Masked content keeps them per leaf.
        std::vector<Entry> content;
        Ctx sub{reach, false, &content};
        visitContent(obj, m, filtered ? 1.0 : alpha, filtered ? ColorTransform{} : ct, sub);
        IBox box;
        for (const Entry& e : content) box = box.unite(e.bounds);
        if (filtered && !box.empty()) {
            Rect r = toRect(box);
            for (const auto& f : filters)
                if (f) r = f->outputRect(r);
            box = outward(r).intersect(reach);
        }
        std::vector<Entry> maskList;
        if (mask && !box.empty()) {
            // The mask's place relative to the object, carried through the object's own mapping.
            const Matrix rel = mask->concatenatedMatrix().then(obj.concatenatedMatrix().inverted());
            Ctx mctx{box, true, &maskList};
            visit(*mask, rel.then(m), 1, {}, mctx, true);
            IBox mb;
            for (const Entry& e : maskList) mb = mb.unite(e.bounds);
            box = box.intersect(mb);
        }
        active.pop_back();
        if (box.empty()) return;

        Hasher sig;
        sig.add(filtered).add(mask != nullptr).add(box.width()).add(box.height());
        for (const Entry& e : content) sig.add(signatureAt(e, box.x0, box.y0));
        sig.add(std::uint64_t(0xABCDEF));
        for (const Entry& e : maskList) sig.add(signatureAt(e, box.x0, box.y0));
        for (const auto& f : filters)
            if (f) sig.add(filterHash(*f));
        double a = filtered ? alpha : 1.0;
        const bool bake = filtered && needsBake(ct, a);
        if (a <= 0) return;
        RasterKey key{RasterKey::Kind::Group, sig.value(), 0, 1, 1, bake, bake ? ct : ColorTransform{}};
        key.seal();
        RasterPtr r = lookup(key, [](const Raster&) { return true; });
        if (!r) {
            r = renderGroup(content, maskList, filtered ? &filters : nullptr, box, bake ? &ct : nullptr);
            if (!r) return;
            cache.put(key, r, frame);
        }
        IBox bounds = box.intersect(ctx.cull);
        if (bounds.empty()) return;
        Entry e;
        e.id = &obj;
        e.sub = 1;
        e.kind = EntryKind::Blit;
        e.bounds = bounds;
        e.what = key.hash;
        e.m = Matrix{1, 0, 0, 1, double(box.x0), double(box.y0)};
        e.nearest = true;
        e.alpha = a;
        e.raster = r;
        ctx.out->push_back(std::move(e));
    }

    RasterPtr renderGroup(const std::vector<Entry>& content, const std::vector<Entry>& maskList,
                          const FilterList* filters, const IBox& box, const ColorTransform* bake) {
        RasterPtr r = newRaster(box.x0, box.y0, box.width(), box.height());
        if (!r) return nullptr;
        cairo_t* cr = cairo_create(r->surface);
        cairo_translate(cr, -box.x0, -box.y0);
        for (const Entry& e : content) drawEntry(cr, e);
        cairo_destroy(cr);
        if (filters) {
            BitmapData src(box.width(), box.height(), true, 0);
            readPixels(r->surface, src);
            for (const auto& f : *filters) {
                if (!f) continue;
                BitmapData dst(box.width(), box.height(), true, 0);
                f->apply(src, dst);
                src = std::move(dst);
            }
            writePixels(src, r->surface);
        }
        if (!maskList.empty()) {
            cairo_surface_t* ms = newSurface(CAIRO_FORMAT_A8, box.width(), box.height());
            if (ms) {
                cairo_t* mc = cairo_create(ms);
                cairo_translate(mc, -box.x0, -box.y0);
                for (const Entry& e : maskList) drawEntry(mc, e);
                cairo_destroy(mc);
                // Keeps the content where the mask has coverage, in proportion to it.
                cairo_t* c2 = cairo_create(r->surface);
                cairo_set_operator(c2, CAIRO_OPERATOR_DEST_IN);
                cairo_set_source_surface(c2, ms, 0, 0);
                cairo_paint(c2);
                cairo_destroy(c2);
                cairo_surface_destroy(ms);
            }
        }
        if (bake) applyColorTransform(r->surface, *bake);
        ++stats.groupsRendered;
        return r;
    }

    // --- compositing ---

    void drawEntry(cairo_t* cr, const Entry& e) {
        switch (e.kind) {
            case EntryKind::Blit: {
                cairo_pattern_t* p = e.raster->pattern();
                if (!p) return;
                cairo_matrix_t cm;
                toCairo(e.m.inverted(), cm);
                cairo_pattern_set_matrix(p, &cm);
                cairo_pattern_set_filter(p, e.nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
                cairo_set_source(cr, p);
                if (e.alpha >= 1) cairo_paint(cr);
                else cairo_paint_with_alpha(cr, e.alpha);
                cairo_set_source_rgb(cr, 0, 0, 0);  // lets go of the pattern
                break;
            }
            case EntryKind::DirectGraphics:
            case EntryKind::DirectText: {
                cairo_save(cr);
                cairo_matrix_t cm;
                toCairo(e.m, cm);
                cairo_transform(cr, &cm);
                const bool group = e.alpha < 1;
                if (group) cairo_push_group(cr);
                if (e.kind == EntryKind::DirectGraphics) {
                    drawGraphics(cr, *e.graphics, bitmapSource, e.bake ? &e.ct : nullptr);
                } else {
                    drawTextField(cr, textKeyOf(*static_cast<const TextField*>(e.id)));
                }
                if (group) {
                    cairo_pop_group_to_source(cr);
                    cairo_paint_with_alpha(cr, e.alpha);
                }
                cairo_restore(cr);
                break;
            }
        }
    }

    // Entries whose identity, signature, bounds and relative order are the same in both lists are
    // unchanged; the others' old and new bounds are dirty. The unchanged set is the longest run of
    // matches in increasing old order, so an object moving in the stacking order dirties only itself.
    void diff(const std::vector<Entry>& old, const std::vector<Entry>& now, cairo_region_t* region) {
        auto same = [](const Entry& a, const Entry& b) {
            return a.id == b.id && a.sub == b.sub && a.sig == b.sig && a.bounds == b.bounds;
        };
        std::size_t head = 0;
        while (head < old.size() && head < now.size() && same(old[head], now[head])) ++head;
        std::size_t tailOld = old.size(), tailNow = now.size();
        while (tailOld > head && tailNow > head && same(old[tailOld - 1], now[tailNow - 1])) {
            --tailOld;
            --tailNow;
        }
        if (head == tailOld && head == tailNow) return;
        std::unordered_map<IdKey, std::size_t, IdKeyHash> index;
        index.reserve(tailOld - head);
        for (std::size_t j = head; j < tailOld; ++j) index[IdKey{old[j].id, old[j].sub}] = j;
        // Candidate old index per new entry (or npos), then the longest increasing run of them.
        constexpr std::size_t npos = std::size_t(-1);
        const std::size_t n = tailNow - head;
        std::vector<std::size_t> cand(n, npos);
        for (std::size_t i = 0; i < n; ++i) {
            auto it = index.find(IdKey{now[head + i].id, now[head + i].sub});
            if (it != index.end() && same(old[it->second], now[head + i])) cand[i] = it->second;
        }
        std::vector<std::size_t> tails, tailAt, prevOf(n, npos);  // patience sorting
        for (std::size_t i = 0; i < n; ++i) {
            if (cand[i] == npos) continue;
            auto pos = std::lower_bound(tails.begin(), tails.end(), cand[i]) - tails.begin();
            if (std::size_t(pos) == tails.size()) {
                tails.push_back(cand[i]);
                tailAt.push_back(i);
            } else {
                tails[pos] = cand[i];
                tailAt[pos] = i;
            }
            if (pos > 0) prevOf[i] = tailAt[pos - 1];
        }
        std::vector<bool> keepNow(n, false), keepOld(tailOld - head, false);
        for (std::size_t i = tailAt.empty() ? npos : tailAt.back(); i != npos; i = prevOf[i]) {
            keepNow[i] = true;
            keepOld[cand[i] - head] = true;
        }
        auto add = [region](const IBox& b) {
            if (b.empty()) return;
            cairo_rectangle_int_t r{b.x0, b.y0, b.width(), b.height()};
            cairo_region_union_rectangle(region, &r);
        };
        for (std::size_t i = 0; i < n; ++i)
            if (!keepNow[i]) add(now[head + i].bounds);
        for (std::size_t j = head; j < tailOld; ++j)
            if (!keepOld[j - head]) add(old[j].bounds);
    }

    static long long overlap(const std::vector<IBox>& rects, const IBox& b) {
        long long total = 0;
        for (const IBox& r : rects) total += r.intersect(b).area();
        return total;
    }

    void composite(const std::vector<Entry>& list, const std::vector<IBox>& rects) {
        if (rects.empty()) return;
        cairo_t* cr = cairo_create(surface);
        for (const IBox& r : rects) cairo_rectangle(cr, r.x0, r.y0, r.width(), r.height());
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, ((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0,
                              (background & 0xFF) / 255.0, (background >> 24) / 255.0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (const Entry& e : list) {
            const long long px = overlap(rects, e.bounds);
            if (px == 0) continue;
            drawEntry(cr, e);
            ++stats.objectsDrawn;
            stats.pixelsComposited += std::uint64_t(px);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }

    void renderFrame(const DisplayObject& root, const Matrix& toPixels) {
        if (!surface) return;
        ++frame;
        ++stats.frames;
        const std::uint64_t layoutsBefore = text::stats().layoutsBuilt;
        masks.clear();
        collectMasks(root);
        cur.clear();
        Ctx ctx{{0, 0, width, height}, false, &cur};
        visit(root, toPixels, 1, {}, ctx, true);
        for (Entry& e : cur) e.sig = signatureAt(e, 0, 0);

        cairo_region_t* region = cairo_region_create();
        if (fullDirty) {
            cairo_rectangle_int_t all{0, 0, width, height};
            cairo_region_union_rectangle(region, &all);
            fullDirty = false;
        } else {
            diff(prev, cur, region);
            for (const IBox& b : forced) {
                cairo_rectangle_int_t r{b.x0, b.y0, b.width(), b.height()};
                cairo_region_union_rectangle(region, &r);
            }
            cairo_rectangle_int_t all{0, 0, width, height};
            cairo_region_intersect_rectangle(region, &all);
        }
        std::vector<IBox> rects;
        const int n = cairo_region_num_rectangles(region);
        if (n > kMaxDirtyRects) {
            cairo_rectangle_int_t ext;
            cairo_region_get_extents(region, &ext);
            rects.push_back({ext.x, ext.y, ext.x + ext.width, ext.y + ext.height});
        } else {
            for (int i = 0; i < n; ++i) {
                cairo_rectangle_int_t r;
                cairo_region_get_rectangle(region, i, &r);
                rects.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
            }
        }
        cairo_region_destroy(region);
        forced.clear();
        composite(cur, rects);
        dirty.clear();
        for (const IBox& r : rects) {
            dirty.push_back(toRect(r));
            stats.dirtyPixels += std::uint64_t(r.area());
        }
        std::swap(prev, cur);
        cur.clear();
        cache.trim(frame);
        stats.layoutsBuilt += text::stats().layoutsBuilt - layoutsBefore;
    }

    // BitmapData::draw: the subtree through the matrix onto the image, source-over.
    void drawInto(BitmapData& target, const DisplayObject& root, const Matrix& m) {
        const int w = target.width(), h = target.height();
        if (w <= 0 || h <= 0 || !finite(m)) return;
        cairo_surface_t* tmp = newSurface(CAIRO_FORMAT_ARGB32, w, h);
        if (!tmp) return;
        ++frame;
        const std::uint64_t layoutsBefore = text::stats().layoutsBuilt;
        masks.clear();
        collectMasks(root);
        std::vector<Entry> list;
        Ctx ctx{{0, 0, w, h}, false, &list};
        visit(root, m, 1, {}, ctx, true);
        cairo_t* cr = cairo_create(tmp);
        for (const Entry& e : list) drawEntry(cr, e);
        cairo_destroy(cr);
        cairo_surface_flush(tmp);
        const unsigned char* data = cairo_image_surface_get_data(tmp);
        const int stride = cairo_image_surface_get_stride(tmp);
        auto& px = target.pixels();
        const bool opaque = !target.transparent();
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
            std::uint32_t* dst = px.data() + std::size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                if (row[x] == 0) continue;  // untouched pixels keep their exact value
                std::uint32_t v = sourceOver(unpremultiply(row[x]), dst[x]);
                dst[x] = opaque ? (v | 0xFF000000) : v;
            }
        }
        cairo_surface_destroy(tmp);
        cache.trim(frame);
        stats.layoutsBuilt += text::stats().layoutsBuilt - layoutsBefore;
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::Renderer(int w, int h) : Renderer() { resize(w, h); }
Renderer::~Renderer() = default;

void Renderer::resize(int w, int h) {
    Impl& I = *impl_;
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (I.surface && w == I.width && h == I.height) return;
    if (I.surface) cairo_surface_destroy(I.surface);
    I.surface = (w > 0 && h > 0) ? newSurface(CAIRO_FORMAT_ARGB32, w, h) : nullptr;
    I.width = I.surface ? w : 0;
    I.height = I.surface ? h : 0;
    I.fullDirty = true;
    I.prev.clear();
    I.dirty.clear();
    I.forced.clear();
}

int Renderer::width() const { return impl_->width; }
int Renderer::height() const { return impl_->height; }

void Renderer::render(Stage& stage) {
    Impl& I = *impl_;
    if (!I.surface) resize(stage.stageWidth(), stage.stageHeight());
    if (!I.surface || stage.stageWidth() <= 0 || stage.stageHeight() <= 0) return;
    const Matrix toPixels{double(I.width) / stage.stageWidth(), 0, 0, double(I.height) / stage.stageHeight(), 0, 0};
    I.renderFrame(stage, toPixels);
}

void Renderer::render(const DisplayObject& root, const Matrix& toPixels) { impl_->renderFrame(root, toPixels); }

cairo_surface_t* Renderer::surface() const { return impl_->surface; }

bool Renderer::writePNG(const std::string& path) const {
    if (!impl_->surface) return false;
    return cairo_surface_write_to_png(impl_->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

const std::vector<Rect>& Renderer::dirtyRects() const { return impl_->dirty; }
void Renderer::invalidate() { impl_->fullDirty = true; }
void Renderer::invalidate(const Rect& pixels) {
    IBox b = outward(pixels).intersect({0, 0, impl_->width, impl_->height});
    if (!b.empty()) impl_->forced.push_back(b);
}

std::string Stats::toString() const {
    return "rendered=" + std::to_string(frames) + " objectsDrawn=" + std::to_string(objectsDrawn) +
           " cacheHits=" + std::to_string(cacheHits) + " cacheMisses=" + std::to_string(cacheMisses) +
           " rasterisations=" + std::to_string(rasterisations) + " groups=" + std::to_string(groupsRendered) +
           " pixelsComposited=" + std::to_string(pixelsComposited) + " dirtyPixels=" + std::to_string(dirtyPixels) +
           " layoutsBuilt=" + std::to_string(layoutsBuilt) + " cacheEntries=" + std::to_string(cacheEntries) +
           " cacheBytes=" + std::to_string(cacheBytes);
}

void Renderer::setBackground(std::uint32_t argb) {
    if (impl_->background != argb) impl_->fullDirty = true;
    impl_->background = argb;
}

void Renderer::setRasterCacheEnabled(bool on) {
    if (impl_->cacheEnabled != on) impl_->fullDirty = true;
    impl_->cacheEnabled = on;
}

void Renderer::setCacheBudget(std::size_t bytes) { impl_->cache.setBudget(bytes); }
void Renderer::clearCache() { impl_->cache.clear(); }

Stats Renderer::stats() const {
    Stats s = impl_->stats;
    s.cacheEntries = impl_->cache.size();
    s.cacheBytes = impl_->cache.bytes();
    return s;
}

void Renderer::resetStats() { impl_->stats = Stats{}; }

void Renderer::installBitmapDrawHook() {
    BitmapData::setDrawHook([](BitmapData& target, const DisplayObject& source, const Matrix& m) {
        // Its own caches, apart from any window's renderer; never destroyed, so a draw made while
        // other statics are torn down still finds it.
        static Renderer* drawer = new Renderer();
        drawer->impl_->drawInto(target, source, m);
    });
}

}  // namespace rt::render
