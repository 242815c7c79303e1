#pragma once
// Pictures: PNG and JPEG bytes to rt::BitmapData and back.
//
// The loader decodes off the frame: decode() and loadFromUrl() only queue the work, a worker thread
// decodes it (and scales it to the size it is shown at, when the caller says), and poll() (the
// player's "answers" phase, after Http::poll) calls back, on the main thread, with what the worker
// has finished. Bad bytes give an error text, never a crash. The codecs are libpng and libjpeg-turbo.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/net/Http.h"

namespace rt::net {

using Bytes = std::vector<std::uint8_t>;

// Largest picture decoded or encoded: 8192 pixels a side and 16,777,216 pixels in all; a larger
// one is refused from its header, before any pixel memory is taken.
constexpr int kMaxPictureSide = 8192;
constexpr std::int64_t kMaxPicturePixels = 16777216;

// What a decode hands back: a picture over maxSide pixels a side (or the limits above) is refused
// from its header, and one larger than fitWidth x fitHeight comes back scaled down to fit, as
// fitPicture makes it (a JPEG is decoded at a reduced scale first when that is still large enough).
// A fit limit that is not positive keeps the picture as decoded. With cover set the picture is
// instead scaled down to the smallest size, each side rounded up, that covers fitWidth x fitHeight.
struct PictureShape {
    int maxSide = kMaxPictureSide;
    int fitWidth = 0, fitHeight = 0;
    bool cover = false;
};

class PictureWorker;

// Decodes PNG or JPEG bytes at once. On failure returns null and sets *error (when given).
// The image is "transparent" when the file has an alpha channel; pixels are 0xAARRGGBB,
// not premultiplied.
std::shared_ptr<BitmapData> decodePicture(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
// The same, in the given shape.
std::shared_ptr<BitmapData> decodePicture(const std::uint8_t* data, std::size_t size, const PictureShape& shape,
                                          std::string* error = nullptr);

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

    // Bytes waiting to be decoded, in all: a picture that would take the total over it while
    // others wait is refused (called back with an error) rather than kept.
    static constexpr std::size_t kMaxWaitingBytes = 64u << 20;
    // Pictures handed to the worker at a time; the rest wait here, as bytes.
    static constexpr std::size_t kWorkerSlots = 2;

    // The loader the game uses, fetching through Http::instance().
    static PictureLoader& instance();

    explicit PictureLoader(Http& http = Http::instance());
    // Cancels every outstanding load and decode without calling back.
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // Queues bytes for decoding in the given shape; a later poll() calls back. Bytes that show at
    // once that they are no picture, or one over the shape's limits (a PNG's header), are refused
    // without the worker, on the next poll. The id (never 0) can cancel it.
    Id decode(Bytes bytes, Callback onDone, PictureShape shape = {});
    // GETs the address, then decodes the answer in the given shape; a poll() after it arrives and
    // is decoded calls back. A failed request calls back with the request's error.
    Id loadFromUrl(const std::string& url, Callback onDone, Options options = {}, PictureShape shape = {});

    // The callback of a cancelled load is never called. False when the id is unknown or done.
    bool cancel(Id id);
    void cancelAll();
    // Loads and decodes not yet called back.
    std::size_t pending() const;
    // Pictures on the worker: being decoded or next in line (a cancelled one until it is done).
    std::size_t decoding() const { return atWorker_.size(); }

    // Hands the worker what waits, and calls back, in queue order, every load queued before this
    // call whose picture is decoded (or whose download failed), up to the first one that is not
    // ready yet; it never waits for the worker. Work queued by a callback is called back on a
    // later poll; a nested call does nothing.
    void poll();

    // Settled: each poll() first waits for the worker to finish what was queued before it, so a
    // picture queued in one frame is called back on the next, whatever the machine's speed. A
    // headless run on a virtual clock sets it so that it repeats itself frame for frame; a window
    // leaves it off, so that no frame waits for a decode.
    void setSettled(bool on) { settled_ = on; }
    bool settled() const { return settled_; }

private:
    enum class State { Waiting, Decoding, Done };
    struct Job {
        Id id = 0;
        std::uint64_t seq = 0;  // order of queueing; poll() stops at the first one queued after it began
        Bytes bytes;        // until handed to the worker
        PictureShape shape;
        Callback callback;
        State state = State::Waiting;
        std::size_t size = 0;  // the bytes counted against kMaxWaitingBytes until decoded
        std::shared_ptr<BitmapData> bitmap;
        std::string error;  // the download's or the decoder's error, or why the job was refused
    };
    struct Download {
        RequestId request;
        Callback callback;
        PictureShape shape;
    };
    void enqueue(Id id, Bytes bytes, PictureShape shape, std::string error, Callback callback);
    void collect();
    void feedWorker();
    Http& http_;
    Id nextId_ = 1;
    std::uint64_t nextSeq_ = 0;
    std::deque<Job> queue_;
    std::unordered_map<Id, Download> downloads_;
    std::size_t waitingBytes_ = 0;
    std::unordered_set<Id> atWorker_;
    std::unique_ptr<PictureWorker> worker_;
    bool polling_ = false;
    bool settled_ = false;
};

}  // namespace rt::net
