#pragma once
// A banner picture load: fetches a picture by address into a clip, sized as a background (780 x 300
// or 300 x 780) or as a square; tells the banner when an icon's picture has arrived. A failed load
// leaves the clip empty (logged), without retry. The returned id cancels the load through
// rt::net::PictureLoader::instance().cancel(); a cancelled load never calls back.
#include <memory>
#include <string>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/net/Picture.h"

namespace game::publisher {

class Frame1;

class LoadThumb {
public:
    // Pictures larger than this a side are refused.
    static constexpr int MAX_SIDE = 2048;
    static rt::net::PictureLoader::Id load(const std::string& address,
                                           const std::shared_ptr<rt::DisplayObjectContainer>& target,
                                           bool background = false, bool horizontal = false, double size = 192,
                                           const std::shared_ptr<Frame1>& icon = nullptr);
};

}  // namespace game::publisher
