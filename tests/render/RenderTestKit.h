#pragma once
// What the render tests share: a filled rectangle and disc, a frame's bytes, and the largest
// difference of any channel between two frames (or against a fresh render).
#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"

namespace rendertest {

// A shape holding one filled rectangle, drawn at (x, y) in its own coordinates.
inline std::shared_ptr<rt::Shape> rect(double x, double y, double w, double h, std::uint32_t color, double alpha = 1) {
    auto s = std::make_shared<rt::Shape>();
    s->graphics().beginFill(color, alpha);
    s->graphics().drawRect(x, y, w, h);
    s->graphics().endFill();
    return s;
}

// A shape holding one filled circle of radius r around its origin, placed at (x, y).
inline std::shared_ptr<rt::Shape> disc(double x, double y, double r, std::uint32_t color, double alpha = 1) {
    auto s = std::make_shared<rt::Shape>();
    s->graphics().beginFill(color, alpha);
    s->graphics().drawCircle(0, 0, r);
    s->setX(x);
    s->setY(y);
    return s;
}

// Seven translucent discs stacked on a container: still layers for something to move over.
inline std::vector<std::shared_ptr<rt::Shape>> addStillLayers(rt::DisplayObjectContainer& onto) {
    std::vector<std::shared_ptr<rt::Shape>> layers;
    for (int i = 0; i < 7; ++i) {
        layers.push_back(disc(200 + 3 * i, 150, 190 - 10 * i, 0x204060 + 0x1F1207 * std::uint32_t(i), 0.6));
        onto.addChild(layers.back());
    }
    return layers;
}

// The frame's bytes, row padding included.
inline std::vector<unsigned char> bytesOf(const rt::render::Renderer& r) {
    cairo_surface_t* s = r.surface();
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    return {d, d + std::size_t(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s)};
}

// The largest difference of any channel byte between two frames of the same size.
inline int worstChannel(const rt::render::Renderer& a, const rt::render::Renderer& b) {
    cairo_surface_flush(a.surface());
    cairo_surface_flush(b.surface());
    const unsigned char* pa = cairo_image_surface_get_data(a.surface());
    const unsigned char* pb = cairo_image_surface_get_data(b.surface());
    const std::size_t n = std::size_t(cairo_image_surface_get_stride(a.surface())) * a.height();
    int worst = 0;
    for (std::size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(int(pa[i]) - int(pb[i])));
    return worst;
}

// The same against a fresh renderer of r's size drawing the stage whole: what r's last frame
// should show.
inline int againstFresh(const rt::render::Renderer& r, rt::Stage& stage) {
    rt::render::Renderer fresh(r.width(), r.height());
    fresh.render(stage);
    return worstChannel(r, fresh);
}

}  // namespace rendertest
