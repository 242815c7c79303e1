/*
 * Runs a treatment screen where tool copies are dragged over targets, one tool type after another.
 * init collects the parts and target lists and opens type 0; a press makes a copy, stage moves
 * test it against its type's list, and an emptied list pays the gold. When the copy is home again,
 * onRun calls complete, which a second later moves num_var on, until Next slides in. The syringe
 * and the pliers finish by paths of their own, through a timer and through counted pulls.
 * Callbacks set up from init on check a weak self and disposed_ before touching shared state.
 */
#include "game/steps/GameStep1.h"

#include <algorithm>
#include <cmath>

#include "game/shell/GameMain.h"
#include "game/steps/commands/SOData.h"
#include "game/steps/commands/Tool.h"
#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/common/MusicController.h"
#include "game/webgame/common/MusicNameDefined.h"
#include "game/webgame/common/ParamEvent.h"
#include "game/webgame/commonLink/ProgressBar.h"
#include "game/webgame/commonLink/component/GoldTxtMC.h"
#include "game/webgame/type/SaveType.h"
#include "game/webgame/utils/FrameUtils.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/ShowHint.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/tween/Tween.h"

namespace game::steps {

using webgame::API;
using webgame::GameType;

namespace {
const char* const kLog = "[GameStep1] ";
constexpr int kTeeth = 22;
constexpr int kSpares = 6;

// What a tool does on contact: its sound and, for the fading tools, the alpha taken per contact.
struct ToolRule {
    const char* sound;
    double fadeStep;
};
// Indexed by tool type, so the order of the rows matters. A null sound makes work play nothing; a
// step of 0 belongs to a type that does not fade its target.
constexpr ToolRule kRules[GameStep1::kTools] = {
    {"penwu", 0},    {"shalun", 0.02}, {"gouzi", 0}, {"dianzuan", 0.05}, {webgame::MusicNameDefined::Syringe, 0},
    {"yashua", 0.02}, {"penwu", 0},    {nullptr, 0}, {"penwu", 0.02},    {nullptr, 0}};

// A target's type from its class: "enemy<type>_<n>"; -1 for anything else.
// An instance name of a numbered part ("btn" and 3 give "btn3").
std::string named(const char* prefix, int n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

int targetType(const std::string& cls) {
    // Eight characters at least mean that the digit, the underscore and one character more can be
    // read. "enemy3_12" gives 3; "enemy12_1" has a digit where the underscore belongs and gives
    // -1.
    if (cls.size() < 8 || cls.compare(0, 5, "enemy") != 0 || cls[6] != '_') return -1;
    if (cls[5] < '0' || cls[5] > '9') return -1;
    return cls[5] - '0';
}
}  // namespace

// The order of treatment is 0, 1, 2, 9, 3, 4, 5, 6, 7, 8. Type 9 goes before 3 because its tool
// uncovers the clips that tool 3 works on. Type 8 is the end and returns itself.
int GameStep1::nextType(int type) {
    switch (type) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 9;
        case 9: return 3;
        case 3: return 4;
        case 4: return 5;
        case 5: return 6;
        case 6: return 7;
        case 7: return 8;
        default: return 8;
    }
}

// Reads the number behind a prefix of five characters, which is not itself checked: "Toolk4" gives
// 4. The length limits leave one or two digits, so stoi can neither overflow nor meet an empty
// string.
int GameStep1::typeOfClass(const std::string& cls) {
    if (cls.size() < 6 || cls.size() > 7) return -1;
    const std::string digits = cls.substr(5);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    return std::stoi(digits);
}

GameStep1::GameStep1() : shake_(std::make_unique<mobile::Shake>()) {
    stop();
    // Bound art runs its constructor before it has an owner, so the set-up waits for the stage.
    addedId_ = addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event&) {
        // Set-up runs once. If the listener stayed, adding the step to a stage again would fill
        // the target lists a second time.
        removeEventListener(addedId_);
        addedId_ = 0;
        if (!disposed_) init();
    });
}

GameStep1::~GameStep1() {
    // Off the stage the stage may be gone; nothing of it is touched then.
    if (!stage()) stage_ = nullptr;
    // Does nothing when the step was disposed of before; otherwise this is the last chance to take
    // its listeners and timers down.
    dispose();
}

// Null means that the child is missing or of another type, so callers must test the result. With
// required set, the gap is logged as well.
template <class T> std::shared_ptr<T> GameStep1::part(const std::string& name, bool required) {
    auto obj = m_stepMC ? m_stepMC->child<T>(name) : nullptr;
    if (!obj && required) rt::log(kLog, "no " + name + " in stepMC; skipped");
    return obj;
}

