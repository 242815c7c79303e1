/*
 * Runs a drag-and-drop loop over numbered pieces. Frame 1 resets the counters and arms the pieces;
 * a press disarms them all, starts the drag and watches the stage for the release, which either
 * fills the matching slot or sends the piece back. The end of a glide arms the pieces again, so a
 * second piece cannot be picked while one is held or gliding. The last placement starts no glide:
 * the outline changes frame and the root is told.
 */
#include "game/timeline/PiecePuzzle.h"

#include <cmath>
#include <string>

#include "game/timeline/NamedParts.h"
#include "game/timeline/TimelineGame.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/tween/Tween.h"

namespace game::timeline {
namespace {

constexpr const char* kLog = "[GameMain] ";

// A piece's number is its name after the first letter ("a3" is 3); 0 for any other name.
int pieceNumber(const std::string& name) {
    // Exactly two characters with a digit from 1 to 8: "a9" and "a12" both give 0, which the press
    // handler treats as no piece.
    if (name.size() != 2 || name[1] < '1' || name[1] > '8') return 0;
    return name[1] - '0';
}

}  // namespace

PiecePuzzle::PiecePuzzle() {
    addFrameScript(1, [this] {
        stop();
        str = 1;
        cnt = 0;
        posX = posY = 0;
        item_take_start1();
    });
    removedId_ = addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        // Only the puzzle's own removal counts, not an event whose target is another object.
        if (e.target() == this) letGo();
    });
}

PiecePuzzle::~PiecePuzzle() { letGo(); }

TimelineGame* PiecePuzzle::game() { return dynamic_cast<TimelineGame*>(root()); }

// Piece n of the tray "panel" or slot n of the outline "teeth"; logged when missing.
rt::DisplayObjectPtr PiecePuzzle::numbered(const char* holder, int n, bool quiet) {
    auto h = getChildByName(holder);
    auto* box = h ? h->asContainer() : nullptr;
    auto obj = box ? box->getChildByName("a" + std::to_string(n)) : nullptr;
    if (!obj && !quiet) rt::log(kLog, std::string("no a") + std::to_string(n) + " in the puzzle's " + holder + "; skipped");
    return obj;
}

void PiecePuzzle::item_take_start1() {
    // Clearing first keeps a repeated call from leaving two press listeners on one piece.
    disarmAll();
    for (int n = 1; n <= kPieces; ++n) {
        auto p = piece(n);
        if (!p) continue;
        setButton(*p, true);
        pressIds_[n] = p->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) { items_pick_func1(e); });
    }
}

void PiecePuzzle::disarmAll() {
    for (int n = 1; n <= kPieces; ++n) {
        // Id 0 means not armed. Entry 0 of the array stays unused, so that the index equals the
        // piece's number.
        if (!pressIds_[n]) continue;
        if (auto p = piece(n)) {
            p->removeEventListener(pressIds_[n]);
            setButton(*p, false);
        }
        pressIds_[n] = 0;
    }
}

void PiecePuzzle::items_pick_func1(rt::Event& event) {
    auto* target = dynamic_cast<rt::DisplayObject*>(event.currentTarget());
    const int n = target ? pieceNumber(target->name()) : 0;
    auto p = n ? piece(n) : nullptr;
    auto* st = stage();
    if (!p || !st) return;
    str = n;
    disarmAll();
    if (auto* g = game()) {
        g->indicate_var[10] = true;
        g->indicater_mc_fun();
    }
    dummy_ = p;
    // The home loses its fraction towards zero: a piece at 103.7 glides back to 103, one at -2.5
    // to -2.
    posX = static_cast<int>(std::trunc(p->x()));
    posY = static_cast<int>(std::trunc(p->y()));
    if (auto* sp = dynamic_cast<rt::Sprite*>(p.get())) {
        sp->startDrag(true);
        if (auto* parentBox = sp->parent()) {
            // The piece's x and y are relative to its parent, so the stage pointer is converted
            // before the piece is set under it.
            const rt::Point at = parentBox->globalToLocal({st->mouseX(), st->mouseY()});
            sp->setX(at.x);
            sp->setY(at.y);
        }
    }
    // The stage is remembered because endDrop() may run when this clip can no longer reach it
    // through stage().
    upStage_ = st->weak_from_this();
    upId_ = st->addEventListener(rt::MouseEvent::MOUSE_UP, [this](rt::Event& e) { item1_relese_func1(e); });
}

void PiecePuzzle::item1_relese_func1(rt::Event&) {
    auto p = dummy_.lock();
    if (!p) return endDrop();
    const rt::Rect pieceBox = p->getBounds(nullptr);
    for (int n = 1; n <= kPieces; ++n) {
        auto s = slot(n);
        // Full alpha marks a slot as filled. With piece 3 in hand slots other than 3 are passed
        // over, even if they overlap it.
        if (!s || n != str || s->alpha() == 1 || !s->getBounds(nullptr).intersects(pieceBox)) continue;
        if (auto* g = game()) g->playOnce("objectPut");
        s->setAlpha(1);
        ++cnt;
        endDrop();
        p->setVisible(false);
        item1_twen();
        return;
    }
    hideHint();
    p->setVisible(true);
    endDrop();
    glideHome(p);
}

void PiecePuzzle::item1_twen() {
    hideHint();
    // At the eighth piece the function returns before glideHome(), so nothing arms the pieces
    // again.
    if (cnt >= kPieces) {
        if (auto teeth = std::dynamic_pointer_cast<rt::MovieClip>(getChildByName("teeth")))
            teeth->gotoAndStop(2);
        else
            rt::log(kLog, "no puzzle outline teeth; skipped");
        if (auto* g = game()) g->next_item_fun();
        return;
    }
    if (auto p = dummy_.lock()) glideHome(p);
}

// The drag ends and the stage's release watch goes.
void PiecePuzzle::endDrop() {
    if (auto p = dummy_.lock())
        if (auto* sp = dynamic_cast<rt::Sprite*>(p.get())) sp->stopDrag();
    // Clearing the id and the stage afterwards makes a second call harmless; letGo() relies on
    // this, as it can run on removal and again in the destructor.
    if (auto st = upStage_.lock(); st && upId_) st->removeEventListener(upId_);
    upId_ = 0;
    upStage_.reset();
}

void PiecePuzzle::glideHome(const rt::DisplayObjectPtr& p) {
    // The glide holds the puzzle weakly, so it neither keeps the clip alive nor calls into one
    // that is gone.
    std::weak_ptr<PiecePuzzle> weak = std::static_pointer_cast<PiecePuzzle>(self());
    rt::tween::Options opt;
    opt.onComplete = [weak] {
        if (auto s = weak.lock()) s->item1_start1();
    };
    rt::tween::Tween::to(p, 0.5, {{"x", double(posX)}, {"y", double(posY)}}, opt);
}

void PiecePuzzle::hideHint() {
    auto* r = root();
    auto* box = r ? r->asContainer() : nullptr;
    if (auto ind = box ? box->getChildByName("indicater_mc") : nullptr) ind->setVisible(false);
}

void PiecePuzzle::letGo() {
    // Killing the glides as well as the drag keeps a late completion from arming pieces on a clip
    // that has left the stage.
    endDrop();
    for (int n = 1; n <= kPieces; ++n)
        if (auto p = numbered("panel", n, true)) rt::tween::Tween::killTweensOf(p);
}

}  // namespace game::timeline
