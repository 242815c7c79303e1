#pragma once
// A sprite with a timeline: numbered frames from 1, labels, frame scripts and timeline children.
//
// Timeline children exist only on the frames of their span; entering a span again makes a new
// instance, unless the item is kept ("keep"), in which case the same object returns with its state.
//
// Frame scripts: addFrameScript(frame, fn) appends an action to a frame (frames count from 1);
// several actions on one frame run in the order they were added. The player runs the script of a
// frame a clip has reached in its frame-script phase. A clip made by the art library builds its
// frame 1 children before the constructor body of its bound class runs, with instance names set.
//
// Gotos called from code (gotoAndStop, gotoAndPlay, nextFrame, prevFrame) build the target frame's
// children at once, then run the target frame's script, then the first-frame scripts of the
// children they built, and only then return. The rule for nested gotos: a goto made while a frame
// script runs takes effect at once in the same way; when it returns, the rest of the outer script
// still runs. A goto to the frame the clip is already on changes nothing and runs no script.
// Nesting deeper than 32 gotos is refused with a debug line.
//
// Frame 1: every clip shows its frame 1 and runs frame 1's script exactly once, in the first
// frame-script phase that comes after it is made (or given a timeline), wherever it is then: on
// the stage, off it, added by another clip's frame script (the phase runs again for clips that
// arrive while it runs). It does not move on before that phase, so a clip made late in a frame
// (in exitFrame, say) is not skipped past frame 1. A goto from code before that phase replaces it.
//
// Clips off the display tree (made and not added, or removed while something holds them) still
// play: the player advances them, builds their frames and runs their scripts after the tree's,
// in creation order.
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"

namespace rt {

struct Timeline;

struct TimelinePlacement {
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
};

struct TimelineItem {
    std::string name;
    int first = 1;
    int last = INT_MAX;  // inclusive
    bool keep = false;
    std::function<DisplayObjectPtr()> create;
    TimelinePlacement place;
    // When set, the placement moves linearly from place (first frame) to tweenTo (last frame).
    std::optional<TimelinePlacement> tweenTo;
    // What a new instance of the item draws, for drawing ahead of the frame that makes it (the
    // renderer makes its rasters between frames): the shape every instance copies, or the
    // timeline of a symbol with no code bound to it (null for one with code: making or guessing
    // it could run that code). Never added to a display tree.
    std::shared_ptr<const Shape> shapeArt;
    std::function<std::shared_ptr<const Timeline>()> artTimeline;
    bool covers(int frame) const { return frame >= first && frame <= last; }
    // The placement on a frame of its span, tweened or not, in a timeline of totalFrames frames.
    TimelinePlacement placementAt(int frame, int totalFrames) const;
};

struct Timeline {
    int totalFrames = 1;
    std::vector<std::pair<std::string, int>> labels;  // sorted by frame
    std::vector<TimelineItem> items;                  // drawing order, first is bottom
    int frameOfLabel(const std::string& label) const;
};

class MovieClip : public Sprite {
public:
    // Takes the timeline that the art library is constructing (if any); otherwise an empty
    // one-frame timeline.
    MovieClip();
    ~MovieClip() override;
    void stageChanged() override;
    MovieClip* asMovieClip() override { return this; }

    // For clips made by code: install a timeline and build its first frame.
    void setTimeline(std::shared_ptr<const Timeline> tl);
    const std::shared_ptr<const Timeline>& timeline() const { return timeline_; }

    int currentFrame() const { return currentFrame_; }
    int totalFrames() const { return timeline_->totalFrames; }
    int framesLoaded() const { return totalFrames(); }
    // Label of the latest labelled frame at or before the current one ("" when none).
    std::string currentLabel() const;
    // Label exactly on the current frame ("" when none).
    std::string currentFrameLabel() const;
    const std::vector<std::pair<std::string, int>>& currentLabels() const { return timeline_->labels; }
    bool isPlaying() const { return playing_; }

    void play();
    void stop() { playing_ = false; }
    void nextFrame();
    void prevFrame();
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);

    void addFrameScript(int frame, std::function<void()> action);
    void clearFrameScripts(int frame);
    bool hasFrameScript(int frame) const;

    // --- driven by the player ---
    // Tick boundaries (the frame state lives in FramePhase; these are shorthands for it).
    static void beginTick();
    static void endTick();
    // Moves a playing clip one frame on (looping past the last) and removes children whose span
    // ended. At most once a tick; not before the clip's frame 1 had its script phase, nor in the
    // tick it was born in.
    void advancePlayhead();
    // Builds the children of the current frame that do not exist yet.
    void constructFrame();
    // Runs the pending frame script of this clip, then those of its descendants (parent first).
    // Returns whether any clip of the subtree had a script phase pending.
    static bool runPendingScripts(DisplayObject& subtree);
    // Runs this clip's pending frame script only (clips off the tree are visited one by one).
    bool runOwnPendingScript();
    // Whether a frame's playhead, construction or script phase has anything to do for this clip:
    // a stopped (or one-frame) clip with no pending construction or script is skipped by them.
    bool hasFrameWork() const { return scriptPending_ || constructPending_ || (playing_ && totalFrames() > 1); }
    // This clip as a shared pointer (empty while it is being let go), without a type check.
    std::shared_ptr<MovieClip> selfClip() { return {weak_from_this().lock(), this}; }
    bool scriptPending() const { return scriptPending_; }
    // The child the timeline placed for item i, while it is placed (null otherwise).
    const DisplayObject* itemChild(std::size_t i) const {
        return i < slots_.size() && slots_[i].placed ? slots_[i].obj.get() : nullptr;
    }

    // Art library hook: the timeline and class name for the clip under construction.
    struct Pending {
        std::shared_ptr<const Timeline> timeline;
        std::string className;
    };
    static void pushPending(Pending p);
    static void popPending();

private:
    struct Slot {
        DisplayObjectPtr obj;     // current instance (or the kept one)
        bool placed = false;      // currently our child through the timeline
    };
    void goTo(int frame, bool playAfter);
    void setFrame(int frame);
    // Returns the children built.
    std::vector<DisplayObjectPtr> buildCurrent();
    void removeOutOfSpan();
    void applyTweens();
    void runScriptOfCurrentFrame();
    // The child index an item goes to: before the first child from `from` on that is not one of an
    // earlier item (slotOf: the item each placed child came from).
    int insertIndexFor(size_t item, const std::unordered_map<const DisplayObject*, size_t>& slotOf,
                       size_t from) const;

    void markNew();

    std::shared_ptr<const Timeline> timeline_;
    int currentFrame_ = 1;
    bool playing_ = true;
    bool scriptPending_ = false;     // the current frame's script phase is still to come
    bool firstPhaseDone_ = false;    // frame 1 (or a goto) has had its script phase
    bool constructPending_ = false;
    std::uint64_t birthTick_ = 0;
    std::uint64_t advancedTick_ = 0;
    std::uint64_t serial_;
    std::vector<Slot> slots_;
    std::map<int, std::vector<std::shared_ptr<std::function<void()>>>> scripts_;
};

using MovieClipPtr = std::shared_ptr<MovieClip>;

}  // namespace rt
