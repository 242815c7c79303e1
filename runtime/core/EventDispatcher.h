#pragma once
// Listener registry and dispatch.
//
// Listeners are removed by the id that addEventListener returns, since closures cannot be compared.
// Where the game relies on "adding the same handler twice is a no-op", it passes a ListenerKey
// (owner object and handler name); a second add with the same key, type and phase returns the first id.
// A key names its owner by a serial that is never reused and expires with the owner: a listener
// whose owner is gone never runs and never matches a newer owner that took the same address.
//
// Order: higher priority first, then registration order. The list of a target is copied when its
// turn in a dispatch begins: listeners added meanwhile wait for the next dispatch, listeners removed
// meanwhile are skipped (so a handler may destroy the owner of a later one). Display objects take
// part in capture and bubble along the parent chain that is read before the dispatch starts; capture
// listeners run only in the capture phase, the others at the target and while bubbling. An event
// that already has a target (re-dispatched from a handler, or dispatched a second time) is cloned,
// so the outer dispatch keeps its target, current target and phase. An error thrown by a listener
// is reported with a debug line and the dispatch goes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/core/Event.h"

namespace rt {

using ListenerId = std::uint64_t;
using Listener = std::function<void(Event&)>;

class EventDispatcher;

// An owner for keyed listeners that is not itself a dispatcher (a static of a class that registers
// class-wide handlers, say); keys made from it expire when it is destroyed.
class ListenerOwner {
public:
    ListenerOwner();
    std::uint64_t serial() const { return serial_; }
    std::weak_ptr<const void> lifeToken() const { return life_; }

private:
    std::uint64_t serial_;
    std::shared_ptr<const int> life_;
};

struct ListenerKey {
    ListenerKey() = default;
    ListenerKey(const EventDispatcher* ownerObject, std::string handlerName);
    ListenerKey(const ListenerOwner& ownerObject, std::string handlerName);
    std::uint64_t owner = 0;         // the owner's serial; 0: no key
    std::weak_ptr<const void> life;  // expires with the owner
    std::string name;
    bool expired() const { return owner != 0 && life.expired(); }
    bool operator==(const ListenerKey& o) const { return owner == o.owner && name == o.name; }
};

class EventDispatcher : public std::enable_shared_from_this<EventDispatcher> {
public:
    EventDispatcher();
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    ListenerId addEventListener(const std::string& type, Listener fn, int priority = 0, bool useCapture = false);
    ListenerId addEventListener(const std::string& type, const ListenerKey& key, Listener fn, int priority = 0,
                                bool useCapture = false);
    // Returns whether a listener was removed.
    bool removeEventListener(ListenerId id);
    bool removeEventListener(const std::string& type, const ListenerKey& key, bool useCapture = false);
    void removeAllEventListeners();
    bool hasEventListener(const std::string& type) const;
    bool hasListenerKey(const std::string& type, const ListenerKey& key, bool useCapture = false) const;
    // Whether this object or an ancestor listens for the type.
    bool willTrigger(const std::string& type);

    // Dispatches through capture, target and bubble phases. Returns false when the default was prevented.
    bool dispatchEvent(Event& event);
    bool dispatchEvent(Event&& event) { return dispatchEvent(event); }

    // Event types delivered to every listening object whether on the display tree or not
    // (enterFrame, exitFrame, frameConstructed, activate, deactivate), in order of registration.
    static bool isBroadcastType(const std::string& type);
    static void broadcast(Event& event);

    // Stable per object counter, never reused, used for debugging, ordering and listener keys.
    std::uint64_t dispatcherSerial() const { return serial_; }
    // A token that lives exactly as long as this object (made on first use).
    std::weak_ptr<const void> lifeToken() const;

protected:
    // Ancestors that take part in capture and bubbling, nearest first. Plain dispatchers have none.
    virtual void collectAncestors(std::vector<std::shared_ptr<EventDispatcher>>& out);

private:
    // Shared with the copies a dispatch takes, so a removal during the dispatch is seen.
    struct Cell {
        Listener fn;
        bool removed = false;
    };
    struct Entry {
        ListenerId id = 0;
        int priority = 0;
        bool useCapture = false;
        ListenerKey key;
        std::shared_ptr<Cell> cell;
    };
    void deliver(Event& event, EventPhase phase);
    void insert(const std::string& type, Entry entry);
    ListenerId add(const std::string& type, const ListenerKey& key, Listener fn, int priority, bool useCapture);
    void afterRemoval(const std::string& type);

    std::unordered_map<std::string, std::vector<Entry>> listeners_;
    std::uint64_t serial_;
    mutable std::shared_ptr<const int> life_;
};

}  // namespace rt
