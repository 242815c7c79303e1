#include "runtime/net/Picture.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "runtime/core/Log.h"

// stb_image and stb_image_write come from Debian's libstb (link -lstb). Before the decoder sees
// any bytes we recognise the format ourselves and read the picture's size, so only stb's PNG and
// JPEG decoders are ever reached and an oversized picture is refused before memory is taken.
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace rt::net {
namespace {

constexpr std::string_view kLog = "[Picture] ";

std::string failure(const char* what) {
    const char* reason = stbi_failure_reason();
    std::string text(what);
    if (reason && *reason) text += std::string(" (") + reason + ")";
    return text;
}

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Whether a picture of this size may be decoded or encoded.
bool withinLimits(long w, long h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && std::int64_t(w) * h <= kMaxPicturePixels;
}

// Whether an image may be handed to the encoders: not empty, within the picture limits (which
// also keeps stb's int arithmetic far from overflow) and with all its pixels present.
bool encodable(const BitmapData& image) {
    return withinLimits(image.width(), image.height()) &&
           image.pixels().size() == std::size_t(image.width()) * std::size_t(image.height());
}

// The pixels as 8-bit RGB or RGBA rows, the layout stb_image_write takes.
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

// What the header says about a picture, before stb decodes it.
struct Header {
    long width = 0, height = 0;
    std::string problem;  // set when the bytes must not reach the decoder
};

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// PNG: the signature, then the IHDR chunk (only CgBI chunks of Apple's variant may come first,
// as stb accepts) with the size.
Header readPngHeader(const std::uint8_t* data, std::size_t size) {
    Header h;
    std::size_t at = 8;
    while (at + 16 <= size && std::memcmp(data + at + 4, "CgBI", 4) == 0) at += 12 + std::size_t(be32(data + at));
    if (at + 16 > size || std::memcmp(data + at + 4, "IHDR", 4) != 0 || be32(data + at) != 13) {
        h.problem = "corrupt PNG (no image header)";
        return h;
    }
    h.width = long(std::min<std::uint32_t>(be32(data + at + 8), 0x7FFFFFFF));
    h.height = long(std::min<std::uint32_t>(be32(data + at + 12), 0x7FFFFFFF));
    return h;
}

// JPEG: walks the segments the way stb's decoder reads them (a segment is 0xFF, a marker byte and,
// for most markers, a 16-bit length; between segments and inside entropy-coded data only 0xFF
// followed by a marker counts), to read the frame size and to check every Huffman table (DHT).
// This stb release trusts a table's code counts: more than 256 codes in all overflow its tables,
// so such a file is refused here. Anything else the decoder would refuse is refused here as well.
Header readJpegHeader(const std::uint8_t* data, std::size_t size, std::size_t start) {
    Header h;
    // Past the end the decoder reads zeros; so does this walk.
    auto at = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0u; };
    bool frame = false;
    std::size_t i = start;
    while (i < size) {
        if (data[i] != 0xFF) {
            ++i;
            continue;
        }
        while (i < size && data[i] == 0xFF) ++i;  // fill bytes
        if (i >= size) break;
        const unsigned marker = data[i++];
        // Stuffed zero, TEM and restart markers carry no length.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9) break;  // end of image
        const std::size_t length = (at(i) << 8) | at(i + 1);
        if (length < 2) {
            h.problem = "corrupt JPEG (bad segment length)";
            return h;
        }
        if (!frame && (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)) {
            frame = true;
            h.height = long((at(i + 3) << 8) | at(i + 4));
            h.width = long((at(i + 5) << 8) | at(i + 6));
        } else if (marker == 0xC4) {
            // Tables of a class/id byte, 16 code counts and the symbols, until the segment's length
            // is used up; the decoder reads on past the segment if the counts say so, as here.
            long left = long(length) - 2;
            std::size_t p = i + 2;
            while (left > 0) {
                const unsigned classAndId = at(p++);
                unsigned codes = 0;
                for (int k = 0; k < 16; ++k) codes += at(p++);
                if ((classAndId >> 4) > 1 || (classAndId & 15) > 3 || codes > 256) {
                    h.problem = "corrupt JPEG (bad Huffman table)";
                    return h;
                }
                p += codes;
                left -= 17 + long(codes);
            }
            if (left != 0) {
                h.problem = "corrupt JPEG (bad Huffman table)";
                return h;
            }
        }
        i += length;
    }
    if (!frame) h.problem = "corrupt JPEG (no frame header)";
    return h;
}

Header readHeader(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t pngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (size >= 8 && std::memcmp(data, pngSignature, 8) == 0) return readPngHeader(data, size);
    // stb takes 0xFF, any number of 0xFF fill bytes, then 0xD8 as the start of a JPEG.
    if (size >= 2 && data[0] == 0xFF) {
        std::size_t i = 1;
        while (i < size && data[i] == 0xFF) ++i;
        if (i < size && data[i] == 0xD8) return readJpegHeader(data, size, i + 1);
    }
    Header h;
    h.problem = "not a PNG or JPEG picture";
    return h;
}

void appendBytes(void* context, void* data, int size) {
    if (size <= 0) return;
    auto* out = static_cast<Bytes*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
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
    const Header header = readHeader(data, size);
    if (!header.problem.empty()) {
        setError(error, header.problem);
        return nullptr;
    }
    if (!withinLimits(header.width, header.height)) {
        setError(error, "picture too large or empty (" + std::to_string(header.width) + " x " +
                            std::to_string(header.height) + ")");
        return nullptr;
    }
    const int length = static_cast<int>(size);
    int w = 0, h = 0, comp = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba(stbi_load_from_memory(data, length, &w, &h, &comp, 4),
                                                   stbi_image_free);
    if (!rgba) {
        setError(error, failure("could not decode the picture"));
        return nullptr;
    }
    if (w != header.width || h != header.height) {
        setError(error, "could not decode the picture (unexpected size)");
        return nullptr;
    }
    // Grey + alpha and RGBA files have transparency; the others are opaque.
    const bool hasAlpha = comp == 2 || comp == 4;
    auto image = std::make_shared<BitmapData>(w, h, hasAlpha, 0xFF000000u);
    auto& pixels = image->pixels();
    if (pixels.size() != std::size_t(w) * std::size_t(h)) {
        setError(error, "could not allocate the picture");
        return nullptr;
    }
    const stbi_uc* p = rgba.get();
    for (std::uint32_t& out : pixels) {
        const std::uint32_t a = hasAlpha ? p[3] : 0xFFu;
        out = (a << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | std::uint32_t(p[2]);
        p += 4;
    }
    image->touch();
    return image;
}

Bytes encodePNG(const BitmapData& image) {
    Bytes out;
    if (!encodable(image)) return out;
    const int comp = image.transparent() ? 4 : 3;
    const auto rows = channels(image, comp);
    if (!stbi_write_png_to_func(appendBytes, &out, image.width(), image.height(), comp, rows.data(),
                                image.width() * comp))
        out.clear();
    return out;
}

Bytes encodeJPEG(const BitmapData& image, int quality) {
    Bytes out;
    if (!encodable(image)) return out;
    const auto rows = channels(image, 3);
    if (!stbi_write_jpg_to_func(appendBytes, &out, image.width(), image.height(), 3, rows.data(),
                                std::clamp(quality, 1, 100)))
        out.clear();
    return out;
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
            log(kLog, error);
        }
        job.bytes = {};
        if (job.callback) job.callback(std::move(bitmap), error);
    }
}

}  // namespace rt::net
