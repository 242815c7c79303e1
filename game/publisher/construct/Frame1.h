#pragma once
// One banner icon: a square picture of a promoted game shown as a button. A release over it reports
// "bannerClicked", sends the click report and opens the game's store address.
#include <memory>
#include <string>

#include "runtime/display/Sprite.h"
#include "runtime/net/Picture.h"

namespace game::publisher {

class Frame1 : public rt::Sprite {
public:
    // Use make(): the picture load needs the icon's own shared pointer.
    Frame1(std::string gameId, std::string icon, std::string campaignId, std::string market, int masterId,
           double size);
    // Makes the icon; its picture is asked for by startLoad(), when the banner may show it. The
    // device id is not kept: the click report asks for the current one.
    static std::shared_ptr<Frame1> make(const std::string& gameId, const std::string& icon,
                                        const std::string& udid, const std::string& campaignId,
                                        const std::string& market, int masterId, double size);

    const std::string& game_id() const { return gameId_; }
    const std::string& campaign_id() const { return campaignId_; }
    const std::string& market() const { return market_; }
    int masterId() const { return masterId_; }
    double size() const { return size_; }
    // The clip the picture goes into.
    const std::shared_ptr<rt::Sprite>& picture() const { return picture_; }
    // The picture that arrived, resized (version 1 sizes its thumbnails after they arrive).
    void resizePicture(double side);
    bool hasPicture() const { return picture_->numChildren() > 0; }

    // Starts loading the picture, once: a later call (after an arrival, a failure or a cancel) does
    // nothing. An icon without a picture name or service address is logged and never loads.
    void startLoad();
    // Cancels the load while it is under way: its picture never arrives.
    void cancelLoad();
    bool loadStarted() const { return loadStarted_; }

private:
    void released();
    std::string gameId_, icon_, campaignId_, market_;
    int masterId_;
    double size_;
    std::shared_ptr<rt::Sprite> picture_;
    bool loadStarted_ = false;
    rt::net::PictureLoader::Id load_ = 0;
};

using Frame1Ptr = std::shared_ptr<Frame1>;

}  // namespace game::publisher
