// rt::net pictures: PNG and JPEG encoding, decoding on a later poll, bad bytes, loading by address.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// After <cstdio>, which it needs.
#include <jpeglib.h>

#include "net/PollUntil.h"
#include "runtime/display/BitmapData.h"
#include "runtime/net/Http.h"
#include "runtime/net/Picture.h"
#include "support/LoopbackServer.h"

using rt::BitmapData;
using rt::net::Bytes;
using rt::net::decodePicture;
using rt::net::encodeJPEG;
using rt::net::encodePNG;
using rt::net::PictureLoader;
using testsupport::LoopbackServer;
using testsupport::Reply;

namespace {

// What the callbacks for one request delivered. The count is kept next to the last values so that
// a test can tell no call, one call and a repeated call apart.
struct Result {
    int calls = 0;
    std::shared_ptr<BitmapData> bitmap;
    std::string error;
};

// The returned callback holds r by reference, so the Result has to outlive any call the loader can
// still make. Each call overwrites the bitmap and the error of the one before and raises the
// count.
PictureLoader::Callback record(Result& r) {
    return [&r](std::shared_ptr<BitmapData> bitmap, const std::string& error) {
        ++r.calls;
        r.bitmap = std::move(bitmap);
        r.error = error;
    };
}

// A transparent image with every kind of pixel: opaque, half and fully transparent with colour
// kept (the pixels are not premultiplied), and a gradient.
std::shared_ptr<BitmapData> transparentImage() {
    // No channel leaves its byte at this size: the largest values are alpha 8 * 28 + 3 = 227, red
    // 232, green 216 and blue 8 * 6 * 5 = 240. A larger image would need smaller steps.
    auto image = std::make_shared<BitmapData>(9, 7, true, 0);
    auto& px = image->pixels();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            px[y * 9 + x] = (std::uint32_t(x * 28 + 3) << 24) | (std::uint32_t(x * 29) << 16) |
                            (std::uint32_t(y * 36) << 8) | std::uint32_t((x * y * 5) & 0xFF);
    // The gradient's alpha runs from 3 to 227, so it has neither a fully transparent nor a fully
    // opaque pixel; these four overwrite the start of the first row to add them. 0x00123456 would
    // come back as 0 if any step multiplied colour by alpha.
    px[0] = 0x00123456;
    px[1] = 0x80FF0000;
    px[2] = 0xFFFFFFFF;
    px[3] = 0x00000000;
    return image;
}

// An opaque, smooth image (JPEG keeps smooth colour well).
std::shared_ptr<BitmapData> opaqueImage(int w = 32, int h = 24) {
    // The steps suit widths up to 54 and heights up to 40. At x = 54 red would reach 40 + 216 =
    // 256 and wrap to 0, and at y = 40 green would reach 260 and spill a bit into red, which
    // breaks the smoothness that the JPEG tolerances rely on.
    auto image = std::make_shared<BitmapData>(w, h, false, 0xFF000000);
    auto& px = image->pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[y * w + x] = 0xFF000000u | (std::uint32_t(40 + x * 4) << 16) | (std::uint32_t(60 + y * 5) << 8) |
                            std::uint32_t(200 - x * 2 - y);
    return image;
}

// The CRC-32 that PNG chunks carry, worked out bit by bit with the low bit first. It starts from
// all ones and is inverted at the end, and both are needed to match the checksum in the file.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
        // mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// PNG stores its numbers with the highest byte first: 5000, which is 0x1388, becomes 00 00 13 88.
void putBe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (24 - 8 * i));
}

// The PNG with another size in its header (and the header's checksum made right again).
Bytes withPngSize(Bytes png, std::uint32_t w, std::uint32_t h) {
    // The header chunk follows the 8 signature bytes: length at 8, type at 12, width at 16, height
    // at 20, five more bytes of settings, then the checksum at 29.
    putBe32(&png[16], w);
    putBe32(&png[20], h);
    // The checksum covers the type and the 13 data bytes, 17 in all, so it has to be computed
    // after both sizes are written. With a stale one the file could be refused for its checksum
    // and the size limits would go untested.
    putBe32(&png[29], crc32(&png[12], 17));
    return png;
}

