/*
 * Hands callers one app-group store: the installed implementation or, when none is installed, a
 * simulation that keeps each group's strings in a local SharedObject. Set-up records the group at
 * once but raises the initialised flag in a later scheduler callback; until then reads give
 * nullopt and writes give false. Each access opens the store again by a name built from the group
 * identifier, so that text alone decides which data is seen.
 */
#include "runtime/services/AppGroup.h"

#include <cctype>

#include "runtime/core/Log.h"
#include "runtime/core/Scheduler.h"
#include "runtime/device/Capabilities.h"
#include "runtime/storage/SharedObject.h"

namespace rt::services {
namespace {

constexpr std::string_view kPrefix = "[SimAppGroup] ";

std::shared_ptr<AppGroupDefaults>& installed() {
    static std::shared_ptr<AppGroupDefaults> p;
    return p;
}

bool allDigits(const std::string& s) {
    // The cast matters: isdigit is undefined for negative values, which a plain char can hold.
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return !s.empty();
}

}  // namespace

AppGroupDefaults& AppGroupDefaults::instance() {
    auto& p = installed();
    return p ? *p : static_cast<AppGroupDefaults&>(SimAppGroup::sim());
}

// Passing null brings the simulation back, because instance() falls back to it whenever the slot
// is empty.
void AppGroupDefaults::setInstance(std::shared_ptr<AppGroupDefaults> implementation) {
    installed() = std::move(implementation);
}

SimAppGroup& SimAppGroup::sim() {
    static std::shared_ptr<SimAppGroup> s = std::make_shared<SimAppGroup>();
    return *s;
}

bool SimAppGroup::isSupported() const { return device::isIos(); }

std::string SimAppGroup::storeName() const { return "rt.services.appGroup." + group_; }

void SimAppGroup::setup(const std::string& groupNumber, const std::string& groupIdentifier, AppGroupSharing) {
    if (!isSupported()) {
        rt::log(kPrefix, "app groups are not available on this device");
        return;
    }
    if (groupIdentifier.empty()) {
        rt::log(kPrefix, "set-up refused: no group identifier");
        return;
    }
    // A malformed number such as "1234567" (seven digits) is only logged; a missing identifier, by
    // contrast, stops set-up, since the store name depends on it.
    if (groupNumber.size() != 8 || !allDigits(groupNumber))
        rt::log(kPrefix, "the group number is not eight digits; set up anyway");
    group_ = groupIdentifier;
    // The captured value ties the callback to this run: resetForTests() raises the counter, so a
    // notice queued before it neither sets the flag nor reaches listeners.
    std::uint64_t gen = generation_;
    rt::callLater([this, gen] {
        if (gen != generation_) return;
        initialised_ = true;
        AppGroupEvent e(AppGroupEvent::INITIALISED);
        dispatchEvent(e);
    });
}

std::optional<std::string> SimAppGroup::getString(const std::string& key) const {
    if (!isInitialised()) return std::nullopt;
    Value& d = SharedObject::getLocal(storeName())->data();
    if (!d.is_object()) return std::nullopt;
    auto it = d.find(key);
    if (it == d.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool SimAppGroup::setString(const std::string& key, const std::string& value) {
    if (!isInitialised() || key.empty()) return false;
    auto so = SharedObject::getLocal(storeName());
    // Data of any other shape is replaced by an empty object before the key is written, so its
    // former content is lost.
    if (!so->data().is_object()) so->data() = Value::object();
    so->data()[key] = value;
    return so->flush();
}

bool SimAppGroup::remove(const std::string& key) {
    if (!isInitialised()) return false;
    auto so = SharedObject::getLocal(storeName());
    if (!so->data().is_object()) so->data() = Value::object();
    so->data().erase(key);
    return so->flush();
}

bool SimAppGroup::removeAll() {
    if (!isInitialised()) return false;
    auto so = SharedObject::getLocal(storeName());
    so->data() = Value::object();
    return so->flush();
}

void SimAppGroup::resetForTests() {
    ++generation_;
    initialised_ = false;
    group_.clear();
    removeAllEventListeners();
}

}  // namespace rt::services
