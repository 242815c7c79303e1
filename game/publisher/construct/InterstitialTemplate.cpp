/*
 * Turns the loosely typed fields of a downloaded template into bounded numbers, rectangles, text
 * formats and filters. number() is the common gate: the frame, element and filter code reads its
 * numeric fields through it, so a wrong type gives a fallback and a wild value is clamped. The
 * ratio functions work on one scale of whole numbers, where screenRatio() gives the target,
 * ratioOfAddress() reads a candidate and nearestIndex() picks among candidates. No state is kept
 * between calls.
 */
#include "game/publisher/construct/InterstitialTemplate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "runtime/core/Log.h"
#include "runtime/display/TextField.h"

namespace game::publisher::interstitial {

// The stage's proportion s cancels out, leaving f divided by 4/3, though a stage side of zero or
// less still gives the neutral 100. For 1920 x 1080, f is 1.778, r is 1.333 and the cast drops the
// fraction: 133.
int screenRatio(double fullWidth, double fullHeight, double stageWidth, double stageHeight) {
    if (fullWidth <= 0 || fullHeight <= 0 || stageWidth <= 0 || stageHeight <= 0) return 100;
    const double f = fullWidth / fullHeight, s = stageWidth / stageHeight;
    const double r = 1.0 / ((DESIGN_W / DESIGN_H) / s * (s / f));
    return int(r * 100);
}

int builtInRatio(int ratio) { return ratio > 123 ? 177 : 150; }

// The strict comparison on a backward walk is what lets the later entry win a tie: for {120, 140}
// and target 130, index 1 is taken at distance 10, and index 0, also at 10, does not replace it.
int nearestIndex(const std::vector<int>& ratios, int target) {
    if (ratios.empty()) return -1;
    int best = 0;
    long bestDistance = 1000;
    for (int i = int(ratios.size()) - 1; i >= 0; --i) {
        const long distance = std::labs(long(ratios[std::size_t(i)]) - target);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Seven characters are three digits and an extension such as ".png": "pic_133.png" gives 133. A
// five-character extension shifts the window, so "x133.jpeg" yields "33." and therefore 0.
int ratioOfAddress(const std::string& address) {
    if (address.size() < 7) return 0;
    const std::string digits = address.substr(address.size() - 7, 3);
    // The cast matters for bytes above 127, since isdigit is undefined for a negative value other
    // than EOF.
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    return std::atoi(digits.c_str());
}

// Text is accepted as well as a number and converted. NaN and infinity give the fallback, because
// clamping would let NaN through. The fallback itself is returned unclamped, so callers choose one
// that suits them; lo must not exceed hi.
double number(const rt::Value& object, const char* field, double fallback, double lo, double hi) {
    if (!object.is_object()) return fallback;
    auto it = object.find(field);
    if (it == object.end() || !(it->is_number() || it->is_string())) return fallback;
    const double v = rt::toNumber(*it);
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}

namespace {
// Expects an object: frameBox() checks that before calling.
std::string text(const rt::Value& object, const char* field) {
    auto it = object.find(field);
    return (it != object.end() && it->is_string()) ? it->get<std::string>() : "";
}
}  // namespace

// Alignment shares out the space left by the fill, and the offset is added to it. With fill_width
// 80 the width is 1024; "center" adds 128 to x and "right" adds 256. Other alignment words add
// nothing, which means left or top.
FrameBox frameBox(const rt::Value& t) {
    const double fw = number(t, "fill_width", 100, 1, 100), fh = number(t, "fill_height", 100, 1, 100);
    FrameBox box;
    box.width = std::floor(DESIGN_W * fw / 100);
    box.height = std::floor(DESIGN_H * fh / 100);
    const std::string xa = t.is_object() ? text(t, "x_align") : "", ya = t.is_object() ? text(t, "y_align") : "";
    box.x = number(t, "x_offset", 0, -DESIGN_W, DESIGN_W);
    box.y = number(t, "y_offset", 0, -DESIGN_H, DESIGN_H);
    if (xa == "center") box.x += DESIGN_W * (1 - fw / 100) / 2;
    else if (xa == "right") box.x += DESIGN_W * (1 - fw / 100);
    if (ya == "center") box.y += DESIGN_H * (1 - fh / 100) / 2;
    else if (ya == "bottom") box.y += DESIGN_H * (1 - fh / 100);
    return box;
}

// The current value is passed as the fallback, so a numeric field of the wrong type changes
// nothing. Elements that are not text fields stop after the display properties. The position set
// here is relative; the view adds the frame's corner to it afterwards.
void applyElementFields(rt::DisplayObject& element, const rt::Value& entry) {
    if (!entry.is_object()) return;
    constexpr double kPlace = 5000, kSize = 4096;
    if (entry.contains("x")) element.setX(number(entry, "x", element.x(), -kPlace, kPlace));
    if (entry.contains("y")) element.setY(number(entry, "y", element.y(), -kPlace, kPlace));
    if (entry.contains("alpha")) element.setAlpha(number(entry, "alpha", element.alpha(), 0, 1));
    if (entry.contains("rotation")) element.setRotation(number(entry, "rotation", element.rotation(), -360, 360));
    if (entry.contains("scaleX")) element.setScaleX(number(entry, "scaleX", element.scaleX(), 0.01, 10));
    if (entry.contains("scaleY")) element.setScaleY(number(entry, "scaleY", element.scaleY(), 0.01, 10));
    if (auto it = entry.find("visible"); it != entry.end() && it->is_boolean()) element.setVisible(it->get<bool>());
    auto* field = dynamic_cast<rt::TextField*>(&element);
    if (!field) return;
    if (entry.contains("width")) field->setBoxWidth(number(entry, "width", field->boxWidth(), 0, kSize));
    if (entry.contains("height")) field->setBoxHeight(number(entry, "height", field->boxHeight(), 0, kSize));
    if (auto it = entry.find("multiline"); it != entry.end() && it->is_boolean()) field->setMultiline(it->get<bool>());
    if (auto it = entry.find("wordWrap"); it != entry.end() && it->is_boolean()) field->setWordWrap(it->get<bool>());
    if (auto it = entry.find("text"); it != entry.end() && it->is_string())
        field->setText(it->get<std::string>().substr(0, 2000));
    // The format of the whole text; an absent field leaves its attribute.
    rt::TextFormat f = field->defaultTextFormat();
    if (auto it = entry.find("font"); it != entry.end() && it->is_string()) f.font = it->get<std::string>().substr(0, 100);
    if (entry.contains("size")) f.size = number(entry, "size", f.size, 1, 200);
    if (entry.contains("color")) f.color = std::uint32_t(number(entry, "color", f.color, 0, 0xFFFFFF));
    if (auto it = entry.find("bold"); it != entry.end() && it->is_boolean()) f.bold = it->get<bool>();
    if (auto it = entry.find("italic"); it != entry.end() && it->is_boolean()) f.italic = it->get<bool>();
    if (auto it = entry.find("underline"); it != entry.end() && it->is_boolean()) f.underline = it->get<bool>();
    if (auto it = entry.find("align"); it != entry.end() && it->is_string()) {
        const std::string a = it->get<std::string>();
        if (a == "center") f.align = rt::TextAlign::Center;
        else if (a == "right") f.align = rt::TextAlign::Right;
        else if (a == "left") f.align = rt::TextAlign::Left;
    }
    // The default format serves text set later, while setTextFormat() restyles the text already
    // there; that is why the text is set before this point.
    field->setDefaultTextFormat(f);
    field->setTextFormat(f);
}

// Entries of other types are skipped before the limit is checked, so they use up no place: glow,
// bevel, shadow, glow, glow keeps the first glow, the shadow and the second glow, and counts one
// ignored.
rt::FilterList filtersOf(const rt::Value& entry) {
    rt::FilterList out;
    if (!entry.is_object() || !entry.contains("filtersArr") || !entry["filtersArr"].is_array()) return out;
    // A flag must be a real boolean; the number 1 or the text "true" counts as false.
    auto flag = [](const rt::Value& f, const char* name) {
        auto it = f.find(name);
        return it != f.end() && it->is_boolean() && it->get<bool>();
    };
    using L = FilterLimits;
    auto blur = [](const rt::Value& f, const char* name, double fallback) { return number(f, name, fallback, 0, L::MAX_BLUR); };
    auto strength = [](const rt::Value& f, double fallback) { return number(f, "strength", fallback, 0, L::MAX_STRENGTH); };
    auto quality = [](const rt::Value& f) { return int(number(f, "quality", 1, 1, L::MAX_QUALITY)); };
    std::size_t ignored = 0;
    for (const auto& f : entry["filtersArr"]) {
        if (!f.is_object() || !f.contains("type") || !f["type"].is_string()) continue;
        const std::string type = f["type"].get<std::string>();
        if (type != "glow" && type != "shadow") continue;
        if (out.size() >= L::MAX_FILTERS) {
            ++ignored;
            continue;
        }
        if (type == "glow") {
            out.push_back(std::make_shared<rt::GlowFilter>(
                std::uint32_t(number(f, "color", 16711680, 0, 0xFFFFFF)), number(f, "alpha", 1, 0, 1),
                blur(f, "blurX", 6), blur(f, "blurY", 6), strength(f, 2), quality(f), flag(f, "inner"),
                flag(f, "knockout")));
        } else {
            out.push_back(std::make_shared<rt::DropShadowFilter>(
                number(f, "distance", 4, -L::MAX_DISTANCE, L::MAX_DISTANCE), number(f, "angle", 45, -360, 360),
                std::uint32_t(number(f, "color", 0, 0, 0xFFFFFF)), number(f, "alpha", 1, 0, 1), blur(f, "blurX", 4),
                blur(f, "blurY", 4), strength(f, 1), quality(f), flag(f, "inner")));
        }
    }
    if (ignored)
        rt::log("[VOBRELIX] ", "interstitial: " + std::to_string(ignored) + " filters of an element ignored past the first " +
                                   std::to_string(L::MAX_FILTERS));
    return out;
}

}  // namespace game::publisher::interstitial
