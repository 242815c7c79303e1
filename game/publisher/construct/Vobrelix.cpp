/*
 * Measures a clip's placed size once, picks the horizontal or vertical board from it, and opens
 * the banner inside the clip with the board's design figures scaled to fit. Arriving on the stage
 * runs the measuring, the opening and the registration in order; leaving it hides the banner. The
 * registry holds weak pointers, so being listed in it does not keep a clip alive.
 */
#include "game/publisher/construct/Vobrelix.h"

#include <cmath>
#include <exception>

#include "game/publisher/VobRelix.h"
#include "runtime/core/Log.h"

namespace game::publisher {

std::map<std::string, std::weak_ptr<Vobrelix>>& Vobrelix::instances() {
    static std::map<std::string, std::weak_ptr<Vobrelix>> registry;
    return registry;
}

Vobrelix::Vobrelix() {
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        // Ignores events that only pass through here from another target.
        if (e.target() == this) arrived();
    });
}

Vobrelix::~Vobrelix() = default;

void Vobrelix::arrived() {
    // Zero means no removal listener is attached, so repeated arrivals cannot stack several.
    if (!removedId_)
        removedId_ = addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
            if (e.target() != this) return;
            removeEventListener(removedId_);
            removedId_ = 0;
            hide();
        });
    measureAndShow();
    if (auto* parent = this->parent())
        if (auto me = selfAs<Vobrelix>()) instances()[parent->name()] = me;
}

void Vobrelix::measureAndShow() {
    auto button = getChildByName("vobrelix_btn");
    // Measured once only: the scale reset and the button resize below would change what width()
    // and height() report.
    if (!measured_) {
        // The displayed size is the area; the content itself is no longer scaled.
        areaWidth_ = width();
        areaHeight_ = height();
        setScaleX(1);
        setScaleY(1);
        measured_ = true;
    }
    if (button) {
        button->setWidth(areaWidth_);
        button->setHeight(areaHeight_);
        button->setVisible(false);
    }
    // A square area counts as vertical. A 600 by 1560 area gives rw = rh = 2, so the container
    // lands at 36, 56 with size 528 by 1484.
    const bool horizontal = areaWidth_ > areaHeight_;
    const double bw = horizontal ? h_b_w : v_b_w, bh = horizontal ? h_b_h : v_b_h;
    const double rw = areaWidth_ / bw, rh = areaHeight_ / bh;
    const double cx = horizontal ? h_c_x : v_c_x, cy = horizontal ? h_c_y : v_c_y;
    const double cw = horizontal ? h_c_w : v_c_w, ch = horizontal ? h_c_h : v_c_h;
    const double ts = horizontal ? h_t_s : v_t_s;
    auto me = selfAs<rt::DisplayObjectContainer>();
    if (!me) return;
    VobRelix::show(horizontal ? "horizontal" : "vertical", 0, 0, areaWidth_, areaHeight_, me, std::floor(cx * rw),
                   std::floor(cy * rh), std::floor(cw * rw), std::floor(ch * rh), std::floor(ts * rh));
}

void Vobrelix::show() { measureAndShow(); }

void Vobrelix::hide() {
    try {
        VobRelix::hide();
    } catch (const std::exception& e) {
        rt::log("[VOBRELIX] ", std::string("banner area: hide failed: ") + e.what());
    }
}

// Entries are keyed by the parent's name, so the clip passed in is the parent; an expired entry
// gives null.
std::shared_ptr<Vobrelix> Vobrelix::getInstance(const rt::DisplayObject& clip) {
    auto it = instances().find(clip.name());
    return it == instances().end() ? nullptr : it->second.lock();
}

}  // namespace game::publisher
