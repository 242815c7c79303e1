/*
 * Wires the treatment screen up on its first arrival on the stage and then drives it by events. A
 * click on an open patient button picks the patient, sends the panel off its rest frame and has a
 * plan made; presses and releases go to the current task, _zbNow; the frame listener steps the
 * window's movement, the progress bar and that task while the window is visible. _state holds all
 * of this back while the panel returns after the back button. The saved openChar has to be read
 * before the patient buttons are drawn, since their locks come from it. Teardown zeroes the
 * listener ids and empties the pointers, so its paths can overlap.
 */
#include "game/taskgame/Game.h"

#include <cmath>

#include "game/shell/GameMain.h"
#include "game/shell/LeaveUi.h"
#include "game/taskgame/ClipTags.h"
#include "game/taskgame/LevelProCtrl.h"
#include "game/taskgame/SimButton.h"
#include "game/taskgame/SoundManager.h"
#include "game/taskgame/Symbol11_1552.h"
#include "game/taskgame/WinLoad.h"
#include "game/taskgame/WinZbAllMovement.h"
#include "game/taskgame/ZubBase.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/storage/SharedObject.h"

namespace game::taskgame {
namespace {

// Stops every clip of a subtree where it stands: the screen's art holds its frames until the code
// moves them.
void stopAll(rt::DisplayObject& obj) {
    // Containers that are not movie clips are still descended into, so a clip nested in a plain
    // sprite is stopped too.
    if (auto* clip = dynamic_cast<rt::MovieClip*>(&obj)) clip->stop();
    if (auto* c = obj.asContainer())
        for (const auto& child : c->children()) stopAll(*child);
}

}  // namespace

Game::Game() {
    setName("game");
    // The target check leaves out events that come from a child, and started_ keeps a second
    // arrival on the stage from registering the listeners again.
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this && !started_) start();
    });
    // Left with the game (or replaced): nothing of it runs on while it is off the stage.
    leaveId_ = addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() != this) return;
        if (frameId_) removeEventListener(frameId_);
        if (blurId_) removeEventListener(blurId_);
        // Zeroed ids mean "not registered": free() tests them before it removes anything, so
        // either of the two may run first.
        frameId_ = blurId_ = 0;
        stopListeningToLeaveDialog();
        dropAdRequest();
    });
}

Game::~Game() {
    stopListeningToLeaveDialog();
    stopAdWait();
    freeLevelParts();
}

std::shared_ptr<rt::MovieClip> Game::zbAll() const {
    auto w = win();
    return w ? w->child<rt::MovieClip>("zbAll") : nullptr;
}

std::shared_ptr<Symbol11_1552> Game::panel() const { return child<Symbol11_1552>("choseChar"); }

void Game::sfx(int n) {
    if (SoundManager::INS) SoundManager::INS->sfx(n);
}

// Besides being made invisible, the part is moved 5000 units right. The x test keeps a repeated
// call from moving it twice: a part at 100 goes to 5100, a second hide leaves it there, and
// showPart brings it back to 100.
void Game::hidePart(rt::DisplayObject& part) {
    part.setVisible(false);
    if (part.x() < HIDE_X) part.setX(part.x() + HIDE_X);
}

void Game::showPart(rt::DisplayObject& part) {
    part.setVisible(true);
    if (part.x() > HIDE_X) part.setX(part.x() - HIDE_X);
}

