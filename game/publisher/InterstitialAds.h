#pragma once
// The publisher's own full-screen advertisement for one promoted game: it holds the data (the last
// received, or the last saved in "data.jst"), the screen ratio and the picture cache, and shows the
// interstitial view over a stage.
#include <functional>
#include <memory>
#include <string>

#include "game/publisher/PicLoader.h"
#include "game/publisher/construct/InterstitialView.h"
#include "runtime/core/Value.h"
#include "runtime/storage/Folders.h"

namespace game::publisher {

class InterstitialAds {
public:
    static constexpr int DEFAULT_MC_WIDTH = 1280;
    static constexpr int DEFAULT_MC_HEIGHT = 960;
    // Called with the game on screen when its picture is pressed.
    using ClickFunction = InterstitialView::Click;

    // stage: where the screen ratio is read (the device's full screen against the stage's size);
    // without one the facade's holder's stage, and without that the ratio stays 100.
    InterstitialAds(std::string gameKey, ClickFunction onClick, const rt::Stage* stage = nullptr);
    ~InterstitialAds();
    InterstitialAds(const InterstitialAds&) = delete;
    InterstitialAds& operator=(const InterstitialAds&) = delete;

    // Takes new data (refused with a debug line when it holds no games), saves it with the storage
    // right and, with redraw, lays it out at once; otherwise at the end of the current showing.
    void newGamesListFromServer(const rt::Value& data, bool redraw = true);
    // Shows the interstitial over the clip's stage after the delay (only while it holds data).
    void show(const std::shared_ptr<rt::DisplayObject>& clip, double delayMs);
    // Takes it off the screen at once; whether it was on screen.
    bool hide();

    // Null while it holds no data.
    const rt::Value& DATA() const { return data_; }
    bool hasData() const { return !data_.is_null(); }
    int screenRatio() const { return screenRatio_; }
    void setScreenRatio(int ratio) { screenRatio_ = ratio; }
    PicLoader& PIC() { return *pic_; }
    // How many showings were asked for while holding data.
    int showCount() const { return showCount_; }
    InterstitialView& view() { return *view_; }
    bool externalWrite() const { return externalWrite_; }
    rt::storage::Folder folder() const;
    static std::string dataFile() { return "orvandi/interstitialAds/data.jst"; }

private:
    std::string gameKey_;
    bool externalWrite_ = false;
    int screenRatio_ = 100;
    rt::Value data_;
    int showCount_ = 0;
    std::unique_ptr<PicLoader> pic_;
    std::unique_ptr<InterstitialView> view_;
};

}  // namespace game::publisher
