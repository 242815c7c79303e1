/*
 * Runs the decoration screen from listeners that are attached once it reaches the stage. A frame
 * number carries the whole state: a gallery tap sets it on a tool's inner "mc", the copy taken
 * from that tool inherits it, painting writes it to the teeth, and Next reads it back from them.
 * The copy in hand is currentItem and also sits in itemArr, where it stays after release until it
 * has glided home. The press, move, release and frame handlers pass a copy along in that order.
 * Missing art is logged or skipped, so handlers test their clips before use.
 */
#include "game/steps/GameStep3.h"

#include <cmath>

#include "game/shell/GameMain.h"
#include "game/webgame/API.h"
#include "game/webgame/DataVo.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/common/MusicController.h"
#include "game/webgame/common/MusicNameDefined.h"
#include "runtime/art/Library.h"
#include "runtime/core/Event.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"

namespace game::steps {

using webgame::API;
using webgame::GameType;

namespace {
const char* const kLog = "[GameStep3] ";
// The order is tied to the speeds and the index tests in wire(): entries 0 and 1 drive the
// designs, 2 and 3 the colours.
const char* const kArrowNames[4] = {"left_b", "right_b", "left_a", "right_a"};

std::shared_ptr<rt::MovieClip> mcOf(const std::shared_ptr<rt::MovieClip>& clip) {
    return clip ? clip->child<rt::MovieClip>("mc") : nullptr;
}
std::shared_ptr<rt::MovieClip> wupinOf(const std::shared_ptr<rt::MovieClip>& tooth) {
    return tooth ? tooth->child<rt::MovieClip>("wupin") : nullptr;
}
// A null or non-sprite object falls through the cast and is ignored, so callers can pass a lookup
// result unchecked. Switching off clears the button mode but leaves the children's mouse setting
// as it was.
void setButton(const std::shared_ptr<rt::DisplayObject>& obj, bool on) {
    if (auto* sp = dynamic_cast<rt::Sprite*>(obj.get())) {
        sp->setButtonMode(on);
        if (on) sp->setMouseChildren(false);
    }
}
// A gallery shows, and takes presses, only through its window in stepMC: entries scrolled past the
// window's edge slide out of sight instead of under the arrows beside it. The entries its motion
// brings in next are rasterised ahead (ScrollInHints).
void showThrough(const std::shared_ptr<rt::MovieClip>& stepMC, const std::shared_ptr<rt::DisplayObjectContainer>& gallery,
                 const std::string& windowName, ScrollInHints& scrollIn) {
    if (!gallery) return;
    if (auto window = stepMC->getChildByName(windowName)) {
        gallery->setMask(window);
        scrollIn.watch(gallery, window);
    } else {
        rt::log(kLog, "no " + windowName + "; the gallery shows whole");
    }
}
// Shows or hides the lock badges of entries first..last of a gallery.
void setBadges(const std::shared_ptr<rt::DisplayObjectContainer>& gallery, char prefix, int first, int last, bool v) {
    if (!gallery) return;
    for (int k = first; k <= last; ++k) {
        auto entry = gallery->child<rt::DisplayObjectContainer>(prefix + std::to_string(k));
        if (auto badge = entry ? entry->getChildByName("btnRewardLock") : nullptr) badge->setVisible(v);
    }
}
}  // namespace

// The axes settle independently. From x 100 to endX 200 the steps are 30, then 21, giving 130 and
// 151. True is returned when neither axis has a step left, so a frame in which one axis snaps
// while the other still moves returns false.
bool GameStep3::Copy::updata() {
    if (!isMove || !clip) return false;
    const double x = clip->x(), y = clip->y();
    const double dirX = x > endX ? -1 : 1, dirY = y > endY ? -1 : 1;
    double stepX = 0.3 * std::fabs(endX - x), stepY = 0.3 * std::fabs(endY - y);
    // Steps shrink with the distance and would never reach the end by themselves. Below 0.5, which
    // means less than about 1.67 units to go, the axis is put exactly on its target: 1.6 left
    // gives a step of 0.48 and snaps.
    if (stepX < 0.5) {
        stepX = 0;
        clip->setX(endX);
    }
    if (stepY < 0.5) {
        stepY = 0;
        clip->setY(endY);
    }
    if (stepX == 0 && stepY == 0) {
        // Clearing the flag makes later calls return false, so arrival is reported once.
        isMove = false;
        return true;
    }
    clip->setX(clip->x() + stepX * dirX);
    clip->setY(clip->y() + stepY * dirY);
    return false;
}

GameStep3::GameStep3() {
    addFrameScript(1, [this] { stop(); });
    resetDelay_ = std::make_shared<rt::Timer>(kResetDelayMs, 1);
    // The wiring reads the root, so it waits for the stage.
    const rt::ListenerId id = addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event&) { wire(); });
    addedId_ = id;
}

