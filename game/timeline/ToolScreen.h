#pragma once
// One visit of the tool screen (root frame 12): the slots, the tool in hand, contact and progress,
// the glides back, completion and hand-over, the hint indicator, the patient's eye and the close-up
// with tools 4 to 6. The root makes one on entering frame 12 and disposes it on leaving; every
// listener, delay and glide it starts is tied to it, so a delayed call that comes after the visit
// finds it disposed and does nothing.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/timeline/NamedParts.h"
#include "game/timeline/ToolRows.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Scheduler.h"
#include "runtime/display/MovieClip.h"

namespace game::timeline {

class TimelineGame;

class ToolScreen : public std::enable_shared_from_this<ToolScreen> {
public:
    ToolScreen(rt::MovieClip& root, TimelineGame& game);
    ~ToolScreen();

    // The frame script's work: hide the close-up and the hint, arm the first slots and Next.
    void enter();
    void dispose();
    bool disposed() const { return disposed_; }

    // --- the shared protocol ---
    void arm(int tool);
    void disarm(int tool);
    void press(int tool, double stageX, double stageY);
    void move(int tool);
    void release(int tool);
    // Completion check (a target's last frame calls it through the root).
    void complete(int tool);
    void setSlotFrame(int tool, int frame);
    void showHint();
    void hideHint();
    void eye(int frame);

    // --- the close-up ---
    void item4_s();
    void mk_fun();
    void item4_start();
    void item5_hitfun();
    void check_one();
    void item6_item();
    void water_wash();
    void btn_clik_func();
    void normol_six();
    void deep_func();
    void next_fun1();

    // --- the second panel ---
    void panel_sec();
    // Arms slot 7 to 12 while the panel shows its second frame; otherwise does nothing.
    void itemStart(int tool);
    void item9_item();
    void item9_action_fun();
    void item9_movefun();
    void complete9();
    void item10_s();
    void next_item_fun();
    void item13_s();

    // The black cover over the close-up, then its next state and the next slot.
    void coverTo(int deepFrame, int nextTool);

    // The held tool (the one picked last), null when none.
    rt::DisplayObjectPtr dummy_mc() const { return dummy_.lock(); }
    // Whether a tool's completion has run in this visit.
    bool completed(int tool) const { return completed_.count(tool) != 0; }

    // An object by instance path from the root; null, logged once per path, when missing.
    rt::DisplayObjectPtr find(const std::string& path);
    rt::MovieClipPtr clip(const std::string& path);
    // Runs fn after ms unless the visit has ended first.
    void later(double ms, std::function<void()> fn);

private:
    const ToolRow* row(int tool) const;
    rt::MovieClipPtr advancing(const ToolRow& r, const rt::MovieClipPtr& target);
    // Makes a tool clip the tool in hand, dragged with its origin at the pointer and raised.
    void takeInHand(const rt::MovieClipPtr& mc, double stageX, double stageY);
    void setFrameOf(const std::string& path, int frame);
    void armButton(const std::string& path, std::function<void()> onPress);
    void disarmButton(const std::string& path);
    void removeHeldHandlers(int tool);
    void glide(const ToolRow& r, rt::Point to, bool afterCompletion);
    void parked(const ToolRow& r, bool afterCompletion);
    bool targetPasses(const ToolRow& r, const rt::MovieClip& target, const rt::DisplayObject& toolHit);

    std::weak_ptr<rt::MovieClip> root_;
    TimelineGame& game_;
    NamedParts parts_;
    bool disposed_ = false;
    std::weak_ptr<rt::DisplayObject> dummy_;
    // Press handlers of armed buttons, by path.
    std::map<std::string, std::pair<std::weak_ptr<rt::DisplayObject>, rt::ListenerId>> armed_;
    // Handlers of the held tool: its move (or per-frame) handler and the stage's release handler.
    std::weak_ptr<rt::DisplayObject> heldTool_;
    rt::ListenerId moveId_ = 0, frameId_ = 0, upId_ = 0;
    int heldNumber_ = 0;
    rt::ListenerId leaveCheck_ = 0;
    std::vector<rt::TaskId> delays_;
    std::set<int> completed_;
    std::set<std::string> missingLogged_;
};

}  // namespace game::timeline
