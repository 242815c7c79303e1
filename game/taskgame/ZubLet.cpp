/*
 * Clears hidden marks under a held pointer and paints the brush's picture along its way. setUp
 * collects the marks, gives each an equal share of the progress and prepares two bitmaps: the
 * brush drawn once, and the canvas that stamp copies it to. On a held live frame the watchers run
 * first; one that is hit calls back into delMsk, which drops it and counts it. The last count
 * starts the withdrawal, whose steps fade the layer.
 */
#include "game/taskgame/ZubLet.h"

#include <algorithm>

#include "game/taskgame/GM1.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/ShowHint.h"
#include "runtime/display/Stage.h"

namespace game::taskgame {

void MarkMini::upd() {
    if (!_mc || !_par || !GM1::hitM(_mc.get(), false)) return;
    if (auto* parent = _mc->parent()) parent->removeChild(_mc.get());
    // This call drops the task's reference to the watcher, so the caller must hold its own until
    // upd returns.
    _par->delMsk(this);
}

void ZubLet::setUp() {
    if (auto marks = _mc->child<rt::MovieClip>("msk")) {
        for (int i = marks->numChildren() - 1; i >= 0; --i) {
            auto mark = std::dynamic_pointer_cast<rt::MovieClip>(marks->getChildAt(i));
            if (!mark) continue;
            _arrMsk.push_back(std::make_shared<MarkMini>(mark, this));
            mark->setVisible(false);
        }
    }
    marks_ = int(_arrMsk.size());
    if (marks_ == 0) rt::debugLine("[ZubLet] a brushing tooth without plaque marks");
    // With 4 marks each one is worth 25; the zero case avoids a division by zero.
    _proMySt = marks_ > 0 ? 100.0 / marks_ : 0;

    _bmd = std::make_shared<rt::BitmapData>(BITMAP_W, BITMAP_H, true, 0x00000000);
    auto lay = _mc->child<rt::MovieClip>("lay");
    _msk = lay ? lay->child<rt::MovieClip>("msk") : nullptr;
    if (_msk) {
        auto shown = std::make_shared<rt::Bitmap>(_bmd, false);
        _msk->addChild(shown);
        // Brushed from the next frame on: what lies under it is composited between frames.
        rt::hintMovesSoon(shown);
    } else {
        rt::debugLine("[ZubLet] no lay.msk to show the brushed area in");
    }

    if (auto brush = rt::art::Library::instance().createAs<rt::DisplayObject>("brshMc")) {
        rt::Rect b = brush->getBounds(brush.get());
        int w = std::max(1, int(b.width)), h = std::max(1, int(b.height));
        _bmdBr = std::make_shared<rt::BitmapData>(w, h, true, 0x00000000);
        rt::Matrix m;
        // Moves the brush's top left corner to the bitmap's origin: bounds starting at x = -30
        // give tx = 30. Without it, art left of or above its own origin would be cut off.
        m.tx = -b.x;
        m.ty = -b.y;
        _bmdBr->draw(*brush, &m);
    }
    // Nothing may stop the game: a task without marks is done at once.
    if (marks_ == 0) withdraw();
}

void ZubLet::liveStep() {
    if (!held()) return;
    // Walking from the end lets a watcher erase itself without shifting the ones still to be
    // visited.
    for (int i = int(_arrMsk.size()) - 1; i >= 0; --i) {
        if (i >= int(_arrMsk.size())) continue;
        auto watcher = _arrMsk[std::size_t(i)];  // kept alive while it removes itself
        watcher->upd();
    }
    stamp();
    sfx(4, 10);
}

void ZubLet::withdrawalStep() {
    auto lay = _mc ? _mc->child<rt::MovieClip>("lay") : nullptr;
    if (lay) lay->setAlpha(lay->alpha() - 0.1);
    if (!lay || lay->alpha() <= 0) completeOnce();
}

void ZubLet::stamp() {
    // The pointer position is read from the stage, so nothing is painted while the mask is off it.
    if (!_bmd || !_bmdBr || !_msk || !_msk->stage()) return;
    const rt::Stage* st = _msk->stage();
    rt::Point at = _msk->globalToLocal({st->mouseX(), st->mouseY()});
    rt::Rect src{0, 0, double(std::min(_bmdBr->width(), STAMP_MAX)), double(std::min(_bmdBr->height(), STAMP_MAX))};
    // The offset puts the pointer inside the stamp: a pointer at (150, 200) places its corner at
    // (100, 150).
    _bmd->copyPixels(*_bmdBr, src, {at.x - STAMP_OFFSET, at.y - STAMP_OFFSET}, true);
}

void ZubLet::delMsk(MarkMini* watcher) {
    for (int i = int(_arrMsk.size()) - 1; i >= 0; --i) {
        if (_arrMsk[std::size_t(i)].get() != watcher) continue;
        _arrMsk.erase(_arrMsk.begin() + i);
        break;
    }
    proPlus();
}

void ZubLet::proPlus() {
    advance(_proMySt);
    // The count decides the end, not the progress, since rounded shares such as 100 / 3 need not
    // add up to exactly 100.
    if (++touched_ >= marks_) withdraw();
}

void ZubLet::free() {
    if (_bmd) _bmd->dispose();
    _bmd.reset();
    _bmdBr.reset();
    _arrMsk.clear();
    _msk.reset();
    ZubBase::free();
}

}  // namespace game::taskgame