std::shared_ptr<rt::MovieClip> GameStep1::eyes() const { return char_mcc ? char_mcc->child<rt::MovieClip>("ren") : nullptr; }

void GameStep1::eyesTo(int frame) {
    if (auto e = eyes()) e->gotoAndStop(frame);
}

void GameStep1::tipTo(int frame) {
    if (tip) tip->gotoAndStop(frame);
}

void GameStep1::tipOff() {
    if (tip) tip->gotoAndStop(tip->totalFrames());
}

// Moves come many times a second during contact; a sound still active is left to run instead of
// being started on top of itself.
void GameStep1::playSoundOnce(const std::string& name) {
    auto& music = webgame::MusicController::getInstance();
    if (!music.isActive(name)) music.playSound(name, 1);
}

// --- set-up -----------------------------------------------------------------------------------

void GameStep1::init() {
    auto self = weak_from_this();
    m_stepMC = child<rt::MovieClip>("stepMC");
    progressBar = child<webgame::ProgressBar>("progressBar");
    btnNext = getChildByName("btnNext");
    if (!progressBar) rt::log(kLog, "no progressBar; skipped");
    if (!btnNext) rt::log(kLog, "no btnNext; skipped");
    if (!getChildByName("txtGold")) rt::log(kLog, "no txtGold; skipped");
    if (!m_stepMC) {
        rt::log(kLog, "no stepMC; nothing to play");
        return;
    }

    char_mcc = part<rt::MovieClip>("char_mcc");
    // Frames count from 1, so a character number below 1, or no root at all, shows the first
    // patient.
    if (char_mcc) char_mcc->gotoAndStop(GameMain::instance ? std::max(1, GameMain::instance->char_num) : 1);
    if (char_mcc && !eyes()) rt::log(kLog, "no ren in char_mcc; skipped");
    eyesTo(1);
    tip = part<rt::MovieClip>("tip");
    tipOff();
    effce = part<rt::MovieClip>("effce");
    if (effce) effce->gotoAndStop(effce->totalFrames());
    hide_mc = part<rt::MovieClip>("hide_mc");
    if (hide_mc) hide_mc->setVisible(false);
    hand_sy = part<rt::MovieClip>("hand_sy");
    koushui = part<rt::MovieClip>("koushui");
    lock_9 = part<rt::MovieClip>("lock_9");

    for (int k = 0; k <= kLamp; ++k) {
        btns_[k] = part<ITEM>(named("btn", k));
        // onClick takes the type from the class, not from the instance name. A button whose two
        // numbers disagree would hand out the wrong tool, so it is dropped.
        if (btns_[k] && typeOfClass(btns_[k]->className()) != k) {
            rt::log(kLog, named("btn", k) + " of class " + btns_[k]->className() + " is not of type " +
                              std::to_string(k) + "; skipped");
            btns_[k].reset();
        }
    }
    for (int n = 1; n <= kSpares; ++n) {
        auto p = part<ITEM>(named("p", n));
        // Types above kLamp are spare teeth. A class without a number gives -1 and fails the same
        // test.
        if (p && typeOfClass(p->className()) <= kLamp) {
            rt::log(kLog, named("p", n) + " of class " + p->className() + " is no spare tooth; skipped");
            p.reset();
        }
        if (p) spares_.push_back(p);
    }

    // Must run before init_func: with its list still empty, type 0 would count as having no
    // targets and finish at once.
    readBox();
    init_func(0);
    // Starts at 1 because init_func(0) has just opened the first tool. The half alpha is more than
    // looks: onClick refuses a button whose alpha is not 1.
    for (int k = 1; k < kTools; ++k)
        if (btns_[k]) btns_[k]->setAlpha(0.5);
    for (int k = 0; k < kTools; ++k) {
        if (auto r = part<rt::MovieClip>(named("right", k))) {
            r->gotoAndStop(1);
            r->setVisible(false);
        }
    }
    for (auto& p : spares_) armButton(p);
    armButton(btns_[kLamp]);

    lock_.addCostNum(9, 1000);
    lock_.setData(m_stepMC, {9}, webgame::SaveType::TOOL_NOSE, "btn");
    lockId_ = lock_.addEventListener(webgame::ParamEvent::PARAM_EVENT, [this, self](rt::Event& e) {
        auto* pe = dynamic_cast<webgame::ParamEvent*>(&e);
        if (self.lock() && !disposed_ && pe && pe->data() == rt::Value(9)) setTool9();
    });

    // Opens tool 9 without waiting for the lock's event. The button is armed from now on but stays
    // at half alpha, so presses have no effect until init_func(9) gives it its turn.
    setTool9();

    if (btnNext) {
        if (auto* sp = dynamic_cast<rt::Sprite*>(btnNext.get())) {
            sp->setButtonMode(true);
            sp->setMouseChildren(false);
        }
        eventMap_.addListener(btnNext, rt::MouseEvent::CLICK, rt::ListenerKey{this, "nextClick"}, [this, self](rt::Event&) {
            if (!self.lock() || disposed_) return;
            API::eventListener().send(GameType::MID_LOADING, {}, std::nullopt, std::string(GameType::NEXT_GAME));
        });
    }
    // Kept so that listenMoves and dispose take the listeners off the same stage they were put on.
    // The release is heard on the stage because the pointer may be anywhere when it comes.
    stage_ = stage();
    if (stage_)
        upId_ = stage_->addEventListener(rt::MouseEvent::MOUSE_UP, [this, self](rt::Event&) {
            if (self.lock() && !disposed_) onU();
        });
    frameId_ = m_stepMC->addEventListener(rt::Event::ENTER_FRAME, [this, self](rt::Event&) {
        if (self.lock() && !disposed_) onRun();
    });
}

