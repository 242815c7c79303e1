#include "game/steps/LevelSelect.h"

#include <algorithm>

#include "game/shell/GameMain.h"
#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/ShowHint.h"
#include "runtime/display/Sprite.h"

namespace game::steps {

using webgame::API;
using webgame::GameType;

namespace {
const char* const kLog = "[LevelSelect] ";
constexpr int kPatients = 6;
}  // namespace

// Accepts exactly "char" plus one or two digits with a value from 1 to 6: "char6" gives 6, while
// "char7", "char" and "char1a" give 0. The length check before stoi keeps a long run of digits
// from throwing.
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
        // The arrows follow the strip's position before the frame's coast moves it.
        frameId_ = chars_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { showArrows(); });
        list_.wire(chars_, [this](rt::DisplayObject* target) { tapPatient(target); });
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
        if (auto window = m_stepMC->getChildByName("charsWindow")) {
            chars_->setMask(window);
            scrollIn_.watch(chars_, window);
        } else {
            rt::log(kLog, "no charsWindow; the gallery shows whole");
        }
    } else {
        rt::log(kLog, "no chars_mc; skipped");
    }

    left_ = m_stepMC->getChildByName("left_mc");
    right_ = m_stepMC->getChildByName("right_mc");
    if (left_) {
        left_->setVisible(false);
        list_.wireArrow(left_, rt::MouseEvent::MOUSE_DOWN, 250);
    }
    list_.wireArrow(right_, rt::MouseEvent::MOUSE_DOWN, -250);
    back_ = m_stepMC->getChildByName("level_select_btn");
    if (back_) {
        if (auto* sp = dynamic_cast<rt::Sprite*>(back_.get())) sp->setButtonMode(true);
        backId_ = back_->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { backPress(); });
    }
}

LevelSelect::~LevelSelect() { dispose(); }

void LevelSelect::backPress() {
    if (disposed_) return;
    if (auto* sp = dynamic_cast<rt::Sprite*>(back_.get())) sp->setButtonMode(false);
    // Taking the listener off before sending lets the button post only once; the zeroed id tells
    // dispose that nothing is left to remove.
    if (back_ && backId_) back_->removeEventListener(backId_);
    backId_ = 0;
    API::eventListener().send(GameType::NEXT_GAME, rt::Value(1), std::string("stay"));
}

void LevelSelect::tapPatient(rt::DisplayObject* target) {
    // The patient is the clip under the release point or the gallery child holding it. A tap
    // that lands between patients chooses nobody: char_num is a frame of later screens' patient
    // clips and must stay a patient's number.
    int n = 0;
    for (auto* d = target; d && d != chars_.get() && !n; d = d->parent())
        n = patientNumber(d->name());
    if (n == 0) {
        rt::log(kLog, "tap on no patient; ignored");
        list_.scrollMode = false;
        return;
    }
    if (GameMain::instance) GameMain::instance->char_num = n;
    API::eventListener().send(GameType::NEXT_GAME);
}

void LevelSelect::showArrows() {
    if (disposed_ || !chars_) return;
    const double x = chars_->x();
    if (left_) {
        if (x < LEFT_X) left_->setVisible(true);
        if (x == LEFT_X) left_->setVisible(false);
    }
    if (right_) {
        if (x > RIGHT_X) right_->setVisible(true);
        if (x == RIGHT_X) right_->setVisible(false);
    }
    // A hidden arrow shows in the frame the strip leaves its end: its rasters are made ahead, once
    // each time it hides.
    const std::shared_ptr<rt::DisplayObject>* arrows[2] = {&left_, &right_};
    for (int i = 0; i < 2; ++i) {
        const auto& a = *arrows[i];
        if (!a || a->visible()) {
            arrowHinted_[i] = false;
        } else if (!arrowHinted_[i] && a->stage()) {
            rt::hintShowSoon(a, a->concatenatedMatrix());
            arrowHinted_[i] = true;
        }
    }
}

void LevelSelect::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Every listener of the gallery, the arrows and the back button goes with the step, so a
    // disposed gallery neither moves nor answers a pointer.
    eventMap_.removeAllListener();
    list_.dispose();
    scrollIn_.stop();
    if (chars_ && frameId_) chars_->removeEventListener(frameId_);
    if (back_ && backId_) back_->removeEventListener(backId_);
    frameId_ = backId_ = 0;
    BaseGameStep::dispose();
}

}  // namespace game::steps
