/*
 * Delivers each message at once to the handlers registered under its name. The lists live in a map
 * from name to entries: add() creates a list with its first entry and remove() erases it with its
 * last. send() walks a copy of the list, and the copied entries share their function and alive
 * flag with the originals, which is how a removal during a send reaches the send under way.
 */
#include "game/webgame/common/BusEventListener.h"

#include <algorithm>
#include <cstdint>

namespace game::webgame {

rt::Value BusEvent::value() const {
    if (!data.has_value()) return nullptr;
    // any_cast matches the exact stored type, so a number sent as float or short falls through to
    // null.
    if (auto* v = std::any_cast<rt::Value>(&data)) return *v;
    if (auto* v = std::any_cast<int>(&data)) return *v;
    if (auto* v = std::any_cast<long>(&data)) return *v;
    if (auto* v = std::any_cast<long long>(&data)) return *v;
    if (auto* v = std::any_cast<unsigned>(&data)) return *v;
    if (auto* v = std::any_cast<double>(&data)) return *v;
    if (auto* v = std::any_cast<bool>(&data)) return *v;
    if (auto* v = std::any_cast<std::string>(&data)) return *v;
    if (auto* v = std::any_cast<const char*>(&data)) return *v ? rt::Value(*v) : rt::Value(nullptr);
    return nullptr;
}

BusHandlerId BusEventListener::add(const std::string& type, BusHandler handler) {
    return add(type, rt::ListenerKey{}, std::move(handler));
}

BusHandlerId BusEventListener::add(const std::string& type, const rt::ListenerKey& key, BusHandler handler) {
    auto& list = handlers_[type];
    // Only a key with an owner is looked up; without one, two adds of the same function give two
    // entries and two calls per message.
    if (key.owner) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.key == key; });
        if (it != list.end()) return it->id;
    }
    Entry e;
    // Ids rise across all names and refersh() does not restart them, so an id kept from before it
    // cannot match a later registration.
    e.id = nextId_++;
    e.key = key;
    e.fn = std::make_shared<BusHandler>(std::move(handler));
    e.alive = std::make_shared<bool>(true);
    list.push_back(std::move(e));
    return list.back().id;
}

bool BusEventListener::remove(const std::string& type, BusHandlerId id) {
    auto it = handlers_.find(type);
    if (it == handlers_.end()) return false;
    auto& list = it->second;
    auto e = std::find_if(list.begin(), list.end(), [&](const Entry& x) { return x.id == id; });
    if (e == list.end()) return false;
    *e->alive = false;
    list.erase(e);
    if (list.empty()) handlers_.erase(it);
    return true;
}

bool BusEventListener::remove(const std::string& type, const rt::ListenerKey& key) {
    if (!key.owner) return false;
    auto it = handlers_.find(type);
    if (it == handlers_.end()) return false;
    auto& list = it->second;
    auto e = std::find_if(list.begin(), list.end(), [&](const Entry& x) { return x.key == key; });
    if (e == list.end()) return false;
    *e->alive = false;
    list.erase(e);
    if (list.empty()) handlers_.erase(it);
    return true;
}

void BusEventListener::send(const std::string& type, std::any data, std::optional<std::string> dataType,
                            std::optional<std::string> copyEvent) {
    auto it = handlers_.find(type);
    if (it == handlers_.end()) return;
    // The list as it is now; registrations made by the handlers wait for the next send.
    std::vector<Entry> snapshot = it->second;
    BusEvent ev{type, std::move(data), std::move(dataType), std::move(copyEvent)};
    for (const Entry& e : snapshot) {
        // An expired key silences its entry without erasing it, so count() still includes it.
        if (!*e.alive || e.key.expired()) continue;
        (*e.fn)(ev);  // the snapshot keeps the function alive if it removes itself
    }
}

void BusEventListener::refersh() {
    // A send under way holds copies of the entries, so clearing the map alone would not stop it.
    for (auto& [type, list] : handlers_)
        for (auto& e : list) *e.alive = false;
    handlers_.clear();
}

bool BusEventListener::has(const std::string& type) const { return count(type) != 0; }

std::size_t BusEventListener::count(const std::string& type) const {
    auto it = handlers_.find(type);
    return it == handlers_.end() ? 0 : it->second.size();
}

}  // namespace game::webgame
