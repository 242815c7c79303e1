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
#include "runtime/net/PictureWorker.h"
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

// Whether a picture of this size may be decoded (with the caller's side limit) or encoded.
bool withinLimits(long w, long h, int maxSide = kMaxPictureSide) {
    const long side = std::min(maxSide, kMaxPictureSide);
    return w > 0 && h > 0 && w <= side && h <= side && std::int64_t(w) * h <= kMaxPicturePixels;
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

// Decoded 8-bit rows of RGB (comp 3) or RGBA (comp 4): the file's size, and the size the rows
// have (smaller for a JPEG decoded at a reduced scale).
struct Rows {
    long fileW = 0, fileH = 0;
    int w = 0, h = 0;
    int comp = 3;
    std::vector<unsigned char> data;
};

// --- PNG through libpng's simplified interface (its errors come back as a message, not a jump) ---

bool decodePng(const std::uint8_t* data, std::size_t size, int maxSide, Rows& out, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        setError(error, std::string("corrupt PNG (") + png.message + ")");
        return false;
    }
    struct Free {
        png_image& png;
        ~Free() { png_image_free(&png); }
    } free{png};
    if (!withinLimits(long(png.width), long(png.height), maxSide)) {
        setError(error, tooLarge(long(png.width), long(png.height)));
        return false;
    }
    // A file with an alpha channel (or a transparent colour) gives a transparent image.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    out.comp = alpha ? 4 : 3;
    out.fileW = out.w = int(png.width);
    out.fileH = out.h = int(png.height);
    out.data.resize(std::size_t(png.width) * png.height * std::size_t(out.comp));
    if (!png_image_finish_read(&png, nullptr, out.data.data(), 0, nullptr)) {
        setError(error, std::string("could not decode the PNG (") + png.message + ")");
        return false;
    }
    return true;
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

// The eighths (1, 2, 4 or 8) the decoder scales a w x h JPEG by so that it still covers the size
// it is made to fit (the fast reduced inverse DCTs); 8 when no fit is asked for.
unsigned jpegEighths(long w, long h, const PictureShape& shape) {
    if (shape.fitWidth <= 0 || shape.fitHeight <= 0) return 8;
    const double fw = double(shape.fitWidth) / double(w), fh = double(shape.fitHeight) / double(h);
    const double f = shape.cover ? std::max(fw, fh) : std::min(fw, fh);
    for (unsigned m : {1u, 2u, 4u})
        if (double(m) / 8.0 >= f) return m;
    return 8;
}

// Only plain data lives across the jumps below (no C++ objects are made between setjmp and a
// jump), so a jump out of the library skips no destructor.
bool decodeJpegInto(const std::uint8_t* data, std::size_t size, const PictureShape& shape, jpeg_decompress_struct& info,
                    JpegErrors& errors, jpeg_progress_mgr& progress, Rows& out) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&info);
    info.progress = &progress;  // after the create, which clears everything but the error handler
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    out.fileW = long(info.image_width);
    out.fileH = long(info.image_height);
    if (!withinLimits(out.fileW, out.fileH, shape.maxSide)) return false;
    info.out_color_space = JCS_RGB;
    info.scale_num = jpegEighths(out.fileW, out.fileH, shape);
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width == 0 || info.output_height == 0 ||
        long(info.output_width) > out.fileW || long(info.output_height) > out.fileH)
        return false;
    out.w = int(info.output_width);
    out.h = int(info.output_height);
    out.comp = 3;
    out.data.resize(std::size_t(out.w) * std::size_t(out.h) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data.data() + std::size_t(info.output_scanline) * std::size_t(out.w) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool decodeJpeg(const std::uint8_t* data, std::size_t size, const PictureShape& shape, Rows& out, std::string* error) {
    jpeg_decompress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpegFail;
    errors.mgr.emit_message = jpegMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = jpegProgress;
    const bool ok = decodeJpegInto(data, size, shape, info, errors, progress, out);
    jpeg_destroy_decompress(&info);
    if (!ok) {
        if (errors.message[0])
            setError(error, std::string("corrupt JPEG (") + errors.message + ")");
        else
            setError(error, tooLarge(out.fileW, out.fileH));
    }
    return ok;
}

// --- scaling down ---

// The size a w x h picture is made to fit maxWidth x maxHeight at, keeping its proportions; its
// own size when it fits already or a limit is not positive.
std::pair<int, int> fittedSize(int w, int h, int maxWidth, int maxHeight) {
    if (maxWidth <= 0 || maxHeight <= 0 || (w <= maxWidth && h <= maxHeight)) return {w, h};
    const double f = std::min(double(maxWidth) / w, double(maxHeight) / h);
    return {std::clamp(int(std::lround(w * f)), 1, maxWidth), std::clamp(int(std::lround(h * f)), 1, maxHeight)};
}

std::uint32_t premultiplied(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    auto m = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (m(r) << 16) | (m(g) << 8) | m(b);
}

// A premultiplied surface of the rows; null when its memory could not be had.
cairo_surface_t* surfaceOf(const Rows& rows) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rows.w, rows.h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* base = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* p = rows.data.data();
    for (int y = 0; y < rows.h; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(base + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < rows.w; ++x, p += rows.comp)
            out[x] = premultiplied(rows.comp == 4 ? p[3] : 0xFFu, p[0], p[1], p[2]);
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// The premultiplied source (w x h) scaled smoothly to nw x nh (Cairo's filtered scaling, edges
// padded so they do not fade), as a new image; null when memory could not be had.
std::shared_ptr<BitmapData> scaledImage(cairo_surface_t* source, int w, int h, int nw, int nh, bool transparent) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nw, nh);
    struct Free {
        cairo_surface_t* s;
        ~Free() { cairo_surface_destroy(s); }
    } release{target};
    if (cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) return nullptr;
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

    auto scaled = std::make_shared<BitmapData>(nw, nh, transparent, 0xFF000000u);
    if (scaled->pixels().size() != std::size_t(nw) * std::size_t(nh)) return nullptr;
    render::readPixels(target, *scaled);
    if (!transparent)
        for (std::uint32_t& p : scaled->pixels()) p |= 0xFF000000u;
    scaled->touch();
    return scaled;
}