// Collects the targets of each type from the bottom of stepMC to the top, then the 22 teeth.
void GameStep1::readBox() {
    for (int i = 0; i < m_stepMC->numChildren(); ++i) {
        auto clip = std::dynamic_pointer_cast<rt::MovieClip>(m_stepMC->getChildAt(i));
        if (!clip) continue;
        const int type = targetType(clip->className());
        // A clip of class type 9 is passed over here; the list for tool 9 is made from that of
        // type 3 below.
        if (type < 0 || type > 8) continue;
        manager[type].push_back(clip);
        // Hidden until tool 9 touches it; work ignores a type 3 target that cannot be seen.
        if (type == 3) clip->setVisible(false);
        if (type == kSyringe) {
            clip->gotoAndStop(1);
            auto self = weak_from_this();
            // A weak pointer, since the clip holds this listener and a shared one would keep the
            // clip alive through itself.
            std::weak_ptr<rt::MovieClip> wc = clip;
            auto id = clip->addEventListener(DyingEnemy::DIE, [this, self, wc](rt::Event&) {
                if (!self.lock() || disposed_) return;
                auto c = wc.lock();
                // Takes the listener off at the first DIE, so one gum brings the syringe's button
                // back only once.
                for (auto it = dieIds_.begin(); it != dieIds_.end(); ++it) {
                    if (it->first.lock() == c) {
                        if (c) c->removeEventListener(it->second);
                        dieIds_.erase(it);
                        break;
                    }
                }
                onDie();
            });
            dieIds_.emplace_back(clip, id);
        }
        if (type == kPliers) {
            clip->gotoAndStop(7);
            if (auto e = std::dynamic_pointer_cast<Enemy>(clip)) yaArr.push_back(e);
        }
    }
    for (int n = 1; n <= kTeeth; ++n) {
        auto tooth = part<Enemy>(named("y", n));
        if (!tooth) continue;
        // Frame 7 is the one extract accepts, so among y1 to y22 only teeth 4 and 20 can be
        // pulled.
        tooth->gotoAndStop(n == 4 || n == 20 ? 7 : 1);
        manager[kPliers].push_back(tooth);
        yaArr.push_back(tooth);
    }
    // A copy of the list, not a shared one: when tool 9 has uncovered a clip and dropped it from
    // its own list, the clip is still waiting in the list of tool 3.
    manager[9] = manager[3];
    // The starting counts are the totals of the progress bar. They are taken after the copy above
    // so that type 9 has its count too.
    for (int k = 0; k < kTools; ++k) dataManager[k] = static_cast<int>(manager[k].size());
}

void GameStep1::armButton(const std::shared_ptr<ITEM>& btn) {
    if (!btn) return;
    btn->setButtonMode(true);
    // init_func, setTool9 and hide_visible1 may arm a button that is armed already. A second
    // listener would make one press run onClick twice.
    for (auto& [b, id] : armed_)
        if (b == btn) return;
    auto self = weak_from_this();
    std::weak_ptr<ITEM> wb = btn;
    auto id = btn->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this, self, wb](rt::Event& e) {
        auto b = wb.lock();
        auto* me = dynamic_cast<rt::MouseEvent*>(&e);
        if (self.lock() && !disposed_ && b && me) onClick(b, *me);
    });
    armed_.emplace_back(btn, id);
}

