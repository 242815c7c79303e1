#pragma once
// The state of the frame the player is running, in one place: which tick it is, which phase of
// the tick runs now, how deep code-driven gotos are nested, and the clips alive in creation order
// (so that clips off the display tree can still be advanced, as the original player does).
//
// A clip counts as born in the tick during which it was made; one made between ticks (before the
// first, or while rendering) counts as born in the next one. Ticks count on across players, so a
// clip that outlives one player keeps a consistent birth tick in the next.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace rt {

class MovieClip;

enum class Phase { Between, Input, Timers, Answers, Advance, EnterFrame, Construct, Scripts, ExitFrame, Render };
const char* phaseName(Phase p);

class FramePhase {
public:
    static FramePhase& current();

    // Between ticks with no goto open (a new player starts so, whatever the last one left).
    void reset();

    // Tick boundaries and phases, set by the player.
    void beginTick();
    void enter(Phase p) { phase_ = p; }
    void endTick();
    std::uint64_t tick() const { return tick_; }
    bool inTick() const { return phase_ != Phase::Between; }
    Phase phase() const { return phase_; }
    // The tick that an object made now is born in.
    std::uint64_t birthTick() const { return inTick() ? tick_ : tick_ + 1; }

    // Nesting of gotos made from code. A scope that cannot be entered (too deep) reports it.
    class GotoScope {
    public:
        explicit GotoScope(FramePhase& f);
        ~GotoScope();
        GotoScope(const GotoScope&) = delete;
        GotoScope& operator=(const GotoScope&) = delete;
        bool entered() const { return entered_; }

    private:
        FramePhase& f_;
        bool entered_;
    };
    static constexpr int kMaxGotoDepth = 32;
    int gotoDepth() const { return gotoDepth_; }

    // Counts clips that became new (made or given a timeline) and objects put into a container: a
    // frame-script pass needs another pass only when this moved while it ran.
    void noteArrival() { ++arrivals_; }
    std::uint64_t arrivals() const { return arrivals_; }

    // Moves on whenever a clip may have got frame work (MovieClip::hasFrameWork): made, given a
    // timeline, set playing. With the display's revision (which moves with every change of a child
    // list) it tells the player that a walk for clips with frame work would find none, as the last.
    void noteFrameWork() { ++frameWork_; }
    std::uint64_t frameWorkRevision() const { return frameWork_; }

    // Clip registry (non-owning: a clip unregisters in its destructor). Returns the clip's serial.
    std::uint64_t registerClip(MovieClip* clip);
    void unregisterClip(std::uint64_t serial);
    // A registered clip came onto a stage or left it.
    void clipStageChanged(std::uint64_t serial, MovieClip* clip, bool onStage);
    // Clips alive, not on any stage and with frame work to do (MovieClip::hasFrameWork), in
    // creation order.
    std::vector<std::shared_ptr<MovieClip>> clipsOffTree() const;
    std::size_t clipCount() const { return clips_.size(); }

private:
    std::uint64_t tick_ = 0;
    Phase phase_ = Phase::Between;
    int gotoDepth_ = 0;
    std::uint64_t arrivals_ = 0;
    std::uint64_t frameWork_ = 0;
    std::map<std::uint64_t, MovieClip*> clips_;
    // The registered clips not on a stage, kept apart so that the three phases that visit them do
    // not walk every clip alive each frame.
    std::map<std::uint64_t, MovieClip*> offTree_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace rt
