#pragma once
// The tooth puzzle between tools 9 and 10: eight pieces in a tray, each dragged onto its own slot
// of a tooth outline. A piece dropped on its own empty slot fills it (the slot shows at full
// alpha) and the hidden piece glides home; any other drop glides the piece home in view. Every
// glide lasts 0.5 s and re-arms all eight pieces when it ends. The eighth piece shows the whole
// tooth and wakes tool 10's slot on the root.
//
// The clip reaches the root by name only for the hint (step 10), the one-shot sound and the
// hand-over; everything else is its own state, fresh whenever the clip is made.
#include <array>
#include <memory>

#include "runtime/display/MovieClip.h"

namespace game::timeline {

class TimelineGame;

class PiecePuzzle : public rt::MovieClip {
public:
    static constexpr int kPieces = 8;

    PiecePuzzle();
    ~PiecePuzzle() override;

    // The number of the piece in hand (1 to 8) and the number of pieces placed.
    int str = 1;
    int cnt = 0;
    // The home of the piece in hand, whole units.
    int posX = 0, posY = 0;

    void item_take_start1();
    void items_pick_func1(rt::Event& event);
    void item1_relese_func1(rt::Event& event);
    void item1_twen();
    void item1_start1() { item_take_start1(); }

    // The piece in hand, null when none.
    rt::DisplayObjectPtr dummy() const { return dummy_.lock(); }

private:
    rt::DisplayObjectPtr numbered(const char* holder, int n, bool quiet = false);
    rt::DisplayObjectPtr piece(int n) { return numbered("panel", n); }
    rt::DisplayObjectPtr slot(int n) { return numbered("teeth", n); }
    TimelineGame* game();
    void disarmAll();
    void endDrop();
    void glideHome(const rt::DisplayObjectPtr& p);
    void hideHint();
    // Takes back the stage watch, the drag and the glides (the clip is leaving the stage).
    void letGo();

    std::array<rt::ListenerId, kPieces + 1> pressIds_{};
    std::weak_ptr<rt::DisplayObject> dummy_;
    rt::ListenerId upId_ = 0;
    std::weak_ptr<rt::EventDispatcher> upStage_;
    rt::ListenerId removedId_ = 0;
};

}  // namespace game::timeline
