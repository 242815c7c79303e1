/*
 * Runs a timeline-driven clip: it places and removes the children of the current frame, moves
 * tweened ones and runs frame scripts. A frame change has two routes. A goto does everything
 * before it returns, while normal play splits the work: advancePlayhead changes the frame and sets
 * two pending flags, which constructFrame and then runOwnPendingScript consume. Both routes share
 * slots_, which runs parallel to timeline_->items and records what the timeline has placed. Tick
 * numbers and goto nesting come from the shared FramePhase.
 */
#include "runtime/display/MovieClip.h"

#include <algorithm>

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/display/FramePhase.h"

namespace rt {
namespace {
std::vector<MovieClip::Pending>& pendingStack() {
    static std::vector<MovieClip::Pending> s;
    return s;
}
// Stands in for a missing timeline, so timeline_ is never null and totalFrames() can dereference
// it unchecked.
std::shared_ptr<const Timeline> emptyTimeline() {
    static auto tl = std::make_shared<const Timeline>();
    return tl;
}
}  // namespace

int Timeline::frameOfLabel(const std::string& label) const {
    for (const auto& [name, frame] : labels)
        if (name == label) return frame;
    // Frames count from 1, so 0 is free to mean "not found"; the label gotos test for it.
    return 0;
}

void MovieClip::pushPending(Pending p) { pendingStack().push_back(std::move(p)); }
void MovieClip::popPending() {
    if (!pendingStack().empty()) pendingStack().pop_back();
}

void MovieClip::beginTick() { FramePhase::current().beginTick(); }
void MovieClip::endTick() { FramePhase::current().endTick(); }

MovieClip::MovieClip() : timeline_(emptyTimeline()), serial_(FramePhase::current().registerClip(this)) {
    auto& st = pendingStack();
    if (!st.empty() && st.back().timeline) {
        Pending p = std::move(st.back());
        // The emptied entry stays on the stack until popPending. A child clip constructed inside
        // setTimeline without an entry of its own finds a null timeline on top and starts empty
        // instead of taking its parent's.
        st.back().timeline = nullptr;  // consumed: children made below take their own entries
        setClassName(p.className);
        setTimeline(std::move(p.timeline));
    } else {
        markNew();
    }
}

MovieClip::~MovieClip() { FramePhase::current().unregisterClip(serial_); }

void MovieClip::stageChanged() { FramePhase::current().clipStageChanged(serial_, this, stage() != nullptr); }

// On frame 1 as a new clip: its frame-1 script phase is to come, and it does not move on before.
void MovieClip::markNew() {
    birthTick_ = FramePhase::current().birthTick();
    FramePhase::current().noteArrival();
    FramePhase::current().noteFrameWork();
    scriptPending_ = true;
    firstPhaseDone_ = false;
}

void MovieClip::setTimeline(std::shared_ptr<const Timeline> tl) {
    // Only children the timeline placed and that are still here are removed; those added by code
    // stay. This must happen before slots_ is reassigned, which forgets the old instances.
    for (auto& s : slots_)
        if (s.placed && s.obj && s.obj->parent() == this) removeChild(s.obj.get());
    timeline_ = tl ? std::move(tl) : emptyTimeline();
    slots_.assign(timeline_->items.size(), Slot{});
    currentFrame_ = 1;
    buildCurrent();
    applyTweens();
    markNew();
}

std::string MovieClip::currentLabel() const {
    std::string best;
    int bestFrame = 0;
    for (const auto& [name, frame] : timeline_->labels)
        if (frame <= currentFrame_ && frame >= bestFrame) {
            best = name;
            bestFrame = frame;
        }
    return best;
}

std::string MovieClip::currentFrameLabel() const {
    for (const auto& [name, frame] : timeline_->labels)
        if (frame == currentFrame_) return name;
    return "";
}

int MovieClip::insertIndexFor(size_t item, const std::unordered_map<const DisplayObject*, size_t>& slotOf,
                              size_t from) const {
    // Before the first child that belongs to a later item or was added by code.
    const auto& kids = children();
    for (size_t i = from; i < kids.size(); ++i) {
        auto it = slotOf.find(kids[i].get());
        // With children from items 0 and 2 in place, item 1 stops at item 2's child and gets index
        // 1. A child missing from slotOf was added by code and also stops the search.
        if (it == slotOf.end() || it->second >= item) return static_cast<int>(i);
    }
    return static_cast<int>(kids.size());
}

// Can be called repeatedly on one frame, since placed slots are skipped. The result holds only
// newly created children; a kept one that returns is left out and does not get its initial
// placement again.
std::vector<DisplayObjectPtr> MovieClip::buildCurrent() {
    std::vector<DisplayObjectPtr> built;
    std::unordered_map<const DisplayObject*, size_t> slotOf;  // built at the first placement
    bool indexed = false;
    size_t searchFrom = 0;
    const auto& items = timeline_->items;
    for (size_t i = 0; i < items.size(); ++i) {
        const TimelineItem& it = items[i];
        Slot& slot = slots_[i];
        if (!it.covers(currentFrame_) || slot.placed) continue;
        DisplayObjectPtr obj;
        bool fresh = false;
        if (it.keep && slot.obj) {
            obj = slot.obj;
        } else {
            obj = it.create ? it.create() : nullptr;
            fresh = true;
        }
        // The slot stays unplaced, so the next build on a covered frame calls create again.
        if (!obj) continue;
        if (fresh) {
            if (!it.name.empty()) obj->setName(it.name);
            obj->setX(it.place.x);
            obj->setY(it.place.y);
            obj->setScaleX(it.place.scaleX);
            obj->setScaleY(it.place.scaleY);
            obj->setRotation(it.place.rotation);
            obj->setAlpha(it.place.alpha);
            obj->setVisible(it.place.visible);
        }
        slot.obj = obj;
        // Set before insertChild, so a build started by an "added" listener does not place this
        // item a second time.
        slot.placed = true;
        // Items are placed in order, so each search goes on where the last one ended: placing n
        // children costs n steps, not n^2 (or n^3 with a scan of the slots per child).
        if (!indexed) {
            for (size_t s = 0; s < slots_.size(); ++s)
                if (slots_[s].placed && slots_[s].obj && s != i) slotOf[slots_[s].obj.get()] = s;
            indexed = true;
        }
        const int at = insertIndexFor(i, slotOf, searchFrom);
        const int before = numChildren();
        insertChild(obj, at);
        slotOf[obj.get()] = i;
        // An "added" listener may have changed the children; then the next search starts again.
        const auto& kids = children();
        searchFrom = numChildren() == before + 1 && kids[static_cast<size_t>(at)] == obj ? size_t(at) + 1 : 0;
        if (fresh) built.push_back(obj);
    }
    return built;
}

void MovieClip::removeOutOfSpan() {
    const auto& items = timeline_->items;
    for (size_t i = 0; i < items.size(); ++i) {
        Slot& slot = slots_[i];
        if (!slot.placed || items[i].covers(currentFrame_)) continue;
        // The slot is updated before removeChild, and the local obj keeps the instance alive once
        // the slot lets go of it. A kept item leaves its pointer in the slot for buildCurrent to
        // reuse.
        slot.placed = false;
        DisplayObjectPtr obj = slot.obj;
        if (!items[i].keep) slot.obj = nullptr;
        // A child that code has moved elsewhere is left where it is.
        if (obj && obj->parent() == this) removeChild(obj.get());
    }
}

TimelinePlacement TimelineItem::placementAt(int frame, int totalFrames) const {
    if (!tweenTo) return place;
    // An open-ended item has last = INT_MAX, so the tween ends at the timeline's end instead. From
    // frame 1 to 5 with x from 0 to 100, frame 3 gives t = 2/4 and x = 50. A one-frame span goes
    // straight to tweenTo.
    int end = std::min(last, totalFrames);
    double span = end - first;
    double t = span > 0 ? std::clamp((frame - first) / span, 0.0, 1.0) : 1.0;
    const TimelinePlacement &a = place, &b = *tweenTo;
    auto lerp = [t](double p, double q) { return p + (q - p) * t; };
    TimelinePlacement at = place;
    at.x = lerp(a.x, b.x);
    at.y = lerp(a.y, b.y);
    at.scaleX = lerp(a.scaleX, b.scaleX);
    at.scaleY = lerp(a.scaleY, b.scaleY);
    at.rotation = lerp(a.rotation, b.rotation);
    at.alpha = lerp(a.alpha, b.alpha);
    return at;
}

// Overwrites whatever code set on a tweened child, except its visibility; children without a tween
// are not touched.
void MovieClip::applyTweens() {
    const auto& items = timeline_->items;
    for (size_t i = 0; i < items.size(); ++i) {
        const TimelineItem& it = items[i];
        if (!it.tweenTo || !slots_[i].placed || !slots_[i].obj) continue;
        const TimelinePlacement at = it.placementAt(currentFrame_, totalFrames());
        auto& o = *slots_[i].obj;
        o.setX(at.x);
        o.setY(at.y);
        o.setScaleX(at.scaleX);
        o.setScaleY(at.scaleY);
        o.setRotation(at.rotation);
        o.setAlpha(at.alpha);
    }
}

void MovieClip::setFrame(int frame) {
    currentFrame_ = frame;
    removeOutOfSpan();
}

void MovieClip::play() {
    playing_ = true;
    FramePhase::current().noteFrameWork();
}

void MovieClip::goTo(int frame, bool playAfter) {
    // Set before the early returns, so a goto to the current frame, or one refused for nesting,
    // still starts or stops the clip.
    playing_ = playAfter;
    if (playAfter) FramePhase::current().noteFrameWork();
    frame = std::clamp(frame, 1, totalFrames());
    if (frame == currentFrame_) return;
    FramePhase::GotoScope scope(FramePhase::current());
    if (!scope.entered()) {
        log("[MovieClip] ", "goto nested too deeply in '" + name() + "'; ignored");
        return;
    }
    // Scripts may drop the last outside reference to this clip; this one keeps it alive until the
    // goto ends.
    auto keep = weak_from_this().lock();
    setFrame(frame);
    auto built = buildCurrent();
    applyTweens();
    // The children are already built and the script runs now, so the later phases must not repeat
    // this frame.
    constructPending_ = false;
    firstPhaseDone_ = true;
    runScriptOfCurrentFrame();
    for (auto& kid : built)
        if (kid->parent() == this) runPendingScripts(*kid);
}

void MovieClip::gotoAndStop(int frame) { goTo(frame, false); }
void MovieClip::gotoAndPlay(int frame) { goTo(frame, true); }

void MovieClip::gotoAndStop(const std::string& label) {
    int f = timeline_->frameOfLabel(label);
    if (f == 0) {
        log("[MovieClip] ", "gotoAndStop: no frame labelled '" + label + "' in '" + className() + "'");
        // An unknown label still stops the clip here, whereas gotoAndPlay leaves the play state
        // alone.
        playing_ = false;
        return;
    }
    goTo(f, false);
}

void MovieClip::gotoAndPlay(const std::string& label) {
    int f = timeline_->frameOfLabel(label);
    if (f == 0) {
        log("[MovieClip] ", "gotoAndPlay: no frame labelled '" + label + "' in '" + className() + "'");
        return;
    }
    goTo(f, true);
}

void MovieClip::nextFrame() { goTo(std::min(currentFrame_ + 1, totalFrames()), false); }
void MovieClip::prevFrame() { goTo(std::max(currentFrame_ - 1, 1), false); }

void MovieClip::addFrameScript(int frame, std::function<void()> action) {
    if (frame < 1 || !action) return;
    // There is no upper limit: an action beyond the last frame waits until a longer timeline
    // reaches it. Holding actions by shared_ptr lets runScriptOfCurrentFrame copy the list without
    // copying the callables.
    scripts_[frame].push_back(std::make_shared<std::function<void()>>(std::move(action)));
}

void MovieClip::clearFrameScripts(int frame) { scripts_.erase(frame); }

bool MovieClip::hasFrameScript(int frame) const {
    auto it = scripts_.find(frame);
    return it != scripts_.end() && !it->second.empty();
}

void MovieClip::runScriptOfCurrentFrame() {
    // Cleared before any action runs, so a nested goto or script phase does not run the same
    // script again.
    scriptPending_ = false;
    auto it = scripts_.find(currentFrame_);
    if (it == scripts_.end()) return;
    auto actions = it->second;  // a script may add or clear scripts
    auto keep = weak_from_this().lock();
    for (auto& a : actions) {
        auto where = [&] {
            return "frame " + std::to_string(currentFrame_) + " script of '" +
                   (className().empty() ? name() : className()) + "'";
        };
        guarded("[MovieClip] ", where, [&] { (*a)(); });
    }
}

void MovieClip::advancePlayhead() {
    const std::uint64_t tick = FramePhase::current().tick();
    // A clip with birth tick 7 can first move on tick 8, and only after its first script phase.
    // advancedTick_ makes a second call in the same tick do nothing.
    if (!playing_ || !firstPhaseDone_ || birthTick_ >= tick || advancedTick_ == tick || totalFrames() <= 1)
        return;
    advancedTick_ = tick;
    int next = currentFrame_ + 1;
    if (next > totalFrames()) next = 1;
    setFrame(next);
    constructPending_ = true;
    scriptPending_ = true;
}

void MovieClip::constructFrame() {
    if (!constructPending_) return;
    constructPending_ = false;
    buildCurrent();
    applyTweens();
}

bool MovieClip::runOwnPendingScript() {
    if (!scriptPending_) return false;
    // Set even when the frame has no script, because advancePlayhead waits for it.
    firstPhaseDone_ = true;
    runScriptOfCurrentFrame();
    return true;
}

bool MovieClip::runPendingScripts(DisplayObject& subtree) {
    auto keep = subtree.weak_from_this().lock();
    bool ran = false;
    if (auto* mc = subtree.asMovieClip()) ran = mc->runOwnPendingScript();
    if (auto* c = subtree.asContainer()) {
        // Copied after the clip's own script, so children that script added are included. Scripts
        // of siblings may then change the real list safely, and the parent check skips children
        // removed meanwhile.
        auto kids = c->children();
        for (auto& k : kids)
            if (k->parent() == c) ran |= runPendingScripts(*k);
    }
    return ran;
}

}  // namespace rt