int Game::readOpenChar() {
    auto so = rt::SharedObject::getLocal(STORE);
    if (!so) return 0;
    const rt::Value& data = so->data();
    if (!data.is_object() || !data.contains("openChar")) return 0;
    const rt::Value& v = data["openChar"];
    double n = 0;
    if (v.is_number()) {
        n = v.get<double>();
    } else if (v.is_string()) {
        const std::string& s = v.get<std::string>();
        try {
            // stod stops at the first character it can't use, so the count of characters read
            // tells "2" (accepted) from "2x" (one of two read, refused). Text with no number at
            // all throws and is refused as well.
            std::size_t used = 0;
            n = std::stod(s, &used);
            if (used != s.size()) n = -1;
        } catch (const std::exception&) {
            n = -1;
        }
    } else {
        n = -1;
    }
    // Refused values, such as -1, 2.5, NaN or 2000000, are logged and read as 0, which leaves just
    // the first patient open. The upper bound also keeps the cast to int below within range.
    if (!std::isfinite(n) || n < 0 || n != std::floor(n) || n > 1e6) {
        if (!(v.is_number() && n == 0)) rt::log("[TaskGame] ", "openChar " + v.dump() + " read as 0");
        return 0;
    }
    return int(n);
}

void Game::start() {
    started_ = true;
    // An INS that is already set is kept. The pointer is a shared one, so it holds the screen
    // alive for as long as it stands.
    if (!INS) INS = selfAs<Game>();
    stopAll(*this);
    frameId_ = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
    downId_ = addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) {
        // The local copy keeps the task alive through the call, even if its handler replaces or
        // clears _zbNow. The release and the frame step do the same.
        if (auto task = _zbNow) task->mDown();
    });
    upId_ = addEventListener(rt::MouseEvent::MOUSE_UP, [this](rt::Event&) { release(); });
    // A finger held while the app loses focus is let go: nothing goes on by itself under the
    // resume dialog.
    blurId_ = addEventListener(rt::Event::DEACTIVATE, [this](rt::Event&) { release(); });
    listenToLeaveDialog();
    _openChar = readOpenChar();
    _gui = std::make_shared<GuiCtrl>(child<rt::MovieClip>("gui"));
    if (auto p = panel()) {
        listeners_.emplace_back(p, p->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event& e) { onPanelClick(e); }));
        // The panel is a child of this screen and keeps the callback, so a strong pointer here
        // would make the two own each other and neither would be destroyed.
        std::weak_ptr<Game> weak = selfAs<Game>();
        p->onRest = [weak] {
            if (auto g = weak.lock()) g->charButtons();
        };
    }
    charButtons();
    if (auto back = getChildByName("btnBack"))
        listeners_.emplace_back(back, back->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) { onBack(); }));
    if (auto w = win()) {
        hidePart(*w);
        for (const char* name : {"zat", "bgVec", "hintBox"})
            if (auto part = w->getChildByName(name)) part->setMouseEnabled(false);
        if (auto zat = w->child<rt::MovieClip>("zat")) {
            // The curtain clip waits on its last frame. The script added there stops it again
            // whenever it is played through; it holds the clip weakly because the clip itself owns
            // the script.
            zat->gotoAndStop(zat->totalFrames());
            zat->addFrameScript(zat->totalFrames(), [z = std::weak_ptr<rt::MovieClip>(zat)] {
                if (auto c = z.lock()) c->stop();
            });
        }
        if (auto hint = w->child<rt::MovieClip>("hintBox")) {
            hint->gotoAndStop(hint->totalFrames());
            hint->setVisible(false);
        }
    }
    if (auto clip = child<rt::MovieClip>("btnSfx")) btnSfxCtrl_ = BtnSfx::make(clip);
    if (auto clip = child<rt::MovieClip>("btnMus")) btnMusCtrl_ = BtnMus::make(clip);
    placeSoundButtons(false);
    redrawMiniMouth();
}