// The JPEG with another size in its frame header.
Bytes withJpegSize(Bytes jpeg, unsigned w, unsigned h) {
    // Starts behind the two-byte start marker and takes the first FF C0, the frame header of a
    // baseline JPEG. The bound keeps i + 8, the last byte written, inside the file. Without a
    // match the bytes come back unchanged.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // After the marker come two length bytes and one precision byte, so the height sits at
            // i + 5 and the width at i + 7: height first, unlike PNG.
            jpeg[i + 5] = std::uint8_t(h >> 8), jpeg[i + 6] = std::uint8_t(h);
            jpeg[i + 7] = std::uint8_t(w >> 8), jpeg[i + 8] = std::uint8_t(w);
            break;
        }
    }
    return jpeg;
}

// A valid progressive grey JPEG of `scans` scans: the DC scan and its refinement, then each AC
// coefficient on its own, first its high bits and then its low bit (2 + 2 x 63 scans at most).
Bytes progressiveJpeg(int scans) {
    jpeg_compress_struct info{};
    // The standard handler ends the process on a fatal libjpeg error, so a script that the library
    // rejects stops the whole test program instead of failing one test.
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates the memory itself and may move it as the output
    // grows. The pointer and size are final only after jpeg_finish_compress, and the memory is
    // then the caller's to free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = info.image_height = 16;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // Needs the input colour space set first, and clears any scan script, so the script is
    // attached further down.
    jpeg_set_defaults(&info);
    std::vector<jpeg_scan_info> script;
    // The fields are the component count, the component indexes, the first and last coefficient,
    // then the previous and the current bit position. 0, 1 sends everything but the lowest bit;
    // the later 1, 0 sends that bit.
    script.push_back({1, {0}, 0, 0, 0, 1});
    for (int k = 1; k < 64; ++k) script.push_back({1, {0}, k, k, 0, 1});
    script.push_back({1, {0}, 0, 0, 1, 0});
    for (int k = 1; k < 64; ++k) script.push_back({1, {0}, k, k, 1, 0});
    // Cutting the list keeps its order, so 64 scans are the DC scan and the 63 first AC scans with
    // no refinement, while 128 is the full list. Larger requests also give 128.
    script.resize(std::size_t(std::min<int>(scans, int(script.size()))));
    // The library keeps this pointer and reads the script while compressing, so the vector must
    // stay alive and unchanged until the finish call.
    info.scan_info = script.data();
    info.num_scans = int(script.size());
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(16);
    for (int y = 0; y < 16; ++y) {
        // The highest value is 240 + 45 = 285, which wraps to 29; the sharp edge this makes does
        // no harm, as no test compares these pixels.
        for (int x = 0; x < 16; ++x) row[std::size_t(x)] = static_cast<unsigned char>(x * 16 + y * 3);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Polls until every callback came.
bool settle(PictureLoader& loader) {
    return nettest::pollUntil([&] { loader.poll(); }, [&] { return loader.pending() == 0; });
}

Result decodeOnLoader(const Bytes& bytes, rt::net::PictureShape shape = {}) {
    PictureLoader loader;
    Result r;
    loader.decode(bytes, record(r), shape);
    EXPECT_EQ(r.calls, 0) << "decoding finishes on a later poll";
    EXPECT_EQ(loader.pending(), 1u);
    EXPECT_TRUE(settle(loader));
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(loader.pending(), 0u);
    return r;
}

// The largest difference in any of the four bytes, alpha included. The channels are turned into
// int before subtracting, since an unsigned difference would wrap when b is the larger.
int channelDifference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16, 24})
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

}  // namespace

// PNG is lossless, so the pixels are compared exactly, including the colour under zero alpha. The
// transparent flag must survive as well, in both directions.
TEST(Picture, PngRoundTripKeepsEveryPixel) {
    for (const auto& image : {transparentImage(), opaqueImage()}) {
        SCOPED_TRACE(image->transparent() ? "transparent" : "opaque");
        const Bytes png = encodePNG(*image);
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png[1], 'P');
        EXPECT_EQ(png[2], 'N');
        EXPECT_EQ(png[3], 'G');
        const Result r = decodeOnLoader(png);
        ASSERT_TRUE(r.bitmap) << r.error;
        EXPECT_TRUE(r.error.empty());
        EXPECT_EQ(r.bitmap->width(), image->width());
        EXPECT_EQ(r.bitmap->height(), image->height());
        EXPECT_EQ(r.bitmap->transparent(), image->transparent());
        EXPECT_EQ(r.bitmap->pixels(), image->pixels());
    }
}

