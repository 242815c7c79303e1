/*
 * Keeps each object's listeners by type and runs them for an event. Adding goes through add() and
 * insert(), which sorts by priority and, for a broadcast type, also enters the object in a
 * process-wide list; explicit removals end in afterRemoval(), which undoes that entry once the
 * last listener is gone. dispatchEvent() walks the ancestor chain down, then the target, then the
 * chain up for bubbling events, and broadcast() visits the listed objects in turn; both run
 * listeners through deliver(). The counters and lists are shared without a lock, so use must stay
 * on one thread.
 */
#include "runtime/core/EventDispatcher.h"

#include <algorithm>
#include <map>

#include "runtime/core/Guard.h"

namespace rt {
namespace {

std::uint64_t g_nextListenerId = 1;
// Shared by dispatchers and ListenerOwner objects. Keys compare only serial and name, so two
// separate counters could make keys of different owners equal. Starting at 1 leaves 0 to mean no
// owner.
std::uint64_t g_nextSerial = 1;

// Objects listening for a broadcast type: serial of registration -> object. Registration order is
// the order of the first listener of that type on the object. Raw pointers: the destructor unregisters.
struct BroadcastList {
    std::map<std::uint64_t, EventDispatcher*> bySeq;
    // The reverse of bySeq, so an object's entry can be found without a scan; both maps must
    // change together.
    std::unordered_map<EventDispatcher*, std::uint64_t> seqOf;
    std::uint64_t nextSeq = 1;
};

std::unordered_map<std::string, BroadcastList>& broadcastLists() {
    static std::unordered_map<std::string, BroadcastList> lists;
    return lists;
}

}  // namespace

ListenerKey::ListenerKey(const EventDispatcher* ownerObject, std::string handlerName) : name(std::move(handlerName)) {
    // A null owner leaves owner at 0, so the key matches nothing and never expires.
    if (!ownerObject) return;
    owner = ownerObject->dispatcherSerial();
    life = ownerObject->lifeToken();
}

ListenerKey::ListenerKey(const ListenerOwner& ownerObject, std::string handlerName)
    : owner(ownerObject.serial()), life(ownerObject.lifeToken()), name(std::move(handlerName)) {}

ListenerOwner::ListenerOwner() : serial_(g_nextSerial++), life_(std::make_shared<const int>(0)) {}

EventDispatcher::EventDispatcher() : serial_(g_nextSerial++) {}

std::weak_ptr<const void> EventDispatcher::lifeToken() const {
    // Made on demand, so objects that never own a key skip the allocation.
    if (!life_) life_ = std::make_shared<const int>(0);
    return life_;
}


EventDispatcher::~EventDispatcher() {
    // Looks through every list, because the object does not record which ones it is in; an entry
    // left behind would be a dangling pointer for broadcast().
    for (auto& [type, list] : broadcastLists()) {
        auto it = list.seqOf.find(this);
        if (it != list.seqOf.end()) {
            list.bySeq.erase(it->second);
            list.seqOf.erase(it);
        }
    }
}

bool EventDispatcher::isBroadcastType(const std::string& type) {
    return type == Event::ENTER_FRAME || type == Event::EXIT_FRAME || type == Event::FRAME_CONSTRUCTED ||
           type == Event::ACTIVATE || type == Event::DEACTIVATE;
}

void EventDispatcher::insert(const std::string& type, Entry entry) {
    auto& vec = listeners_[type];
    // Keep sorted by descending priority; equal priorities keep registration order.
    auto pos = std::find_if(vec.begin(), vec.end(), [&](const Entry& e) { return e.priority < entry.priority; });
    // Goes before the first lower priority: with 5, 0, 0 present, a new 3 lands second and a new 0
    // lands last.
    vec.insert(pos, std::move(entry));
    if (isBroadcastType(type)) {
        auto& list = broadcastLists()[type];
        // Only the first listener of a type gives the object its place; later ones keep it. An
        // object that drops its last listener and adds one again moves to the end.
        if (!list.seqOf.count(this)) {
            std::uint64_t seq = list.nextSeq++;
            list.seqOf[this] = seq;
            list.bySeq[seq] = this;
        }
    }
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn, int priority, bool useCapture) {
    return add(type, ListenerKey{}, std::move(fn), priority, useCapture);
}

ListenerId EventDispatcher::addEventListener(const std::string& type, const ListenerKey& key, Listener fn,
                                             int priority, bool useCapture) {
    auto it = listeners_.find(type);
    // Without an owner there is nothing to compare, so such listeners are added each time,
    // duplicates included.
    if (it != listeners_.end() && key.owner) {
        auto& vec = it->second;
        // A listener whose owner is gone is dropped, never matched.
        std::erase_if(vec, [](const Entry& e) {
            if (!e.key.expired()) return false;
            // Marks the shared cell too, so a dispatch already holding a copy of it skips the
            // listener.
            e.cell->removed = true;
            return true;
        });
        for (const auto& e : vec)
            if (e.useCapture == useCapture && e.key == key) return e.id;
    }
    return add(type, key, std::move(fn), priority, useCapture);
}

ListenerId EventDispatcher::add(const std::string& type, const ListenerKey& key, Listener fn, int priority,
                                bool useCapture) {
    Entry e;
    e.id = g_nextListenerId++;
    e.priority = priority;
    e.useCapture = useCapture;
    e.key = key;
    e.cell = std::make_shared<Cell>();
    e.cell->fn = std::move(fn);
    ListenerId id = e.id;
    insert(type, std::move(e));
    return id;
}

// Called after an entry was erased; does nothing while other listeners of the type remain.
void EventDispatcher::afterRemoval(const std::string& type) {
    auto it = listeners_.find(type);
    if (it != listeners_.end() && it->second.empty()) {
        listeners_.erase(it);
        if (isBroadcastType(type)) {
            auto& list = broadcastLists()[type];
            auto s = list.seqOf.find(this);
            if (s != list.seqOf.end()) {
                list.bySeq.erase(s->second);
                list.seqOf.erase(s);
            }
        }
    }
}

bool EventDispatcher::removeEventListener(ListenerId id) {
    for (auto& [type, vec] : listeners_) {
        auto it = std::find_if(vec.begin(), vec.end(), [&](const Entry& e) { return e.id == id; });
        if (it != vec.end()) {
            it->cell->removed = true;
            vec.erase(it);
            // The loop's type is a reference to the map key, which afterRemoval() may erase and
            // then still read, so it gets a copy.
            std::string t = type;
            afterRemoval(t);
            return true;
        }
    }
    return false;
}

// Entries without an owner are passed over, so an empty key cannot remove an anonymous listener.
bool EventDispatcher::removeEventListener(const std::string& type, const ListenerKey& key, bool useCapture) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return false;
    auto& vec = it->second;
    auto e = std::find_if(vec.begin(), vec.end(),
                          [&](const Entry& x) { return x.useCapture == useCapture && x.key.owner && x.key == key; });
    if (e == vec.end()) return false;
    e->cell->removed = true;
    vec.erase(e);
    afterRemoval(type);
    return true;
}

