#pragma once
// Records the event listeners an owner adds, so that it can remove them all at once when disposed.
//
// Listeners are named by a ListenerKey (owner and handler name), since functions cannot be
// compared; two records are equal when dispatcher, event type, key and capture flag are equal.
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.h"

namespace game::webgame {

class EventMap {
public:
    // Registers the listener on the dispatcher every time, then records it unless an equal record
    // is already there. The runtime holds listeners strongly; useWeakReference is recorded only.
    void addListener(const std::shared_ptr<rt::EventDispatcher>& dispatcher, const std::string& eventType,
                     const rt::ListenerKey& listener, rt::Listener fn, bool useCapture = false, int priority = 0,
                     bool useWeakReference = false);
    // Unregisters the listener from the dispatcher, then drops the first equal record, if any.
    void removeListener(const std::shared_ptr<rt::EventDispatcher>& dispatcher, const std::string& eventType,
                        const rt::ListenerKey& listener, bool useCapture = false);
    // Unregisters every record, front first, until the list is empty.
    void removeAllListener();

    std::size_t size() const { return items_.size(); }

private:
    struct ListenerItem {
        std::weak_ptr<rt::EventDispatcher> dispatcher;
        const rt::EventDispatcher* dispatcherRaw = nullptr;
        std::string eventType;
        rt::ListenerKey listener;
        bool useCapture = false;
        int priority = 0;
        bool useWeakRefenece = false;
        bool sameAs(const rt::EventDispatcher* d, const std::string& type, const rt::ListenerKey& key,
                    bool capture) const {
            return dispatcherRaw == d && eventType == type && listener == key && useCapture == capture;
        }
    };
    std::vector<ListenerItem> items_;
};

}  // namespace game::webgame
