/*
 * Passes listeners on to their dispatchers and keeps a matching list, from which removeAllListener
 * can undo them. A record holds its dispatcher weakly and does not keep it alive; the raw pointer
 * beside it serves for comparison.
 */
#include "game/webgame/utils/EventMap.h"

#include <algorithm>

namespace game::webgame {

void EventMap::addListener(const std::shared_ptr<rt::EventDispatcher>& dispatcher, const std::string& eventType,
                           const rt::ListenerKey& listener, rt::Listener fn, bool useCapture, int priority,
                           bool useWeakReference) {
    if (!dispatcher) return;
    dispatcher->addEventListener(eventType, listener, std::move(fn), priority, useCapture);
    auto same = [&](const ListenerItem& it) { return it.sameAs(dispatcher.get(), eventType, listener, useCapture); };
    // Priority and the weak flag take no part in the comparison, so adding an equal listener with
    // another priority leaves the first record as it was.
    if (std::any_of(items_.begin(), items_.end(), same)) return;
    ListenerItem item;
    item.dispatcher = dispatcher;
    item.dispatcherRaw = dispatcher.get();
    item.eventType = eventType;
    item.listener = listener;
    item.useCapture = useCapture;
    item.priority = priority;
    item.useWeakRefenece = useWeakReference;
    items_.push_back(std::move(item));
}

void EventMap::removeListener(const std::shared_ptr<rt::EventDispatcher>& dispatcher, const std::string& eventType,
                              const rt::ListenerKey& listener, bool useCapture) {
    if (!dispatcher) return;
    dispatcher->removeEventListener(eventType, listener, useCapture);
    auto it = std::find_if(items_.begin(), items_.end(), [&](const ListenerItem& i) {
        return i.sameAs(dispatcher.get(), eventType, listener, useCapture);
    });
    if (it != items_.end()) items_.erase(it);
}

void EventMap::removeAllListener() {
    while (!items_.empty()) {
        ListenerItem item = std::move(items_.front());
        // The record leaves the list before the dispatcher is asked for, so the loop moves on even
        // when the dispatcher has expired.
        items_.erase(items_.begin());
        if (auto d = item.dispatcher.lock()) d->removeEventListener(item.eventType, item.listener, item.useCapture);
    }
}

}  // namespace game::webgame
