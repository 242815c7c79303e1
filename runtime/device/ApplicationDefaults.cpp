/*
 * Keeps named application values in local SharedObject stores, one per scope or a single one on
 * ios. Every access opens the scope's store by name and goes through dataOf, which makes sure
 * there is an object to work on. The setters and remove all end in write(), which changes the
 * data, flushes it and then dispatches the change event. That order means listeners hear only of
 * values whose flush succeeded.
 */
#include "runtime/device/ApplicationDefaults.h"

#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/device/Capabilities.h"
#include "runtime/storage/SharedObject.h"

namespace rt::device {
namespace {

constexpr std::string_view kPrefix = "[Defaults] ";

// The store's content, repaired to an object when something else was saved there.
Value& dataOf(const std::shared_ptr<SharedObject>& so) {
    // The callers keep their shared_ptr to the store for as long as they use this reference.
    Value& d = so->data();
    if (!d.is_object()) {
        rt::log(kPrefix, "the store " + so->name() + " does not hold an object; starting empty");
        // Replaces the content in memory only, even on a read; this function does not flush.
        d = Value::object();
    }
    return d;
}

}  // namespace

ApplicationDefaults& ApplicationDefaults::instance() {
    // Owned by a shared_ptr so that weak_from_this, which the dispatcher base offers, has an owner
    // to find.
    static std::shared_ptr<ApplicationDefaults> d = std::make_shared<ApplicationDefaults>();
    return *d;
}

std::string ApplicationDefaults::storeName(Scope scope) {
    // On ios both scopes give the shared name, so a value written under one scope is read under
    // the other.
    if (isIos() || scope == Scope::Shared) return "rt.applicationDefaults.shared";
    return "rt.applicationDefaults";
}

std::string ApplicationDefaults::getString(std::string_view key, std::string_view fallback) const {
    auto v = getString(key);
    return v ? *v : std::string(fallback);
}

std::optional<std::string> ApplicationDefaults::getString(Scope scope, std::string_view key) const {
    auto so = SharedObject::getLocal(storeName(scope));
    Value& d = dataOf(so);
    auto it = d.find(std::string(key));
    // A stored null counts as absent, just like a missing key.
    if (it == d.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    // Numbers and booleans are turned into text: 42 reads as "42", 2.5 as "2.5" and true as
    // "true".
    if (it->is_number() || it->is_boolean()) return rt::toString(*it);
    rt::log(kPrefix, "the value of '" + std::string(key) + "' is neither text nor a number; read as absent");
    return std::nullopt;
}

std::optional<long long> ApplicationDefaults::getInt(Scope scope, std::string_view key) const {
    auto so = SharedObject::getLocal(storeName(scope));
    Value& d = dataOf(so);
    auto it = d.find(std::string(key));
    if (it == d.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<long long>();
    double n = rt::toNumber(*it);
    // Only texts are converted: "42" gives 42, while "4.5" and "abc" give nothing. A stored float,
    // boolean or null fails the is_string test and reads as absent.
    if (it->is_string() && std::isfinite(n) && n == std::floor(n)) return static_cast<long long>(n);
    return std::nullopt;
}

// A null pointer means remove the key. The result is false for an empty key or a failed flush, and
// true when there was nothing to remove.
bool ApplicationDefaults::write(Scope scope, std::string_view key, const Value* value) {
    if (key.empty()) {
        rt::log(kPrefix, "refused a value without a key");
        return false;
    }
    auto so = SharedObject::getLocal(storeName(scope));
    Value& d = dataOf(so);
    std::string k(key);
    if (value)
        d[k] = *value;
    else if (!d.erase(k))
        return true;  // nothing to remove, nothing to announce
    if (!so->flush()) {
        rt::log(kPrefix, "could not save the value of '" + k + "'");
        return false;
    }
    // Dispatched after the flush, so a listener that reads the key back sees the new state. The
    // event carries the key but neither the scope nor the value.
    ApplicationDefaultsEvent e(ApplicationDefaultsEvent::CHANGE, k);
    dispatchEvent(e);
    return true;
}

bool ApplicationDefaults::setString(Scope scope, std::string_view key, std::string_view value) {
    Value v = std::string(value);
    return write(scope, key, &v);
}

bool ApplicationDefaults::setInt(Scope scope, std::string_view key, long long value) {
    Value v = value;
    return write(scope, key, &v);
}

bool ApplicationDefaults::remove(Scope scope, std::string_view key) { return write(scope, key, nullptr); }

// Lists the keys in sorted order, as the JSON object keeps them. It includes keys whose values
// getString would read as absent.
std::vector<std::string> ApplicationDefaults::keys(Scope scope) const {
    auto so = SharedObject::getLocal(storeName(scope));
    std::vector<std::string> out;
    for (auto& [k, v] : dataOf(so).items()) out.push_back(k);
    return out;
}

void ApplicationDefaults::resetForTests() {
    useShared_ = false;
    removeAllEventListeners();
}

}  // namespace rt::device