GameStep3::~GameStep3() { dispose(); }

void GameStep3::wire() {
    if (addedId_) removeEventListener(addedId_);
    addedId_ = 0;
    if (wired_ || disposed_) return;
    // Set before stepMC is looked up: a second arrival on the stage neither doubles the listeners
    // nor retries a screen that has no stepMC.
    wired_ = true;

    m_stepMC = child<rt::MovieClip>("stepMC");
    if (!m_stepMC) {
        rt::log(kLog, "no stepMC; skipped");
        return;
    }
    auto colorsClip = m_stepMC->child<rt::DisplayObjectContainer>("colors");
    auto designsClip = m_stepMC->child<rt::DisplayObjectContainer>("desings");
    btn1_ = m_stepMC->child<rt::MovieClip>("btn1");
    btn2_ = m_stepMC->child<rt::MovieClip>("btn2");

    if (auto chars = child<rt::MovieClip>("char_mcc"))
        chars->gotoAndStop(GameMain::instance ? GameMain::instance->char_num : 1);
    else
        rt::log(kLog, "no char_mcc; skipped");

    resetMc_ = child<rt::MovieClip>("reset_mc");
    if (resetMc_) resetMc_->gotoAndStop(1);
    resetBtn_ = m_stepMC->getChildByName("reset_btn");
    if (resetBtn_ && resetMc_) {
        setButton(resetBtn_, true);
        resetBtnHook_.on(resetBtn_.get(), rt::MouseEvent::CLICK, [this](rt::Event&) { openReset(); });
    } else {
        rt::log(kLog, "no reset_btn or reset_mc; no reset");
    }
    if (!designsClip) rt::log(kLog, "no desings; skipped");
    if (!colorsClip) rt::log(kLog, "no colors; skipped");
    showThrough(m_stepMC, designsClip, "desingsWindow", designsIn_);
    showThrough(m_stepMC, colorsClip, "colorsWindow", colorsIn_);
    resetDelayHook_.on(resetDelay_.get(), rt::TimerEvent::TIMER_COMPLETE, [this](rt::Event&) { wireReset(); });

    for (auto* tool : {&btn1_, &btn2_}) {
        if (!*tool) {
            rt::log(kLog, std::string("no ") + (tool == &btn1_ ? "btn1" : "btn2") + "; skipped");
            continue;
        }
        (*tool)->setMouseChildren(false);
        // Frame 1 is the unloaded tool; gallery entry k loads frame k + 1.
        setToolFrame(*tool, 1);
    }

    designs_.wire(designsClip, [this](int k) { tapDesign(k); });
    for (int k = 1; k <= kDesigns && designsClip; ++k) setButton(designsClip->getChildByName("p" + std::to_string(k)), true);
    colors_.wire(colorsClip, [this](int k) { tapColor(k); });
    for (int k = 1; k <= kColors && colorsClip; ++k) setButton(colorsClip->getChildByName("c" + std::to_string(k)), true);

    // Painting hangs on movement, so pressing a tool and releasing it without a move paints
    // nothing.
    paintHook_.on(m_stepMC.get(), rt::MouseEvent::MOUSE_MOVE, [this](rt::Event&) { paint(); });

    // Indexed like kArrowNames. The signs of the two pairs are opposite: left_b gets +68 while
    // left_a gets -67.
    const double speeds[4] = {kDesignArrow, -kDesignArrow, -kColorArrow, kColorArrow};
    for (int i = 0; i < 4; ++i) {
        arrows_[i] = m_stepMC->getChildByName(kArrowNames[i]);
        if (!arrows_[i]) {
            rt::log(kLog, std::string("no ") + kArrowNames[i] + "; skipped");
            continue;
        }
        if (i >= 2) arrows_[i]->setVisible(true);
        setButton(arrows_[i], true);
        // The handler keeps a raw pointer to a member gallery, so dispose() takes the arrow hooks
        // off before it disposes the galleries.
        DecorGallery* g = i < 2 ? &designs_ : &colors_;
        const double speed = speeds[i];
        arrowHooks_[i].on(arrows_[i].get(), rt::MouseEvent::CLICK, [g, speed](rt::Event&) { g->arrowClick(speed); });
    }

    // Teeth are collected in child order, and the mirroring depends on that position. The size is
    // tested before the push, so it is 10 when the eleventh tooth is read; teeth without a wupin
    // count too.
    for (int i = 0; i < m_stepMC->numChildren(); ++i) {
        auto c = std::dynamic_pointer_cast<rt::MovieClip>(m_stepMC->getChildAt(i));
        if (!c || c->className() != "Ya") continue;
        c->gotoAndStop(1);
        setButton(c, true);
        if (auto w = wupinOf(c)) {
            w->gotoAndStop(1);
            // From the eleventh tooth on (the lower row) the design layer is mirrored.
            if (yaArr.size() >= 10) w->setScaleY(-1);
        } else {
            rt::log(kLog, c->name() + " has no wupin; its designs are skipped");
        }
        yaArr.push_back(c);
    }

    btnNext_ = getChildByName("btnNext");
    if (btnNext_) {
        setButton(btnNext_, true);
        eventMap_.addListener(btnNext_, rt::MouseEvent::CLICK, rt::ListenerKey{this, "nextClick"},
                              [this](rt::Event&) { nextClick(); });
    } else {
        rt::log(kLog, "no btnNext; skipped");
    }

    if (btn1_) tool1Hook_.on(btn1_.get(), rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { takeTool(btn1_); });
    if (btn2_) tool2Hook_.on(btn2_.get(), rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { takeTool(btn2_); });
    // The release is heard on the stage, not on stepMC, so letting go outside the mouth still ends
    // the drag.
    if (auto* st = stage()) releaseHook_.on(st, rt::MouseEvent::MOUSE_UP, [this](rt::Event&) { releaseTool(); });
    glideHook_.on(m_stepMC.get(), rt::Event::ENTER_FRAME, [this](rt::Event&) { glideCopies(); });

    ad_call_aftr();
}

