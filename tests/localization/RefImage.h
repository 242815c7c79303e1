#pragma once
// Reference pictures: a subtree rendered to a PNG and compared with tests/localization/ref/<name>.png
// channel by channel with a tolerance, allowing a small share of outlying pixels (antialiasing of
// glyph edges differs slightly between library builds). On failure the actual picture and a
// difference picture are written to localization-failures/ in the working directory. A missing
// reference is written once from the actual picture, with a message asking for it to be reviewed.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/display/DisplayObject.h"
#include "runtime/render/Renderer.h"

namespace loctest {

struct PictureCheck {
    int tolerance = 40;          // per channel, 0..255
    double outlierShare = 0.01;  // of all pixels
};

inline std::filesystem::path refDir() { return std::filesystem::path(DENTIST_TEST_DIR) / "localization" / "ref"; }

// Renders `root`'s subtree (its content coordinates from (x, y) on) into a width x height picture on
// a white background.
inline void renderTo(rt::render::Renderer& r, const rt::DisplayObject& root, double x = 0, double y = 0) {
    r.setBackground(0xFFFFFFFF);
    r.setRasterCacheEnabled(false);
    rt::Matrix m;
    m.tx = -x;
    m.ty = -y;
    r.render(root, m);
}

inline ::testing::AssertionResult matchesReference(const rt::render::Renderer& r, const std::string& name,
                                                   PictureCheck check = {}) {
    namespace fs = std::filesystem;
    const fs::path ref = refDir() / (name + ".png");
    if (!fs::exists(ref)) {
        fs::create_directories(ref.parent_path());
        if (!r.writePNG(ref.string())) return ::testing::AssertionFailure() << "cannot write " << ref;
        std::printf("[ REFERENCE ] %s was missing and has been written from this run; review it and keep it\n",
                    ref.string().c_str());
        return ::testing::AssertionSuccess();
    }
    cairo_surface_t* expected = cairo_image_surface_create_from_png(ref.c_str());
    if (cairo_surface_status(expected) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(expected);
        return ::testing::AssertionFailure() << "cannot read " << ref;
    }
    cairo_surface_t* actual = r.surface();
    cairo_surface_flush(actual);
    const int w = cairo_image_surface_get_width(actual), h = cairo_image_surface_get_height(actual);
    if (cairo_image_surface_get_width(expected) != w || cairo_image_surface_get_height(expected) != h) {
        cairo_surface_destroy(expected);
        return ::testing::AssertionFailure() << name << ": size differs from the reference";
    }
    cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    const unsigned char* a = cairo_image_surface_get_data(actual);
    const unsigned char* e = cairo_image_surface_get_data(expected);
    unsigned char* d = cairo_image_surface_get_data(diff);
    const int sa = cairo_image_surface_get_stride(actual), se = cairo_image_surface_get_stride(expected),
              sd = cairo_image_surface_get_stride(diff);
    long outliers = 0;
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto pa = *reinterpret_cast<const std::uint32_t*>(a + y * sa + 4 * x);
            const auto pe = *reinterpret_cast<const std::uint32_t*>(e + y * se + 4 * x);
            int maxDelta = 0;
            for (int sh = 0; sh < 32; sh += 8)
                maxDelta = std::max(maxDelta, std::abs(int((pa >> sh) & 0xFF) - int((pe >> sh) & 0xFF)));
            worst = std::max(worst, maxDelta);
            const bool out = maxDelta > check.tolerance;
            outliers += out;
            const std::uint32_t grey = 0xFF000000u | (0x010101u * (255 - maxDelta));
            *reinterpret_cast<std::uint32_t*>(d + y * sd + 4 * x) = out ? 0xFFFF0000u : grey;
        }
    cairo_surface_mark_dirty(diff);
    const long budget = static_cast<long>(check.outlierShare * w * h);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (outliers > budget) {
        const fs::path outDir = fs::current_path() / "localization-failures";
        fs::create_directories(outDir);
        r.writePNG((outDir / (name + ".actual.png")).string());
        cairo_surface_write_to_png(diff, (outDir / (name + ".diff.png")).c_str());
        result = ::testing::AssertionFailure() << name << ": " << outliers << " pixels differ by more than "
                                               << check.tolerance << " (budget " << budget << ", worst " << worst
                                               << "); actual and difference written to " << outDir;
    }
    cairo_surface_destroy(diff);
    cairo_surface_destroy(expected);
    return result;
}

}  // namespace loctest