TEST(Picture, JpegRoundTripWithinTolerance) {
    const auto image = opaqueImage();
    struct Case {
        int quality;
        int tolerance;
    };
    // Qualities 1000 and -3 lie outside the 1 to 100 scale and get the same tolerances as its
    // ends. A tolerance of 255 cannot be exceeded, so those rows check only that the picture
    // decodes, with its size and opacity right.
    for (const Case& c : std::vector<Case>{{95, 12}, {100, 8}, {1000, 8}, {50, 40}, {1, 255}, {-3, 255}}) {
        SCOPED_TRACE(c.quality);
        const Bytes jpeg = encodeJPEG(*image, c.quality);
        ASSERT_GT(jpeg.size(), 2u);
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        const Result r = decodeOnLoader(jpeg);
        ASSERT_TRUE(r.bitmap) << r.error;
        // The sizes have to match before the loop below indexes both pixel arrays with the same i;
        // an ASSERT stops the test here instead of reading past the shorter one.
        ASSERT_EQ(r.bitmap->width(), image->width());
        ASSERT_EQ(r.bitmap->height(), image->height());
        EXPECT_FALSE(r.bitmap->transparent());
        int worst = 0;
        for (std::size_t i = 0; i < image->pixels().size(); ++i) {
            EXPECT_EQ(r.bitmap->pixels()[i] >> 24, 0xFFu);
            worst = std::max(worst, channelDifference(r.bitmap->pixels()[i], image->pixels()[i]));
        }
        EXPECT_LE(worst, c.tolerance);
    }
    // A transparent image loses its alpha in JPEG and keeps its colour.
    const Result r = decodeOnLoader(encodeJPEG(*transparentImage(), 100));
    ASSERT_TRUE(r.bitmap) << r.error;
    EXPECT_FALSE(r.bitmap->transparent());
}