// Each flag opens one gallery: game1_design5 hides the badges of designs 7 to 60, game1_design6
// those of colours 10 to 54. Without a GameMain instance the badges stay as they are.
void GameStep3::ad_call_aftr() {
    auto* root = GameMain::instance;
    if (!root) return;
    if (root->game1_design5) setBadges(designs_.clip(), 'p', kDesignsFree + 1, kDesigns, false);
    if (root->game1_design6) setBadges(colors_.clip(), 'c', kColorsFree + 1, kColors, false);
}

void GameStep3::setToolFrame(const std::shared_ptr<rt::MovieClip>& tool, int frame) {
    auto mc = mcOf(tool);
    if (!mc) return;
    // A frame outside the clip leaves the tool on the frame it had.
    if (frame < 1 || frame > mc->totalFrames()) {
        rt::log(kLog, tool->name() + " has no frame " + std::to_string(frame) + "; skipped");
        return;
    }
    mc->gotoAndStop(frame);
}

void GameStep3::tapDesign(int k) {
    if (disposed_) return;
    // Stored before the check because the reward path takes the number from here, not as an
    // argument. Design 6 goes straight to frame 7; design 7 needs the flag. When refused, num
    // still changes but the tool keeps its earlier load.
    designs_.num = k;
    if (k > kDesignsFree)
        rewardCheck1();
    else
        setToolFrame(btn2_, k + 1);
}

void GameStep3::tapColor(int k) {
    if (disposed_) return;
    colors_.num = k;
    if (k > kColorsFree)
        rewardCheck2();
    else
        setToolFrame(btn1_, k + 1);
}

// A missing GameMain counts as locked. Once unlocked, the badges are hidden again on each such
// tap, which changes nothing after the first.
void GameStep3::rewardCheck1() {
    if (GameMain::instance && GameMain::instance->game1_design5)
        ad_call_aftr_apply();
    else
        rt::log(kLog, "design " + std::to_string(designs_.num) + " is behind the reward; not applied");
}

void GameStep3::rewardCheck2() {
    if (GameMain::instance && GameMain::instance->game1_design6)
        ad_call_aftr_apply2();
    else
        rt::log(kLog, "colour " + std::to_string(colors_.num) + " is behind the reward; not applied");
}

void GameStep3::ad_call_aftr_apply() {
    setBadges(designs_.clip(), 'p', kDesignsFree + 1, kDesigns, false);
    setToolFrame(btn2_, designs_.num + 1);
}

void GameStep3::ad_call_aftr_apply2() {
    setBadges(colors_.clip(), 'c', kColorsFree + 1, kColors, false);
    setToolFrame(btn1_, colors_.num + 1);
}