void GameStep1::disarmButton(const std::shared_ptr<ITEM>& btn) {
    if (!btn) return;
    btn->setButtonMode(false);
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        if (it->first == btn) {
            btn->removeEventListener(it->second);
            armed_.erase(it);
            // The erase has made the iterator invalid, so the loop must not go on.
            return;
        }
    }
}

std::shared_ptr<ITEM> GameStep1::button(int type) const {
    return type >= 0 && type <= kLamp ? btns_[type] : nullptr;
}

// Gives a tool its turn: full alpha lets onClick accept it. A missing button ends the call, before
// the check for targets.
void GameStep1::init_func(int type) {
    auto btn = button(type);
    if (!btn) return;
    btn->setAlpha(1);
    armButton(btn);
    // A type with nothing to work on could never finish: it is done as soon as it is its turn.
    if (type != kPliers && manager[type].empty() && !fin_var[type]) {
        rt::log(kLog, "type " + std::to_string(type) + " has no targets; finished at once");
        fin_var[type] = true;
        rewardType(type);
        complete(type);
    }
}

void GameStep1::setTool9() {
    isTool9 = true;
    if (lock_9) lock_9->setMouseEnabled(false);
    armButton(btns_[9]);
}

// --- taking, moving and releasing a tool ------------------------------------------------------

void GameStep1::onClick(const std::shared_ptr<ITEM>& btn, rt::MouseEvent& e) {
    if (hand_sy) hand_sy->setVisible(false);
    if (btn->alpha() != 1) return;
    const int type = typeOfClass(btn->className());
    if (type < 0) {
        rt::log(kLog, "a button of class " + btn->className() + " has no type; ignored");
        return;
    }
    // The former copy may still be gliding home. Its button is shown now, and forgetting obCopy_
    // keeps its arrival from bringing back the button of the new tool.
    if (currentOB) {
        currentOB->setVisible(true);
        currentOB.reset();
        obCopy_.reset();
    }
    // The lamp is only a switch between frames 1 and 2; no copy is made and nothing is dragged.
    if (type == kLamp) {
        playSoundOnce(webgame::MusicNameDefined::Numbersnd);
        btn->gotoAndStop(btn->currentFrame() == 1 ? 2 : 1);
        return;
    }
    if (currentItem) {
        // A pinned copy is dropped for the new one; its pull goes on with its own clip.
        m_stepMC->removeChild(currentItem);
        // The clip has left the display list before its shake frame, so the shake phase is started
        // by hand; otherwise the pull could not end and isMove would stay set.
        if (pullClip_ && !shakePhase_) beginShakePhase();
        currentItem.reset();
    }
    if (type == 9 && !isTool9) return;
    if (type < kTools) {
        currentOB = btn;
        btn->setVisible(false);
        // Type 0 shows frame 1 of the tip, type 9 frame 10; tipOff parks it on its last frame.
        tipTo(type + 1);
        // The gold this tool gives when its work is done.
        if (!fin_var[type] && typeScoreManager[type] > 0)
            if (auto gold = std::dynamic_pointer_cast<webgame::GoldTxtMC>(getChildByName("txtGold")))
                gold->expect(SOData::myGoldNum() + typeScoreManager[type]);
    }
    eyesTo(2);

    const std::string cls = type == kSyringe ? "Toolk4" : btn->className();
    auto copy = rt::art::Library::instance().createAs<ITEM>(cls);
    if (!copy) {
        rt::log(kLog, "no tool of class " + cls + "; skipped");
        // Without a copy nothing would ever glide home, so the hidden button has to be shown here.
        if (currentOB) {
            currentOB->setVisible(true);
            currentOB.reset();
        }
        return;
    }
    copy->TYPE = type;
    // The event carries stage coordinates, but the copy is placed as a child of stepMC, which may
    // be moved or scaled.
    const rt::Point at = m_stepMC->globalToLocal({e.stageX, e.stageY});
    copy->setX(at.x);
    copy->setY(at.y);
    copy->setRotation(btn->rotation());
    if (type == kSyringe) {
        copy->setMouseEnabled(false);
    } else if (type != kPliers) {
        copy->setWidth(btn->width());
        copy->setHeight(btn->height());
        copy->setMouseChildren(false);
    }
    // The button and the copy share the parent stepMC, so the button's position can serve as the
    // copy's home unchanged.
    copy->setHome(btn->x(), btn->y());
    m_stepMC->addChild(copy);
    copy->startDrag(true);
    itemArr.push_back(copy);
    currentItem = copy;
    // A spare tooth hides no button, so currentOB is empty and there is nothing to tie to its
    // copy.
    if (currentOB) obCopy_ = copy;
    if (type == kPliers) {
        // Without an accelerometer a tap on the pinned pliers is one shake.
        auto self = weak_from_this();
        auto id = copy->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this, self](rt::Event&) {
            // shakeId_ is set only during the shake phase, so a tap before that does not move the
            // pull along.
            if (self.lock() && !disposed_ && shakeId_ && !shake_->isSupported()) onShake();
        });
        listeners_.emplace_back(copy, id);
    }
    listenMoves(true);
}