TEST(Picture, BadBytesGiveAnErrorNeverACrash) {
    const Bytes png = encodePNG(*transparentImage());
    const Bytes jpeg = encodeJPEG(*opaqueImage(), 90);
    auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    Bytes noise(1000);
    // A fixed formula instead of a random source, so every run sees the same bytes and a failure
    // can be repeated.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = std::uint8_t((i * 2654435761u) >> 13);
    // Headers claiming more pixels than the budget (each side within bounds, or not): refused before
    // decoding, with the header's size in the error.
    const Bytes hugePng = withPngSize(png, 5000, 5000);
    // This is 100000 pixels against the 25 million of the picture above, so it tests the limit on
    // a side and not the pixel budget. The 9000 x 1 JPEG does the same.
    const Bytes tallPng = withPngSize(png, 1, 100000);
    const Bytes hugeJpeg = withJpegSize(jpeg, 5000, 5000);
    const Bytes wideJpeg = withJpegSize(jpeg, 9000, 1);
    // A JPEG whose first Huffman table claims 16 x 255 codes (at most 256 fit).
    Bytes overfull = jpeg;
    // A table segment is the marker, two length bytes and one table number, then 16 counts of
    // codes by length, at i + 5 to i + 20. Only the counts change; the segment keeps its length.
    for (std::size_t i = 2; i + 21 < overfull.size(); ++i) {
        if (overfull[i] == 0xFF && overfull[i + 1] == 0xC4) {
            std::fill(overfull.begin() + std::ptrdiff_t(i + 5), overfull.begin() + std::ptrdiff_t(i + 21), 0xFF);
            break;
        }
    }
    // Proves that the marker was found and the copy really changed; otherwise the case below would
    // hold a good picture.
    ASSERT_NE(overfull, jpeg);

    // libjpeg itself only warns when picture data ends early and fills in the rest. The case cut
    // 60 bytes before the end therefore asks for more than the library's default: an error and no
    // bitmap.
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"empty", {}},
        {"text", text("hello, this is not a picture")},
        {"png signature only", Bytes(png.begin(), png.begin() + 8)},
        {"truncated png", Bytes(png.begin(), png.begin() + png.size() / 2)},
        {"jpeg start only", {0xFF, 0xD8, 0xFF}},
        {"truncated jpeg", Bytes(jpeg.begin(), jpeg.begin() + 40)},
        {"jpeg cut inside its picture data", Bytes(jpeg.begin(), jpeg.end() - 60)},
        {"gif", text("GIF89a\x01\x00\x01\x00\x00\x00\x00;")},
        {"noise", noise},
        {"png over the pixel budget", hugePng},
        {"png over the side limit", tallPng},
        {"jpeg over the pixel budget", hugeJpeg},
        {"jpeg over the side limit", wideJpeg},
        {"overfull huffman table", overfull},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const Result r = decodeOnLoader(bytes);
        EXPECT_FALSE(r.bitmap);
        EXPECT_FALSE(r.error.empty());
    }
    // The table above accepts any error text. Here the exact text matters, because the size in it
    // shows that the refusal came from the header and not from some later decoding failure.
    const std::pair<const Bytes*, const char*> budget[] = {{&hugePng, "picture too large or empty (5000 x 5000)"},
                                                           {&tallPng, "picture too large or empty (1 x 100000)"},
                                                           {&hugeJpeg, "picture too large or empty (5000 x 5000)"},
                                                           {&wideJpeg, "picture too large or empty (9000 x 1)"}};
    for (const auto& [bytes, expected] : budget) {
        std::string error;
        EXPECT_FALSE(decodePicture(bytes->data(), bytes->size(), &error));
        EXPECT_EQ(error, expected);
    }
    // A null pointer is refused even with a length of 10, and a caller who wants no error text may
    // pass null for it.
    EXPECT_FALSE(decodePicture(nullptr, 10, nullptr));

    // Damaged copies of real files decode or fail, and never crash (the sanitizers watch).
    for (const Bytes* original : {&png, &jpeg}) {
        // Each round flips one bit, overwrites one byte and in every fifth round trims the end by
        // less than half the file. In round 1, for a file longer than 142 bytes, byte 10 has bit 1
        // flipped and byte 142 becomes 37. The rounds are fixed, so a failing one can be replayed.
        for (std::size_t i = 0; i < 400; ++i) {
            Bytes damaged = *original;
            damaged[(i * 7 + 3) % damaged.size()] ^= std::uint8_t(1u << (i % 8));
            damaged[(i * 131 + 11) % damaged.size()] = std::uint8_t(i * 37);
            if (i % 5 == 0) damaged.erase(damaged.end() - std::ptrdiff_t((i % damaged.size()) / 2), damaged.end());
            std::string why;
            auto bitmap = decodePicture(damaged.data(), damaged.size(), &why);
            // Damage may leave a readable picture, so either outcome is accepted, but a null
            // bitmap without a reason is not.
            EXPECT_TRUE(bitmap || !why.empty());
        }
    }
}

// Each scan of a progressive JPEG is a pass over the whole picture: a file of many scans is refused.
TEST(Picture, ProgressiveJpegsOfTooManyScansAreRefused) {
    std::string error;
    // 64 and 128 lie on either side of the limit of 100 named in the error below, and both files
    // come from the same script, so the number of scans is what separates them.
    const Bytes fine = progressiveJpeg(64);
    auto image = decodePicture(fine.data(), fine.size(), &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width(), 16);
    const Bytes many = progressiveJpeg(128);
    EXPECT_FALSE(decodePicture(many.data(), many.size(), &error));
    EXPECT_EQ(error, "corrupt JPEG (more than 100 scans)");
}

TEST(Picture, EncodersRefuseEmptyImages) {
    BitmapData empty(4, 4);
    // Disposing leaves the object with no pixels to encode. Both encoders answer that with an
    // empty result, which callers have to check before using the bytes.
    empty.dispose();
    EXPECT_TRUE(encodePNG(empty).empty());
    EXPECT_TRUE(encodeJPEG(empty, 80).empty());
}