// The size a w x h picture is scaled down to so that it just covers coverWidth x coverHeight,
// keeping its proportions; its own size when it is no larger or a limit is not positive.
std::pair<int, int> coveringSize(int w, int h, int coverWidth, int coverHeight) {
    if (coverWidth <= 0 || coverHeight <= 0) return {w, h};
    const double f = std::max(double(coverWidth) / w, double(coverHeight) / h);
    if (f >= 1) return {w, h};
    return {std::clamp(int(std::ceil(w * f)), 1, w), std::clamp(int(std::ceil(h * f)), 1, h)};
}

// Why bytes cannot be a picture of the shape, from their first bytes alone (no signature, or a PNG
// header over the limits), as decodePicture would say it; empty when only decoding can tell.
std::string refusalAtSight(const Bytes& bytes, const PictureShape& shape) {
    if (bytes.empty()) return "no picture data";
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return "picture data too large";
    const std::uint8_t* d = bytes.data();
    if (bytes.size() >= 8 && png_sig_cmp(d, 0, 8) == 0) {
        // The first chunk is the header: its length, "IHDR", the width and the height.
        if (bytes.size() < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return {};
        auto be32 = [d](int at) {
            return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) | (std::uint32_t(d[at + 2]) << 8) |
                   std::uint32_t(d[at + 3]);
        };
        const std::uint32_t w = be32(16), h = be32(20);
        if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return {};  // libpng refuses these as corrupt
        if (!withinLimits(long(w), long(h), shape.maxSide)) return tooLarge(long(w), long(h));
        return {};
    }
    if (bytes.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return {};
    return "not a PNG or JPEG picture";
}

// The decoded rows as an image of the shape's size (of the file's size).
std::shared_ptr<BitmapData> shapedImage(Rows& rows, const PictureShape& shape, std::string* error) {
    const int w = int(rows.fileW), h = int(rows.fileH);
    const auto [nw, nh] = shape.cover ? coveringSize(w, h, shape.fitWidth, shape.fitHeight)
                                      : fittedSize(w, h, shape.fitWidth, shape.fitHeight);
    const bool alpha = rows.comp == 4;
    if (nw == rows.w && nh == rows.h) {
        auto image = newImage(rows.w, rows.h, alpha, error);
        if (image) fromChannels(*image, rows.data.data(), rows.comp);
        return image;
    }
    cairo_surface_t* source = surfaceOf(rows);
    rows.data = {};
    if (!source) {
        setError(error, "could not allocate the picture");
        return nullptr;
    }
    auto image = scaledImage(source, rows.w, rows.h, nw, nh, alpha);
    cairo_surface_destroy(source);
    if (!image) setError(error, "could not scale the picture");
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
    return decodePicture(data, size, PictureShape{}, error);
}

std::shared_ptr<BitmapData> decodePicture(const std::uint8_t* data, std::size_t size, const PictureShape& shape,
                                          std::string* error) {
    if (!data || size == 0) {
        setError(error, "no picture data");
        return nullptr;
    }
    if (size > static_cast<std::size_t>(INT_MAX)) {
        setError(error, "picture data too large");
        return nullptr;
    }
    Rows rows;
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) {
        if (!decodePng(data, size, shape.maxSide, rows, error)) return nullptr;
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        if (!decodeJpeg(data, size, shape, rows, error)) return nullptr;
    } else {
        setError(error, "not a PNG or JPEG picture");
        return nullptr;
    }
    return shapedImage(rows, shape, error);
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
    if (!picture) return picture;
    const int w = picture->width(), h = picture->height();
    const auto [nw, nh] = fittedSize(w, h, maxWidth, maxHeight);
    if ((nw == w && nh == h) || !encodable(*picture)) return picture;
    cairo_surface_t* source = render::premultipliedCopy(*picture);
    auto scaled = source ? scaledImage(source, w, h, nw, nh, picture->transparent()) : nullptr;
    if (source) cairo_surface_destroy(source);
    if (!scaled) {
        log(kLog, "could not scale a picture (" + std::to_string(w) + " x " + std::to_string(h) + ")");
        return picture;
    }
    return scaled;
}

