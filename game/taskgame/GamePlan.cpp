// The treatment screen's random plan: the task objects built in place of the placeholders of the
// mouth art, and the mini mouth on the patient figure that shows what is left to do.
#include <algorithm>
#include <cctype>

#include "game/taskgame/ClipTags.h"
#include "game/taskgame/GM1.h"
#include "game/taskgame/Game.h"
#include "game/taskgame/LevelProCtrl.h"
#include "game/taskgame/Symbol11_1552.h"
#include "game/taskgame/WinLoad.h"
#include "game/taskgame/WinZbAllMovement.h"
#include "game/taskgame/ZubDer.h"
#include "game/taskgame/ZubLet.h"
#include "game/taskgame/ZubNit.h"
#include "game/taskgame/ZubPip.h"
#include "game/taskgame/ZubStone.h"
#include "game/taskgame/ZubUkol.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"

namespace game::taskgame {
namespace {

// The kind number is also the index into _zbArrLevel and ZubBase::artClasses(), so the order of
// the cases must match both. Any number outside 0 to 4 gives a ZubPip.
std::shared_ptr<ZubBase> makeTask(int kind, std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> ph) {
    switch (kind) {
        case 0: return std::make_shared<ZubLet>(std::move(clip), std::move(ph));
        case 1: return std::make_shared<ZubStone>(std::move(clip), std::move(ph));
        case 2: return std::make_shared<ZubUkol>(std::move(clip), std::move(ph));
        case 3: return std::make_shared<ZubDer>(std::move(clip), std::move(ph));
        case 4: return std::make_shared<ZubNit>(std::move(clip), std::move(ph));
        default: return std::make_shared<ZubPip>(std::move(clip), std::move(ph));
    }
}

// The cast is needed because isdigit is undefined for negative values, which a plain char may
// hold.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Tooth number from a placeholder name: "n" first is a lower tooth (digit + 8), else upper.
int toothNumber(const std::string& name) {
    // 0 means that the name is no tooth. "n3" gives 11, and a 3 after any other first letter gives
    // 3; "n9" gives 0. Task clips named "task..." or "pip..." give 0 as well, since their second
    // character is a letter.
    if (name.size() < 2 || !isDigit(name[1])) return 0;
    int d = name[1] - '0';
    if (d < 1 || d > 8) return 0;
    return name[0] == 'n' ? d + 8 : d;
}

// A new task clip of a kind in the place of its placeholder, directly behind it.
std::shared_ptr<rt::MovieClip> placeTaskClip(rt::MovieClip& zb, int kind, const std::shared_ptr<rt::MovieClip>& ph,
                                             const std::string& name) {
    // Missing art returns null before the placeholder is hidden, so the plain tooth stays in view
    // and the caller adds no task.
    auto clip = rt::art::Library::instance().createAs<rt::MovieClip>(ZubBase::artClasses()[kind]);
    if (!clip) return nullptr;
    clip->setName(name);
    clip->gotoAndStop(1);
    // Taking the placeholder's index pushes the placeholder up by one. It stays in the mouth, only
    // hidden.
    zb.addChildAt(clip, zb.getChildIndex(ph.get()));
    ph->setVisible(false);
    clip->setX(ph->x());
    clip->setY(ph->y());
    clip->setScaleX(ph->scaleX());
    clip->setScaleY(ph->scaleY());
    clip->setRotation(ph->rotation());
    return clip;
}

}  // namespace

// Builds a new plan in a fixed order: old tasks freed, placeholders collected, task clips placed,
// then the buttons, bar and windows that depend on the filled lists. The placeholders are gathered
// completely before any clip is inserted, so the inserts cannot disturb the index loop.
void Game::generateLevel() {
    auto p = panel();
    if (p)
        if (auto replay = p->getChildByName("btnReplay")) replay->setVisible(false);
    for (auto& list : _zbArrLevel) {
        for (auto& task : list) task->free();
        list.clear();
    }
    _zbNow.reset();
    rt::Random& random = GM1::planRandom();
    GM1::Plan plan = GM1::makeRandomLevel(_openChar, random);
    _pip = plan.pip;

    auto zb = zbAll();
    if (!zb) {
        rt::log("[TaskGame] ", "the level window has no zbAll");
    } else {
        // Placeholders from the topmost down (the task clips go in behind them as we go).
        std::vector<std::shared_ptr<rt::MovieClip>> teeth, spots;
        for (int i = zb->numChildren() - 1; i >= 0; --i) {
            auto c = std::dynamic_pointer_cast<rt::MovieClip>(zb->getChildAt(i));
            if (!c || c->name() == "bg") continue;
            // Gum spots share their art class with the kind 5 task clips, so only the name tells
            // them apart: a clip starting with "pip" is a placed task, not a placeholder.
            if (c->className() == ZubBase::artClasses()[5]) {
                if (c->name().rfind("pip", 0) != 0) spots.push_back(c);
                continue;
            }
            if (toothNumber(c->name()) > 0) teeth.push_back(c);
        }
        // Teeth and plan slots are paired by position. The index moves on even when a slot is
        // empty, or the later teeth would get the wrong kinds; teeth beyond the last slot get
        // none.
        std::size_t next = 0;
        for (auto& ph : teeth) {
            const std::string& name = ph->name();
            // Some names also carry the frame to show: "n3f2" puts the placeholder on frame 2.
            // This comes before the task clip is made, because its inner tooth copies that frame.
            if (name.size() >= 3 && (name[2] == 'n' || name[2] == 'f') && isDigit(name.back()))
                ph->gotoAndStop(name.back() - '0');
            const int nm = toothNumber(name);
            // Every tooth gets its number, with or without a task; redrawMiniMouth() skips clips
            // that have no mg tag besides.
            tagsOf(*ph).nm = nm;
            const int kind = next < plan.slots.size() ? plan.slots[next] : -1;
            ++next;
            if (kind < 0) continue;
            auto clip = placeTaskClip(*zb, kind, ph, "task" + std::to_string(nm));
            if (!clip) continue;
            if (auto inner = clip->child<rt::MovieClip>("zb")) inner->gotoAndStop(ph->currentFrame());
            _zbArrLevel[kind].push_back(makeTask(kind, clip, ph));
            if (kind == 4 && ph->y() > 1300) clip->gotoAndStop(clip->totalFrames());
        }
        // All spots are hidden first, so those not drawn below stay out of sight.
        for (auto& s : spots) s->setVisible(false);
        // Drawing from a shrinking copy keeps a spot from being used twice. If _pip is larger than
        // the number of spots, the loop ends when none is left.
        std::vector<std::shared_ptr<rt::MovieClip>> free = spots;
        for (int i = 0; i < _pip && !free.empty(); ++i) {
            // With five spots left, 0.5 gives int(2.5), so index 2. next() has to stay below 1, or
            // the index would run past the end.
            const int pick = int(random.next() * double(free.size()));
            auto ph = free[pick];
            free.erase(free.begin() + pick);
            const std::string& name = ph->name();
            const int nm = name.size() >= 2 && isDigit(name[1]) ? name[1] - '0' : 0;
            tagsOf(*ph).nm = nm;
            auto clip = placeTaskClip(*zb, 5, ph, "pip" + std::to_string(nm));
            if (clip) _zbArrLevel[5].push_back(makeTask(5, clip, ph));
        }
    }

    // Kinds without tasks keep a step of 0; the test avoids both front() on an empty list and a
    // division by zero.
    std::array<double, 6> steps{};
    for (int k = 0; k < 6; ++k)
        if (!_zbArrLevel[k].empty()) steps[k] = _zbArrLevel[k].front()->proStep() / double(_zbArrLevel[k].size());
    if (_gui) _gui->addBtns(_zbArrLevel);
    // The earlier plan's bar, zoom bitmap and level-complete window go before the new ones come.
    freeLevelParts();
    if (auto w = win()) _levelProCtrl = LevelProCtrl::make(w->child<rt::MovieClip>("proMc"), steps);
    _winMove = std::make_shared<WinZbAllMovement>(*this);
    _winLoad = rt::art::Library::instance().createAs<WinLoad>("McLoad");
    // The panel is added after the level-complete window, which puts it in front of that window.
    if (_winLoad) addChild(_winLoad);
    if (p) addChild(p);
    redrawMiniMouth();
}

// Clears the whole figure first and then draws what the tags say, so finished work vanishes
// without being tracked. The last frame of a tooth is its state with nothing to do, and gum marks
// are hidden.
void Game::redrawMiniMouth() {
    auto dog = child<rt::MovieClip>("dog");
    auto mouth = dog ? dog->child<rt::MovieClip>("mouth") : nullptr;
    if (!mouth) return;
    for (int i = 1; i <= 16; ++i)
        if (auto z = mouth->child<rt::MovieClip>("z" + std::to_string(i))) z->gotoAndStop(z->totalFrames());
    for (int i = 1; i <= 5; ++i)
        if (auto g = mouth->getChildByName("p" + std::to_string(i))) g->setVisible(false);
    auto zb = zbAll();
    if (!zb) return;
    for (const auto& c : zb->children()) {
        const ClipTags* tags = findTags(*c);
        if (!tags || !tags->mg || !tags->nm) continue;
        if (*tags->mg == 5) {
            if (auto g = mouth->getChildByName("p" + std::to_string(*tags->nm))) g->setVisible(true);
        } else if (auto z = mouth->child<rt::MovieClip>("z" + std::to_string(*tags->nm))) {
            // Frames count from 1 and kinds from 0: a kind 2 task on tooth 11 puts z11 on frame 3.
            z->gotoAndStop(*tags->mg + 1);
        }
    }
}

}  // namespace game::taskgame
