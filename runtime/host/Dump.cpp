/*
 * Writes a display tree as indented text by walking it depth-first. dumpTree puts the time and
 * frame count first, then walk adds one dumpLine per object, hidden ones included, and goes on
 * into its children. Numbers go through num and text field contents through quote, so that equal
 * states give equal text and a line break in a text does not split its line.
 */
#include "runtime/host/Dump.h"

#include <cmath>
#include <cstdio>

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"

namespace rt::host {
namespace {

std::string num(double v) {
    if (!std::isfinite(v)) return "NaN";
    double r = std::round(v * 100) / 100;
    if (r == 0) r = 0;  // no "-0"
    char buf[48];
    if (r == std::floor(r)) std::snprintf(buf, sizeof buf, "%.0f", r);
    else std::snprintf(buf, sizeof buf, "%.2f", r);
    std::string s = buf;
    // Zeros are stripped only after a decimal point; otherwise "100" would shrink to "1".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

std::string quote(const std::string& t) {
    std::string out = "\"";
    for (char c : t) {
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n' || c == '\r') out += "\\n";
        else out += c;
    }
    return out + "\"";
}

void walk(const DisplayObject& o, int depth, std::string& out) {
    out.append(size_t(depth) * 2, ' ');
    out += dumpLine(o);
    out += '\n';
    // The const_cast is there to call asContainer on a const object; the walk changes nothing.
    if (auto* c = const_cast<DisplayObject&>(o).asContainer())
        for (auto& k : c->children()) walk(*k, depth + 1, out);
}

}  // namespace

std::string classNameOf(const DisplayObject& obj) {
    if (!obj.className().empty()) return obj.className();
    // A cast to a base class succeeds for its subclasses as well, so the more specific types have
    // to be tried first and the general ones last.
    if (dynamic_cast<const Stage*>(&obj)) return "Stage";
    if (dynamic_cast<const MovieClip*>(&obj)) return "MovieClip";
    if (dynamic_cast<const Sprite*>(&obj)) return "Sprite";
    if (dynamic_cast<const TextField*>(&obj)) return "TextField";
    if (dynamic_cast<const Shape*>(&obj)) return "Shape";
    if (dynamic_cast<const Bitmap*>(&obj)) return "Bitmap";
    if (dynamic_cast<const DisplayObjectContainer*>(&obj)) return "DisplayObjectContainer";
    return "DisplayObject";
}

std::string dumpLine(const DisplayObject& o) {
    std::string line = o.name() + ":" + classNameOf(o);
    if (auto* mc = dynamic_cast<const MovieClip*>(&o)) {
        line += " frame=" + std::to_string(mc->currentFrame()) + "/" + std::to_string(mc->totalFrames());
        std::string label = mc->currentLabel();
        if (!label.empty()) line += " label=" + label;
    }
    line += " x=" + num(o.x()) + " y=" + num(o.y());
    if (auto* tf = dynamic_cast<const TextField*>(&o)) line += " text=" + quote(tf->text());
    if (!o.visible()) line += " hidden";
    // Where it is on the stage (after every ancestor's scale and rotation), for aiming taps.
    Rect b = o.getBounds(nullptr);
    // The four numbers are left, top, right and bottom, not a size: x = 10 with width 100 gives 10
    // and 110.
    line += " bounds=" + num(b.x) + "," + num(b.y) + "," + num(b.x + b.width) + "," + num(b.y + b.height);
    return line;
}

std::string dumpTree(const DisplayObject& top, double timeMs, std::uint64_t frames) {
    std::string out = "time=" + num(timeMs) + " frame=" + std::to_string(frames) + "\n";
    walk(top, 0, out);
    return out;
}

}  // namespace rt::host
