#include "support/ButtonLayout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"

namespace layoutcheck {
namespace {

constexpr double kStep = 4;  // sampling step in stage units

// Visible, not transparent, pointer-taking all the way up to the stage.
bool shownAndTaking(const rt::DisplayObject& obj) {
    for (const rt::DisplayObject* p = &obj; p; p = p->parent()) {
        if (!p->visible() || p->alpha() <= 0.01 || !p->mouseEnabled()) return false;
        if (p != &obj)
            if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(p); c && !c->mouseChildren()) return false;
    }
    return true;
}

void collect(rt::DisplayObject& obj, std::vector<rt::DisplayObject*>& out) {
    if (!obj.visible() || obj.alpha() <= 0.01) return;
    if (auto* s = dynamic_cast<rt::Sprite*>(&obj); s && s->buttonMode() && shownAndTaking(obj)) {
        out.push_back(&obj);
        return;  // what a button holds is part of it
    }
    if (auto* c = obj.asContainer())
        for (int i = 0; i < c->numChildren(); ++i) collect(*c->getChildAt(i), out);
}

std::string nameOf(const rt::DisplayObject& obj) {
    std::string path;
    for (const rt::DisplayObject* p = &obj; p && p->parent(); p = p->parent()) {
        const std::string part = p->name().empty() ? "(" + p->className() + ")" : p->name();
        path = path.empty() ? part : part + "." + path;
    }
    return path;
}

bool holds(const rt::DisplayObject& outer, const rt::DisplayObject& inner) {
    for (const rt::DisplayObject* p = &inner; p; p = p->parent())
        if (p == &outer) return true;
    return false;
}

// The point shows through every mask on the way up (a list's items scrolled out of its window
// are hidden there).
bool shownAt(const rt::DisplayObject& obj, rt::Point at) {
    for (const rt::DisplayObject* p = &obj; p; p = p->parent())
        if (const auto& m = p->mask(); m && !m->hitTestPoint(at.x, at.y, true)) return false;
    return true;
}

// The press at a stage point goes to `button` (or to something it holds).
bool reaches(rt::host::Player& player, const rt::DisplayObject& button, rt::Point at) {
    auto target = player.hitTarget(at);
    return target && holds(button, *target);
}

}  // namespace

std::vector<Overlap> overlappingButtons(rt::host::Player& player, double minArea) {
    rt::Stage& stage = player.stage();
    std::vector<rt::DisplayObject*> buttons;
    collect(stage, buttons);
    const double stageArea = double(stage.stageWidth()) * stage.stageHeight();
    // Only buttons that a press reaches somewhere count: those under a window's cover do not.
    std::erase_if(buttons, [&](rt::DisplayObject* b) {
        const rt::Rect r = b->getBounds(nullptr);
        for (double y = r.y + kStep / 2; y < r.bottom(); y += kStep)
            for (double x = r.x + kStep / 2; x < r.right(); x += kStep)
                if (reaches(player, *b, {x, y})) return false;
        return true;
    });
    std::vector<rt::Rect> bounds;
    for (auto* b : buttons) bounds.push_back(b->getBounds(nullptr));

    std::vector<Overlap> out;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (bounds[i].width * bounds[i].height > 0.8 * stageArea) continue;
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            if (bounds[j].width * bounds[j].height > 0.8 * stageArea) continue;
            if (holds(*buttons[i], *buttons[j]) || holds(*buttons[j], *buttons[i])) continue;
            const double x0 = std::max(bounds[i].x, bounds[j].x), x1 = std::min(bounds[i].right(), bounds[j].right());
            const double y0 = std::max(bounds[i].y, bounds[j].y), y1 = std::min(bounds[i].bottom(), bounds[j].bottom());
            if (x1 <= x0 || y1 <= y0) continue;
            // Shared drawn points where a press reaches one of the two: a button partly hidden
            // behind another still shows two where one is meant.
            double area = 0;
            for (double y = y0 + kStep / 2; y < y1; y += kStep)
                for (double x = x0 + kStep / 2; x < x1; x += kStep) {
                    if (!buttons[i]->hitTestPoint(x, y, true) || !buttons[j]->hitTestPoint(x, y, true)) continue;
                    if (!shownAt(*buttons[i], {x, y}) || !shownAt(*buttons[j], {x, y})) continue;
                    if (reaches(player, *buttons[i], {x, y}) || reaches(player, *buttons[j], {x, y}))
                        area += kStep * kStep;
                }
            if (area > minArea) out.push_back({nameOf(*buttons[i]), nameOf(*buttons[j]), area});
        }
    }
    return out;
}

std::string describe(const std::vector<Overlap>& overlaps) {
    std::ostringstream s;
    for (const auto& o : overlaps) s << "  " << o.first << " and " << o.second << " share " << o.area << " units²\n";
    return s.str();
}

}  // namespace layoutcheck