TEST(Picture, LoadFromUrl) {
    LoopbackServer server;
    const auto image = transparentImage();
    server.on("GET", "/pic.png", Reply::bytes(encodePNG(*image), "image/png"));
    server.on("GET", "/pic.jpg", Reply::bytes(encodeJPEG(*opaqueImage(), 90), "image/jpeg"));
    server.on("GET", "/garbage", Reply::bytes(std::string("not a picture"), "image/png"));
    // An empty error in a failing row means that the text is not compared, only that there is one.
    // The garbage row is served as image/png, so a promising content type must not hide the
    // decoding failure.
    struct Case {
        std::string path;
        bool ok;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"pic.png", true, ""}, {"pic.jpg", true, ""}, {"missing.png", false, "HTTP 404"}, {"garbage", false, ""},
    };
    rt::net::Http http;
    PictureLoader loader(http);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Result r;
        loader.loadFromUrl(server.url(c.path), record(r));
        EXPECT_EQ(loader.pending(), 1u);
        // Both objects need driving: http.poll() moves the download along and loader.poll()
        // finishes the decode.
        ASSERT_TRUE(nettest::pollUntil([&] { http.poll(); loader.poll(); }, [&] { return r.calls > 0; }));
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(bool(r.bitmap), c.ok) << r.error;
        EXPECT_EQ(r.error.empty(), c.ok);
        if (!c.error.empty()) {
            EXPECT_EQ(r.error, c.error);
        }
        EXPECT_EQ(loader.pending(), 0u);
    }
    Result png;
    loader.loadFromUrl(server.url("pic.png"), record(png));
    ASSERT_TRUE(nettest::pollUntil([&] { http.poll(); loader.poll(); }, [&] { return png.calls > 0; }));
    ASSERT_TRUE(png.bitmap) << png.error;
    EXPECT_EQ(png.bitmap->pixels(), image->pixels());
}

TEST(Picture, CancelledLoadsNeverCallBack) {
    LoopbackServer server;
    server.on("GET", "/pic.png", Reply::bytes(encodePNG(*opaqueImage()), "image/png"));
    rt::net::Http http;
    PictureLoader loader(http);
    const Bytes png = encodePNG(*opaqueImage(4, 4));

    Result download, queued, cancelledByCallback, last;
    const auto d = loader.loadFromUrl(server.url("pic.png"), record(download));
    const auto q = loader.decode(png, record(queued));
    EXPECT_TRUE(loader.cancel(d));
    EXPECT_TRUE(loader.cancel(q));
    EXPECT_FALSE(loader.cancel(q));
    EXPECT_EQ(loader.pending(), 0u);
    EXPECT_EQ(http.pending(), 0u);

    // A callback cancels a later decode of the same poll.
    PictureLoader::Id victim = 0;
    bool cancelled = false;
    loader.decode(png, [&](std::shared_ptr<BitmapData>, const std::string&) { cancelled = loader.cancel(victim); });
    victim = loader.decode(png, record(cancelledByCallback));
    loader.loadFromUrl(server.url("pic.png"), record(last));
    ASSERT_TRUE(nettest::pollUntil([&] { http.poll(); loader.poll(); }, [&] { return last.calls > 0; }));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(download.calls, 0);
    EXPECT_EQ(queued.calls, 0);
    EXPECT_EQ(cancelledByCallback.calls, 0);
    EXPECT_TRUE(last.bitmap) << last.error;

    // Work queued from a callback waits for a later poll.
    Result chained;
    int chainedAtCall = -1;
    loader.decode(png, [&](std::shared_ptr<BitmapData>, const std::string&) {
        loader.decode(png, record(chained));
        chainedAtCall = chained.calls;
    });
    ASSERT_TRUE(nettest::pollUntil([&] { loader.poll(); }, [&] { return chainedAtCall >= 0; }));
    EXPECT_EQ(chained.calls, 0) << "called back in the poll that queued it";
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(chained.calls, 1);

    // Destroying a loader with work outstanding calls nothing.
    Result abandoned;
    {
        PictureLoader other(http);
        other.loadFromUrl(server.url("pic.png"), record(abandoned));
        other.decode(png, record(abandoned));
    }
    for (int i = 0; i < 20; ++i) http.poll();
    EXPECT_EQ(abandoned.calls, 0);
    EXPECT_EQ(http.pending(), 0u);
}