void Game::charButtons() {
    auto p = panel();
    if (!p) return;
    // This also runs from the panel's rest, when the panel is on frame 1 already; the test avoids
    // sending it there again.
    if (p->currentFrame() != 1) p->gotoAndStop(1);
    for (int i = 0; i < 4; ++i) {
        auto b = p->child<rt::MovieClip>("b" + std::to_string(i));
        if (!b) {
            rt::log("[TaskGame] ", "the patient panel has no b" + std::to_string(i));
            continue;
        }
        const int lock = i <= _openChar ? 1 : 2;
        // Each patient has a pair of frames, open then locked: b0 uses 1 and 2, b3 uses 7 and 8.
        // With _openChar at 1, b1 is open on frame 1 + 2 = 3 and b2 is locked on frame 2 + 4 = 6.
        // An _openChar of 3 or more opens all four.
        b->gotoAndStop(lock + 2 * i);
        b->setButtonMode(lock == 1);
        tagsOf(*b).lock = lock;
    }
}

void Game::onPanelClick(rt::Event& e) {
    auto p = panel();
    // Clicks count only while the panel rests on frame 1, so a second click during its move can't
    // choose another patient.
    if (!p || p->currentFrame() != 1 || _state == ST_BACK) return;
    // The patient button under the press: the target or the clip around it that carries a lock.
    const rt::DisplayObject* hit = dynamic_cast<const rt::DisplayObject*>(e.target());
    while (hit && hit != p.get()) {
        const ClipTags* tags = findTags(*hit);
        if (tags && tags->lock) break;
        hit = hit->parent();
    }
    if (!hit || hit == p.get()) return;
    const ClipTags* tags = findTags(*hit);
    const std::string& name = hit->name();
    // A locked button carries 2 and is ignored. The name must start with b0 to b3, because its
    // digit becomes the patient number and, plus one, the frame of the dog's parts and of the
    // mouth background.
    if (!tags || tags->lock != 1 || name.size() < 2 || name[0] != 'b' || name[1] < '0' || name[1] > '3') return;
    _charNow = name[1] - '0';
    if (auto dog = child<rt::MovieClip>("dog")) {
        dog->gotoAndPlay(1);
        for (const char* part : {"head", "body"})
            if (auto c = dog->child<rt::MovieClip>(part)) c->gotoAndStop(1 + _charNow);
    }
    if (auto zb = zbAll())
        if (auto bg = zb->child<rt::MovieClip>("bg")) bg->gotoAndStop(1 + _charNow);
    // Playing takes the panel off frame 1, which is what closes it to further clicks.
    p->play();
    _state = ST_CHAR;
    generateLevel();
    sfx(0);
}

void Game::onBack() {
    sfx(0);
    if (auto p = panel()) p->gotoAndPlay(32);
    // From here onFrame does nothing but wait for the panel to reach frame 1, and panel clicks are
    // refused until it has.
    _state = ST_BACK;
}

void Game::onFrame() {
    if (_state == ST_BACK) {
        auto p = panel();
        if (p && p->currentFrame() == 1) {
            // The panel's rest (its frame 1 script) shows the patient buttons afresh.
            if (auto replay = p->getChildByName("btnReplay")) replay->setVisible(true);
            _state = ST_CHAR;
        }
        return;
    }
    auto w = win();
    if (!w || !w->visible()) return;
    if (_winMove) _winMove->upd();
    if (_levelProCtrl) _levelProCtrl->upd();
    // The task steps after the bar, so progress it adds in this step is seen by the bar on the
    // next frame.
    if (auto task = _zbNow) task->upd();
}

