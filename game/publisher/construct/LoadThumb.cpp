#include "game/publisher/construct/LoadThumb.h"

#include "game/publisher/BannerState.h"
#include "game/publisher/VobRelix.h"
#include "game/publisher/construct/Frame1.h"
#include "runtime/core/Log.h"
#include "runtime/display/Bitmap.h"
#include "runtime/net/Picture.h"

namespace game::publisher {

void LoadThumb::load(const std::string& address, const std::shared_ptr<rt::DisplayObjectContainer>& target,
                     bool background, bool horizontal, double size, const std::shared_ptr<Frame1>& icon) {
    std::weak_ptr<rt::DisplayObjectContainer> weakTarget = target;
    std::weak_ptr<Frame1> weakIcon = icon;
    const bool notify = icon != nullptr;
    rt::net::PictureLoader::instance().loadFromUrl(
        address, [weakTarget, weakIcon, notify, background, horizontal, size](std::shared_ptr<rt::BitmapData> bmd,
                                                                              const std::string& error) {
            auto target = weakTarget.lock();
            if (!bmd || bmd->width() > MAX_SIDE || bmd->height() > MAX_SIDE) {
                rt::log("[VOBRELIX] ", "banner: a picture did not load (" + (error.empty() ? "too large" : rt::quoteOutside(error)) + ")");
                return;
            }
            if (notify)
                if (auto icon = weakIcon.lock()) VobRelix::banner().iconLoadedUpdBanner(icon);
            if (!target) return;
            auto picture = std::make_shared<rt::Bitmap>(bmd, true);
            picture->setName("picture");
            if (background) {
                picture->setWidth(horizontal ? 780 : 300);
                picture->setHeight(horizontal ? 300 : 780);
            } else {
                picture->setWidth(size);
                picture->setHeight(size);
            }
            target->addChild(picture);
        });
}

}  // namespace game::publisher