void GameStep3::takeTool(const std::shared_ptr<rt::MovieClip>& tool) {
    if (disposed_ || !tool || !m_stepMC) return;
    auto& music = webgame::MusicController::getInstance();
    if (!music.isActive(webgame::MusicNameDefined::obj_pick)) music.playSound(webgame::MusicNameDefined::obj_pick, 1);
    // Remembered so that releaseTool() can put the source tool back to frame 1.
    m_selectMC = tool;
    if (currentItem) {
        // A copy whose release never arrived goes at once, without a glide.
        if (currentItem->clip) {
            currentItem->clip->stopDrag();
            m_stepMC->removeChild(currentItem->clip.get());
        }
        // It must leave the list as well as the display, or glideCopies() would go on visiting it.
        std::erase(itemArr, currentItem);
        currentItem.reset();
    }
    auto clip = rt::art::Library::instance().createAs<rt::MovieClip>(tool->className());
    if (!clip) {
        rt::log(kLog, "no copy of " + tool->className() + "; skipped");
        return;
    }
    clip->gotoAndStop(1);
    // The new instance knows nothing of the tool's load, so the inner frame is carried over here;
    // paint() reads it from the copy.
    if (auto from = mcOf(tool); from) {
        if (auto to = mcOf(clip)) to->gotoAndStop(from->currentFrame());
    }
    // paint() tells the two kinds apart by this name: btnx1 paints colour, anything else paints
    // the design layer.
    clip->setName(tool == btn1_ ? "btnx1" : "btnx2");
    if (auto* st = stage()) {
        // The stage's mouse position is converted because the copy's x and y are in stepMC's own
        // coordinates.
        const rt::Point p = m_stepMC->globalToLocal({st->mouseX(), st->mouseY()});
        clip->setX(p.x);
        clip->setY(p.y);
    }
    clip->setRotation(tool->rotation());
    // The copy lies right under the finger; with its mouse input off, it does not become the
    // target of the moves in place of what is beneath it.
    clip->setMouseEnabled(false);
    clip->setMouseChildren(false);
    auto copy = std::make_shared<Copy>();
    copy->clip = clip;
    // Home is cut to whole units, so a tool at 12.7 gives an end of 12.
    copy->endX = static_cast<int>(tool->x());
    copy->endY = static_cast<int>(tool->y());
    m_stepMC->addChild(clip);
    clip->startDrag(true);
    itemArr.push_back(copy);
    currentItem = copy;
}

void GameStep3::paint() {
    if (disposed_ || !currentItem || !currentItem->clip) return;
    auto* st = stage();
    if (!st) return;
    auto clip = currentItem->clip;
    // The copy stands on the finger before it is tested, whatever order the drag moves it in.
    const rt::Point p = m_stepMC->globalToLocal({st->mouseX(), st->mouseY()});
    clip->setX(p.x);
    clip->setY(p.y);
    auto hit = clip->getChildByName("hit");
    auto mc = mcOf(clip);
    if (!hit || !mc) return;
    // Both boxes are taken in stage coordinates, which makes clips at different depths comparable.
    // The test compares rectangles, not drawn shapes, so one move can paint several neighbouring
    // teeth.
    const rt::Rect area = hit->getBounds(st);
    const int frame = mc->currentFrame();
    const bool colour = clip->name() == "btnx1";
    for (const auto& tooth : yaArr) {
        if (!tooth->getBounds(st).intersects(area)) continue;
        // Colour is the tooth's own frame and the design is its wupin's frame, so painting one
        // keeps the other. An unloaded tool is on frame 1 and therefore wipes its layer back to
        // frame 1.
        auto target = colour ? tooth : wupinOf(tooth);
        if (!target) continue;
        if (frame > target->totalFrames()) {
            rt::log(kLog, tooth->name() + " has no frame " + std::to_string(frame) + "; skipped");
            continue;
        }
        target->gotoAndStop(frame);
    }
}

void GameStep3::releaseTool() {
    if (disposed_ || !currentItem) return;
    if (currentItem->clip) currentItem->clip->stopDrag();
    // The load is spent with the stroke: the next one needs a new gallery tap. The copy has its
    // own "mc" and still shows the load while it glides.
    if (m_selectMC) setToolFrame(m_selectMC, 1);
    m_selectMC.reset();
    currentItem->isMove = true;
    // The copy lives on in itemArr, and with isMove set the next frame starts its glide.
    currentItem.reset();
}