void GameStep1::listenMoves(bool on) {
    if (!stage_) return;
    if (on && !moveId_) {
        auto self = weak_from_this();
        moveId_ = stage_->addEventListener(rt::MouseEvent::MOUSE_MOVE, [this, self](rt::Event& e) {
            auto* me = dynamic_cast<rt::MouseEvent*>(&e);
            if (self.lock() && !disposed_ && me) onM(*me);
        });
    } else if (!on && moveId_) {
        stage_->removeEventListener(moveId_);
        moveId_ = 0;
    }
}

void GameStep1::glideHome(const std::shared_ptr<ITEM>& copy) {
    copy->stopDrag();
    copy->setIsMove(true);
    rt::hintMovesSoon(copy, true);  // it glides from the next frame on
    if (currentItem == copy) currentItem.reset();
}

// Release: stops the moves and sends the copy home, unless it is pinned to a tooth. A pinned copy
// stays the current item until endExtraction unpins it and calls this again.
void GameStep1::onU() {
    listenMoves(false);
    if (currentItem) {
        // The pliers keep their frame, as extract has put a pinned pair on frame 2 and the pull
        // runs while the pointer is up.
        if (currentItem->TYPE != kPliers) currentItem->gotoAndStop(1);
        currentItem->stopDrag();
        if (!currentItem->isDing) glideHome(currentItem);
    }
    eyesTo(1);
    tipOff();
}

// Two tests, either of which is enough: the hit part of the tool overlaps the target, or the
// pointer itself is on the target's drawn shape.
bool GameStep1::inContact(ITEM& copy, rt::MovieClip& target, double stageX, double stageY) const {
    auto hit = copy.hit();
    if (hit && hit->hitTestObject(target)) return true;
    return target.hitTestPoint(stageX, stageY, true);
}

void GameStep1::onM(rt::MouseEvent& e) {
    auto copy = currentItem;
    if (!copy) return;
    eyesTo(3);
    if (!copy->isDing) {
        const rt::Point at = m_stepMC->globalToLocal({e.stageX, e.stageY});
        copy->setX(at.x);
        copy->setY(at.y);
    }
    const int type = copy->TYPE;
    // Spare teeth have no target list; they look for a gap among yaArr instead.
    if (type > kLamp) {
        fixTooth(*copy);
        return;
    }
    if (copy->isDing || type < 0 || type >= kTools) return;
    auto& list = manager[type];
    // Holds the clip itself, not a reference into the list, because work may erase that entry
    // while still using the target. The first match in list order wins, and one move works on one
    // target at most.
    std::shared_ptr<rt::MovieClip> target;
    for (auto& t : list) {
        if (inContact(*copy, *t, e.stageX, e.stageY)) {
            target = t;
            break;
        }
    }
    if (!target) return;
    eyesTo(2);
    work(type, target);
    // inject has let go of the copy and paid its reward already, so a changed currentItem must not
    // lead to a second one. For the other tools an emptied list ends the type.
    if (currentItem != copy || !list.empty()) return;
    finishType(type);
}

// One contact of a tool of the type with the target.
void GameStep1::work(int type, const std::shared_ptr<rt::MovieClip>& target) {
    auto copy = currentItem;
    auto& list = manager[type];
    auto leave = [&list, &target] { list.erase(std::remove(list.begin(), list.end(), target), list.end()); };
    if (type == 3 && !target->visible()) return;
    if (type == kSyringe) {
        inject(target);
        return;
    }
    if (type == kPliers) {
        extract(target);
        return;
    }
    if (kRules[type].sound) playSoundOnce(kRules[type].sound);
    copy->attat();
    switch (type) {
        // The first contacts move koushui on by one frame each. Only when it stands on
        // kSprayFrames, or is missing, does a contact take a target off the list.
        case 0:
            if (koushui && koushui->currentFrame() != kSprayFrames)
                koushui->gotoAndStop(koushui->currentFrame() + 1);
            else
                leave();
            break;
        case 2:
            target->gotoAndPlay(2);
            leave();
            break;
        case 6:
            target->stop();
            target->setVisible(false);
            leave();
            break;
        // Showing the clip is the whole work of tool 9: it leaves this list and is now open to
        // tool 3.
        case 9:
            target->setVisible(true);
            leave();
            break;
        default:
            if (fade(target, kRules[type].fadeStep)) {
                copy->gotoAndStop(1);
                leave();
            }
            break;
    }
}

