#include "runtime/render/FrameDiff.h"

#include <cairo.h>

#include <algorithm>
#include <unordered_map>

#include "runtime/render/Hash.h"

namespace rt::render {
namespace {

struct IdKey {
    const DisplayObject* id;
    std::uint8_t sub;
    bool operator==(const IdKey&) const = default;
};
struct IdKeyHash {
    std::size_t operator()(const IdKey& k) const { return std::size_t(Hasher().add(k.id).add(int(k.sub)).value()); }
};

bool same(const Entry& a, const Entry& b) {
    return a.id == b.id && a.sub == b.sub && a.sig == b.sig && a.bounds == b.bounds;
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
    std::unordered_map<IdKey, std::size_t, IdKeyHash> index;
    index.reserve(tailOld - head);
    for (std::size_t j = head; j < tailOld; ++j) index[IdKey{old[j].id, old[j].sub}] = j;
    // Candidate old index per new entry (or npos), then the longest increasing run of them.
    constexpr std::size_t npos = std::size_t(-1);
    const std::size_t n = tailNow - head;
    std::vector<std::size_t> cand(n, npos);
    for (std::size_t i = 0; i < n; ++i) {
        auto it = index.find(IdKey{now[head + i].id, now[head + i].sub});
        if (it != index.end() && same(old[it->second], now[head + i])) cand[i] = it->second;
    }
    std::vector<std::size_t> tails, tailAt, prevOf(n, npos);  // patience sorting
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
    std::vector<bool> keepNow(n, false), keepOld(tailOld - head, false);
    for (std::size_t i = tailAt.empty() ? npos : tailAt.back(); i != npos; i = prevOf[i]) {
        keepNow[i] = true;
        keepOld[cand[i] - head] = true;
    }
    auto add = [region](const IBox& b) {
        if (b.empty()) return;
        cairo_rectangle_int_t r{b.x0, b.y0, b.width(), b.height()};
        cairo_region_union_rectangle(region, &r);
    };
    for (std::size_t i = 0; i < n; ++i)
        if (!keepNow[i]) add(now[head + i].bounds);
    for (std::size_t j = head; j < tailOld; ++j)
        if (!keepOld[j - head]) add(old[j].bounds);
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