PictureLoader& PictureLoader::instance() {
    static PictureLoader loader;
    return loader;
}

PictureLoader::PictureLoader(Http& http) : http_(http), worker_(std::make_unique<PictureWorker>()) {}

PictureLoader::~PictureLoader() {
    cancelAll();
    // The worker finishes the picture under way and stops.
    worker_.reset();
}

void PictureLoader::enqueue(Id id, Bytes bytes, PictureShape shape, std::string error, Callback callback) {
    Job job;
    job.id = id;
    job.seq = nextSeq_++;
    job.bytes = std::move(bytes);
    job.shape = shape;
    job.callback = std::move(callback);
    job.error = std::move(error);
    // Bytes that show at once that they are no picture (or one too large) are refused here, without
    // the worker, and called back on the next poll.
    if (job.error.empty()) job.error = refusalAtSight(job.bytes, job.shape);
    if (!job.error.empty()) {
        job.state = State::Done;
        job.bytes = {};
    } else if (waitingBytes_ > 0 && job.bytes.size() > kMaxWaitingBytes - std::min(waitingBytes_, kMaxWaitingBytes)) {
        // Many large pictures at once (a hostile list): this one is refused rather than kept.
        job.state = State::Done;
        job.error = "too many pictures waiting to be decoded (" + std::to_string(waitingBytes_ + job.bytes.size()) +
                    " bytes)";
        job.bytes = {};
    } else {
        job.size = job.bytes.size();
        waitingBytes_ += job.size;
    }
    queue_.push_back(std::move(job));
}

