#pragma once
// The message bus (reached as API::eventListener()): handlers registered per message name receive
// every message of that name, at once, inside send().
//
// Handlers are functions, which cannot be compared, so add() returns an id to remove them by. An
// owner that wants "adding twice is a no-op" passes a ListenerKey (owner and handler name): a second
// add with the same key and name returns the first id, and remove(name, key) takes it away.
//
// Nesting: a handler may send, add and remove while a send runs. Each send works on the list as it
// was when it began: a handler added meanwhile waits for the next send; a handler removed meanwhile
// (or dropped by refersh()) is not called any more, not even by the send under way.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/webgame/common/BusEvent.h"
#include "runtime/core/EventDispatcher.h"

namespace game::webgame {

using BusHandler = std::function<void(const BusEvent&)>;
using BusHandlerId = std::uint64_t;

class BusEventListener {
public:
    BusHandlerId add(const std::string& type, BusHandler handler);
    BusHandlerId add(const std::string& type, const rt::ListenerKey& key, BusHandler handler);
    // Return whether a registration was removed.
    bool remove(const std::string& type, BusHandlerId id);
    bool remove(const std::string& type, const rt::ListenerKey& key);
    // Every handler registered for the name receives one BusEvent with these values.
    void send(const std::string& type, std::any data = {}, std::optional<std::string> dataType = std::nullopt,
              std::optional<std::string> copyEvent = std::nullopt);
    // Drops every registration of every name (spelled as the framework spells it).
    void refersh();

    bool has(const std::string& type) const;
    std::size_t count(const std::string& type) const;

private:
    struct Entry {
        BusHandlerId id = 0;
        rt::ListenerKey key;
        std::shared_ptr<BusHandler> fn;
        std::shared_ptr<bool> alive;
    };
    std::unordered_map<std::string, std::vector<Entry>> handlers_;
    BusHandlerId nextId_ = 1;
};

}  // namespace game::webgame
