/*
 * Draws one square button and fills it with a picture on demand. The constructor puts a
 * transparent square into an inner clip and listens for the release on the icon itself;
 * startLoad() then asks the loader to place the picture in that clip. The load id kept from that
 * call is what cancelLoad() hands back. A release runs the same three steps whether or not the
 * picture has arrived.
 */
#include "game/publisher/construct/Frame1.h"

#include "game/publisher/VobRelix.h"
#include "game/publisher/construct/LoadThumb.h"
#include "game/publisher/utils/Path.h"
#include "game/publisher/utils/Requests.h"
#include "runtime/core/Log.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/display/InputEvents.h"

namespace game::publisher {

Frame1::Frame1(std::string gameId, std::string icon, std::string campaignId, std::string market, int masterId,
               double size)
    : gameId_(std::move(gameId)),
      icon_(std::move(icon)),
      campaignId_(std::move(campaignId)),
      market_(std::move(market)),
      masterId_(masterId),
      size_(size) {
    setName("icon" + gameId_);
    picture_ = std::make_shared<rt::Sprite>();
    picture_->setName("pic");
    picture_->setButtonMode(true);
    picture_->setMouseChildren(false);
    // The square takes the pointer before its picture arrives.
    picture_->graphics().beginFill(0xFFFFFF, 0);
    picture_->graphics().drawRect(0, 0, size_, size_);
    picture_->graphics().endFill();
    addChild(picture_);
    addEventListener(rt::MouseEvent::MOUSE_UP, [this](rt::Event&) { released(); });
}

std::shared_ptr<Frame1> Frame1::make(const std::string& gameId, const std::string& icon, const std::string&,
                                     const std::string& campaignId, const std::string& market, int masterId,
                                     double size) {
    return std::make_shared<Frame1>(gameId, icon, campaignId, market, masterId, size);
}

void Frame1::startLoad() {
    if (loadStarted_) return;
    // Set before the address check, so an icon without an address is logged once and later calls
    // stay silent.
    loadStarted_ = true;
    if (icon_.empty() || VobRelix::vobrelixURL().empty()) {
        rt::log("[VOBRELIX] ", "banner: an icon without a picture address");
        return;
    }
    auto me = std::static_pointer_cast<Frame1>(self());
    load_ = LoadThumb::load(Path::icon(icon_), picture_, false, false, size_, me);
}

void Frame1::cancelLoad() {
    // An id of a load that has ended is unknown to the loader, and the cancel does nothing.
    if (load_ != 0) rt::net::PictureLoader::instance().cancel(load_);
    load_ = 0;
}

// The old square is cleared first, or a larger one would go on taking the pointer outside the new
// side. Children are stretched to the square whatever their proportions, and size_ keeps its first
// value.
void Frame1::resizePicture(double side) {
    picture_->graphics().clear();
    picture_->graphics().beginFill(0xFFFFFF, 0);
    picture_->graphics().drawRect(0, 0, side, side);
    picture_->graphics().endFill();
    for (const auto& child : picture_->children()) {
        child->setWidth(side);
        child->setHeight(side);
    }
}

void Frame1::released() {
    VobRelix::DISPACHER().dispatchEvent(rt::Event(VobRelix::BANNER_CLICKED));
    // The campaign id is kept as text and becomes a whole number just for this report.
    requests::bannerClick(gameId_, rt::toInt(rt::Value(campaignId_)), masterId_);
    rt::device::openUrl(market_);
}

}  // namespace game::publisher
