/*
 * Animates the tooth zoom by redrawing the container into a bitmap at eased positions and scales.
 * Both directions go through begin(), which fixes start and target, then run the first step
 * themselves; the rest need upd() once a frame. The container itself moves only on the final step,
 * which then hands over to Game::zubStart().
 */
#include "game/taskgame/WinZbAllMovement.h"

#include <cmath>

#include "game/taskgame/Game.h"
#include "game/taskgame/Main.h"
#include "game/taskgame/interfaces/IZub.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/ShowHint.h"

namespace game::taskgame {

WinZbAllMovement::WinZbAllMovement(Game& game) : _win(game.win()) {
    if (!_win) return;
    _zbAll = _win->child<rt::MovieClip>("zbAll");
    auto data = std::make_shared<rt::BitmapData>(BMP_W, BMP_H, false, 0xFFFFFFFF);
    _bmp = std::make_shared<rt::Bitmap>(data, false);
    _bmp->setName("zoomBmp");
    _bmp->setX(20);
    _bmp->setY(20);
    _bmp->setVisible(false);
    _bmp->setMouseEnabled(false);
    _win->addChild(_bmp);
    // Adding a child again lifts it to the top, so these controls lie over the new bitmap, with
    // btnClose, added last, uppermost.
    for (const char* name : {"proMc", "hintBox", "btn_more", "btnMG", "zat", "bgVec", "btnClose"})
        if (auto c = _win->getChildByName(name)) _win->addChild(c);
    for (const char* name : {"btn_more", "btnMG"}) {
        if (auto b = _win->getChildByName(name))
            listeners_.emplace_back(b, b->addEventListener(rt::MouseEvent::CLICK, [](rt::Event&) {
                if (auto m = Main::INS.lock()) m->moreGamesBtn();
            }));
    }
    _btnClose = _win->getChildByName("btnClose");
    if (_btnClose)
        listeners_.emplace_back(_btnClose, _btnClose->addEventListener(rt::MouseEvent::CLICK, [](rt::Event&) {
            if (Game::INS) Game::INS->closeBtnWin();
        }));
}

WinZbAllMovement::~WinZbAllMovement() { free(); }

void WinZbAllMovement::free() {
    for (auto& [obj, id] : listeners_) obj->removeEventListener(id);
    listeners_.clear();
    if (_bmp && _bmp->parent()) _bmp->parent()->removeChild(_bmp.get());
    if (_bmp && _bmp->bitmapData()) _bmp->bitmapData()->dispose();
    _tTest2 = 0;
}

void WinZbAllMovement::begin(int xf, int yf, double scs, double scf) {
    _tTest2 = STEPS;
    if (_zbAll) {
        _zbAll->setVisible(false);
        // Only the starting position is read from the container; the starting scale comes from the
        // caller and must match what is displayed, or the picture jumps.
        _bmpXs = int(std::trunc(_zbAll->x()));
        _bmpYs = int(std::trunc(_zbAll->y()));
    }
    if (_bmp) _bmp->setVisible(true);
    _bmpXf = xf;
    _bmpYf = yf;
    _bmpSCs = scs;
    _bmpSCf = scf;
    // The last step shows the container again at the target place and scale: its rasters at that
    // scale can be made between the steps.
    if (_zbAll) {
        const rt::Matrix atEnd{scf, 0, 0, scf, double(xf), double(yf)};
        rt::hintShowSoon(_zbAll, _zbAll->parent() ? atEnd.then(_zbAll->parent()->concatenatedMatrix()) : atEnd);
    }
}

void WinZbAllMovement::toNextZub(const IZub& task) {
    // Brings the camera point to (500, 350) in the container's parent: with xCam 1200 the
    // container goes to x -700, and 1200 - 700 = 500.
    begin(-task.xCam() + 500, -task.yCam() + 350, PANEL_SCALE, 1);
    if (Game::INS) Game::INS->showBtnClose(false);
    upd();
}

void WinZbAllMovement::toAllZubPanel() {
    begin(PANEL_X, PANEL_Y, 1, PANEL_SCALE);
    if (Game::INS) Game::INS->showBtnClose(true);
    if (auto hint = _win ? _win->child<rt::MovieClip>("hintBox") : nullptr) {
        hint->gotoAndStop(hint->totalFrames());
        hint->setVisible(false);
    }
    upd();
}

void WinZbAllMovement::toZubPanelInstant() {
    toAllZubPanel();
    if (_tTest2 > 0) {
        // toAllZubPanel() has used one step and left 29; with 1 left, this step lands the
        // container and runs zubStart() before returning.
        _tTest2 = 1;
        upd();
    }
}

void WinZbAllMovement::upd() {
    if (_tTest2 <= 0) return;
    --_tTest2;
    const int t = _tTest2;
    // The divisor falls to 1, so the zoom lands exactly despite the cut fractions. At t = 29 it is
    // about 11.36, taking scale 1 towards 0.25 to about 0.934; at t = 0 the whole remaining
    // distance is covered.
    const double k = 1 + 10.0 * t / 28;
    _bmpSCs += (_bmpSCf - _bmpSCs) / k;
    _bmpXs = int(std::trunc(_bmpXs + (_bmpXf - _bmpXs) / k));
    _bmpYs = int(std::trunc(_bmpYs + (_bmpYf - _bmpYs) / k));
    if (_bmp && _bmp->bitmapData() && _zbAll) {
        // Over what the bitmap holds (the zoom leaves trails); draw() marks the image changed.
        rt::Matrix m{_bmpSCs, 0, 0, _bmpSCs, double(_bmpXs - 20), double(_bmpYs - 20)};
        // The matrix takes 20 off both coordinates because the bitmap itself sits at (20, 20).
        _bmp->bitmapData()->draw(*_zbAll, &m);
    }
    if (t == 0) {
        if (_zbAll) {
            _zbAll->setX(_bmpXf);
            _zbAll->setY(_bmpYf);
            _zbAll->setScaleX(_bmpSCf);
            _zbAll->setScaleY(_bmpSCf);
            _zbAll->setVisible(true);
        }
        if (_bmp) _bmp->setVisible(false);
        // Comes last, with the count at 0, so a zoom begun from inside it is not overwritten here.
        if (Game::INS) Game::INS->zubStart();
    }
}

}  // namespace game::taskgame
