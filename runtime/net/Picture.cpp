#include "runtime/net/Picture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/render/CairoDraw.h"

#include <cairo.h>

// The codecs are Debian's libpng and libjpeg-turbo, both maintained and fuzzed against hostile files.
// Each picture's size is read from its header first, and one over the limits is refused before any
// pixel memory is taken.
#include <jpeglib.h>
#include <png.h>

namespace rt::net {
namespace {

constexpr std::string_view kLog = "[Picture] ";
// Progressive JPEGs may hold any number of scans, each a pass over the whole picture; real pictures
// have about ten.
constexpr int kMaxJpegScans = 100;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Whether a picture of this size may be decoded or encoded.
bool withinLimits(long w, long h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && std::int64_t(w) * h <= kMaxPicturePixels;
}

std::string tooLarge(long w, long h) {
    return "picture too large or empty (" + std::to_string(w) + " x " + std::to_string(h) + ")";
}

// Whether an image may be handed to the encoders: not empty, within the picture limits and with
// all its pixels present.
bool encodable(const BitmapData& image) {
    return withinLimits(image.width(), image.height()) &&
           image.pixels().size() == std::size_t(image.width()) * std::size_t(image.height());
}

// The pixels as 8-bit RGB or RGBA rows, the layout both encoders take.
std::vector<unsigned char> channels(const BitmapData& image, int comp) {
    const auto& pixels = image.pixels();
    std::vector<unsigned char> out(pixels.size() * std::size_t(comp));
    std::size_t o = 0;
    for (std::uint32_t p : pixels) {
        out[o++] = static_cast<unsigned char>(p >> 16);
        out[o++] = static_cast<unsigned char>(p >> 8);
        out[o++] = static_cast<unsigned char>(p);
        if (comp == 4) out[o++] = static_cast<unsigned char>(p >> 24);
    }
    return out;
}

// Fills an image from 8-bit rows of RGB (comp 3) or RGBA (comp 4).
void fromChannels(BitmapData& image, const unsigned char* p, int comp) {
    for (std::uint32_t& out : image.pixels()) {
        const std::uint32_t a = comp == 4 ? p[3] : 0xFFu;
        out = (a << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | std::uint32_t(p[2]);
        p += comp;
    }
    image.touch();
}

// A new image of the decoded size; null when its memory could not be had.
std::shared_ptr<BitmapData> newImage(int w, int h, bool alpha, std::string* error) {
    auto image = std::make_shared<BitmapData>(w, h, alpha, 0xFF000000u);
    if (image->pixels().size() != std::size_t(w) * std::size_t(h)) {
        setError(error, "could not allocate the picture");
        return nullptr;
    }
    return image;
}

// --- PNG through libpng's simplified interface (its errors come back as a message, not a jump) ---

std::shared_ptr<BitmapData> decodePng(const std::uint8_t* data, std::size_t size, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        setError(error, std::string("corrupt PNG (") + png.message + ")");
        return nullptr;
    }
    struct Free {
        png_image& png;
        ~Free() { png_image_free(&png); }
    } free{png};
    if (!withinLimits(long(png.width), long(png.height))) {
        setError(error, tooLarge(long(png.width), long(png.height)));
        return nullptr;
    }
    // A file with an alpha channel (or a transparent colour) gives a transparent image.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const int comp = alpha ? 4 : 3;
    std::vector<unsigned char> rows(std::size_t(png.width) * png.height * std::size_t(comp));
    if (!png_image_finish_read(&png, nullptr, rows.data(), 0, nullptr)) {
        setError(error, std::string("could not decode the PNG (") + png.message + ")");
        return nullptr;
    }
    auto image = newImage(int(png.width), int(png.height), alpha, error);
    if (image) fromChannels(*image, rows.data(), comp);
    return image;
}

// --- JPEG through libjpeg-turbo, whose errors jump back here ---

struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void jpegFail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (a truncated file, bytes out of place) are failures too: the decoder would make up the
// missing part of a picture that came from outside.
void jpegMessage(j_common_ptr info, int level) {
    if (level < 0) jpegFail(info);
}

void jpegProgress(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(info->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxJpegScans);
        std::longjmp(errors->jump, 1);
    }
}

// Only plain data lives across the jumps below (no C++ objects are made between setjmp and a
// jump), so a jump out of the library skips no destructor.
bool decodeJpegInto(const std::uint8_t* data, std::size_t size, jpeg_decompress_struct& info, JpegErrors& errors,
                    jpeg_progress_mgr& progress, std::vector<unsigned char>& rows, long& w, long& h) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&info);
    info.progress = &progress;  // after the create, which clears everything but the error handler
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    w = long(info.image_width);
    h = long(info.image_height);
    if (!withinLimits(w, h)) return false;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || long(info.output_width) != w || long(info.output_height) != h) return false;
    rows.resize(std::size_t(w) * std::size_t(h) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows.data() + std::size_t(info.output_scanline) * std::size_t(w) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

std::shared_ptr<BitmapData> decodeJpeg(const std::uint8_t* data, std::size_t size, std::string* error) {
    jpeg_decompress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpegFail;
    errors.mgr.emit_message = jpegMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = jpegProgress;
    std::vector<unsigned char> rows;
    long w = 0, h = 0;
    const bool ok = decodeJpegInto(data, size, info, errors, progress, rows, w, h);
    jpeg_destroy_decompress(&info);
    if (!ok) {
        if (errors.message[0])
            setError(error, std::string("corrupt JPEG (") + errors.message + ")");
        else
            setError(error, tooLarge(w, h));
        return nullptr;
    }
    auto image = newImage(int(w), int(h), false, error);
    if (image) fromChannels(*image, rows.data(), 3);
    return image;
}

bool encodeJpegInto(const std::vector<unsigned char>& rows, int w, int h, int quality, jpeg_compress_struct& info,
                    JpegErrors& errors, unsigned char*& buffer, unsigned long& size) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rows.data()) + std::size_t(info.next_scanline) * std::size_t(w) * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

