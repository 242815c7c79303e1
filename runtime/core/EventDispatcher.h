#pragma once
// Listener registry and dispatch.
//
// Listeners are removed by the id that addEventListener returns, since closures cannot be compared.
// Where the game relies on "adding the same handler twice is a no-op", it passes a ListenerKey
// (owner object and handler name); a second add with the same key, type and phase returns the first id.
//
// Order: higher priority first, then registration order. The list of a target is copied when its
// turn in a dispatch begins: listeners added meanwhile wait for the next dispatch, listeners removed
// meanwhile are still called this once (as the original runtime does). Display objects take part in
// capture and bubble along the parent chain that is read before the dispatch starts.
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

struct ListenerKey {
    const void* owner = nullptr;
    std::string name;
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

    // Stable per object counter, used for debugging and ordering.
    std::uint64_t dispatcherSerial() const { return serial_; }

protected:
    // Ancestors that take part in capture and bubbling, nearest first. Plain dispatchers have none.
    virtual void collectAncestors(std::vector<std::shared_ptr<EventDispatcher>>& out);

private:
    struct Entry {
        ListenerId id = 0;
        int priority = 0;
        bool useCapture = false;
        ListenerKey key;
        std::shared_ptr<Listener> fn;
    };
    void deliver(Event& event, EventPhase phase);
    void insert(const std::string& type, Entry entry);
    void afterRemoval(const std::string& type);

    std::unordered_map<std::string, std::vector<Entry>> listeners_;
    std::uint64_t serial_;
};

}  // namespace rt
