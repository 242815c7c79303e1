// Frame cost of a busy screen: 300 vector circles (~100 px) and 20 text fields in six scripts on the
// 1365 x 768 stage, drawn 1:1.
//   SteadyFrame        the renderer with nothing changed (plus the clips' playhead pass): the cost
//                      of building and comparing the draw list; nothing is composited.
//   FullRepaintCached  every pixel redrawn from the raster cache (what a moving screen costs).
//   BlitBaseline       the same content as pre-drawn images, blitted by a plain Cairo loop.
//   PathsEveryFrame    the renderer without its raster cache: shapes and text drawn as paths.
// Counters per frame: rasterisations, Pango layouts built, pixels composited.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/TextLayout.h"

namespace {

constexpr int kW = 1365, kH = 768;
constexpr int kCircles = 300, kTexts = 20;
constexpr double kRadius = 50;

const char* const kSamples[] = {
    "Brush your teeth twice a day",  // Latin
    "Чистите зубы два раза в день",  // Cyrillic
    "نظف أسنانك مرتين في اليوم",      // Arabic
    "แปรงฟันวันละสองครั้ง",             // Thai
    "दिन में दो बार दांत साफ करें",        // Devanagari
    "每天刷牙两次",                    // CJK
};

// Deterministic positions and colours.
struct Lcg {
    std::uint32_t s = 12345;
    std::uint32_t next() { return s = s * 1664525u + 1013904223u; }
    double unit() { return (next() >> 8) / double(1 << 24); }
};

struct Scene {
    std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>(kW, kH);
    std::shared_ptr<rt::MovieClip> root = std::make_shared<rt::MovieClip>();
    std::vector<std::shared_ptr<rt::Shape>> circles;
    std::vector<std::shared_ptr<rt::TextField>> texts;

    Scene() {
        stage->addChild(root);
        Lcg rnd;
        for (int i = 0; i < kCircles; ++i) {
            auto s = std::make_shared<rt::Shape>();
            s->graphics().beginFill(rnd.next() & 0xFFFFFF, 0.85);
            s->graphics().drawCircle(0, 0, kRadius);
            s->setX(std::round(rnd.unit() * (kW - 2 * kRadius) + kRadius));
            s->setY(std::round(rnd.unit() * (kH - 2 * kRadius) + kRadius));
            root->addChild(s);
            circles.push_back(s);
        }
        for (int i = 0; i < kTexts; ++i) {
            auto t = std::make_shared<rt::TextField>();
            rt::TextFormat f;
            f.size = 22;
            f.color = 0x202020;
            t->setDefaultTextFormat(f);
            t->setText(kSamples[i % 6]);
            t->setBoxWidth(420);
            t->setBoxHeight(36);
            t->setX(20 + (i % 3) * 440);
            t->setY(20 + (i / 3) * 100);
            root->addChild(t);
            texts.push_back(t);
        }
    }
};

void report(benchmark::State& state, const rt::render::Stats& st) {
    const double frames = double(st.frames ? st.frames : 1);
    state.counters["rasterisations/frame"] = double(st.rasterisations) / frames;
    state.counters["layouts/frame"] = double(st.layoutsBuilt) / frames;
    state.counters["pixels/frame"] = double(st.pixelsComposited) / frames;
}

void SteadyFrame(benchmark::State& state) {
    Scene scene;
    rt::render::Renderer r(kW, kH);
    r.render(*scene.stage);
    r.resetStats();
    for (auto _ : state) {
        rt::MovieClip::beginTick();
        scene.root->advancePlayhead();
        r.render(*scene.stage);
        benchmark::DoNotOptimize(r.surface());
    }
    report(state, r.stats());
}
BENCHMARK(SteadyFrame)->Unit(benchmark::kMicrosecond);

void FullRepaintCached(benchmark::State& state) {
    Scene scene;
    rt::render::Renderer r(kW, kH);
    r.render(*scene.stage);
    r.resetStats();
    for (auto _ : state) {
        r.invalidate();
        r.render(*scene.stage);
        benchmark::DoNotOptimize(r.surface());
    }
    report(state, r.stats());
}
BENCHMARK(FullRepaintCached)->Unit(benchmark::kMicrosecond);

// The content pre-drawn into images once, then blitted at whole-pixel positions every frame.
void BlitBaseline(benchmark::State& state) {
    Scene scene;
    struct Image {
        cairo_surface_t* s;
        int x, y;
    };
    std::vector<Image> images;
    const int side = int(2 * kRadius) + 4;
    for (const auto& c : scene.circles) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
        cairo_t* cr = cairo_create(s);
        const auto& fill = c->graphics().elements().front().fill;
        cairo_set_source_rgba(cr, ((fill.color >> 16) & 0xFF) / 255.0, ((fill.color >> 8) & 0xFF) / 255.0,
                              (fill.color & 0xFF) / 255.0, fill.alpha);
        cairo_arc(cr, side / 2.0, side / 2.0, kRadius, 0, 6.283185307179586);
        cairo_fill(cr);
        cairo_destroy(cr);
        images.push_back({s, int(c->x()) - side / 2, int(c->y()) - side / 2});
    }
    for (const auto& t : scene.texts) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 420, 36);
        cairo_t* cr = cairo_create(s);
        rt::text::draw(cr, t->content());
        cairo_destroy(cr);
        images.push_back({s, int(t->x()), int(t->y())});
    }
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (const Image& im : images) {
            cairo_set_source_surface(cr, im.s, im.x, im.y);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(target);
    }
    for (const Image& im : images) cairo_surface_destroy(im.s);
    cairo_surface_destroy(target);
}
BENCHMARK(BlitBaseline)->Unit(benchmark::kMicrosecond);

void PathsEveryFrame(benchmark::State& state) {
    Scene scene;
    rt::render::Renderer r(kW, kH);
    r.setRasterCacheEnabled(false);
    r.render(*scene.stage);
    r.resetStats();
    for (auto _ : state) {
        r.invalidate();
        r.render(*scene.stage);
        benchmark::DoNotOptimize(r.surface());
    }
    report(state, r.stats());
}
BENCHMARK(PathsEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