void EventDispatcher::removeAllEventListeners() {
    // Names are collected first because afterRemoval() erases from listeners_, which would
    // invalidate an iterator over it.
    std::vector<std::string> types;
    for (auto& [type, vec] : listeners_) types.push_back(type);
    for (auto& t : types) {
        for (auto& e : listeners_[t]) e.cell->removed = true;
        listeners_[t].clear();
        afterRemoval(t);
    }
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    auto it = listeners_.find(type);
    return it != listeners_.end() && !it->second.empty();
}

bool EventDispatcher::hasListenerKey(const std::string& type, const ListenerKey& key, bool useCapture) const {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return false;
    for (const auto& e : it->second)
        if (e.useCapture == useCapture && e.key.owner && e.key == key) return true;
    return false;
}

bool EventDispatcher::willTrigger(const std::string& type) {
    if (hasEventListener(type)) return true;
    std::vector<std::shared_ptr<EventDispatcher>> chain;
    collectAncestors(chain);
    for (auto& a : chain)
        if (a->hasEventListener(type)) return true;
    return false;
}

void EventDispatcher::collectAncestors(std::vector<std::shared_ptr<EventDispatcher>>&) {}

void EventDispatcher::deliver(Event& event, EventPhase phase) {
    auto it = listeners_.find(event.type());
    if (it == listeners_.end()) return;
    // Copy at the start of this target's turn: added listeners wait, removed ones are skipped.
    std::vector<std::shared_ptr<Cell>> copy;
    copy.reserve(it->second.size());
    // Capture listeners match only the capturing phase; at the target and while bubbling this is
    // false and selects the others.
    const bool capturing = phase == EventPhase::Capturing;
    for (const auto& e : it->second)
        if (e.useCapture == capturing && !e.key.expired()) copy.push_back(e.cell);
    for (auto& cell : copy) {
        if (cell->removed) continue;
        // Set for each listener: a nested dispatch of a clone leaves the event as it was.
        event.currentTarget_ = this;
        event.phase_ = phase;
        guarded("[Events] ", [&] { return "a listener of '" + event.type() + "'"; }, [&] { cell->fn(event); });
        // The plain stop flag is not tested here: the remaining listeners of this target still
        // run, and dispatchEvent() stops before the next target.
        if (event.stoppedImmediate_) break;
    }
}

