#pragma once
// Brushing the plaque off a tooth (art McZubLet). Started, it hides the plaque marks of `msk` and
// watches each one (MarkMini); while the pointer is held, every mark under it is cleared (one
// progress step each) and the brush stamp brshMc is painted into a 460 x 600 bitmap shown in
// `lay.msk`, with the brushing sound at most once every 10 frames. After the last mark the layer
// `lay` fades by 0.1 a frame and the task completes when it is gone.
//
// A press is taken before the start too, so a finger put down during the zoom brushes at once.
#include <memory>
#include <vector>

#include "game/taskgame/ZubBase.h"
#include "runtime/display/BitmapData.h"

namespace game::taskgame {

class ZubLet;

// Watches one plaque mark: when the pointer is on it, the mark goes and its task counts it.
class MarkMini : public IUpdable {
public:
    MarkMini(std::shared_ptr<rt::MovieClip> mark, ZubLet* task) : _mc(std::move(mark)), _par(task) {}
    void upd() override;
    const std::shared_ptr<rt::MovieClip>& mark() const { return _mc; }

private:
    std::shared_ptr<rt::MovieClip> _mc;
    ZubLet* _par;
};

class ZubLet : public ZubBase {
public:
    static constexpr int BITMAP_W = 460, BITMAP_H = 600;
    static constexpr int STAMP_MAX = 200, STAMP_OFFSET = 50;

    ZubLet(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : ZubBase(std::move(clip), std::move(placeholder)) {}
    double proStep() const override { return 100.0 / 38; }
    void mDown() override { hold(); }
    void free() override;

    // One mark touched: the watcher goes (searched from the end) and the progress steps.
    void delMsk(MarkMini* watcher);
    void proPlus();

    // --- state, for tests ---
    int marksLeft() const { return int(_arrMsk.size()); }
    int marksAtStart() const { return marks_; }
    const std::shared_ptr<rt::BitmapData>& brushed() const { return _bmd; }

private:
    void setUp() override;
    void liveStep() override;
    // The fade of `lay`; the task completes when it is gone.
    void withdrawalStep() override;
    void stamp();

    double _proMySt = 0;
    int marks_ = 0, touched_ = 0;
    std::vector<std::shared_ptr<MarkMini>> _arrMsk;
    std::shared_ptr<rt::BitmapData> _bmd;
    std::shared_ptr<rt::MovieClip> _msk;
    std::shared_ptr<rt::BitmapData> _bmdBr;
};

}  // namespace game::taskgame
