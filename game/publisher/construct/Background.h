#pragma once
// A version-1 banner background: a hidden rectangle of its nominal size (780 x 300 horizontal,
// 300 x 780 otherwise) and a clip its picture loads into at that size.
#include <memory>
#include <string>

#include "runtime/core/Value.h"
#include "runtime/display/Sprite.h"

namespace game::publisher {

class Background : public rt::Sprite {
public:
    // From the authentication answer's image_h ("horizontal") or image_v (any other type).
    Background(const std::string& type, const rt::Value& answer);
    static std::shared_ptr<Background> make(const std::string& type, const rt::Value& answer);
    const std::shared_ptr<rt::Sprite>& picture() const { return picture_; }

private:
    bool horizontal_;
    std::string address_;
    std::shared_ptr<rt::Sprite> picture_;
};

}  // namespace game::publisher
