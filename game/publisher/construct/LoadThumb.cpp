/*
 * Turns the display size into decode limits, starts the load and, on arrival, puts the sized
 * bitmap into a clip that the callback holds only weakly, so a load still running keeps neither
 * the clip nor the icon alive.
 */
#include "game/publisher/construct/LoadThumb.h"

#include <algorithm>
#include <cmath>

#include "game/publisher/BannerState.h"
#include "game/publisher/VobRelix.h"
#include "game/publisher/construct/Frame1.h"
#include "runtime/core/Log.h"
#include "runtime/display/Bitmap.h"
#include "runtime/net/Picture.h"

namespace game::publisher {

rt::net::PictureLoader::Id LoadThumb::load(const std::string& address,
                                           const std::shared_ptr<rt::DisplayObjectContainer>& target,
                                           bool background, bool horizontal, double size,
                                           const std::shared_ptr<Frame1>& icon) {
    std::weak_ptr<rt::DisplayObjectContainer> weakTarget = target;
    std::weak_ptr<Frame1> weakIcon = icon;
    const bool notify = icon != nullptr;
    // Shown at a fixed size: decoded off the frame and kept at no more than twice that (sharp
    // screens), not as sent; a picture over MAX_SIDE a side is refused from its header.
    const double shownW = background ? (horizontal ? 780 : 300) : size;
    const double shownH = background ? (horizontal ? 300 : 780) : size;
    // Twice the shown side, rounded up and capped at MAX_SIDE: 300 gives 600, 1500 gives 2048. A
    // size that is zero, negative or not finite gives MAX_SIDE, so the conversion to int always
    // gets a usable number.
    auto limit = [](double shown) {
        return std::isfinite(shown) && shown > 0 ? int(std::ceil(std::min(2 * shown, double(MAX_SIDE)))) : MAX_SIDE;
    };
    const rt::net::PictureShape shape{MAX_SIDE, limit(shownW), limit(shownH)};
    return rt::net::PictureLoader::instance().loadFromUrl(
        address,
        [weakTarget, weakIcon, notify, shownW, shownH](std::shared_ptr<rt::BitmapData> bmd, const std::string& error) {
            auto target = weakTarget.lock();
            if (!bmd || bmd->width() > MAX_SIDE || bmd->height() > MAX_SIDE) {
                rt::log("[VOBRELIX] ", "banner: a picture did not load (" + (error.empty() ? "too large" : rt::quoteOutside(error)) + ")");
                return;
            }
            // Comes before the clip is checked, so the banner hears of the icon's picture even
            // when the clip has gone; at this moment the picture is not yet in the clip.
            if (notify)
                if (auto icon = weakIcon.lock()) VobRelix::banner().iconLoadedUpdBanner(icon);
            if (!target) return;
            auto picture = std::make_shared<rt::Bitmap>(bmd, true);
            picture->setName("picture");
            picture->setWidth(shownW);
            picture->setHeight(shownH);
            target->addChild(picture);
        },
        {}, shape);
}

}  // namespace game::publisher
