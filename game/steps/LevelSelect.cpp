#include "game/steps/LevelSelect.h"

#include <algorithm>
#include <cmath>

#include "game/shell/GameMain.h"
#include "game/steps/ListMotion.h"
#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"

namespace game::steps {

using webgame::API;
using webgame::GameType;

namespace {
const char* const kLog = "[LevelSelect] ";
constexpr int kPatients = 6;
}  // namespace

int LevelSelect::patientNumber(const std::string& name) {
    if (name.size() < 5 || name.compare(0, 4, "char") != 0) return 0;
    const std::string digits = name.substr(4);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    if (digits.size() > 2) return 0;
    const int n = std::stoi(digits);
    return (n >= 1 && n <= kPatients) ? n : 0;
}

LevelSelect::LevelSelect() {
    timerToCheckTap4 = std::make_shared<rt::Timer>(60, 0);

    if (auto next = getChildByName("btnNext")) {
        eventMap_.addListener(next, rt::MouseEvent::CLICK, rt::ListenerKey{this, "nextClick"}, [this](rt::Event&) {
            if (!disposed_) API::eventListener().send(GameType::NEXT_GAME);
        });
        if (auto* sp = dynamic_cast<rt::Sprite*>(next.get())) {
            sp->setButtonMode(true);
            sp->setMouseChildren(false);
        }
    } else {
        rt::log(kLog, "no btnNext; skipped");
    }

    m_stepMC = child<rt::MovieClip>("stepMC");
    if (!m_stepMC) {
        rt::log(kLog, "no stepMC; skipped");
        return;
    }
    chars_ = m_stepMC->child<rt::DisplayObjectContainer>("chars_mc");
    if (chars_) {
        pressId_ = chars_->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) { onPress(e); });
        frameId_ = chars_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
        for (int i = 1; i <= kPatients; ++i) {
            auto c = chars_->child<rt::Sprite>("char" + std::to_string(i));
            if (!c) {
                rt::log(kLog, "no char" + std::to_string(i) + "; skipped");
                continue;
            }
            c->setButtonMode(true);
            c->setMouseChildren(false);
        }
        // The patients show, and take presses, only through the window between the arrows, so
        // a patient scrolled to an edge slides out of sight instead of under an arrow.
        if (auto window = m_stepMC->getChildByName("charsWindow"))
            chars_->setMask(window);
        else
            rt::log(kLog, "no charsWindow; the gallery shows whole");
    } else {
        rt::log(kLog, "no chars_mc; skipped");
    }

    left_ = m_stepMC->getChildByName("left_mc");
    right_ = m_stepMC->getChildByName("right_mc");
    if (left_) {
        left_->setVisible(false);
        if (auto* sp = dynamic_cast<rt::Sprite*>(left_.get())) sp->setButtonMode(true);
        leftId_ = left_->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { arrowPress(250); });
    }
    if (right_) {
        if (auto* sp = dynamic_cast<rt::Sprite*>(right_.get())) sp->setButtonMode(true);
        rightId_ = right_->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { arrowPress(-250); });
    }
    back_ = m_stepMC->getChildByName("level_select_btn");
    if (back_) {
        if (auto* sp = dynamic_cast<rt::Sprite*>(back_.get())) sp->setButtonMode(true);
        backId_ = back_->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { backPress(); });
    }
}

LevelSelect::~LevelSelect() {
    // Off the stage the stage may be gone too; its listener checks that the step still lives.
    if (!stage()) upStage_ = nullptr;
    dispose();
}

double LevelSelect::clampX(double x) const { return std::clamp(x, rightX4, leftX4); }

void LevelSelect::arrowPress(double speed) {
    if (disposed_) return;
    scrollMode4 = false;
    scrollSpeed4 = speed;
}

void LevelSelect::backPress() {
    if (disposed_) return;
    if (auto* sp = dynamic_cast<rt::Sprite*>(back_.get())) sp->setButtonMode(false);
    if (back_ && backId_) back_->removeEventListener(backId_);
    backId_ = 0;
    API::eventListener().send(GameType::NEXT_GAME, rt::Value(1), std::string("stay"));
}

