#pragma once
// Helpers of the tooth-task game: the shuffle, the pointer hit test, and the random task plan that
// spreads tasks of up to six kinds over the sixteen teeth and the gum spots.
//
// The plan draws from its own random stream, derived once from the run's seeded generator, so one
// seed and one input give one plan whatever other parts of the game draw.
#include <vector>

#include "runtime/core/Random.h"
#include "runtime/display/DisplayObject.h"

namespace game::taskgame::GM1 {

// 20 swaps of two positions, each drawn uniformly over the whole list (they may be the same).
void shuffle(std::vector<int>& list, rt::Random& random);
// Whether the pointer's stage position hits the object: by its drawn shape when sFlg, else by its
// bounding box. False without an object.
bool hitM(const rt::DisplayObject* obj, bool sFlg = true);

struct Plan {
    std::vector<int> slots;  // 16 entries: a kind 0 to 4, or -1 for a healthy tooth
    int pip = 0;             // gum spots to treat
};
// The plan for the newest open patient; openChar below 0 counts as 0.
Plan makeRandomLevel(int openChar, rt::Random& random);

// The plan's stream (made on first use from a draw of the run's generator).
rt::Random& planRandom();
// Drops the stream, so the next use derives it afresh (a new run in tests).
void resetPlanRandom();

}  // namespace game::taskgame::GM1
