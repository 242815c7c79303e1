#pragma once
// The publisher's own full-screen advertisement for one promoted game.
//
// First version: keeps the data it is handed (DATA) and whether a showing was asked for; it draws
// nothing yet.
#include <functional>
#include <memory>
#include <string>

#include "runtime/core/Value.h"

namespace rt {
class DisplayObject;
}

namespace game::publisher {

class InterstitialAds {
public:
    // Called with the game on screen when its picture is pressed (null when there is none).
    using ClickFunction = std::function<void(const rt::Value& game)>;

    InterstitialAds(std::string gameKey, ClickFunction onClick);

    // The interstitial data ({"games": [...], "frame_template": {...}}), null while it holds none.
    const rt::Value& DATA() const { return data_; }
    // Takes new data from the service: null data, or data without a non-empty "games" list, is
    // logged and changes nothing. redraw lays it out at once.
    void newGamesListFromServer(const rt::Value& data, bool redraw = true);
    // Shows the interstitial over the clip's stage after delayMs, when it holds data.
    void show(const std::shared_ptr<rt::DisplayObject>& clip, double delayMs);
    // Takes it off the screen at once; whether it was on screen.
    bool hide();

    // For tests: how many showings were asked for while holding data.
    int showCount() const { return showCount_; }

private:
    std::string gameKey_;
    ClickFunction onClick_;
    rt::Value data_;
    int showCount_ = 0;
};

}  // namespace game::publisher
