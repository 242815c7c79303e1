/*
 * Compares a rendered image with a stored picture and gives the result as a gtest assertion, so
 * callers wrap it in EXPECT_TRUE. The reference is read first, then the sizes are compared, and
 * only then the pixels, while a difference image is filled alongside. The same PNG writer serves a
 * first reference and the failure pictures, which go to the system's temporary directory and so
 * never mix with the references.
 */
#pragma once
// Reference pictures: an image is compared with tests/webgame/ref/<name>.png channel by channel,
// within a tolerance, allowing a small share of outlying pixels. On a mismatch the actual image
// and a difference image are written next to each other for a look. A missing reference is
// written once from the actual image, with a message saying so: look at it, then keep it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/net/Picture.h"

namespace webgame_test {

inline std::filesystem::path refDir() { return std::filesystem::path(DENTIST_TEST_DIR) / "webgame" / "ref"; }

// Creates the directories it needs and replaces an existing file. The result is false when
// encoding gives no bytes or the stream has failed after the write.
inline bool writePng(const std::filesystem::path& p, const rt::BitmapData& image) {
    auto bytes = rt::net::encodePNG(image);
    if (bytes.empty()) return false;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Null stands for a file that cannot be opened, and whatever the decoder returns is passed on. The
// caller takes every null as a missing reference and writes a new one.
inline std::shared_ptr<rt::BitmapData> readPng(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return rt::net::decodePicture(bytes.data(), bytes.size());
}

inline ::testing::AssertionResult matchesReference(const rt::BitmapData& actual, const std::string& name,
                                                   int tolerance = 2, double outlierShare = 0.002) {
    const auto refPath = refDir() / (name + ".png");
    auto ref = readPng(refPath);
    if (!ref) {
        if (!writePng(refPath, actual)) return ::testing::AssertionFailure() << "cannot write " << refPath;
        std::cout << "[ reference ] wrote missing reference " << refPath << ": look at it and keep it\n";
        return ::testing::AssertionSuccess();
    }
    const auto failDir = std::filesystem::temp_directory_path() / "dentist-webgame-ref-failures";
    auto fail = [&](const std::string& why) {
        writePng(failDir / (name + ".actual.png"), actual);
        return ::testing::AssertionFailure() << name << ": " << why << " (actual and difference images in " << failDir
                                             << ")";
    };
    // This must come before the pixel loop, which reads the reference with the actual image's
    // coordinates.
    if (ref->width() != actual.width() || ref->height() != actual.height())
        return fail("size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) +
                    ", reference " + std::to_string(ref->width()) + "x" + std::to_string(ref->height()));
    rt::BitmapData diff(actual.width(), actual.height(), false, 0xFF000000);
    long long outliers = 0;
    int worst = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            std::uint32_t a = actual.getPixel32(x, y), r = ref->getPixel32(x, y);
            int most = 0;
            // The shifts 0, 8, 16 and 24 cover all four channels, alpha included. Both sides
            // become int before the subtraction, since unsigned values would wrap below zero.
            for (int sh = 0; sh < 32; sh += 8) most = std::max(most, std::abs(int((a >> sh) & 0xFF) - int((r >> sh) & 0xFF)));
            worst = std::max(worst, most);
            // A difference equal to the tolerance still passes: with the default of 2, only 3 and
            // above count.
            if (most > tolerance) {
                ++outliers;
                // Outliers show in red that starts bright enough to see: a difference of 3 gives
                // 76, and from 48 on it stays at 255.
                std::uint32_t v = std::uint32_t(std::min(255, 64 + most * 4));
                diff.setPixel32(x, y, 0xFF000000u | (v << 16));
            }
        }
    // The product is cut to a whole number: 1365 x 768 at 0.002 allows 2096 outliers, and an image
    // under 500 pixels allows none.
    const long long budget = (long long)(outlierShare * actual.width() * actual.height());
    if (outliers > budget) {
        writePng(failDir / (name + ".diff.png"), diff);
        return fail(std::to_string(outliers) + " pixels differ by more than " + std::to_string(tolerance) +
                    " (budget " + std::to_string(budget) + ", worst " + std::to_string(worst) + ")");
    }
    return ::testing::AssertionSuccess();
}

}  // namespace webgame_test