// Takes a step of alpha off the target; true when it was faint enough to vanish.
bool GameStep1::fade(const std::shared_ptr<rt::MovieClip>& target, double step) {
    if (target->alpha() <= 0.2) {
        target->setAlpha(0);
        return true;
    }
    target->setAlpha(target->alpha() - step);
    return false;
}

// One dose: the gum plays from frame 2 and leaves the list, so it cannot be injected twice. Its
// DIE event later reaches onDie.
void GameStep1::inject(const std::shared_ptr<rt::MovieClip>& target) {
    auto& list = manager[kSyringe];
    target->gotoAndPlay(2);
    list.erase(std::remove(list.begin(), list.end(), target), list.end());
    playSoundOnce(webgame::MusicNameDefined::Syringe);
    if (list.empty()) {
        fin_var[kSyringe] = true;
        auto self = weak_from_this();
        // The copy is removed below and never arrives home, so onRun cannot complete this type;
        // the timer does it in its place.
        timers_.push_back(rt::setTimeout([this, self] {
            if (self.lock() && !disposed_) complete(kSyringe);
        }, 200));
        rewardType(kSyringe);
    }
    // The syringe is used up: its button comes back when the gum has finished its injection.
    if (auto copy = currentItem) {
        copy->stopDrag();
        m_stepMC->removeChild(copy);
        itemArr.erase(std::remove(itemArr.begin(), itemArr.end(), copy), itemArr.end());
        if (obCopy_ == copy) obCopy_.reset();
        currentItem.reset();
    }
}

void GameStep1::onDie() {
    if (!currentOB) return;
    currentOB->setVisible(true);
    currentOB.reset();
    obCopy_.reset();
}

// Sets a spare into the first empty place it touches, a tooth of alpha 0. The last digit of the
// type picks the frame: a spare of type 13 puts the tooth on frame 3.
void GameStep1::fixTooth(ITEM& copy) {
    for (auto& tooth : yaArr) {
        if (tooth->alpha() != 0 || !copy.hitTestObject(*tooth)) continue;
        tooth->setAlpha(1);
        tooth->gotoAndStop(copy.TYPE % 10);
        ++teeth_fix_var;
        if (hand_sy) hand_sy->setVisible(false);
        copy.gotoAndStop(1);
        if (currentItem) glideHome(currentItem);
        return;
    }
}

// --- the pliers -------------------------------------------------------------------------------

void GameStep1::extract(const std::shared_ptr<rt::MovieClip>& tooth) {
    auto copy = currentItem;
    // isMove allows one pull at a time. The tooth must be whole and on frame 7; the alpha of 0.99
    // set below makes it fail this test on later contacts.
    if (isMove || tooth->alpha() != 1 || tooth->currentFrame() != 7) return;
    if (auto e = std::dynamic_pointer_cast<Enemy>(tooth))
        if (auto aa = e->aa()) aa->setAlpha(0);
    tooth->setAlpha(0.99);
    copy->stopDrag();
    copy->setX(tooth->x());
    copy->setY(tooth->y() + kPinDrop);
    copy->isDing = true;
    copy->gotoAndStop(2);

    auto self = weak_from_this();
    // A timer left from an earlier pull is stopped first, so that a single one repeats the shake
    // sign every four seconds.
    if (hintId_) rt::clearInterval(hintId_);
    hintId_ = rt::setInterval([this, self] {
        if (!self.lock() || disposed_ || !currentItem) return;
        if (auto s = currentItem->showShake()) {
            s->setVisible(true);
            s->gotoAndPlay(1);
        }
    }, 4000);

    shakePhase_ = false;
    pullClip_ = copy->mc();
    if (!pullClip_) {
        rt::log(kLog, "the pliers hold no mc; the tooth comes out at once");
        isMove = true;
        shakePhase_ = true;
        endExtraction();
        return;
    }
    // The index counts from zero and frames from one. A result below 1 is taken to mean that the
    // label is missing.
    const int shakeAt = webgame::FrameUtils::getFrameIndexByLabel(*pullClip_, "shakeFrame") + 1;
    if (shakeAt >= 1) {
        pullClip_->addFrameScript(shakeAt, [this, self] {
            if (self.lock() && !disposed_ && !shakePhase_) beginShakePhase();
        });
    } else {
        rt::log(kLog, "the pliers' mc has no shakeFrame; shaking starts at once");
    }
    pullClip_->gotoAndPlay(1);
    pullClip_->play();
    if (auto held = pullClip_->child<rt::MovieClip>("mc")) held->gotoAndStop(tooth->currentFrame());
    isMove = true;
    if (shakeAt < 1 && !shakePhase_) beginShakePhase();
}

