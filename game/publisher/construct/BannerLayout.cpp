/*
 * Computes banner positions and sizes from plain numbers, with no state; thumbDimensions has to
 * succeed before its result goes to thumbPlace.
 */
#include "game/publisher/construct/BannerLayout.h"

namespace game::publisher::banner {

Placement placeV2(const std::string& type, int align, double width, double height, double contWidth,
                  double contHeight) {
    Placement p;
    if (type == "vertical") {
        p.scale = contWidth / ART_W;
        p.x = width / 2;
        // For a container 145 wide the scale is 0.5, so in an area 600 high y is 0, 240 or 480.
        p.y = align < 0 ? 0 : align == 0 ? height / 2 - ART_H / 2 * p.scale : height - ART_H * p.scale;
        return p;
    }
    p.scale = 1.15 * contHeight / ART_H;
    // x is the art's middle, hence the half width at either end.
    p.x = align < 0 ? ART_W / 2 * p.scale : align == 0 ? width / 2 : width - ART_W / 2 * p.scale;
    p.y = 0;
    return p;
}

bool thumbDimensions(const std::string& type, double thumbSize, double contWidth, double contHeight, Thumbs& out) {
    constexpr double kMinSpace = 5;
    double along, across;
    if (type == "horizontal") {
        along = contWidth;
        across = contHeight;
    } else if (type == "vertical") {
        along = contHeight;
        across = contWidth;
    } else {
        return false;
    }
    double size = thumbSize;
    // With 305 along and no given size this yields 100 and a gap of 1.25; if across is only 90,
    // size drops to 90 and the gap grows to 8.75.
    if (size <= 0 || 3 * size > along) size = (along - kMinSpace) / 3;
    if (size > across) size = across;
    if (size < 0) size = 0;
    out.size = size;
    out.gap = (along - 3 * size) / 4;
    return true;
}

void thumbPlace(const std::string& type, const Thumbs& t, int i, double contWidth, double contHeight, double& x,
                double& y) {
    if (type == "vertical") {
        x = (contWidth - t.size) / 2;
        y = t.gap + i * (t.size + t.gap);
    } else {
        x = t.gap + i * (t.size + t.gap);
        y = (contHeight - t.size) / 2;
    }
}

}  // namespace game::publisher::banner