void LevelSelect::onPress(rt::Event& e) {
    if (disposed_ || !chars_) return;
    auto* me = dynamic_cast<rt::MouseEvent*>(&e);
    if (!me) return;
    deltaX4 = me->stageX;
    timerToCheckTap4->start();
    if (!moveId_)
        moveId_ = chars_->addEventListener(rt::MouseEvent::MOUSE_MOVE, [this](rt::Event& ev) { onMove(ev); });
    if (!upId_) {
        upStage_ = stage();
        if (upStage_)
            upId_ = upStage_->addEventListener(rt::MouseEvent::MOUSE_UP, [this, w = weak_from_this()](rt::Event& ev) {
                if (w.lock()) onRelease(ev);
            });
    }
    startScrollX4 = chars_->globalToLocal({me->stageX, me->stageY}).x;
}

void LevelSelect::onMove(rt::Event& e) {
    if (disposed_ || !chars_) return;
    auto* me = dynamic_cast<rt::MouseEvent*>(&e);
    if (!me) return;
    const double prev = chars_->x();
    scrollMode4 = true;
    const double local = chars_->globalToLocal({me->stageX, me->stageY}).x;
    chars_->setX(clampX(chars_->x() + local - startScrollX4));
    scrollSpeed4 = chars_->x() - prev;
}

void LevelSelect::dropPointerListeners() {
    if (chars_ && moveId_) chars_->removeEventListener(moveId_);
    moveId_ = 0;
    if (upStage_ && upId_) upStage_->removeEventListener(upId_);
    upId_ = 0;
    upStage_ = nullptr;
    if (timerToCheckTap4) timerToCheckTap4->stop();
}

void LevelSelect::onRelease(rt::Event& e) {
    if (disposed_) return;
    auto* me = dynamic_cast<rt::MouseEvent*>(&e);
    dropPointerListeners();
    const int ticks = timerToCheckTap4->currentCount();
    timerToCheckTap4->reset();
    if (me && isListTap(ticks, me->stageX - deltaX4)) {
        tapPatient(e);
        return;
    }
    scrollMode4 = false;
}

void LevelSelect::tapPatient(rt::Event& e) {
    // The patient is the clip under the release point or the gallery child holding it. A tap
    // that lands between patients chooses nobody: char_num is a frame of later screens' patient
    // clips and must stay a patient's number.
    int n = 0;
    for (auto* d = dynamic_cast<rt::DisplayObject*>(e.target()); d && d != chars_.get() && !n; d = d->parent())
        n = patientNumber(d->name());
    if (n == 0) {
        rt::log(kLog, "tap on no patient; ignored");
        scrollMode4 = false;
        return;
    }
    if (GameMain::instance) GameMain::instance->char_num = n;
    API::eventListener().send(GameType::NEXT_GAME);
}

void LevelSelect::onFrame() {
    if (disposed_ || !chars_) return;
    const double x = chars_->x();
    if (left_) {
        if (x < leftX4) left_->setVisible(true);
        if (x == leftX4) left_->setVisible(false);
    }
    if (right_) {
        if (x > rightX4) right_->setVisible(true);
        if (x == rightX4) right_->setVisible(false);
    }
    if (scrollMode4) return;
    chars_->setX(clampX(x + coastStep(scrollSpeed4, maxSpeed4, scrollDeceleration4)));
}

void LevelSelect::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Every listener of the gallery, the arrows and the back button goes with the step, so a
    // disposed gallery neither moves nor answers a pointer.
    eventMap_.removeAllListener();
    dropPointerListeners();
    if (chars_) {
        if (pressId_) chars_->removeEventListener(pressId_);
        if (frameId_) chars_->removeEventListener(frameId_);
    }
    if (left_ && leftId_) left_->removeEventListener(leftId_);
    if (right_ && rightId_) right_->removeEventListener(rightId_);
    if (back_ && backId_) back_->removeEventListener(backId_);
    pressId_ = frameId_ = leftId_ = rightId_ = backId_ = 0;
    BaseGameStep::dispose();
}

}  // namespace game::steps