// Reached from the clip's frame script, from a pull without the label or from onClick dropping a
// pinned copy. The test of shakeId_ keeps one listener, so one shake counts once.
void GameStep1::beginShakePhase() {
    shakePhase_ = true;
    if (pullClip_) pullClip_->stop();
    if (!shakeId_) {
        auto self = weak_from_this();
        shakeId_ = shake_->addEventListener(mobile::Shake::EVENT, [this, self](rt::Event&) {
            if (self.lock() && !disposed_) onShake();
        });
    }
    shake_->startShake();
}

void GameStep1::onShake() {
    if (currentItem) {
        if (auto s = currentItem->showShake()) {
            s->setVisible(false);
            s->stop();
        }
    }
    if (pullClip_) {
        // One shake is worth two frames: a clip waiting on frame 10 goes to 12, then 14, until the
        // next step would reach kExtractionEnd or pass the clip's last frame.
        const int next = pullClip_->currentFrame() + 2;
        // A short clip ends the pull on its last frame, so every pull can end.
        if (next < kExtractionEnd && next <= pullClip_->totalFrames()) {
            pullClip_->gotoAndStop(next);
            return;
        }
    }
    endExtraction();
}

void GameStep1::endExtraction() {
    if (hintId_) rt::clearInterval(hintId_);
    hintId_ = 0;
    if (pullClip_) pullClip_->play();
    pullClip_.reset();
    if (shakeId_) shake_->removeEventListener(shakeId_);
    shakeId_ = 0;
    // Must come before onU, which sends home only a copy that is not pinned.
    if (currentItem) currentItem->isDing = false;
    onU();
    schedule(1000, nullptr);  // the lock holds one second more
    hide_visible1();
}

// The first pull brings back the hint hand by the pliers; the second finishes them. Pulls are counted
// on their own: teeth_fix_var also counts spare teeth, which are no pulls.
void GameStep1::hide_visible1() {
    ++extractions_;
    if (extractions_ < 2) {
        teeth_fix_var = std::max(teeth_fix_var, 1);
        if (hand_sy) {
            hand_sy->setX(kHandX);
            hand_sy->setY(kHandY);
            hand_sy->setVisible(true);
        }
        armButton(btns_[kPliers]);
    } else {
        complete(kPliers);
    }
    if (hide_mc) hide_mc->setVisible(false);
}

// --- finishing, completion, order ------------------------------------------------------------

void GameStep1::rewardType(int type) {
    SOData::goldChange(typeScoreManager[type]);
    lock_.fresh();
    if (effce) effce->gotoAndPlay(2);
}

// Pays at once but leaves complete to onRun, which calls it when the copy has arrived home.
void GameStep1::finishType(int type) {
    fin_var[type] = true;
    rewardType(type);
    if (currentItem) glideHome(currentItem);
}

void GameStep1::complete(int type) {
    // More than one copy of a finished tool may arrive home. Without completed_ each arrival would
    // schedule another step of num_var and skip a tool.
    if (type < 0 || type >= kTools || completed_[type]) return;
    completed_[type] = true;
    if (auto r = part<rt::MovieClip>(named("right", type))) {
        r->setVisible(true);
        r->gotoAndPlay(2);
    }
    disarmButton(btns_[type]);
    if (type == 8 && hide_mc) hide_mc->setVisible(true);
    schedule(1000, &GameStep1::hide_not_visib_func);
}

// Runs a second after a type is complete and opens the next one. After type 8 there is none, and
// Next slides in instead.
void GameStep1::hide_not_visib_func() {
    if (num_var == 8) {
        if (btnNext) {
            auto self = weak_from_this();
            rt::tween::Options opt;
            opt.onComplete = [this, self] {
                if (self.lock() && !disposed_ && hide_mc) hide_mc->setVisible(false);
            };
            nextTween_ = rt::tween::Tween::to(btnNext, 0.5, {{"x", kNextX}, {"y", kNextY}}, opt);
        }
    } else {
        num_var = nextType(num_var);
        init_func(num_var);
    }
    if (hide_mc) hide_mc->setVisible(false);
}

