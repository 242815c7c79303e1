#pragma once
// Pictures: PNG and JPEG bytes to rt::BitmapData and back.
//
// The loader decodes on a later frame: decode() and loadFromUrl() only queue the work, and poll()
// (the player's "answers" phase, after Http::poll) decodes what was queued before it began and calls
// back. Bad bytes give an error text, never a crash. Single threaded, like Http.
// The codecs are libpng and libjpeg-turbo.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/net/Http.h"

namespace rt::net {

using Bytes = std::vector<std::uint8_t>;

// Largest picture decoded or encoded: 8192 pixels a side and 16,777,216 pixels in all; a larger
// one is refused from its header, before any pixel memory is taken.
constexpr int kMaxPictureSide = 8192;
constexpr std::int64_t kMaxPicturePixels = 16777216;

// Decodes PNG or JPEG bytes at once. On failure returns null and sets *error (when given).
// The image is "transparent" when the file has an alpha channel; pixels are 0xAARRGGBB,
// not premultiplied.
std::shared_ptr<BitmapData> decodePicture(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);

// PNG of the image: RGBA when it is transparent, RGB otherwise. Empty for an empty or oversized image.
Bytes encodePNG(const BitmapData& image);
// Baseline JPEG of the image's colour (JPEG has no alpha: it is dropped, the colour values are
// written as stored). quality is clamped to 1..100. Empty for an empty or oversized image.
Bytes encodeJPEG(const BitmapData& image, int quality = 90);

// The picture made to fit within maxWidth x maxHeight, keeping its proportions: the same picture
// when it fits already (or a limit is not positive), otherwise a smoothly downscaled copy (Cairo's
// filtered scaling, edges padded so they do not fade), with the same transparency. Pictures from
// outside are kept at the size they are shown rather than the size they were sent.
std::shared_ptr<BitmapData> fitPicture(const std::shared_ptr<BitmapData>& picture, int maxWidth, int maxHeight);

class PictureLoader {
public:
    // On success bitmap is set and error empty; on failure bitmap is null and error says why.
    using Callback = std::function<void(std::shared_ptr<BitmapData> bitmap, const std::string& error)>;
    using Id = std::uint64_t;

    // The loader the game uses, fetching through Http::instance().
    static PictureLoader& instance();

    explicit PictureLoader(Http& http = Http::instance());
    // Cancels every outstanding load and decode without calling back.
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // Queues bytes for decoding on the next poll(). The id (never 0) can cancel it.
    Id decode(Bytes bytes, Callback onDone);
    // GETs the address, then decodes the answer on the poll() after it arrives. A failed request
    // calls back with the request's error.
    Id loadFromUrl(const std::string& url, Callback onDone, Options options = {});

    // The callback of a cancelled load is never called. False when the id is unknown or done.
    bool cancel(Id id);
    void cancelAll();
    // Loads and decodes not yet called back.
    std::size_t pending() const;

    // Decodes everything queued before this call and calls back in queue order. Work queued by
    // a callback waits for the next poll; a nested call does nothing.
    void poll();

private:
    struct Job {
        Id id;
        std::uint64_t seq;  // order of queueing; poll() stops at the first one queued after it began
        Bytes bytes;
        std::string error;  // set when the download failed: called back without decoding
        Callback callback;
    };
    struct Download {
        RequestId request;
        Callback callback;
    };

    Http& http_;
    Id nextId_ = 1;
    std::uint64_t nextSeq_ = 0;
    std::deque<Job> queue_;
    std::unordered_map<Id, Download> downloads_;
    bool polling_ = false;
};

}  // namespace rt::net
