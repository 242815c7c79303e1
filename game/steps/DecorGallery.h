#pragma once
// One scrolling gallery of the decoration step: a clip of entries that follows a horizontal drag,
// glides on with the speed of the last move (losing scrollDeceleration per frame, twice that
// while faster than maxSpeed, never moving more than maxSpeed in a frame), stays within its x
// range, takes a speed from an arrow click, and tells a short, still press from a drag: a release
// within 4 ticks of the 60 ms tap timer and within 10 stage units of the press is a tap, handed on
// with the entry number of the object under the pointer.
#include <functional>
#include <memory>
#include <string>

#include "game/steps/Hook.h"
#include "runtime/core/Timer.h"
#include "runtime/display/DisplayObjectContainer.h"

namespace game::steps {

class DecorGallery {
public:
    static constexpr double kTapTickMs = 60;

    DecorGallery(double leftX, double rightX);
    ~DecorGallery();

    // Arms the gallery: press, moves while pressed, release and the per-frame glide.
    void wire(const std::shared_ptr<rt::DisplayObjectContainer>& clip, std::function<void(int)> onTap);
    void arrowClick(double speed);
    void glide();
    // Takes back every handler and stops the timer.
    void dispose();

    // The entry number of a name: the name without its first character, as a whole number; 0
    // when that is not a number ("p12" gives 12, "desings" 0).
    static int entryNumber(const std::string& name);

    const std::shared_ptr<rt::DisplayObjectContainer>& clip() const { return clip_; }
    double x() const { return clip_ ? clip_->x() : 0; }

    double scrollSpeed = 0;
    double scrollDeceleration = 10;
    double maxSpeed = 100;
    bool scrollMode = false;
    double deltaX = 0;
    double startScrollX = 0;
    double leftX, rightX;
    std::shared_ptr<rt::Timer> timerToCheckTap;
    int num = 0;

private:
    void press(double stageX, double stageY);
    void move(double stageX, double stageY);
    void release(rt::Event& e);
    double clampX(double x) const;

    std::shared_ptr<rt::DisplayObjectContainer> clip_;
    std::function<void(int)> onTap_;
    Hook pressHook_, moveHook_, upHook_, frameHook_;
};

}  // namespace game::steps
