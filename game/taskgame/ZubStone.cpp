/*
 * Passes a press from the task to its stones and collects their hits in one shared count.
 * ZubStone::mDown walks the watchers; a Stone under the pointer advances its own art and reports
 * its number to proPlus, which plays the matching effect and adds to the bar. When the count
 * reaches the total, finish clears both lists and completes the task, so code that runs after a
 * hit must check live() again.
 */
#include "game/taskgame/ZubStone.h"

#include "game/taskgame/GM1.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"

namespace game::taskgame {

void Stone::mDown() {
    if (!_mc || !_par || !GM1::hitM(_mc.get(), false)) return;
    _mc->gotoAndStop(_mc->currentFrame() + 1 > _mc->totalFrames() ? _mc->totalFrames() : _mc->currentFrame() + 1);
    _par->proPlus(_num);
}

ZubStone::ZubStone(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
    : ZubBase(std::move(clip), std::move(placeholder)) {
    // The stones rest whole until hit; only hits move them on.
    if (auto stn = _mc ? _mc->child<rt::MovieClip>("stn") : nullptr)
        for (int i = 0; i < stn->numChildren(); ++i)
            if (auto stone = std::dynamic_pointer_cast<rt::MovieClip>(stn->getChildAt(i))) stone->gotoAndStop(1);
}

void ZubStone::setUp() {
    auto stn = _mc->child<rt::MovieClip>("stn");
    if (stn) {
        for (int i = stn->numChildren() - 1; i >= 0; --i) {
            auto stone = std::dynamic_pointer_cast<rt::MovieClip>(stn->getChildAt(i));
            if (!stone) continue;
            const int num = int(_arrStn.size());
            // The number is the stone's place in _arrStn and also the place of its effect in
            // _arrFx, so the two lists must grow together.
            _arrStn.push_back(std::make_shared<Stone>(stone, this, num));
            auto fx = rt::art::Library::instance().createAs<rt::MovieClip>("fxStnMc");
            // An empty clip takes the place of missing art, which keeps the numbering of the later
            // effects right.
            if (!fx) fx = std::make_shared<rt::MovieClip>();
            std::weak_ptr<rt::MovieClip> weak = fx;
            fx->addFrameScript(fx->totalFrames(), [weak] {
                if (auto f = weak.lock()) f->stop();
            });
            fx->gotoAndStop(fx->totalFrames());
            fx->setX(stone->x());
            fx->setY(stone->y());
            fx->setRotation(_mc->rotation());
            _arrFx.push_back(fx);
        }
        for (auto& fx : _arrFx) stn->addChild(fx);
    }
    stones_ = int(_arrStn.size());
    if (stones_ == 0) rt::debugLine("[ZubStone] a tartar tooth without stones");
    // Five stones need 20 hits, so each hit is worth 5.
    _proMySt = stones_ > 0 ? 100.0 / (HITS_A_STONE * stones_) : 0;
    // Nothing may stop the game: a tooth without stones is done at once.
    if (stones_ == 0) finish();
}

void ZubStone::mDown() {
    if (!live()) return;
    auto self = shared_from_this();  // the last hit completes and frees the task mid-walk
    for (int i = int(_arrStn.size()) - 1; i >= 0 && live(); --i) {
        // The copied pointer keeps the stone alive while its own mDown runs, as the last hit
        // empties _arrStn.
        auto stone = _arrStn[std::size_t(i)];
        stone->mDown();
    }
}

void ZubStone::proPlus(int num) {
    if (!live()) return;
    sfx(5, 3);
    if (num >= 0 && num < int(_arrFx.size())) {
        auto& fx = _arrFx[std::size_t(num)];
        // An effect still playing is left to run on; the hit counts all the same.
        if (fx->currentFrame() == FX_REST) {
            fx->gotoAndPlay(1 + int(rt::random() * 5));
            if (rt::random() < 0.5) fx->setScaleX(-fx->scaleX());
        }
    }
    advance(_proMySt);
    if (++hits_ >= HITS_A_STONE * stones_) finish();
}

void ZubStone::finish() {
    for (auto& fx : _arrFx)
        if (auto* parent = fx->parent()) parent->removeChild(fx.get());
    _arrFx.clear();
    _arrStn.clear();
    if (_mc) _mc->gotoAndStop(3);
    // Comes last because completing can free the task.
    completeOnce();
}

void ZubStone::free() {
    _arrFx.clear();
    _arrStn.clear();
    ZubBase::free();
}

}  // namespace game::taskgame