std::shared_ptr<BitmapData> decodePicture(const std::uint8_t* data, std::size_t size, std::string* error) {
    if (!data || size == 0) {
        setError(error, "no picture data");
        return nullptr;
    }
    if (size > static_cast<std::size_t>(INT_MAX)) {
        setError(error, "picture data too large");
        return nullptr;
    }
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return decodePng(data, size, error);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return decodeJpeg(data, size, error);
    setError(error, "not a PNG or JPEG picture");
    return nullptr;
}

Bytes encodePNG(const BitmapData& image) {
    Bytes out;
    if (!encodable(image)) return out;
    const int comp = image.transparent() ? 4 : 3;
    const auto rows = channels(image, comp);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width());
    png.height = png_uint_32(image.height());
    png.format = comp == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rows.data(), 0, nullptr) || size == 0) return out;
    out.resize(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rows.data(), 0, nullptr)) {
        log(kLog, std::string("could not encode the PNG: ") + png.message);
        out.clear();
        return out;
    }
    out.resize(size);
    return out;
}

Bytes encodeJPEG(const BitmapData& image, int quality) {
    Bytes out;
    if (!encodable(image)) return out;
    const auto rows = channels(image, 3);
    jpeg_compress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok =
        encodeJpegInto(rows, image.width(), image.height(), std::clamp(quality, 1, 100), info, errors, buffer, size);
    jpeg_destroy_compress(&info);
    if (ok && buffer) out.assign(buffer, buffer + size);
    if (!ok) log(kLog, std::string("could not encode the JPEG: ") + errors.message);
    std::free(buffer);
    return out;
}

