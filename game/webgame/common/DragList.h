#pragma once
// A list of entries that the pointer drags along one axis: the grabbed point stays under the
// pointer while pressed, a release throws the list on with the last move's displacement, and the
// list coasts (never more than maxSpeed a frame, losing scrollDeceleration each frame, twice that
// while faster than maxSpeed) until it stops. Its position stays within its bounds. An arrow gives
// it a speed directly. A short, still press is a tap: a release before the tap timer has ticked
// tapTicks times and less than tapSlop stage units along the axis from the press; the tap handler
// gets the object under the pointer at the release.
//
// The timer and every listener belong to the list: dispose() takes them all back, and a list made
// for a later visit never shares them with an earlier one.
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "game/webgame/common/Hook.h"
#include "runtime/core/Timer.h"
#include "runtime/display/DisplayObjectContainer.h"

namespace game::webgame {

struct DragListSettings {
    bool vertical = false;        // the axis: x, or y when vertical
    double lower = 0, upper = 0;  // bounds of the list's position on its axis
    double tapTickMs = 60;        // the tap timer's period
    int tapTicks = 4;             // a release is a tap only before this many ticks...
    double tapSlop = 10;          // ...and less than this far along the axis from the press
};

class DragList {
public:
    // The object under the pointer at a tap's release (null when there is none).
    using TapHandler = std::function<void(rt::DisplayObject* target)>;

    explicit DragList(DragListSettings settings);
    ~DragList();
    DragList(const DragList&) = delete;
    DragList& operator=(const DragList&) = delete;

    // Arms the list on its clip: the press, the moves over the clip while pressed, the release
    // anywhere on the stage and the coast once a frame. With a window, presses outside it are not
    // the list's (the list runs on beyond it, masked).
    void wire(const std::shared_ptr<rt::DisplayObjectContainer>& clip, TapHandler onTap,
              const rt::DisplayObjectPtr& window = nullptr);
    // A button that gives the list a speed each time an event of the type reaches it.
    void wireArrow(const rt::DisplayObjectPtr& button, const std::string& eventType, double speed);
    // Ends a drag and sets the speed the list coasts with.
    void arrow(double speed);
    // One frame of inertia, unless the list is being dragged.
    void coast();
    void dispose();

    double position() const;
    const std::shared_ptr<rt::DisplayObjectContainer>& clip() const { return clip_; }
    const rt::Timer& tapTimer() const { return *timerToCheckTap; }
    const DragListSettings& settings() const { return settings_; }

    bool isTap(int ticks, double travel) const;
    // One frame of coasting: how far the list moves now; the speed loses this frame's deceleration.
    static double coastStep(double& speed, double maxSpeed, double deceleration);
    // The entry number of a name: the name without its first character, as a whole number; 0
    // when that is not one ("p12" gives 12, "desings" 0).
    static int entryNumber(const std::string& name);
    // A tap handler that hands on the entry number of the tapped object's name.
    static TapHandler byEntryNumber(std::function<void(int)> onEntry);

    double scrollSpeed = 0;  // units a frame; positive moves the list towards its upper bound
    double scrollDeceleration = 10;
    double maxSpeed = 100;
    bool scrollMode = false;  // set while dragged; the coast waits meanwhile
    double deltaX = 0;        // the press point on the axis, stage units
    double startScrollX = 0;  // the press point on the axis, the list's own units

private:
    void press(double stageX, double stageY);
    void move(double stageX, double stageY);
    void release(rt::Event& e);
    void setPosition(double v);
    double axisOf(rt::Point p) const { return settings_.vertical ? p.y : p.x; }

    DragListSettings settings_;
    std::shared_ptr<rt::Timer> timerToCheckTap;
    std::shared_ptr<rt::DisplayObjectContainer> clip_;
    std::weak_ptr<rt::DisplayObject> window_;
    TapHandler onTap_;
    Hook pressHook_, moveHook_, upHook_, frameHook_;
    std::list<Hook> arrowHooks_;
};

}  // namespace game::webgame
