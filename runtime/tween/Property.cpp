/*
 * Gives named access to numeric properties of a display object through getter and setter pairs.
 * Plain properties go straight to the object's accessors; glow properties read the first glow in
 * its filter list, and writes copy that glow, change the copy and hand a new list to setFilters.
 * Reading never adds a glow, but the first write to a glow property does. The shared registry
 * fills itself on the first instance() call and add() can extend it.
 */
#include "runtime/tween/Property.h"

#include <cmath>
#include <limits>

namespace rt::tween {
namespace {

// Copy of the object's glow (or of a new, invisible-blur one), changed by fn and written back.
template <class Fn> void editGlow(DisplayObject& obj, Fn fn) {
    GlowFilter g;
    if (const GlowFilter* cur = glowOf(obj)) {
        g = *cur;
    } else {
        // Matches the 0 that glowValue reports for an object without a glow, so a blur tween
        // starts from where it was read.
        g.blurX = g.blurY = 0;
    }
    fn(g);
    setGlow(obj, g);
}

double glowValue(const DisplayObject& obj, double GlowFilter::*field) {
    const GlowFilter* g = glowOf(obj);
    return g ? g->*field : 0.0;
}

Property glowField(const char* name, double GlowFilter::*field) {
    // The member pointer is captured by value because the lambdas outlive this call; the inner one
    // may use references, as editGlow runs it before returning.
    return {name, [field](DisplayObject& o) { return glowValue(o, field); },
            [field](DisplayObject& o, double v) { editGlow(o, [&](GlowFilter& g) { g.*field = v; }); }};
}

}  // namespace

PropertyRegistry& PropertyRegistry::instance() {
    static PropertyRegistry registry;
    return registry;
}

PropertyRegistry::PropertyRegistry() {
    add({"x", [](DisplayObject& o) { return o.x(); }, [](DisplayObject& o, double v) { o.setX(v); }});
    add({"y", [](DisplayObject& o) { return o.y(); }, [](DisplayObject& o, double v) { o.setY(v); }});
    add({"scaleX", [](DisplayObject& o) { return o.scaleX(); }, [](DisplayObject& o, double v) { o.setScaleX(v); }});
    add({"scaleY", [](DisplayObject& o) { return o.scaleY(); }, [](DisplayObject& o, double v) { o.setScaleY(v); }});
    add({"alpha", [](DisplayObject& o) { return o.alpha(); }, [](DisplayObject& o, double v) { o.setAlpha(v); }});
    add({"rotation", [](DisplayObject& o) { return o.rotation(); },
         [](DisplayObject& o, double v) { o.setRotation(v); }});

    // Reads blurX only but writes both: blurs of 4 and 8 read as 4, and writing 4 back makes both
    // 4.
    add({"glowBlur", [](DisplayObject& o) { return glowValue(o, &GlowFilter::blurX); },
         [](DisplayObject& o, double v) { editGlow(o, [&](GlowFilter& g) { g.blurX = g.blurY = v; }); }});
    add(glowField("glowBlurX", &GlowFilter::blurX));
    add(glowField("glowBlurY", &GlowFilter::blurY));
    add(glowField("glowAlpha", &GlowFilter::alpha));
    add(glowField("glowStrength", &GlowFilter::strength));
    Property color{"glowColor",
                   [](DisplayObject& o) {
                       const GlowFilter* g = glowOf(o);
                       // NaN marks a missing colour, since 0 would be a valid black.
                       return g ? double(g->color & 0xFFFFFF) : std::numeric_limits<double>::quiet_NaN();
                   },
                   [](DisplayObject& o, double v) {
                       // fmax turns NaN and negative values into 0 before rounding; the mask keeps
                       // 24 bits.
                       auto c = static_cast<std::uint32_t>(std::llround(std::fmax(0.0, v))) & 0xFFFFFF;
                       editGlow(o, [&](GlowFilter& g) { g.color = c; });
                   },
                   true};
    add(std::move(color));
}

void PropertyRegistry::add(Property p) {
    // Copied first: the assignment below evaluates its right side, which moves p, before the
    // index. Adding an existing name replaces its entry.
    std::string name = p.name;
    props_[name] = std::make_shared<const Property>(std::move(p));
}

PropertyPtr PropertyRegistry::find(const std::string& name) const {
    auto it = props_.find(name);
    return it == props_.end() ? nullptr : it->second;
}

const GlowFilter* glowOf(const DisplayObject& obj) {
    for (const auto& f : obj.filters())
        if (auto* g = dynamic_cast<const GlowFilter*>(f.get())) return g;
    return nullptr;
}

void setGlow(DisplayObject& obj, const GlowFilter& glow) {
    // Replaces the first glow in place, keeping the filter order, or appends one. A fresh filter
    // object is used, so holders of the old one see no change.
    FilterList list = obj.filters();
    auto copy = std::make_shared<GlowFilter>(glow);
    bool replaced = false;
    for (auto& f : list) {
        if (dynamic_cast<const GlowFilter*>(f.get())) {
            f = copy;
            replaced = true;
            break;
        }
    }
    if (!replaced) list.push_back(copy);
    obj.setFilters(list);
}

void removeGlow(DisplayObject& obj) {
    // Drops every glow, not just the first, and calls setFilters only if the list shrank.
    FilterList list;
    for (const auto& f : obj.filters())
        if (!dynamic_cast<const GlowFilter*>(f.get())) list.push_back(f);
    if (list.size() != obj.filters().size()) obj.setFilters(list);
}

}  // namespace rt::tween