PictureLoader::Id PictureLoader::decode(Bytes bytes, Callback onDone, PictureShape shape) {
    const Id id = nextId_++;
    enqueue(id, std::move(bytes), shape, {}, std::move(onDone));
    feedWorker();
    return id;
}

PictureLoader::Id PictureLoader::loadFromUrl(const std::string& url, Callback onDone, Options options,
                                             PictureShape shape) {
    const Id id = nextId_++;
    // Http never calls back from inside get(), so the download is recorded before its answer.
    const RequestId request = http_.get(
        url,
        [this, id](const Response& response) {
            auto it = downloads_.find(id);
            if (it == downloads_.end()) return;
            Download download = std::move(it->second);
            downloads_.erase(it);
            if (response.ok())
                enqueue(id, Bytes(response.body.begin(), response.body.end()), download.shape, {},
                        std::move(download.callback));
            else
                enqueue(id, {}, download.shape, response.error.empty() ? "could not load the picture" : response.error,
                        std::move(download.callback));
            feedWorker();
        },
        options);
    downloads_[id] = Download{request, std::move(onDone), shape};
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
    if (dropped.state == State::Decoding && worker_->withdraw(id)) atWorker_.erase(id);
    // A picture under way stays on the worker (and in atWorker_) until it is done; its result is
    // then dropped.
    if (dropped.state != State::Done) waitingBytes_ -= dropped.size;
    return true;
}

void PictureLoader::cancelAll() {
    // Empty the tables before anything is destroyed, so destructors that call back in see none.
    auto downloads = std::move(downloads_);
    downloads_.clear();
    auto queue = std::move(queue_);
    queue_.clear();
    for (const Job& job : queue)
        if (job.state == State::Decoding && worker_ && worker_->withdraw(job.id)) atWorker_.erase(job.id);
    waitingBytes_ = 0;
    for (auto& [id, download] : downloads) http_.cancel(download.request);
}

std::size_t PictureLoader::pending() const { return downloads_.size() + queue_.size(); }

// Takes the worker's finished pictures into their jobs; a cancelled job's picture is dropped.
void PictureLoader::collect() {
    for (auto& result : worker_->take()) {
        atWorker_.erase(result.id);
        auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.id == result.id; });
        if (it == queue_.end() || it->state != State::Decoding) continue;
        it->state = State::Done;
        waitingBytes_ -= it->size;
        it->size = 0;
        it->bitmap = std::move(result.bitmap);
        it->error = std::move(result.error);
    }
}

// Hands the worker the waiting jobs in queue order, as many as it has slots for.
void PictureLoader::feedWorker() {
    for (Job& job : queue_) {
        if (atWorker_.size() >= kWorkerSlots) return;
        if (job.state != State::Waiting) continue;
        job.state = State::Decoding;
        atWorker_.insert(job.id);
        worker_->submit(PictureWorker::Task{job.id, std::move(job.bytes), job.shape});
        job.bytes = {};
    }
}

void PictureLoader::poll() {
    if (polling_) return;
    polling_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{polling_};

    collect();
    feedWorker();
    // Only the work queued before this poll; the queue is in sequence order.
    const std::uint64_t limit = nextSeq_;
    if (settled_) {
        auto unfinished = [&] {
            return std::any_of(queue_.begin(), queue_.end(),
                               [&](const Job& j) { return j.seq < limit && j.state != State::Done; });
        };
        while (unfinished()) {
            worker_->waitIdle();
            collect();
            feedWorker();
        }
    }
    while (!queue_.empty() && queue_.front().seq < limit && queue_.front().state == State::Done) {
        Job job = std::move(queue_.front());
        queue_.pop_front();
        if (!job.bitmap) {
            if (job.error.empty()) job.error = "could not decode the picture";
            // The download's error or the codec's message: both may quote what came from outside.
            log(kLog, quoteOutside(job.error));
        }
        if (job.callback)
            guarded("[Picture] ", "a picture callback", [&] { job.callback(std::move(job.bitmap), job.error); });
    }
    feedWorker();
}

}  // namespace rt::net
