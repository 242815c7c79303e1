#pragma once
// Tapping the tartar off a tooth (art McZubStn). Started, each stone of `stn` is watched (Stone)
// and gets a hit effect fxStnMc above the stones, resting on its last frame, which draws nothing:
// only a stone just hit shows its ring. A press hits every stone under the pointer (overlapping
// stones count once each): the stone shows one more crumbled frame, the stone sound plays at most
// once every 3 frames, a resting effect plays again from a random frame 1 to 5 (mirrored or not at
// random) and the bar steps. The tooth is done at four hits a stone, however the hits fall.
// Presses before the start are ignored.
#include <memory>
#include <vector>

#include "game/taskgame/ZubBase.h"

namespace game::taskgame {

class ZubStone;

// One tartar stone: a press on it is one hit for its task.
class Stone : public IClickable {
public:
    Stone(std::shared_ptr<rt::MovieClip> stone, ZubStone* task, int num) : _mc(std::move(stone)), _par(task), _num(num) {}
    void mDown() override;
    void mUp() override {}
    const std::shared_ptr<rt::MovieClip>& stone() const { return _mc; }

private:
    std::shared_ptr<rt::MovieClip> _mc;
    ZubStone* _par;
    int _num;
};

class ZubStone : public ZubBase {
public:
    static constexpr int HITS_A_STONE = 4;
    static constexpr int FX_REST = 12;

    ZubStone(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder);
    double proStep() const override { return 1.666; }
    void mDown() override;
    void free() override;

    // One hit on the stone with that number.
    void proPlus(int num);

    // --- state, for tests ---
    int hits() const { return hits_; }
    int stones() const { return stones_; }
    const std::vector<std::shared_ptr<rt::MovieClip>>& effects() const { return _arrFx; }

private:
    void setUp() override;
    // The last hit: the effects go, the task clip shows frame 3, and the task completes at once.
    void finish();

    double _proMySt = 0;
    int stones_ = 0, hits_ = 0;
    std::vector<std::shared_ptr<Stone>> _arrStn;
    std::vector<std::shared_ptr<rt::MovieClip>> _arrFx;
};

}  // namespace game::taskgame
