// Filter and mask groups: an object with filters or a mask is drawn into an offscreen image of its
// own (grown by what the filters add), filtered or masked there, and shown as one entry of the draw
// list. The image is cached by the signature of everything drawn into it.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/Filters.h"
#include "runtime/render/Compositor.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/Hash.h"

namespace rt::render {
namespace {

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

// Whether a filter's output is a function of its settings and its source alone (it reads no other
// image). Filters are changed through DisplayObject::setFilters, which notes the change.
bool readsOnlyItsSource(const BitmapFilter& f) {
    return dynamic_cast<const ColorMatrixFilter*>(&f) || dynamic_cast<const BlurFilter*>(&f) ||
           dynamic_cast<const GlowFilter*>(&f) || dynamic_cast<const DropShadowFilter*>(&f);
}

}  // namespace

void DrawListBuilder::visitGroup(const DisplayObject& obj, const Matrix& m, double alpha, const ColorTransform& ct,
                                 Ctx& ctx, const DisplayObject* mask) {
    const FilterList& filters = obj.filters();
    const bool filtered = !filters.empty();
    active_.push_back(&obj);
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
    active_.pop_back();
    if (box.empty()) return;
    // A mask that is one rectangle on whole pixels (a scrolling list's window) clips: the content's
    // entries go into the list as they are, each kept to the rectangle, so a list that moves under
    // it blits its rasters instead of drawing a new offscreen image every frame.
    if (!filtered && maskList.size() == 1 && maskList.front().kind == EntryKind::SolidRect) {
        const Rect& mr = maskList.front().rect;
        const IBox clip = outward(mr);
        if (clip.x0 == mr.x && clip.y0 == mr.y && clip.x1 == mr.right() && clip.y1 == mr.bottom()) {
            const IBox keep = clip.intersect(ctx.cull);
            // A subtree being recorded keeps these entries only if the mask lies under it too.
            if (!recording_.empty()) recording_.back().clipMasks.push_back(mask);
            for (Entry& e : content) {
                e.bounds = e.bounds.intersect(keep);
                if (e.bounds.empty()) continue;
                e.clipped = true;
                ctx.out->push_back(std::move(e));
            }
            return;
        }
    }

    Hasher sig;
    sig.add(filtered).add(mask != nullptr).add(box.width()).add(box.height());
    for (const Entry& e : content) sig.add(signatureAt(e, box.x0, box.y0)).add(e.version);
    sig.add(std::uint64_t(0xABCDEF));
    for (const Entry& e : maskList) sig.add(signatureAt(e, box.x0, box.y0)).add(e.version);
    for (const auto& f : filters)
        if (f) sig.add(filterHash(*f));
    double a = filtered ? alpha : 1.0;
    const bool bake = filtered && needsBake(ct, a);
    if (a <= 0) return;
    RasterKey key{RasterKey::Kind::Group, sig.value(), 0, 1, 1, bake, bake ? ct : ColorTransform{}};
    key.seal();
    RasterPtr r = cache_.find(key, frame);
    if (r) {
        ++stats_.cacheHits;
    } else {
        ++stats_.cacheMisses;
        r = renderGroup(content, maskList, filtered ? &filters : nullptr, box, bake ? &ct : nullptr);
        if (!r) return;
        cache_.put(key, r, frame);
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
    e.ownGroup = filtered && !mask && std::all_of(filters.begin(), filters.end(), [](const auto& f) {
        return !f || readsOnlyItsSource(*f);
    });
    ctx.out->push_back(std::move(e));
}

RasterPtr DrawListBuilder::renderGroup(std::vector<Entry>& content, std::vector<Entry>& maskList,
                                       const FilterList* filters, const IBox& box, const ColorTransform* bake) {
    RasterPtr r = newRaster(box.x0, box.y0, box.width(), box.height());
    if (!r) return nullptr;
    cairo_t* cr = cairo_create(r->surface);
    cairo_translate(cr, -box.x0, -box.y0);
    for (Entry& e : content)
        if (realise(e)) drawEntry(cr, e, bitmapSource_);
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
            for (Entry& e : maskList)
                if (realise(e)) drawEntry(mc, e, bitmapSource_);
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
    r->classify();
    ++stats_.groupsRendered;
    return r;
}

}  // namespace rt::render