// Runs a member after a delay unless the step is gone; nullptr clears the extraction lock.
void GameStep1::schedule(double ms, void (GameStep1::*fn)()) {
    auto self = weak_from_this();
    timers_.push_back(rt::setTimeout([this, self, fn] {
        if (!self.lock() || disposed_) return;
        if (fn)
            (this->*fn)();
        else
            isMove = false;
    }, ms));
}

// --- each frame -------------------------------------------------------------------------------

void GameStep1::onRun() {
    UpdataLoadBar();
    // The loop goes over a copy because arrivals are erased from itemArr inside it.
    auto copies = itemArr;
    for (auto& copy : copies) {
        // A copy stays in play until updata() returns true, which is taken as its arrival home.
        if (!copy->updata()) continue;
        const int type = copy->TYPE;
        if (type >= 0 && type < kTools && type != kPliers && fin_var[type]) complete(type);
        // Only the copy tied to the hidden button may bring it back; a late arrival of an earlier
        // tool or of a spare leaves it alone.
        if (currentOB && obCopy_ == copy) {
            currentOB->setVisible(true);
            currentOB.reset();
            obCopy_.reset();
        }
        itemArr.erase(std::remove(itemArr.begin(), itemArr.end(), copy), itemArr.end());
        if (copy->parent()) m_stepMC->removeChild(copy);
    }
}

void GameStep1::UpdataLoadBar() {
    if (!progressBar) return;
    const auto& c = currentItem;
    // Spare teeth, the pliers and a pinned copy have no progress to show, and neither has an empty
    // hand.
    if (!c || c->TYPE < 0 || c->TYPE >= kTools || c->TYPE == kPliers || c->isDing) {
        progressBar->setVisible(false);
        return;
    }
    progressBar->setVisible(true);
    const int type = c->TYPE;
    int total = 0, value = 0;
    if (type == 0) {
        total = kSprayFrames;
        value = koushui ? koushui->currentFrame() : 0;
    } else if (type == 8) {
        total = 10;
        // The fading of koushui is the measure here: alpha 0.5 shows 5 of 10.
        value = static_cast<int>(10 - 10 * (koushui ? koushui->alpha() : 1));
    } else {
        total = dataManager[type];
        // Counts targets already dealt with: of 5 at the start, 2 still listed give 3.
        value = total - static_cast<int>(manager[type].size());
    }
    progressBar->setTotal(total);
    progressBar->setValue(value);
}

// --- teardown ---------------------------------------------------------------------------------

void GameStep1::dispose() {
    if (disposed_) return;
    // Set before anything is taken down, so that a callback fired during the teardown finds the
    // step disposed of and returns.
    disposed_ = true;
    fin_var.fill(false);
    num_var = 0;
    if (addedId_) removeEventListener(addedId_);
    addedId_ = 0;
    eventMap_.removeAllListener();
    if (lockId_) lock_.removeEventListener(lockId_);
    lockId_ = 0;
    lock_.dispose();
    if (m_stepMC && frameId_) m_stepMC->removeEventListener(frameId_);
    frameId_ = 0;
    // Needs stage_, so this and the removal of the release listener come before the pointer is
    // cleared.
    listenMoves(false);
    if (stage_ && upId_) stage_->removeEventListener(upId_);
    upId_ = 0;
    stage_ = nullptr;
    for (auto& [btn, id] : armed_) btn->removeEventListener(id);
    armed_.clear();
    for (auto& [obj, id] : listeners_)
        if (auto o = obj.lock()) o->removeEventListener(id);
    listeners_.clear();
    for (auto& [clip, id] : dieIds_)
        if (auto c = clip.lock()) c->removeEventListener(id);
    dieIds_.clear();
    // Nothing of the step may run once it is gone: its timers, the hint, the slide of Next and
    // the shake detector stop here.
    for (auto id : timers_) rt::clearTimeout(id);
    timers_.clear();
    if (hintId_) rt::clearInterval(hintId_);
    hintId_ = 0;
    if (nextTween_) nextTween_->kill();
    nextTween_.reset();
    if (shakeId_) shake_->removeEventListener(shakeId_);
    shakeId_ = 0;
    shake_->stopShake();
    // Ends the drag only if the dragged sprite is one of this step's copies, and does so while
    // itemArr still lists them.
    if (auto d = rt::Sprite::dragged())
        for (auto& copy : itemArr)
            if (copy == d) copy->stopDrag();
    pullClip_.reset();
    currentItem.reset();
    currentOB.reset();
    obCopy_.reset();
    Tool::removeArr(&itemArr);
    Tool::removeArr(&yaArr);
    for (auto& list : manager) Tool::removeArr(&list);
    dataManager.fill(0);
    typeScoreManager.fill(0);
    effce.reset();
}

}  // namespace game::steps
