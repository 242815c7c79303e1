/*
 * Feeds one full-screen advertisement from two sources: text saved by an earlier run, read in the
 * constructor, and later answers passed to newGamesListFromServer. Both must pass holdsGames, so
 * data_ is either null or an object with a non-empty games array. The view holds the display side
 * and gets a reference to this object; it is redrawn once at construction and again after new data
 * unless the caller postpones that.
 */
#include "game/publisher/InterstitialAds.h"

#include "game/publisher/VobRelix.h"
#include "game/publisher/construct/InterstitialTemplate.h"
#include "game/publisher/utils/StorageRight.h"
#include "runtime/core/Log.h"
#include "runtime/device/Capabilities.h"
#include "runtime/storage/LengthPrefixed.h"

namespace game::publisher {
namespace {

constexpr const char* kLog = "[VOBRELIX] ";

bool holdsGames(const rt::Value& data) {
    return data.is_object() && data.contains("games") && data["games"].is_array() && !data["games"].empty();
}

}  // namespace

// The order of steps matters. The empty support file is a write probe whose result picks the
// folder for both the picture cache and the saved data, so it runs before PicLoader is built and
// before anything is read. The saved data is in place before the first redraw.
InterstitialAds::InterstitialAds(std::string gameKey, ClickFunction click, const rt::Stage* stage)
    : gameKey_(std::move(gameKey)) {
    if (storageAllowed())
        externalWrite_ = rt::storage::writeBytes(rt::storage::Folder::Documents, std::string(VobRelix::STORAGE_DIRECTORY) + "/interstitialAds/support.tss", {});
    pic_ = std::make_unique<PicLoader>(externalWrite_);
    if (!stage)
        if (auto holder = VobRelix::STAGE()) stage = holder->stage();
    if (stage)
        screenRatio_ = interstitial::screenRatio(rt::device::screenResolutionX(), rt::device::screenResolutionY(),
                                                 stage->stageWidth(), stage->stageHeight());
    view_ = std::make_unique<InterstitialView>(*this, std::move(click));
    if (storageAllowed() && rt::storage::exists(folder(), dataFile())) {
        auto text = rt::storage::readUTFFile(folder(), dataFile());
        if (text && !text->empty()) {
            // The parse is asked not to throw, so damaged text ends at the holdsGames test and
            // data_ stays null.
            rt::Value parsed = rt::Value::parse(*text, nullptr, false);
            if (holdsGames(parsed)) data_ = std::move(parsed);
            else rt::log(kLog, "interstitial: the saved data is not readable; ignored");
        }
    }
    view_->redraw();
}

InterstitialAds::~InterstitialAds() = default;

rt::storage::Folder InterstitialAds::folder() const {
    return externalWrite_ ? rt::storage::Folder::Documents : rt::storage::Folder::App;
}

void InterstitialAds::newGamesListFromServer(const rt::Value& data, bool redraw) {
    if (!holdsGames(data)) {
        rt::log(kLog, "interstitial: data without games refused; the former data stays");
        return;
    }
    view_->redrawed = false;
    data_ = data;
    if (storageAllowed()) {
        // Saving comes after data_ is replaced, so a text that is too long or cannot be written
        // still serves this run.
        const std::string text = data_.dump();
        if (text.size() > rt::storage::kMaxUTFBytes)
            rt::log(kLog, "interstitial: the data is " + std::to_string(text.size()) +
                              " bytes, more than a saved text holds; kept in memory only");
        else if (!rt::storage::writeUTFFile(folder(), dataFile(), text))
            rt::log(kLog, "interstitial: the data could not be saved");
    }
    if (redraw) view_->redraw();
}

void InterstitialAds::show(const std::shared_ptr<rt::DisplayObject>& clip, double delayMs) {
    // Counted before the stage test, so a request for a clip that is off the stage adds to the
    // count too.
    if (hasData()) ++showCount_;
    auto* stage = clip ? clip->stage() : nullptr;
    if (!stage) {
        rt::log(kLog, "interstitial: the clip is not on a stage; nothing shown");
        return;
    }
    view_->show(std::static_pointer_cast<rt::Stage>(stage->self()), delayMs);
}

bool InterstitialAds::hide() {
    const bool was = view_->visible();
    view_->setVisible(false);
    return was;
}

}  // namespace game::publisher
