#pragma once
// The platform's application defaults store: named text (and whole-number) values that live across
// runs, as Android's shared preferences and iOS's user defaults keep them.
//
// There are two stores, as on Android: the app's own defaults and the shared default preferences,
// where third-party kits (the ad network's consent form) write their values, such as the IAB TCF
// strings. setUseSharedDefaults(true) switches reads and writes to the shared ones. On the ios
// profile both are one store, as iOS has only the standard user defaults. Every write is saved at
// once (a local store under the data dir) and announced with a "change" event carrying the key.
//
// A damaged store file is moved aside and read as empty by the local store; a value of a kind that is
// not text or a number reads as absent, with a debug line. Nothing here throws.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Value.h"

namespace rt::device {

class ApplicationDefaultsEvent : public Event {
public:
    static constexpr const char* CHANGE = "change";
    ApplicationDefaultsEvent(std::string type, std::string key) : Event(std::move(type)), key(std::move(key)) {}
    std::string key;
    std::unique_ptr<Event> clone() const override { return std::make_unique<ApplicationDefaultsEvent>(*this); }
};

class ApplicationDefaults : public EventDispatcher {
public:
    enum class Scope { App, Shared };

    static ApplicationDefaults& instance();
    // The application service (defaults store and device unique id) is available on both profiles.
    static bool isSupported() { return true; }

    void setUseSharedDefaults(bool on) { useShared_ = on; }
    bool useSharedDefaults() const { return useShared_; }
    // The scope that reads and writes without an explicit scope go to.
    Scope activeScope() const { return useShared_ ? Scope::Shared : Scope::App; }

    // The value as text (numbers as their decimal text); nullopt when absent or unusable.
    std::optional<std::string> getString(std::string_view key) const { return getString(activeScope(), key); }
    std::string getString(std::string_view key, std::string_view fallback) const;
    std::optional<long long> getInt(std::string_view key) const { return getInt(activeScope(), key); }
    bool contains(std::string_view key) const { return getString(key).has_value(); }
    bool setString(std::string_view key, std::string_view value) { return setString(activeScope(), key, value); }
    bool setInt(std::string_view key, long long value) { return setInt(activeScope(), key, value); }
    bool remove(std::string_view key) { return remove(activeScope(), key); }
    std::vector<std::string> keys() const { return keys(activeScope()); }

    // The same with an explicit scope (the consent form writes to Scope::Shared whatever the switch).
    std::optional<std::string> getString(Scope scope, std::string_view key) const;
    std::optional<long long> getInt(Scope scope, std::string_view key) const;
    bool setString(Scope scope, std::string_view key, std::string_view value);
    bool setInt(Scope scope, std::string_view key, long long value);
    bool remove(Scope scope, std::string_view key);
    std::vector<std::string> keys(Scope scope) const;

    // The local store a scope is kept in (the two are one on the ios profile).
    static std::string storeName(Scope scope);

    // Back to the switch's default and no listeners (the stored values stay).
    void resetForTests();

    ApplicationDefaults() = default;  // use instance()

private:
    bool write(Scope scope, std::string_view key, const Value* value);
    bool useShared_ = false;
};

}  // namespace rt::device