std::shared_ptr<BitmapData> fitPicture(const std::shared_ptr<BitmapData>& picture, int maxWidth, int maxHeight) {
    if (!picture || maxWidth <= 0 || maxHeight <= 0) return picture;
    const int w = picture->width(), h = picture->height();
    if (w <= maxWidth && h <= maxHeight) return picture;
    if (!encodable(*picture)) return picture;
    const double f = std::min(double(maxWidth) / w, double(maxHeight) / h);
    const int nw = std::clamp(int(std::lround(w * f)), 1, maxWidth);
    const int nh = std::clamp(int(std::lround(h * f)), 1, maxHeight);

    cairo_surface_t* source = render::premultipliedCopy(*picture);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nw, nh);
    struct Free {
        cairo_surface_t* a;
        cairo_surface_t* b;
        ~Free() {
            if (a) cairo_surface_destroy(a);
            cairo_surface_destroy(b);
        }
    } release{source, target};
    if (!source || cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) {
        log(kLog, "could not scale a picture (" + std::to_string(w) + " x " + std::to_string(h) + ")");
        return picture;
    }
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, double(nw) / w, double(nh) / h);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);

    auto scaled = std::make_shared<BitmapData>(nw, nh, picture->transparent(), 0xFF000000u);
    if (scaled->pixels().size() != std::size_t(nw) * std::size_t(nh)) return picture;
    render::readPixels(target, *scaled);
    if (!scaled->transparent())
        for (std::uint32_t& p : scaled->pixels()) p |= 0xFF000000u;
    scaled->touch();
    return scaled;
}

PictureLoader& PictureLoader::instance() {
    static PictureLoader loader;
    return loader;
}

PictureLoader::PictureLoader(Http& http) : http_(http) {}

PictureLoader::~PictureLoader() { cancelAll(); }

PictureLoader::Id PictureLoader::decode(Bytes bytes, Callback onDone) {
    const Id id = nextId_++;
    queue_.push_back(Job{id, nextSeq_++, std::move(bytes), {}, std::move(onDone)});
    return id;
}

PictureLoader::Id PictureLoader::loadFromUrl(const std::string& url, Callback onDone, Options options) {
    const Id id = nextId_++;
    // Http never calls back from inside get(), so the download is recorded before its answer.
    const RequestId request = http_.get(
        url,
        [this, id](const Response& response) {
            auto it = downloads_.find(id);
            if (it == downloads_.end()) return;
            Job job{id, nextSeq_++, {}, {}, std::move(it->second.callback)};
            downloads_.erase(it);
            if (response.ok())
                job.bytes.assign(response.body.begin(), response.body.end());
            else
                job.error = response.error;
            queue_.push_back(std::move(job));
        },
        options);
    downloads_[id] = Download{request, std::move(onDone)};
    return id;
}

bool PictureLoader::cancel(Id id) {
    if (auto it = downloads_.find(id); it != downloads_.end()) {
        Download dropped = std::move(it->second);
        downloads_.erase(it);
        http_.cancel(dropped.request);
        return true;
    }
    auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Job& j) { return j.id == id; });
    if (it == queue_.end()) return false;
    Job dropped = std::move(*it);
    queue_.erase(it);
    return true;
}

void PictureLoader::cancelAll() {
    // Empty the tables before anything is destroyed, so destructors that call back in see none.
    auto downloads = std::move(downloads_);
    downloads_.clear();
    auto queue = std::move(queue_);
    queue_.clear();
    for (auto& [id, download] : downloads) http_.cancel(download.request);
}

std::size_t PictureLoader::pending() const { return downloads_.size() + queue_.size(); }

void PictureLoader::poll() {
    if (polling_) return;
    polling_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{polling_};

    // Only the work queued before this poll; the queue is in sequence order.
    const std::uint64_t limit = nextSeq_;
    while (!queue_.empty() && queue_.front().seq < limit) {
        Job job = std::move(queue_.front());
        queue_.pop_front();
        std::shared_ptr<BitmapData> bitmap;
        std::string error = job.error;
        if (error.empty()) bitmap = decodePicture(job.bytes.data(), job.bytes.size(), &error);
        if (!bitmap) {
            if (error.empty()) error = "could not decode the picture";
            // The download's error or the codec's message: both may quote what came from outside.
            log(kLog, quoteOutside(error));
        }
        job.bytes = {};
        if (job.callback) guarded("[Picture] ", "a picture callback", [&] { job.callback(std::move(bitmap), error); });
    }
}

}  // namespace rt::net
