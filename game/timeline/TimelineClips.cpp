#include "game/timeline/TimelineClips.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/DecorativeClips.h"
#include "game/shell/GameMain.h"
#include "game/timeline/PiecePuzzle.h"
#include "runtime/art/Library.h"

namespace game::timeline {
namespace {

using shell::DecorativeClip;
using Script = DecorativeClip::Script;
using Scripts = std::vector<std::pair<int, Script>>;

GameMain* rootOf(DecorativeClip& c) {
    if (auto* r = dynamic_cast<GameMain*>(c.root())) return r;
    return GameMain::instance;
}

void stopClip(DecorativeClip& c) { c.stop(); }

// Hints and covers never take the pointer from what lies under them.
void stopAndLetThrough(DecorativeClip& c) {
    c.stop();
    c.setMouseEnabled(false);
    c.setMouseChildren(false);
}

// Stops, then calls a root operation.
Script stopAndCall(void (TimelineGame::*fn)()) {
    return [fn](DecorativeClip& c) {
        c.stop();
        if (auto* r = rootOf(c)) (r->*fn)();
    };
}

// A patient clip shows the chosen patient from its first frame on.
void showPatient(DecorativeClip& c) {
    c.stop();
    auto* r = rootOf(c);
    if (!r || r->char_sel_var.size() != 1) return;
    const int frame = r->char_sel_var[0] - '0';
    if (frame >= 1 && frame <= c.totalFrames()) c.gotoAndStop(frame);
}

// A gallery list hides the badges of its entries 7 to 30 when its gallery's reward flag is set.
Script hideBadgesWhen(bool TimelineGame::*flag, const char* entry) {
    return [flag, entry](DecorativeClip& c) {
        c.stop();
        auto* r = rootOf(c);
        if (!r || !(r->*flag)) return;
        for (int k = 7; k <= 30; ++k) {
            auto e = c.getChildByName(entry + std::to_string(k));
            auto* box = e ? e->asContainer() : nullptr;
            if (auto badge = box ? box->getChildByName("btnRewardLock") : nullptr) badge->setVisible(false);
        }
    };
}

// The blocker animation shows its parent's input cover while it plays and rests without input.
void coverOfParent(DecorativeClip& c, bool shown) {
    auto* parent = c.parent();
    if (auto cover = parent ? parent->getChildByName("hide_mc") : nullptr) cover->setVisible(shown);
}

struct Row {
    const char* symbol;
    Scripts scripts;
};

std::vector<Row> rows() {
    return {
        // tool 1's crumbs, tool 2's cavities, tool 3's teeth, tool 4's dirt
        {"tuftyiyunlnjk___912",
         {{1, stopClip},
          {3, [](DecorativeClip& c) {
               if (auto* r = rootOf(c)) r->playsound("objectPut");
           }},
          {10, stopAndCall(&TimelineGame::tweenFun1)}}},
        {"ftucigto_901", {{1, stopClip}, {22, stopAndCall(&TimelineGame::tweenFun2)}}},
        {"tutyihyufgj_887", {{1, stopClip}, {26, stopAndCall(&TimelineGame::tweenFun3)}}},
        {"iyyuojui_918", {{1, stopClip}, {16, stopAndCall(&TimelineGame::tweenFun4)}}},
        // the water tool, its arrival and the close-up's closing clip
        {"utyiyguou_954", {{1, stopClip}, {29, stopAndCall(&TimelineGame::normol_six)}}},
        {"Symbol57_955", {{9, stopAndCall(&TimelineGame::water_wash)}}},
        {"gjhkcopy_958", {{13, stopAndCall(&TimelineGame::next_fun1)}}},
        // the second panel's targets: stain, spots, broken tooth, the puzzle's whole tooth, filling, shine
        {"uctigtyohkhjljk__copy2_890", {{1, stopClip}, {51, stopAndCall(&TimelineGame::tweenFun7)}}},
        {"udtugyi_896", {{1, stopClip}, {16, stopAndCall(&TimelineGame::tweenFun8)}}},
        {"druytiyuo_877", {{1, stopClip}, {2, stopAndCall(&TimelineGame::tweenFun9)}}},
        {"ructigtyo_973", {{1, stopClip}, {36, stopAndCall(&TimelineGame::tweenFun10)}}},
        {"dddgg_865", {{1, stopClip}, {51, stopAndCall(&TimelineGame::tweenFun11)}}},
        {"ryrtuty_870", {{1, stopClip}, {31, stopAndCall(&TimelineGame::tweenFun12)}}},
        // the decoration page: lists, teeth and their designs, swatches, tools, the blocker
        {"rurtityo_1385", {{1, hideBadgesWhen(&TimelineGame::game1_design2, "c")}}},
        {"uctigyo_1290", {{1, hideBadgesWhen(&TimelineGame::game1_design1, "p")}}},
        {"TlDecTooth", {{1, stopClip}}},
        {"TlDecPattern", {{1, stopClip}}},
        {"TlColorSwatch", {{1, stopClip}}},
        {"TlDesignSwatch", {{1, stopClip}}},
        {"TlDecTool1", {{1, stopClip}}},
        {"TlDecTool2", {{1, stopClip}}},
        {"tutyiyg_353",
         {{1, stopAndLetThrough},
          {2, [](DecorativeClip& c) { coverOfParent(c, true); }},
          {9, [](DecorativeClip& c) { coverOfParent(c, false); }},
          {10, stopAndLetThrough}}},
        // the patient clips
        {"utigyibkjl_842", {{1, showPatient}}},
        {"uvfjhknjl_1179", {{1, showPatient}}},
        // clips whose frames only code sets
        {"TlEye", {{1, stopClip}}},
        {"TlPanel", {{1, stopClip}}},
        {"TlSlot1", {{1, stopClip}}},
        {"TlSlot2", {{1, stopClip}}},
        {"TlSlot3", {{1, stopClip}}},
        {"TlSlot4", {{1, stopClip}}},
        {"TlSlot5", {{1, stopClip}}},
        {"TlSlot6", {{1, stopClip}}},
        {"TlSlot7", {{1, stopClip}}},
        {"TlSlot8", {{1, stopClip}}},
        {"TlSlot9", {{1, stopClip}}},
        {"TlSlot10", {{1, stopClip}}},
        {"TlSlot11", {{1, stopClip}}},
        {"TlSlot12", {{1, stopClip}}},
        {"TlTool1", {{1, stopClip}}},
        {"TlTool2", {{1, stopClip}}},
        {"TlTool3", {{1, stopClip}}},
        {"TlTool4", {{1, stopClip}}},
        {"TlTool5", {{1, stopClip}}},
        {"TlTool7", {{1, stopClip}}},
        {"TlTool8", {{1, stopClip}}},
        {"TlTool9", {{1, stopClip}}},
        {"TlTool10", {{1, stopClip}}},
        {"TlTool11", {{1, stopClip}}},
        {"TlTool12", {{1, stopClip}}},
        {"TlMouthBlack", {{1, stopClip}}},
        {"TlPuzzleTeeth", {{1, stopClip}}},
        {"TlDrillSpin", {{1, stopClip}}},
        {"TlZap", {{1, stopClip}}},
        {"TlDeep", {{1, stopClip}}},
        {"TlGerm", {{1, stopClip}}},
        {"TlGermDust", {{1, stopClip}}},
        {"TlHintSteps", {{1, stopClip}}},
        {"TlIndicator", {{1, stopAndLetThrough}}},
        {"TlHand", {{1, stopAndLetThrough}}},
        {"TlBlack", {{1, stopAndLetThrough}, {12, stopClip}}},
    };
}

}  // namespace

void registerTimelineSymbols(rt::art::Library& lib) {
    for (auto& row : rows()) {
        Scripts scripts = row.scripts;
        lib.bindFactory(row.symbol, [scripts] { return std::make_shared<DecorativeClip>(scripts); });
    }
    lib.bind<PiecePuzzle>("yiuviuo_962");
}

}  // namespace game::timeline