bool EventDispatcher::dispatchEvent(Event& event) {
    if (event.target_) {
        // Already dispatched (or being dispatched): send a fresh copy so the other dispatch keeps its state.
        std::unique_ptr<Event> copy = event.clone();
        // The clone carries over every field, so the state is cleared here. The null target also
        // makes the nested call take the normal path instead of cloning again. The caller's event
        // does not see a preventDefault() made on the copy; only the return value tells.
        copy->target_ = copy->currentTarget_ = nullptr;
        copy->phase_ = EventPhase::None;
        copy->stopped_ = copy->stoppedImmediate_ = copy->prevented_ = false;
        return dispatchEvent(*copy);
    }
    // Keep the target alive for the whole dispatch if it is shared-owned.
    auto self = weak_from_this().lock();
    // Holds shared pointers, so ancestors survive, and the route stays fixed, even if a listener
    // changes the tree.
    std::vector<std::shared_ptr<EventDispatcher>> chain;
    collectAncestors(chain);

    event.target_ = this;
    event.stopped_ = event.stoppedImmediate_ = false;

    // The chain is nearest first, so for parent, root the reverse walk captures at root and then
    // parent, while the forward walk below bubbles from parent to root.
    for (auto it = chain.rbegin(); it != chain.rend() && !event.stopped_; ++it)
        (*it)->deliver(event, EventPhase::Capturing);
    if (!event.stopped_) deliver(event, EventPhase::AtTarget);
    if (event.bubbles_)
        for (auto it = chain.begin(); it != chain.end() && !event.stopped_; ++it)
            (*it)->deliver(event, EventPhase::Bubbling);

    event.phase_ = EventPhase::None;
    event.currentTarget_ = nullptr;
    return !event.prevented_;
}

void EventDispatcher::broadcast(Event& event) {
    auto lit = broadcastLists().find(event.type());
    if (lit == broadcastLists().end()) return;
    // Snapshot of (seq, object); an object removed or destroyed meanwhile is skipped.
    std::vector<std::pair<std::uint64_t, EventDispatcher*>> snapshot(lit->second.bySeq.begin(),
                                                                     lit->second.bySeq.end());
    for (auto& [seq, obj] : snapshot) {
        auto& list = broadcastLists()[event.type()];
        auto cur = list.bySeq.find(seq);
        // A removed object that registered again during this broadcast has a new number, so it
        // waits for the next one.
        if (cur == list.bySeq.end() || cur->second != obj) continue;
        // Keeps a shared-owned object alive while its own listeners run; for others the lock gives
        // null and nothing is held.
        auto keep = obj->weak_from_this().lock();
        event.target_ = obj;
        // Cleared for each object, so stopping the event on one does not keep it from the rest.
        event.stopped_ = event.stoppedImmediate_ = false;
        obj->deliver(event, EventPhase::AtTarget);
    }
    // Lets the same event object be dispatched or broadcast again without being taken for one in
    // use.
    event.target_ = nullptr;
}

}  // namespace rt