void GameStep3::glideCopies() {
    if (disposed_) return;
    // Walks a snapshot, since arrivals are erased from itemArr inside the loop. A copy still in
    // hand has isMove false, so its updata() leaves it alone.
    const auto copies = itemArr;
    for (const auto& c : copies) {
        if (!c->updata()) continue;
        std::erase(itemArr, c);
        if (c->clip && m_stepMC) m_stepMC->removeChild(c->clip.get());
    }
}

void GameStep3::openReset() {
    if (disposed_ || !resetMc_) return;
    resetMc_->gotoAndStop(2);
    // Reset before start, so another press during the wait begins the 200 ms afresh.
    resetDelay_->reset();
    resetDelay_->start();
}

// The answer buttons are looked up after the delay, once reset_mc has been sent to frame 2. If
// either is missing, neither is wired.
void GameStep3::wireReset() {
    if (disposed_ || !resetMc_) return;
    auto yes = resetMc_->getChildByName("do_reset");
    auto no = resetMc_->getChildByName("not_reset");
    if (!yes || !no) {
        rt::log(kLog, "reset_mc has no do_reset or not_reset; skipped");
        return;
    }
    setButton(yes, true);
    setButton(no, true);
    doResetHook_.on(yes.get(), rt::MouseEvent::CLICK, [this](rt::Event&) { answerReset(true); });
    notResetHook_.on(no.get(), rt::MouseEvent::CLICK, [this](rt::Event&) { answerReset(false); });
}

// Both answers unhook the buttons and close the question; only yes touches the teeth and tools. It
// clears colours through stepMC's children and designs through yaArr, then unloads both tools.
void GameStep3::answerReset(bool reset) {
    if (disposed_) return;
    if (reset) {
        for (int i = 0; m_stepMC && i < m_stepMC->numChildren(); ++i) {
            auto c = std::dynamic_pointer_cast<rt::MovieClip>(m_stepMC->getChildAt(i));
            if (c && c->className() == "Ya") c->gotoAndStop(1);
        }
        for (const auto& tooth : yaArr)
            if (auto w = wupinOf(tooth)) w->gotoAndStop(1);
        setToolFrame(btn1_, 1);
        setToolFrame(btn2_, 1);
    }
    // The buttons are found by name, so this comes before the clip leaves the question's frame.
    if (resetMc_) {
        setButton(resetMc_->getChildByName("do_reset"), false);
        setButton(resetMc_->getChildByName("not_reset"), false);
    }
    doResetHook_.off();
    notResetHook_.off();
    if (resetMc_) resetMc_->gotoAndStop(1);
}

void GameStep3::nextClick() {
    if (disposed_) return;
    rt::Value record = rt::Value::array();
    for (const auto& tooth : yaArr) {
        auto w = wupinOf(tooth);
        // A tooth y3 painted with colour 5 and design 2 is recorded as Name y3, Frame 6, mcIndext
        // 3. A tooth without a wupin reports 1, the same as one with no design.
        record.push_back({{"Name", tooth->name()}, {"Frame", tooth->currentFrame()}, {"mcIndext", w ? w->currentFrame() : 1}});
    }
    // The end step reads the record while it is built, inside the send below.
    webgame::DataVo::data["temArr"] = record;
    API::eventListener().send(GameType::NEXT_GAME);
}

void GameStep3::dispose() {
    if (disposed_) return;
    // Set first, so the destructor's call after an explicit dispose does nothing and handlers that
    // test the flag return early.
    disposed_ = true;
    if (addedId_) removeEventListener(addedId_);
    addedId_ = 0;
    eventMap_.removeAllListener();
    for (Hook* h : {&resetBtnHook_, &doResetHook_, &notResetHook_, &resetDelayHook_, &tool1Hook_, &tool2Hook_,
                    &paintHook_, &releaseHook_, &glideHook_})
        h->off();
    for (auto& h : arrowHooks_) h.off();
    designs_.dispose();
    colors_.dispose();
    designsIn_.stop();
    colorsIn_.stop();
    if (resetDelay_) resetDelay_->stop();
    // A copy may still be in hand when the step closes; its drag is ended while the clip can still
    // be reached through currentItem.
    if (currentItem && currentItem->clip) currentItem->clip->stopDrag();
    currentItem.reset();
    yaArr.clear();
    itemArr.clear();
    m_stepMC.reset();
    btn1_.reset();
    btn2_.reset();
    m_selectMC.reset();
}

}  // namespace game::steps
