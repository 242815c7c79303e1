#pragma once
// The promoted-games banner's arithmetic, apart from the display: where the version-2 art sits in its
// area, and the version-1 thumbnails' size, gap and places.
#include <string>

namespace game::publisher::banner {

// The version-2 art is drawn 290 x 240 with its origin at the middle of its top edge.
constexpr double ART_W = 290, ART_H = 240;

struct Placement {
    double scale = 1, x = 0, y = 0;
};
// "vertical": scaled to the container's width, centred across, at the start, middle or end of the
// area by align (-1, 0, 1); any other type: 1.15 times the container's height, along the area by align.
Placement placeV2(const std::string& type, int align, double width, double height, double contWidth,
                  double contHeight);

struct Thumbs {
    double size = 0, gap = 0;
};
// Three thumbnails along the container's long side: the given size when three fit (0: work it
// out), never more than the short side, with four equal gaps. Empty for a type that is neither
// "horizontal" nor "vertical".
bool thumbDimensions(const std::string& type, double thumbSize, double contWidth, double contHeight, Thumbs& out);
// The top-left corner of thumbnail i (0 to 2) in the container.
void thumbPlace(const std::string& type, const Thumbs& t, int i, double contWidth, double contHeight, double& x,
                double& y);

}  // namespace game::publisher::banner