TEST(Picture, LoadsFailAtOnceWhileTheNetworkIsOff) {
    LoopbackServer server;
    server.on("GET", "/pic.png", Reply::bytes(encodePNG(*opaqueImage()), "image/png"));
    rt::net::Http http;
    PictureLoader loader(http);
    http.setNetworkUp(false);
    Result offline;
    loader.loadFromUrl(server.url("pic.png"), record(offline));
    // One frame's answer phase: the request's failure, then the loader's callback.
    http.poll();
    loader.poll();
    EXPECT_EQ(offline.calls, 1);
    EXPECT_FALSE(offline.bitmap);
    EXPECT_EQ(offline.error, rt::net::Http::NETWORK_DOWN);
    EXPECT_EQ(server.requestCount(), 0u);

    http.setNetworkUp(true);
    Result online;
    loader.loadFromUrl(server.url("pic.png"), record(online));
    ASSERT_TRUE(nettest::pollUntil([&] { http.poll(); loader.poll(); }, [&] { return online.calls > 0; }));
    EXPECT_TRUE(online.bitmap) << online.error;
}

TEST(Picture, FitPictureScalesDownToTheLimitsKeepingProportions) {
    struct Case {
        int w, h;
        bool transparent;
        int maxW, maxH;
        int wantW, wantH;  // the kept size; the same picture when it fits already
    };
    const Case cases[] = {
        {2048, 2048, false, 216, 216, 216, 216},
        {2048, 1024, true, 216, 216, 216, 108},
        {300, 2000, false, 216, 216, 32, 216},
        {4000, 1, false, 200, 200, 200, 1},  // never below one pixel
        {100, 100, false, 216, 216, 100, 100},
        {216, 216, true, 216, 216, 216, 216},
        {500, 500, false, 0, 216, 500, 500},  // no limit
    };
    for (const auto& c : cases) {
        auto picture = std::make_shared<BitmapData>(c.w, c.h, c.transparent, c.transparent ? 0x80E74C3Cu : 0xFF3C8CE7u);
        auto kept = rt::net::fitPicture(picture, c.maxW, c.maxH);
        ASSERT_TRUE(kept) << c.w << "x" << c.h;
        EXPECT_EQ(kept->width(), c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(kept->height(), c.wantH) << c.w << "x" << c.h;
        EXPECT_EQ(kept->transparent(), c.transparent);
        EXPECT_EQ(kept == picture, c.wantW == c.w && c.wantH == c.h);
        // A plain colour stays that colour to its edges (no fading in from outside the picture).
        for (auto [x, y] : {std::pair{0, 0}, std::pair{c.wantW - 1, c.wantH - 1}, std::pair{c.wantW / 2, c.wantH / 2}}) {
            const std::uint32_t p = kept->getPixel32(x, y), want = picture->getPixel32(0, 0);
            for (int shift : {0, 8, 16, 24})
                EXPECT_NEAR(int((p >> shift) & 0xFF), int((want >> shift) & 0xFF), 2)
                    << c.w << "x" << c.h << " at " << x << "," << y;
        }
    }
    EXPECT_EQ(rt::net::fitPicture(nullptr, 10, 10), nullptr);
}

TEST(Picture, FitPictureKeepsWhereTheColoursAre) {
    // Left half red, right half blue, a green band along the top eighth.
    auto picture = std::make_shared<BitmapData>(2048, 2048, false, 0xFFFF0000u);
    picture->fillRect({1024, 0, 1024, 2048}, 0xFF0000FFu);
    picture->fillRect({0, 0, 2048, 256}, 0xFF00FF00u);
    auto kept = rt::net::fitPicture(picture, 216, 216);
    ASSERT_EQ(kept->width(), 216);
    EXPECT_EQ(kept->getPixel32(50, 150), 0xFFFF0000u);
    EXPECT_EQ(kept->getPixel32(160, 150), 0xFF0000FFu);
    EXPECT_EQ(kept->getPixel32(100, 10), 0xFF00FF00u);

    // One-pixel stripes average out to grey rather than picking one stripe's colour.
    auto stripes = std::make_shared<BitmapData>(2048, 2048, false, 0xFF000000u);
    for (int x = 0; x < 2048; x += 2) stripes->fillRect({double(x), 0, 1, 2048}, 0xFFFFFFFFu);
    auto grey = rt::net::fitPicture(stripes, 216, 216);
    for (int x : {3, 100, 200}) EXPECT_NEAR(int(grey->getPixel(x, 100) & 0xFF), 128, 12) << x;
}

// The loader hands back pictures in the shape asked for: refused from the header when a side is
// over the caller's limit, scaled down to fit or to cover the size asked for (a JPEG through its
// reduced-scale decoding) with its colours where they were.
TEST(Picture, LoadsComeBackInTheirShape) {
    // Left half red, right half blue (smooth enough for JPEG away from the edge).
    auto halves = [](int w, int h, bool alpha) {
        auto image = std::make_shared<BitmapData>(w, h, alpha, alpha ? 0x80FF0000u : 0xFFFF0000u);
        image->fillRect({double(w / 2), 0, double(w - w / 2), double(h)}, alpha ? 0x800000FFu : 0xFF0000FFu);
        return image;
    };
    const Bytes png = encodePNG(*halves(2048, 1024, false));
    const Bytes alphaPng = encodePNG(*halves(1000, 1000, true));
    const Bytes jpeg = encodeJPEG(*halves(2048, 1024, false), 95);
    const Bytes oddJpeg = encodeJPEG(*halves(1999, 601, false), 95);
    struct Case {
        const char* name;
        const Bytes* bytes;
        rt::net::PictureShape shape;
        int wantW, wantH;  // 0: refused
        std::string error;
    };
    const Case cases[] = {
        {"png fitted", &png, {2048, 216, 216}, 216, 108, ""},
        {"png as decoded", &png, {}, 2048, 1024, ""},
        {"png within the fit", &png, {4096, 4096, 4096}, 2048, 1024, ""},
        {"png over the side limit", &png, {2047, 216, 216}, 0, 0, "picture too large or empty (2048 x 1024)"},
        {"transparent png fitted", &alphaPng, {4096, 100, 300}, 100, 100, ""},
        {"jpeg fitted at an eighth", &jpeg, {2048, 216, 216}, 216, 108, ""},
        {"jpeg fitted at a half", &jpeg, {2048, 1000, 1000}, 1000, 500, ""},
        {"jpeg of odd size fitted", &oddJpeg, {2048, 100, 100}, 100, 30, ""},
        {"jpeg over the side limit", &jpeg, {1024, 216, 216}, 0, 0, "picture too large or empty (2048 x 1024)"},
        {"png covering", &png, {4096, 200, 600, true}, 1200, 600, ""},
        {"png covering its own size", &png, {4096, 2048, 2048, true}, 2048, 1024, ""},
        {"jpeg covering at a quarter", &jpeg, {4096, 300, 200, true}, 400, 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = decodeOnLoader(*c.bytes, c.shape);
        if (c.wantW == 0) {
            EXPECT_FALSE(r.bitmap);
            EXPECT_EQ(r.error, c.error);
            continue;
        }
        ASSERT_TRUE(r.bitmap) << r.error;
        EXPECT_EQ(r.bitmap->width(), c.wantW);
        EXPECT_EQ(r.bitmap->height(), c.wantH);
        const bool alpha = c.bytes == &alphaPng;
        EXPECT_EQ(r.bitmap->transparent(), alpha);
        const int tolerance = c.bytes == &png || alpha ? 2 : 12;
        const std::uint32_t red = alpha ? 0x80FF0000u : 0xFFFF0000u, blue = alpha ? 0x800000FFu : 0xFF0000FFu;
        EXPECT_LE(channelDifference(r.bitmap->getPixel32(c.wantW / 4, c.wantH / 2), red), tolerance);
        EXPECT_LE(channelDifference(r.bitmap->getPixel32(c.wantW - 1 - c.wantW / 4, c.wantH / 2), blue), tolerance);
        EXPECT_LE(channelDifference(r.bitmap->getPixel32(0, 0), red), tolerance) << "edges do not fade";
    }
}

// Pictures are called back in the order they were queued, whatever their sizes; a cancelled one,
// even under way, never is.
TEST(Picture, CallbacksKeepTheQueueOrderAndSkipCancelledWork) {
    const Bytes big = encodePNG(*opaqueImage(2048, 2048));
    const Bytes small = encodePNG(*opaqueImage(8, 8));
    PictureLoader loader;
    std::vector<std::string> order;
    auto note = [&](std::string name) {
        return [&order, name](std::shared_ptr<BitmapData> bitmap, const std::string& error) {
            EXPECT_TRUE(bitmap) << name << ": " << error;
            order.push_back(name);
        };
    };
    const auto cancelledBig = loader.decode(big, note("cancelled"));
    loader.decode(big, note("big"), {4096, 216, 216});
    loader.decode(small, note("small"));
    const auto cancelledSmall = loader.decode(small, note("cancelled"));
    loader.decode(big, note("last"), {4096, 64, 64});
    EXPECT_TRUE(loader.cancel(cancelledBig));
    EXPECT_TRUE(loader.cancel(cancelledSmall));
    EXPECT_FALSE(loader.cancel(cancelledBig));
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(order, (std::vector<std::string>{"big", "small", "last"}));
    ASSERT_TRUE(nettest::pollUntil([&] { loader.poll(); }, [&] { return loader.decoding() == 0; }));
}

// Settled, as a headless run is: more pictures than the worker takes at a time, big and small,
// are all called back by the one poll after they were queued, in their order; what a callback
// queues comes on the poll after.
TEST(Picture, ASettledLoaderCallsBackOnTheNextPoll) {
    const Bytes big = encodePNG(*opaqueImage(2048, 2048));
    const Bytes small = encodePNG(*opaqueImage(8, 8));
    PictureLoader loader;
    loader.setSettled(true);
    std::vector<int> order;
    Result chained;
    for (int i = 0; i < int(PictureLoader::kWorkerSlots) + 3; ++i)
        loader.decode(i % 2 ? small : big, [&, i](std::shared_ptr<BitmapData> bitmap, const std::string& error) {
            EXPECT_TRUE(bitmap) << i << ": " << error;
            order.push_back(i);
            if (i == 0) loader.decode(small, record(chained), {4096, 4, 4});
        });
    loader.poll();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(chained.calls, 0) << "queued by a callback: the next poll";
    loader.poll();
    ASSERT_EQ(chained.calls, 1);
    ASSERT_TRUE(chained.bitmap);
    EXPECT_EQ(chained.bitmap->width(), 4);
}

// The bytes waiting to be decoded are bounded: past the bound a picture is refused at once
// (with an error, in its turn) instead of piling up; once the queue has gone down pictures are
// taken again.
TEST(Picture, WaitingBytesAreBounded) {
    // Bytes that only the decoder can refuse: a JPEG's start, then nothing of a picture.
    auto damagedJpeg = [](std::size_t size) {
        Bytes bytes(size, 0x42);
        bytes[0] = 0xFF, bytes[1] = 0xD8, bytes[2] = 0xFF;
        return bytes;
    };
    const std::size_t chunk = PictureLoader::kMaxWaitingBytes / 2 + 1;
    PictureLoader loader;
    Result first, second, third;
    loader.decode(damagedJpeg(chunk), record(first));
    loader.decode(damagedJpeg(chunk), record(second));
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(first.error.rfind("corrupt JPEG", 0), 0u) << "the first is decoded: " << first.error;
    EXPECT_EQ(second.error.rfind("too many pictures waiting to be decoded", 0), 0u) << second.error;
    // A single picture larger than the bound is still decoded when nothing else waits.
    loader.decode(damagedJpeg(PictureLoader::kMaxWaitingBytes + 1), record(third));
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(third.error.rfind("corrupt JPEG", 0), 0u) << third.error;
}

// What shows at once that it is no picture for the caller (no signature, a PNG header over the
// limits) is refused on the next poll, without waiting for the decoder.
TEST(Picture, BytesThatAreNoPictureAreRefusedOnTheNextPoll) {
    const Bytes png = encodePNG(*opaqueImage(300, 200));
    struct Case {
        const char* name;
        Bytes bytes;
        int maxSide;
        std::string error;
    };
    const Case cases[] = {
        {"empty", {}, rt::net::kMaxPictureSide, "no picture data"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, rt::net::kMaxPictureSide, "not a PNG or JPEG picture"},
        {"png signature cut", Bytes(png.begin(), png.begin() + 6), rt::net::kMaxPictureSide, "not a PNG or JPEG picture"},
        {"png over the caller's side", png, 299, "picture too large or empty (300 x 200)"},
        {"png over the pixel budget", withPngSize(png, 5000, 5000), rt::net::kMaxPictureSide,
         "picture too large or empty (5000 x 5000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureLoader loader;
        Result r;
        loader.decode(c.bytes, record(r), {c.maxSide});
        EXPECT_EQ(loader.decoding(), 0u) << "never handed to the decoder";
        loader.poll();
        EXPECT_EQ(r.calls, 1);
        EXPECT_FALSE(r.bitmap);
        EXPECT_EQ(r.error, c.error);
    }
}
