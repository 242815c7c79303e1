/*
 * Builds a banner background as a sprite with a hidden sizing rectangle and a picture clip; the
 * constructor picks the picture's address from the answer, and make starts the load.
 */
#include "game/publisher/construct/Background.h"

#include "game/publisher/VobRelix.h"
#include "game/publisher/construct/LoadThumb.h"
#include "game/publisher/utils/Path.h"
#include "runtime/display/Shape.h"

namespace game::publisher {

Background::Background(const std::string& type, const rt::Value& answer) : horizontal_(type == "horizontal") {
    setName(horizontal_ ? "bgH" : "bgV");
    auto size = std::make_shared<rt::Shape>();
    size->graphics().beginFill(0xFFFFFF, 0);
    size->graphics().drawRect(0, 0, horizontal_ ? 780 : 300, horizontal_ ? 300 : 780);
    size->graphics().endFill();
    size->setVisible(false);
    addChild(size);
    picture_ = std::make_shared<rt::Sprite>();
    addChild(picture_);
    const char* field = horizontal_ ? "image_h" : "image_v";
    // A missing field or one that is not a string leaves the address empty, which make takes as
    // nothing to load.
    if (answer.is_object() && answer.contains(field) && answer[field].is_string())
        address_ = answer[field].get<std::string>();
}

std::shared_ptr<Background> Background::make(const std::string& type, const rt::Value& answer) {
    auto bg = std::make_shared<Background>(type, answer);
    // Without an address or a service base the background is still returned, with its picture clip
    // empty.
    if (!bg->address_.empty() && !VobRelix::vobrelixURL().empty())
        LoadThumb::load(Path::icon(bg->address_), bg->picture_, true, bg->horizontal_);
    return bg;
}

}  // namespace game::publisher