void Game::placeSoundButtons(bool intoWindow) {
    auto back = getChildByName("btnBack");
    auto sfxBtn = getChildByName("btnSfx");
    auto mus = getChildByName("btnMus");
    // Lookup by name finds direct children only. After an earlier move into the window the two
    // buttons are no longer children of the screen, so they are looked for there as well.
    if (!sfxBtn || !mus) {
        auto w = win();
        if (w) {
            if (!sfxBtn) sfxBtn = w->getChildByName("btnSfx");
            if (!mus) mus = w->getChildByName("btnMus");
        }
    }
    for (const auto& b : {back, sfxBtn, mus})
        if (b) {
            b->setScaleX(1.25);
            b->setScaleY(1.25);
        }
    if (back) back->setVisible(!intoWindow);
    if (intoWindow) {
        if (auto w = win()) {
            if (sfxBtn) {
                w->addChild(sfxBtn);
                sfxBtn->setX(838);
                sfxBtn->setY(500);
            }
            if (mus) {
                w->addChild(mus);
                mus->setX(920);
                mus->setY(500);
            }
        }
    } else {
        const double y = back ? back->y() : 42;
        if (sfxBtn) {
            addChild(sfxBtn);
            sfxBtn->setX(990);
            sfxBtn->setY(y);
        }
        if (mus) {
            addChild(mus);
            mus->setX((sfxBtn ? sfxBtn->x() : 990) + 80);
            mus->setY(y);
        }
        // The order of these calls sets the stacking: the back button goes over the sound buttons,
        // the level-complete window over that, and the patient panel, added last, over them all.
        if (back) addChild(back);
        if (_winLoad) addChild(_winLoad);
    }
    if (auto p = panel()) addChild(p);
}

void Game::release() {
    twoFinger = false;
    if (auto task = _zbNow) task->mUp();
}

void Game::listenToLeaveDialog() {
    // Dropping the old listener first keeps a repeated call from leaving two on the dialog.
    stopListeningToLeaveDialog();
    GameMain* root = GameMain::instance;
    if (!root || !root->leaveui) return;
    // The leave dialog opens above the screen and takes the pointer: the release of a press held
    // at that moment lands on the dialog, never here, and the task would go on holding (under the
    // dialog, and after its "no" with no button down). The press is let go as the dialog opens,
    // as on a loss of focus.
    std::weak_ptr<Game> weak = selfAs<Game>();
    leaveDialog_ = root->leaveui;
    leaveDialogId_ = root->leaveui->addEventListener(shell::LeaveUi::EVENT_LEAVE_OPEN, [weak](rt::Event&) {
        if (auto g = weak.lock()) g->release();
    });
}

void Game::stopListeningToLeaveDialog() {
    // The dialog is held weakly, so it may be gone by now; its listeners went with it, and only
    // the stored values need clearing.
    if (auto dialog = leaveDialog_.lock())
        if (leaveDialogId_) dialog->removeEventListener(leaveDialogId_);
    leaveDialog_.reset();
    leaveDialogId_ = 0;
}

void Game::free() {
    if (_gui) _gui->free();
    for (auto& [obj, id] : listeners_) obj->removeEventListener(id);
    listeners_.clear();
    // The callback is cleared so that a later rest of the panel doesn't redraw the buttons of a
    // screen that has been freed.
    if (auto p = panel()) p->onRest = nullptr;
    if (frameId_) removeEventListener(frameId_);
    if (downId_) removeEventListener(downId_);
    if (upId_) removeEventListener(upId_);
    if (blurId_) removeEventListener(blurId_);
    frameId_ = downId_ = upId_ = blurId_ = 0;
    stopListeningToLeaveDialog();
    if (btnSfxCtrl_) btnSfxCtrl_->free();
    if (btnMusCtrl_) btnMusCtrl_->free();
    dropAdRequest();
    // Pending tasks, the bar, the zoom bitmap and the level-complete window go with the screen.
    for (auto& list : _zbArrLevel) {
        for (auto& task : list) task->free();
        list.clear();
    }
    _zbNow.reset();
    freeLevelParts();
}

// Runs from both free() and the destructor. Each pointer is tested and then reset, so the second
// run finds nothing to do.
void Game::freeLevelParts() {
    if (_winMove) _winMove->free();
    _winMove.reset();
    _levelProCtrl.reset();
    if (_winLoad) {
        _winLoad->free();
        // The parent's child list also holds the window, so resetting the pointer alone would
        // leave it on display.
        if (_winLoad->parent()) _winLoad->parent()->removeChild(_winLoad.get());
    }
    _winLoad.reset();
}

}  // namespace game::taskgame
