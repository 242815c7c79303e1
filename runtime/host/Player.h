#pragma once
// The player: owns the stage and runs one frame per tick().
//
// The phases of a frame, in this order (the order is what the game's timing rests on):
//   1. input events queued since the last frame, in arrival order (pointer, keys, gestures) —
//      so handlers see the input before anything of the new frame happens;
//   2. due timers and delayed calls, in due-time order — a timer due at the frame time fires
//      before the frame's own work, as it would have between two frames;
//   3. finished HTTP answers and decoded pictures — answers arrive between frames, like timers;
//   4. the playhead of every playing clip moves one frame on (looping past the last), and children
//      whose span ended are removed — so enterFrame handlers see the new frame number;
//   5. enterFrame to every object with a listener, on the display tree or not, in registration order
//      (tweens run here);
//   6. the children of the frames reached in phase 4 are constructed, then frameConstructed is sent;
//   7. frame scripts of clips that reached a new frame (parent before children) — their children
//      exist and carry their names when the script runs; clips that arrive while the phase runs
//      (added by a script) have theirs in the same phase;
//   8. exitFrame;
//   9. render (when a renderer is attached).
// Phases 4, 6 and 7 visit the clips on the stage in tree order, then the clips alive off the tree in
// creation order, as the original player plays clips that are held but not shown. Objects created
// during a frame start on frame 1, run frame 1's script in the next frame-script phase and move on
// only after it. An error thrown by a handler, script, timer or answer callback is reported with a
// debug line ("uncaught error in ...") and the rest of the frame runs. The frame's state (tick,
// phase, goto depth) is kept in FramePhase.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "runtime/core/Clock.h"
#include "runtime/display/Stage.h"

namespace rt {
class MovieClip;
}

namespace rt::host {

struct PointerInput {
    enum class Kind { Down, Move, Up } kind;
    double x, y;  // stage units
};

struct KeyInput {
    unsigned keyCode;
    bool down;
};

struct GestureInput {
    enum class Kind { Zoom, Pan } kind;
    double scale = 1;          // zoom factor of this step
    double dx = 0, dy = 0;     // pan offset of this step (stage units)
    double x = 0, y = 0;       // where (stage units)
};

class Player {
public:
    explicit Player(Clock& clock);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    static Player* current();

    Stage& stage() { return *stage_; }
    std::shared_ptr<Stage> stagePtr() { return stage_; }
    Clock& clock() { return clock_; }
    double frameMs() const { return 1000.0 / stage_->frameRate(); }
    std::uint64_t framesRun() const { return frames_; }

    // Puts the root document on the stage (below everything added later).
    void setRoot(DisplayObjectPtr root);
    DisplayObjectPtr root() const { return stage_->rootDocument(); }

    // Pointer input, in stage units. A position beyond the stage is held at its edge, as a finger's
    // would be on a phone's screen: a window reports a held button outside itself (mouse capture),
    // and nothing the game moves with the pointer may follow it off the stage.
    void queuePointer(PointerInput p);
    void queueKey(KeyInput k) { queue_.push_back(k); }
    void queueGesture(GestureInput g) { queue_.push_back(g); }

    // Work of the answer phase (HTTP, pictures), run each frame in order of registration.
    void addAnswerPump(std::function<void()> pump) { pumps_.push_back(std::move(pump)); }
    // Work run at the start of phase 1 (simulated services polling their own queues).
    void addInputPump(std::function<void()> pump) { inputPumps_.push_back(std::move(pump)); }
    // Render phase hook.
    void setRenderHook(std::function<void(Stage&)> hook) { render_ = std::move(hook); }

    // One frame.
    void tick();

    // The app asked to end (the back key's default action, exit()).
    bool exitRequested() const { return exitRequested_; }
    void requestExit() { exitRequested_ = true; }
    // How the app ends when the back key is not handled or the window closes (the device layer
    // sends its exiting notice first); by default it only asks for the end.
    void setExitHandler(std::function<void()> h) { exitHandler_ = std::move(h); }
    void exitApp() { if (exitHandler_) exitHandler_(); else requestExit(); }

    // Filters that see input before the stage does (a simulated system dialog above the game takes
    // it while it shows); true means taken.
    void setPointerFilter(std::function<bool(const PointerInput&)> f) { pointerFilter_ = std::move(f); }
    void setKeyFilter(std::function<bool(const KeyInput&)> f) { keyFilter_ = std::move(f); }

    // Lets go of a held pointer for something that takes the input away from the game (a system
    // dialog opening over it), as a loss of focus does: at the start of the next input phase the
    // stage gets the release at the pointer's last position, past the pointer filter and before the
    // queued input. The device's own release of that press, when it comes, is then dropped. Nothing
    // happens when no pointer is held.
    void releaseHeldPointer() { releasePending_ = pointerDown_; }

    // A press that follows a press within this time and distance, after that press took its screen
    // away (its target left the stage), is dropped with its release: the second tap of a double
    // tap cannot press a button of the next screen that appeared under the finger.
    static constexpr double kDoubleTapMs = 300;
    static constexpr double kDoubleTapSlop = 40;

    // Pointer state for tests and hosts.
    bool pointerDown() const { return pointerDown_; }
    DisplayObject* objectUnderPointer() const { return over_.lock().get(); }

    // Pointer target at a stage point: the deepest interactive object hit that takes pointer input.
    std::shared_ptr<DisplayObject> hitTarget(Point stagePoint);

private:
    void handlePointer(const PointerInput& p);
    void handleKey(const KeyInput& k);
    void handleGesture(const GestureInput& g);
    void updateOver(const std::shared_ptr<DisplayObject>& target, Point p);
    void forEachClip(const std::function<void(MovieClip&)>& fn);
    void runFrameScripts();
    bool stillNoFrameWork() const;
    void noteFrameWorkFound(bool found);

    Clock& clock_;
    std::shared_ptr<Stage> stage_;
    std::deque<std::variant<PointerInput, KeyInput, GestureInput>> queue_;
    std::vector<std::function<void()>> pumps_, inputPumps_;
    std::function<void(Stage&)> render_;
    std::function<void()> exitHandler_;
    std::function<bool(const PointerInput&)> pointerFilter_;
    std::function<bool(const KeyInput&)> keyFilter_;
    std::uint64_t frames_ = 0;
    bool exitRequested_ = false;
    bool pointerDown_ = false;
    bool releasePending_ = false;  // releaseHeldPointer() asked; done in the next input phase
    bool staleUp_ = false;         // the press was let go early: its own release is dropped
    std::weak_ptr<DisplayObject> pressTarget_;
    // The last press the stage took, for the double-tap rule in handlePointer.
    struct {
        std::weak_ptr<DisplayObject> target;
        double atMs = -1;
        Point at;
    } lastPress_;
    bool swallowedPress_ = false;  // a press dropped by that rule: its release is dropped too
    std::weak_ptr<DisplayObject> over_;
    Player* previous_;
    // What the last walk for clips with frame work saw: none (known), at these revisions.
    struct {
        bool known = false;
        std::uint64_t display = 0, work = 0;
    } noFrameWork_;
};

}  // namespace rt::host
