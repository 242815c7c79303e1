#pragma once
// One visit of the decoration page (root frame 13): the colour and design lists, the two
// decoration tools that paint the patient's teeth, the input cover while a tool glides back, the
// reward flags and badges, and Done. The root makes one on entering frame 13 and disposes it on
// leaving; its lists, tap timers, listeners and glides go with it, so nothing of an earlier visit
// ticks or answers in a later one.
#include <memory>
#include <string>

#include "game/timeline/DecorList.h"
#include "game/timeline/NamedParts.h"
#include "game/webgame/common/Hook.h"
#include "runtime/display/MovieClip.h"

namespace game::timeline {

class TimelineGame;

class DecorScreen : public std::enable_shared_from_this<DecorScreen> {
public:
    DecorScreen(rt::MovieClip& root, TimelineGame& game);
    ~DecorScreen();

    // The frame script's work: lists, swatches, tools, Done, reward flags, badges.
    void enter();
    void dispose();
    bool disposed() const { return disposed_; }

    // --- lists ---
    void Xuan3(int k);
    void Xuan5(int k);
    DecorList& colours() { return colours_; }
    DecorList& designs() { return designs_; }

    // --- reward flags and badges ---
    void ad_call_aftr();
    void rewardCheck1();
    void rewardCheck2();
    void ad_call_aftr_apply();
    void ad_call_aftr_apply2();

    // --- tools ---
    void decor_start();
    void decor_tool_take(int tool, double stageX, double stageY);
    void decor_tool_move1();
    void decor_relese_fun1();
    void retrun_normol_decor1();

    void done_func();

    // An object by instance path from the root; null, logged once per path, when missing.
    rt::DisplayObjectPtr find(const std::string& path);
    rt::MovieClipPtr clip(const std::string& path);

private:
    void setupList(DecorList& list, const std::string& gallery, const std::string& listName, const char* entry,
                   void (DecorScreen::*choose)(int));
    // Hides the badges of entries from..30 of a list.
    void hideBadges(const std::string& listPath, const char* entry, int from);
    void setSwatch(const std::string& path, int frame);
    void disarmTools();
    void readRewardFlags();

    std::weak_ptr<rt::MovieClip> root_;
    TimelineGame& game_;
    NamedParts parts_;
    bool disposed_ = false;
    DecorList colours_, designs_;
    webgame::Hook tool1Press_, tool2Press_, moveHook_, upHook_, doneHook_, leaveHook_;
    std::weak_ptr<rt::DisplayObject> dummy_;
};

}  // namespace game::timeline
