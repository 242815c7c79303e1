/*
 * Keeps the table of playing sound channels, decides when each one has ended and logs what was
 * played, while a backend makes the sound heard. A play takes a free slot, works out the end time,
 * asks the backend to start and only then enters the channel in the table. From there a channel
 * leaves either through poll(), which dispatches SOUND_COMPLETE, or through stop(), which
 * dispatches nothing. All of it shares one State, which has a backend only between a start and
 * shutdown(), so entry points that need one start the silent backend first. PCM is cached apart
 * from that state, by sound name.
 */
#include "runtime/media/Audio.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <sstream>

#include "runtime/art/Library.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Event.h"
#include "runtime/core/Log.h"
#include "runtime/media/AudioBackend.h"

namespace rt {

// An empty key for the public constructor. std::make_shared needs that constructor to be public,
// but the type is complete only in this file, so other code cannot make a Private to pass to it.
struct SoundChannel::Private {};

namespace media {
namespace {

// Frame times are sums of 1000 / fps; an end within this of the clock counts as reached.
constexpr double kEpsilonMs = 1e-6;
// The log is for tests and diagnostics; a long window session drops its oldest half past this.
constexpr std::size_t kMaxLog = 100000;

// Accepts every sound and plays none. Because clockTimed() is true, poll() compares the clock with
// each channel's endMs_ and does not ask takeFinished().
class SilentBackend : public AudioBackend {
public:
    bool play(int, const std::shared_ptr<const Pcm>&, std::size_t, int, double, double) override { return true; }
    void stop(int) override {}
    void setTransform(int, double, double) override {}
    bool takeFinished(int) override { return false; }
    bool clockTimed() const override { return true; }
};

// Delivers completions once per frame, in the enterFrame phase.
class PollDriver : public EventDispatcher {
public:
    PollDriver() {
        addEventListener(Event::ENTER_FRAME, [](Event&) { Audio::poll(); });
    }
};

// Outside a play, stop or poll step, slots[i] holds a channel exactly when that channel's slot_ is
// i; code that changes one must change the other. The driver outlives shutdown(), so a later start
// adds no second enterFrame listener.
struct State {
    bool started = false;
    Backend kind = Backend::Silent;
    std::unique_ptr<AudioBackend> backend;
    std::array<std::shared_ptr<SoundChannel>, Audio::kChannels> slots;
    std::vector<SoundLogEntry> log;
    double mixerVolume = 1;
    double quietSince = -1;  // when the last channel ended, -1 while one plays
    std::uint64_t nextId = 1;
    std::shared_ptr<PollDriver> driver;
};

// Never destroyed: its poll driver is a broadcast listener, and the broadcast registry it would
// unregister from may already be gone when statics are torn down at exit. Hosts close the device
// with Audio::shutdown().
State& state() {
    static State* s = new State;
    return *s;
}

// A null channel is for the global volume: the sound name stays empty and loops and channel stay
// 0. The volume passed in is the channel's own, without the global volume, so log entries do not
// depend on the mixer setting.
void record(const std::string& event, const SoundChannel* ch, double volume, double pan) {
    auto& s = state();
    if (s.log.size() >= kMaxLog) s.log.erase(s.log.begin(), s.log.begin() + kMaxLog / 2);
    SoundLogEntry e;
    e.timeMs = rt::clock().nowMs();
    e.event = event;
    if (ch) {
        e.sound = ch->soundName();
        e.loops = ch->loops();
        e.channel = ch->id();
    }
    e.volume = volume;
    e.pan = pan;
    s.log.push_back(std::move(e));
}

// Stops every channel without completion events (each stop is logged).
void dropAllChannels() {
    auto& s = state();
    for (int i = 0; i < Audio::kChannels; ++i)
        if (auto ch = s.slots[i]) ch->stop();
}

// Unlike init(), this keeps the log and the global volume as they are, so a late first play loses
// nothing that was set before it.
void ensureStarted() {
    auto& s = state();
    if (s.started) return;
    s.backend = std::make_unique<SilentBackend>();
    s.kind = Backend::Silent;
    s.started = true;
    if (!s.driver) s.driver = std::make_shared<PollDriver>();
}

// Repeat count as asked for -> times played: 0 and 1 once, negative without end.
int playsFor(int loops) {
    if (loops < 0) return INT_MAX;
    return std::max(1, loops);
}

std::string number(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// The description's fields that the synthesis reads, for checking a cached entry.
bool sameDescription(const art::SoundDescription& a, const art::SoundDescription& b) {
    // The note counts are compared here first, so the loop below can index both lists. A field
    // that synthesis starts to read must be added here too, or a change to it would keep returning
    // the old PCM.
    if (a.wave != b.wave || a.hzFrom != b.hzFrom || a.hzTo != b.hzTo || a.ms != b.ms || a.volume != b.volume ||
        a.attackMs != b.attackMs || a.releaseMs != b.releaseMs || a.notes.size() != b.notes.size())
        return false;
    for (std::size_t i = 0; i < a.notes.size(); ++i)
        if (a.notes[i].hz != b.notes[i].hz || a.notes[i].ms != b.notes[i].ms) return false;
    return true;
}

struct CacheEntry {
    art::SoundDescription desc;
    std::shared_ptr<const Pcm> pcm;
};

std::map<std::string, CacheEntry>& pcmCache() {
    static std::map<std::string, CacheEntry> cache;
    return cache;
}

// Synthesised once per name; a changed description (the art reloaded) is synthesised again.
std::shared_ptr<const Pcm> pcmFor(const std::string& name, const art::SoundDescription& desc) {
    auto& cache = pcmCache();
    auto it = cache.find(name);
    if (it != cache.end() && sameDescription(it->second.desc, desc)) return it->second.pcm;
    // The seed comes from the name, so the same name passes the same seed each time. Replacing an
    // entry does not disturb sounds already made, which hold their own pointer to the old PCM.
    auto pcm = std::make_shared<const Pcm>(synthesise(desc, seedForName(name)));
    cache[name] = CacheEntry{desc, pcm};
    return pcm;
}

}  // namespace

std::string SoundLogEntry::text() const {
    std::string s = "t=" + number(timeMs) + " " + event;
    if (!sound.empty()) s += " " + sound;
    if (event != "mixerVolume") s += " loops=" + std::to_string(loops);
    s += " volume=" + number(volume);
    if (event != "mixerVolume") s += " pan=" + number(pan) + " ch=" + std::to_string(channel);
    return s;
}

Backend Audio::init(Backend wanted) {
    auto& s = state();
    // Shutting down first closes the old device before a new one is opened. It also logs a stop
    // for each playing channel, so the log is cleared after it, not before.
    if (s.started) shutdown();
    s.log.clear();
    s.mixerVolume = 1;
    if (wanted == Backend::Sdl) {
        if (auto sdl = openSdlBackend()) {
            s.backend = std::move(sdl);
            s.kind = Backend::Sdl;
        } else {
            rt::log("[Sound] ", "no audio device, using silent audio");
        }
    }
    // The backend is null here both when Silent was asked for and when the device did not open, so
    // one branch serves both.
    if (!s.backend) {
        s.backend = std::make_unique<SilentBackend>();
        s.kind = Backend::Silent;
    }
    s.started = true;
    if (!s.driver) s.driver = std::make_shared<PollDriver>();
    return s.kind;
}

void Audio::shutdown() {
    auto& s = state();
    if (!s.started) return;
    // Must come before the backend is released, since stopping a channel calls into it. The log
    // and the global volume stay readable until the next init().
    dropAllChannels();
    s.backend.reset();  // closes the device
    s.started = false;
    s.kind = Backend::Silent;
}

Backend Audio::backend() {
    ensureStarted();
    return state().kind;
}

void Audio::poll() {
    auto& s = state();
    if (!s.started) return;
    const double now = rt::clock().nowMs();
    const bool timed = s.backend->clockTimed();
    // Ended channels are gathered before any listener runs, because listeners may play or stop
    // sounds and so change the slots. These pointers also keep a channel alive once its slot is
    // emptied. A sound started by a listener waits for a later poll, even if it has no length.
    std::vector<std::shared_ptr<SoundChannel>> ended;
    for (int i = 0; i < kChannels; ++i) {
        auto& ch = s.slots[i];
        if (!ch) continue;
        bool done = timed ? now + kEpsilonMs >= ch->endMs_ : s.backend->takeFinished(i);
        if (done) ended.push_back(ch);
    }
    // With the clock, ends at 1200 and 1000 found by one poll are delivered 1000 first, whatever
    // their slots. A device reports only that a sound ended, not when, so there the start order
    // decides.
    std::stable_sort(ended.begin(), ended.end(), [timed](const auto& a, const auto& b) {
        if (timed && a->endMs_ != b->endMs_) return a->endMs_ < b->endMs_;
        return a->id_ < b->id_;
    });
    for (auto& ch : ended) {
        if (ch->slot_ < 0) continue;  // stopped by an earlier completion's listener
        // The slot (and, on a device, its buffer) is free before the listeners run, so they can play again.
        s.backend->stop(ch->slot_);
        s.slots[ch->slot_].reset();
        ch->slot_ = -1;
        // Set before the dispatch, so a listener that asks for position() gets the full length.
        ch->frozenPosition_ = ch->lengthMs_;
        record("complete", ch.get(), ch->transform_.volume, ch->transform_.pan);
        Event ev(Event::SOUND_COMPLETE);
        ch->dispatchEvent(ev);
    }
    // A device left open with nothing to play still wakes its thread for every buffer; after a quiet
    // spell it is let go of, and the next sound opens it again.
    const bool playing = std::any_of(s.slots.begin(), s.slots.end(), [](const auto& ch) { return ch != nullptr; });
    if (playing) {
        s.quietSince = -1;
    } else if (s.quietSince < 0) {
        s.quietSince = now;
    } else if (now - s.quietSince >= kRestAfterMs) {
        // Reached again on every further quiet poll, so rest() has to tolerate repeated calls; the
        // SDL backend returns at once when its device is already closed.
        s.backend->rest();
    }
}

int Audio::activeChannels() {
    int n = 0;
    for (auto& ch : state().slots)
        if (ch) ++n;
    return n;
}

const std::vector<SoundLogEntry>& Audio::log() { return state().log; }
void Audio::clearLog() { state().log.clear(); }

std::string Audio::logText() {
    std::string out;
    for (auto& e : state().log) out += e.text() + "\n";
    return out;
}

std::shared_ptr<SoundChannel> Audio::play(const Sound& sound, double startMs, int loops, SoundTransform t) {
    ensureStarted();
    auto& s = state();
    auto free = std::find(s.slots.begin(), s.slots.end(), nullptr);
    if (free == s.slots.end()) {
        rt::log("[Sound] ", "no free channel for '" + sound.name() + "'");
        return nullptr;
    }
    const int slot = int(free - s.slots.begin());
    double length = std::max(0.0, sound.length());
    // A start past the end is clamped to the length, which leaves nothing to play: the channel
    // still starts and its completion comes from a later poll. The finite checks matter because
    // std::clamp would let NaN through.
    double from = std::isfinite(startMs) ? std::clamp(startMs, 0.0, length) : 0.0;
    t.volume = std::isfinite(t.volume) ? std::clamp(t.volume, 0.0, 1.0) : 1.0;
    t.pan = std::isfinite(t.pan) ? std::clamp(t.pan, -1.0, 1.0) : 0.0;
    auto ch = std::make_shared<SoundChannel>(SoundChannel::Private{}, sound.name(), length, from, loops, t);
    ch->id_ = s.nextId++;
    ch->startedAt_ = rt::clock().nowMs();
    const double once = length - from;
    // For example, a 1000 ms sound started from 250 ms at clock time 4000 with two plays ends at
    // 4000 + 750 * 2 = 5500.
    ch->endMs_ = ch->startedAt_ + once * double(ch->plays_);
    std::size_t fromFrame = std::min(framesForMs(from), sound.pcm().frames());
    // INT_MAX stands for endless play in the channel, while the backend expects a negative count
    // for it.
    int plays = ch->plays_ == INT_MAX ? -1 : ch->plays_;
    if (!s.backend->play(slot, sound.pcmPtr(), fromFrame, plays, t.volume * s.mixerVolume, t.pan)) {
        rt::log("[Sound] ", "the device could not play '" + sound.name() + "'");
        return nullptr;
    }
    // Only an accepted sound gets a slot. A refused one keeps slot_ at -1, leaves the table and
    // the log untouched and merely uses up an id.
    ch->slot_ = slot;
    s.slots[slot] = ch;
    record("play", ch.get(), t.volume, t.pan);
    return ch;
}

void Audio::stop(SoundChannel& ch) {
    auto& s = state();
    if (ch.slot_ < 0) return;
    // Read while slot_ is still set; once it is -1, position() would return the old frozen value
    // instead of the current place.
    ch.frozenPosition_ = ch.position();
    int slot = ch.slot_;
    ch.slot_ = -1;
    s.backend->stop(slot);
    auto keep = s.slots[slot];  // the channel may be held only by its slot
    s.slots[slot].reset();
    record("stop", &ch, ch.transform_.volume, ch.transform_.pan);
}

// A channel that has stopped or ended has no slot, so its new transform is logged but not sent to
// the backend, where the slot may already belong to another sound.
void Audio::transformChanged(SoundChannel& ch) {
    auto& s = state();
    if (ch.slot_ >= 0) s.backend->setTransform(ch.slot_, ch.transform_.volume * s.mixerVolume, ch.transform_.pan);
    record("transform", &ch, ch.transform_.volume, ch.transform_.pan);
}

void Audio::stopAll() {
    auto& s = state();
    std::vector<std::shared_ptr<SoundChannel>> playing;
    for (auto& ch : s.slots)
        if (ch) playing.push_back(ch);
    // Slots are reused, so slot order is not start order; sorting by id logs the stops in the
    // order the channels started.
    std::sort(playing.begin(), playing.end(), [](const auto& a, const auto& b) { return a->id() < b->id(); });
    for (auto& ch : playing) ch->stop();
}

double Audio::mixerVolume() { return state().mixerVolume; }

void Audio::setMixerVolume(double v) {
    ensureStarted();
    auto& s = state();
    // Each channel keeps its own volume and the product is worked out anew: a channel at 0.5 under
    // a global 0.4 is sent as 0.2, and returns to 0.5 when the global volume is 1 again.
    s.mixerVolume = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0;
    for (int i = 0; i < kChannels; ++i)
        if (auto& ch = s.slots[i])
            s.backend->setTransform(i, ch->transform_.volume * s.mixerVolume, ch->transform_.pan);
    record("mixerVolume", nullptr, s.mixerVolume, 0);
}

}  // namespace media

// --- SoundChannel ---

SoundChannel::SoundChannel(const Private&, std::string soundName, double lengthMs, double startMs, int loops,
                           SoundTransform transform)
    : soundName_(std::move(soundName)),
      lengthMs_(lengthMs),
      startMs_(startMs),
      loops_(loops),
      plays_(media::playsFor(loops)),
      transform_(transform),
      frozenPosition_(startMs),
      id_(0) {}

void SoundChannel::stop() { media::Audio::stop(*this); }

void SoundChannel::setSoundTransform(const SoundTransform& t) {
    transform_.volume = std::isfinite(t.volume) ? std::clamp(t.volume, 0.0, 1.0) : 1.0;
    transform_.pan = std::isfinite(t.pan) ? std::clamp(t.pan, -1.0, 1.0) : 0.0;
    media::Audio::transformChanged(*this);
}

double SoundChannel::position() const {
    if (slot_ < 0) return frozenPosition_;
    double elapsed = std::max(0.0, rt::clock().nowMs() - startedAt_);
    double once = lengthMs_ - startMs_;
    // With no length left to play, the fmod below would divide by zero.
    if (once <= 0) return startMs_;
    if (elapsed >= once * double(plays_)) return lengthMs_;
    // For a 1000 ms sound started at 200 and played three times, one pass is 800 ms: after 1000 ms
    // the position is 200 + 200 = 400, and from 2400 ms on the line above gives 1000.
    return startMs_ + std::fmod(elapsed, once);
}

// --- Sound ---

std::shared_ptr<Sound> Sound::create(const std::string& className) {
    const art::SoundDescription* desc = art::Library::instance().sound(className);
    if (!desc) {
        rt::log("[Sound] ", "no sound '" + className + "' in the art");
        return nullptr;
    }
    return fromDescription(className, *desc);
}

std::shared_ptr<Sound> Sound::fromDescription(const std::string& name, const art::SoundDescription& desc) {
    // Each call makes a new Sound, but as long as the description under that name is unchanged and
    // the cache is not cleared, they share one PCM buffer.
    return std::make_shared<Sound>(name, desc.lengthMs(), media::pcmFor(name, desc));
}

void Sound::clearCache() { media::pcmCache().clear(); }

std::shared_ptr<SoundChannel> Sound::play(double startMs, int loops, SoundTransform transform) const {
    return media::Audio::play(*this, startMs, loops, transform);
}

// --- SoundMixer ---

void SoundMixer::stopAll() { media::Audio::stopAll(); }
double SoundMixer::volume() { return media::Audio::mixerVolume(); }
void SoundMixer::setVolume(double v) { media::Audio::setMixerVolume(v); }

}  // namespace rt
