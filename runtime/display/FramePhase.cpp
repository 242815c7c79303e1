/*
 * Holds the tick, phase and goto depth in one shared object, plus two maps of clips keyed by
 * serial. Registration puts a clip in both maps, stage changes move it out of or back into the
 * second, and unregistering drops it from both.
 */
#include "runtime/display/FramePhase.h"

#include "runtime/display/MovieClip.h"

namespace rt {

const char* phaseName(Phase p) {
    switch (p) {
        case Phase::Between: return "between frames";
        case Phase::Input: return "input";
        case Phase::Timers: return "timers";
        case Phase::Answers: return "answers";
        case Phase::Advance: return "advance";
        case Phase::EnterFrame: return "enterFrame";
        case Phase::Construct: return "construct";
        case Phase::Scripts: return "frame scripts";
        case Phase::ExitFrame: return "exitFrame";
        case Phase::Render: return "render";
    }
    return "?";
}

FramePhase& FramePhase::current() {
    static FramePhase f;
    return f;
}

void FramePhase::reset() {
    phase_ = Phase::Between;
    gotoDepth_ = 0;
}

void FramePhase::beginTick() {
    ++tick_;
    phase_ = Phase::Input;
}

void FramePhase::endTick() { phase_ = Phase::Between; }

// A scope at the limit remembers that it added nothing, so its destructor takes nothing away: at
// depth 32 entered_ is false and the depth stays 32.
FramePhase::GotoScope::GotoScope(FramePhase& f) : f_(f), entered_(f.gotoDepth_ < kMaxGotoDepth) {
    if (entered_) ++f_.gotoDepth_;
}

FramePhase::GotoScope::~GotoScope() {
    if (entered_) --f_.gotoDepth_;
}

std::uint64_t FramePhase::registerClip(MovieClip* clip) {
    std::uint64_t serial = nextSerial_++;
    clips_.emplace(serial, clip);
    offTree_.emplace(serial, clip);
    return serial;
}

void FramePhase::unregisterClip(std::uint64_t serial) {
    clips_.erase(serial);
    offTree_.erase(serial);
}

void FramePhase::clipStageChanged(std::uint64_t serial, MovieClip* clip, bool onStage) {
    // Without this test, a stage change after unregisterClip would put the clip's pointer back
    // into offTree_.
    if (!clips_.count(serial)) return;
    if (onStage) offTree_.erase(serial);
    else offTree_.emplace(serial, clip);
}

// Serials only rise, so map order is creation order. The returned shared pointers keep the clips
// alive while the caller works through them.
std::vector<std::shared_ptr<MovieClip>> FramePhase::clipsOffTree() const {
    std::vector<std::shared_ptr<MovieClip>> out;
    for (const auto& [serial, clip] : offTree_) {
        if (clip->stage() || !clip->hasFrameWork()) continue;
        // Empty while the clip's owner is letting it go (or before it is owned at all).
        if (auto sp = clip->selfClip()) out.push_back(std::move(sp));
    }
    return out;
}

}  // namespace rt
