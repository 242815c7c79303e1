#include "runtime/render/FrameDiff.h"

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <vector>


namespace rt::render {
namespace {

// An old entry by identity, for finding the new entries' matches: sorted by identity, then by
// place, so that among entries of one identity the last one is found (as a map filled in order
// would keep it).
struct Slot {
    const DisplayObject* id;
    std::uint8_t sub;
    std::size_t index;
    bool operator<(const Slot& o) const {
        if (id != o.id) return std::less<const DisplayObject*>()(id, o.id);
        if (sub != o.sub) return sub < o.sub;
        return index < o.index;
    }
};

bool same(const Entry& a, const Entry& b) {
    return a.id == b.id && a.sub == b.sub && a.sig == b.sig && a.bounds == b.bounds;
}

// The working vectors of a diff, kept between frames (a frame's diff would otherwise allocate
// them all again).
struct Scratch {
    std::vector<Slot> slots;
    std::vector<std::size_t> cand, tails, tailAt, prevOf;
    std::vector<char> keepNow, keepOld;
    std::vector<cairo_rectangle_int_t> boxes;
};
Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

}  // namespace

std::size_t unchangedPrefix(const std::vector<Entry>& old, const std::vector<Entry>& now) {
    std::size_t head = 0;
    while (head < old.size() && head < now.size() && same(old[head], now[head])) ++head;
    return head;
}

void diffFrames(const std::vector<Entry>& old, const std::vector<Entry>& now, cairo_region_t* region) {
    const std::size_t head = unchangedPrefix(old, now);
    std::size_t tailOld = old.size(), tailNow = now.size();
    while (tailOld > head && tailNow > head && same(old[tailOld - 1], now[tailNow - 1])) {
        --tailOld;
        --tailNow;
    }
    if (head == tailOld && head == tailNow) return;
    Scratch& w = scratch();
    std::vector<Slot>& slots = w.slots;
    slots.clear();
    for (std::size_t j = head; j < tailOld; ++j) slots.push_back({old[j].id, old[j].sub, j});
    std::sort(slots.begin(), slots.end());
    // Candidate old index per new entry (or npos), then the longest increasing run of them.
    constexpr std::size_t npos = std::size_t(-1);
    const std::size_t n = tailNow - head;
    std::vector<std::size_t>& cand = w.cand;
    cand.assign(n, npos);
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = now[head + i];
        auto it = std::upper_bound(slots.begin(), slots.end(), Slot{e.id, e.sub, npos});
        if (it == slots.begin()) continue;
        --it;
        if (it->id == e.id && it->sub == e.sub && same(old[it->index], e)) cand[i] = it->index;
    }
    std::vector<std::size_t>&tails = w.tails, &tailAt = w.tailAt, &prevOf = w.prevOf;  // patience sorting
    tails.clear();
    tailAt.clear();
    prevOf.assign(n, npos);
    for (std::size_t i = 0; i < n; ++i) {
        if (cand[i] == npos) continue;
        auto pos = std::lower_bound(tails.begin(), tails.end(), cand[i]) - tails.begin();
        if (std::size_t(pos) == tails.size()) {
            tails.push_back(cand[i]);
            tailAt.push_back(i);
        } else {
            tails[pos] = cand[i];
            tailAt[pos] = i;
        }
        if (pos > 0) prevOf[i] = tailAt[pos - 1];
    }
    std::vector<char>&keepNow = w.keepNow, &keepOld = w.keepOld;
    keepNow.assign(n, 0);
    keepOld.assign(tailOld - head, 0);
    for (std::size_t i = tailAt.empty() ? npos : tailAt.back(); i != npos; i = prevOf[i]) {
        keepNow[i] = 1;
        keepOld[cand[i] - head] = 1;
    }
    // The changed boxes go into the region in one union (one at a time, each would sort it out
    // again).
    std::vector<cairo_rectangle_int_t>& boxes = w.boxes;
    boxes.clear();
    auto add = [&boxes](const IBox& b) {
        if (!b.empty()) boxes.push_back({b.x0, b.y0, b.width(), b.height()});
    };
    for (std::size_t i = 0; i < n; ++i)
        if (!keepNow[i]) add(now[head + i].bounds);
    for (std::size_t j = head; j < tailOld; ++j)
        if (!keepOld[j - head]) add(old[j].bounds);
    if (boxes.size() == 1) {
        cairo_region_union_rectangle(region, &boxes.front());
    } else if (!boxes.empty()) {
        cairo_region_t* changed = cairo_region_create_rectangles(boxes.data(), int(boxes.size()));
        cairo_region_union(region, changed);
        cairo_region_destroy(changed);
    }
}

std::vector<IBox> regionBoxes(const cairo_region_t* region, int maxBoxes) {
    std::vector<IBox> boxes;
    const int n = cairo_region_num_rectangles(region);
    if (n > maxBoxes) {
        cairo_rectangle_int_t e;
        cairo_region_get_extents(region, &e);
        boxes.push_back({e.x, e.y, e.x + e.width, e.y + e.height});
        return boxes;
    }
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        boxes.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
    }
    return boxes;
}

}  // namespace rt::render
