#include "runtime/core/EventDispatcher.h"

#include <algorithm>
#include <map>

namespace rt {
namespace {

std::uint64_t g_nextListenerId = 1;
std::uint64_t g_nextSerial = 1;

// Objects listening for a broadcast type: serial of registration -> object. Registration order is
// the order of the first listener of that type on the object. Raw pointers: the destructor unregisters.
struct BroadcastList {
    std::map<std::uint64_t, EventDispatcher*> bySeq;
    std::unordered_map<EventDispatcher*, std::uint64_t> seqOf;
    std::uint64_t nextSeq = 1;
};

std::unordered_map<std::string, BroadcastList>& broadcastLists() {
    static std::unordered_map<std::string, BroadcastList> lists;
    return lists;
}

}  // namespace

EventDispatcher::EventDispatcher() : serial_(g_nextSerial++) {}

EventDispatcher::~EventDispatcher() {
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
    vec.insert(pos, std::move(entry));
    if (isBroadcastType(type)) {
        auto& list = broadcastLists()[type];
        if (!list.seqOf.count(this)) {
            std::uint64_t seq = list.nextSeq++;
            list.seqOf[this] = seq;
            list.bySeq[seq] = this;
        }
    }
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn, int priority, bool useCapture) {
    ListenerId id = g_nextListenerId++;
    Entry e;
    e.id = id;
    e.priority = priority;
    e.useCapture = useCapture;
    e.fn = std::make_shared<Listener>(std::move(fn));
    insert(type, std::move(e));
    return id;
}

ListenerId EventDispatcher::addEventListener(const std::string& type, const ListenerKey& key, Listener fn,
                                             int priority, bool useCapture) {
    auto it = listeners_.find(type);
    if (it != listeners_.end()) {
        for (const auto& e : it->second)
            if (e.useCapture == useCapture && e.key.owner && e.key == key) return e.id;
    }
    ListenerId id = g_nextListenerId++;
    Entry e;
    e.id = id;
    e.priority = priority;
    e.useCapture = useCapture;
    e.key = key;
    e.fn = std::make_shared<Listener>(std::move(fn));
    insert(type, std::move(e));
    return id;
}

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
            vec.erase(it);
            std::string t = type;
            afterRemoval(t);
            return true;
        }
    }
    return false;
}

bool EventDispatcher::removeEventListener(const std::string& type, const ListenerKey& key, bool useCapture) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return false;
    auto& vec = it->second;
    auto e = std::find_if(vec.begin(), vec.end(),
                          [&](const Entry& x) { return x.useCapture == useCapture && x.key.owner && x.key == key; });
    if (e == vec.end()) return false;
    vec.erase(e);
    afterRemoval(type);
    return true;
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<std::string> types;
    for (auto& [type, vec] : listeners_) types.push_back(type);
    for (auto& t : types) {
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
    // Copy at the start of this target's turn.
    std::vector<std::pair<bool, std::shared_ptr<Listener>>> copy;
    copy.reserve(it->second.size());
    for (const auto& e : it->second) {
        bool wanted = phase == EventPhase::AtTarget || (phase == EventPhase::Capturing) == e.useCapture;
        if (wanted) copy.emplace_back(true, e.fn);
    }
    event.currentTarget_ = this;
    event.phase_ = phase;
    for (auto& [wanted, fn] : copy) {
        (*fn)(event);
        if (event.stoppedImmediate_) break;
    }
}

bool EventDispatcher::dispatchEvent(Event& event) {
    // Keep the target alive for the whole dispatch if it is shared-owned.
    auto self = weak_from_this().lock();
    std::vector<std::shared_ptr<EventDispatcher>> chain;
    collectAncestors(chain);

    // Save the state of an event that is being dispatched again from inside a handler.
    EventDispatcher* prevTarget = event.target_;
    event.target_ = this;
    event.stopped_ = event.stoppedImmediate_ = false;

    for (auto it = chain.rbegin(); it != chain.rend() && !event.stopped_; ++it)
        (*it)->deliver(event, EventPhase::Capturing);
    if (!event.stopped_) deliver(event, EventPhase::AtTarget);
    if (event.bubbles_)
        for (auto it = chain.begin(); it != chain.end() && !event.stopped_; ++it)
            (*it)->deliver(event, EventPhase::Bubbling);

    event.phase_ = EventPhase::None;
    event.currentTarget_ = nullptr;
    (void)prevTarget;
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
        if (cur == list.bySeq.end() || cur->second != obj) continue;
        auto keep = obj->weak_from_this().lock();
        event.target_ = obj;
        event.stopped_ = event.stoppedImmediate_ = false;
        obj->deliver(event, EventPhase::AtTarget);
    }
    event.target_ = nullptr;
}

}  // namespace rt
