/*
 * Draws a random task plan: makeRandomLevel picks the kinds, sets the gum spots aside, shares the
 * remaining tasks among the other kinds and scatters them over the slots. The number and order of
 * draws shape the result, so adding or moving one changes the plan a seed gives.
 */
#include "game/taskgame/GM1.h"

#include <algorithm>
#include <memory>

#include "runtime/core/Log.h"
#include "runtime/display/Stage.h"

namespace game::taskgame::GM1 {
namespace {

std::unique_ptr<rt::Random>& stream() {
    static std::unique_ptr<rt::Random> s;
    return s;
}

int randomIndex(rt::Random& random, std::size_t size) { return int(random.next() * double(size)); }

// Adds one task to the counts by a walk from a random kind: the first kind below the cap takes it.
void placeOne(std::vector<int>& counts, rt::Random& random) {
    int index = randomIndex(random, counts.size());
    int cap = 3;
    int tries = 0;
    for (;;) {
        ++tries;
        // The cap rises only after the walk has gone round all kinds many times, that is, when
        // each already holds 3.
        if (tries > 120) cap = 4;
        if (tries > 150) {
            rt::debugLine("GM\terror while k>1000");
            return;
        }
        if (counts[index] < cap) {
            ++counts[index];
            return;
        }
        index = (index + 1) % int(counts.size());
    }
}

}  // namespace

void shuffle(std::vector<int>& list, rt::Random& random) {
    if (list.empty()) return;
    for (int i = 0; i < 20; ++i) {
        int a = randomIndex(random, list.size());
        int b = randomIndex(random, list.size());
        std::swap(list[a], list[b]);
    }
}

bool hitM(const rt::DisplayObject* obj, bool sFlg) {
    if (!obj || !obj->stage()) return false;
    const rt::Stage* st = obj->stage();
    return obj->hitTestPoint(st->mouseX(), st->mouseY(), sFlg);
}

Plan makeRandomLevel(int openChar, rt::Random& random) {
    // openChar 0 gives 3 kinds and 1 gives 4; from 3 on there are 6, of which one is dropped at
    // once and a second half of the time.
    const int n = std::min(std::max(openChar, 0) + 3, 6);
    std::vector<int> kinds;
    for (int k = n - 1; k >= 0; --k) kinds.push_back(k);
    if (n == 6) kinds.erase(kinds.begin() + randomIndex(random, kinds.size()));
    if (kinds.size() > 4 && random.next() < 0.5) kinds.erase(kinds.begin() + randomIndex(random, kinds.size()));
    int count = 9;
    if (n > 3) count = int(9 + 4 * random.next());

    Plan plan;
    auto gum = std::find(kinds.begin(), kinds.end(), 5);
    if (gum != kinds.end()) {
        // Kind 5 leaves three other kinds, which hold 9 tasks at cap 3. Of 12 tasks, 2 gum spots
        // would leave 10, so 12 takes exactly 3; smaller counts take 2 to 4.
        plan.pip = count == 12 ? 3 : int(2 + 3 * random.next());
        kinds.erase(gum);
        count -= plan.pip;
    }
    // Each kind starts with one task, so none that was picked is missing from the plan.
    std::vector<int> counts(kinds.size(), 1);
    for (int t = 0; t < count - int(kinds.size()); ++t) placeOne(counts, random);

    plan.slots.assign(16, -1);
    for (int i = int(kinds.size()) - 1; i >= 0; --i) {
        int left = counts[i];
        for (int& slot : plan.slots) {
            if (left == 0) break;
            if (slot != -1) continue;
            slot = kinds[i];
            --left;
        }
    }
    shuffle(plan.slots, random);
    return plan;
}

rt::Random& planRandom() {
    auto& s = stream();
    // Making the stream also moves the run's generator on by one draw.
    if (!s) s = std::make_unique<rt::Random>(rt::Random::global().nextU32() ^ 0x9E3779B97F4A7C15ull);
    return *s;
}

void resetPlanRandom() { stream().reset(); }

}  // namespace game::taskgame::GM1
