#pragma once
// One scrolling list of the decoration screen, on one axis: it follows the finger while dragged
// (the grabbed point stays under it), coasts after a fling (never more than maxSpeed a frame,
// losing the deceleration each frame, twice that while faster than maxSpeed), stays within its
// bounds, takes a push from its arrow buttons, and tells a tap from a drag: a release before the
// 60 ms tap timer has ticked 4 times and less than 10 stage units along the axis from the press is
// a tap, handed on with the entry number of the object under the pointer.
//
// Its timer and listeners belong to it, so a list made for a later visit never shares them with
// an earlier one, and dispose() takes them all back.
#include <functional>
#include <memory>
#include <string>

#include "game/steps/Hook.h"
#include "runtime/core/Timer.h"
#include "runtime/display/DisplayObjectContainer.h"

namespace game::timeline {

struct DecorListSettings {
    bool vertical = false;
    double lower = 0, upper = 0;  // bounds of the list's position on its axis
    double push = 0;              // the speed an arrow gives (buttUp +push, buttDown -push)
};

class DecorList {
public:
    static constexpr double kTapTickMs = 60;

    explicit DecorList(DecorListSettings settings);
    ~DecorList();
    DecorList(const DecorList&) = delete;
    DecorList& operator=(const DecorList&) = delete;

    // Wires the list clip, its window (presses outside it are not the list's) and the arrows.
    void wire(const std::shared_ptr<rt::DisplayObjectContainer>& list, const rt::DisplayObjectPtr& window,
              const rt::DisplayObjectPtr& up, const rt::DisplayObjectPtr& down, std::function<void(int)> onTap);
    void arrow(double speed);
    // The inertia step, once a displayed frame.
    void coast();
    void dispose();

    double position() const;
    const rt::Timer& tapTimer() const { return *timerToCheckTap; }

    double scrollSpeed = 0;
    double scrollDeceleration = 10;
    double maxSpeed = 100;
    bool scrollMode = false;
    double delta = 0;        // the press point on the axis, stage units
    double startScroll = 0;  // the press point on the axis, the list's own units

private:
    void press(double stageX, double stageY);
    void move(double stageX, double stageY);
    void release(rt::Event& e);
    void setPosition(double v);
    double axisOf(rt::Point p) const { return settings_.vertical ? p.y : p.x; }

    DecorListSettings settings_;
    std::shared_ptr<rt::Timer> timerToCheckTap;
    std::shared_ptr<rt::DisplayObjectContainer> list_;
    std::weak_ptr<rt::DisplayObject> window_;
    std::function<void(int)> onTap_;
    steps::Hook pressHook_, moveHook_, upHook_, frameHook_, upArrowHook_, downArrowHook_;
};

}  // namespace game::timeline
