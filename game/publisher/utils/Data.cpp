/*
 * Reads and writes single named fields of one local shared object, fetched anew on each call.
 */
#include "game/publisher/utils/Data.h"

#include "runtime/core/Log.h"
#include "runtime/storage/SharedObject.h"

namespace game::publisher {

void Data::save(const std::string& name, const rt::Value& value) {
    auto so = rt::SharedObject::getLocal(STORE);
    so->data()[name] = value;
    if (!so->flush()) rt::log("[VOBRELIX] ", "[Data] could not flush the store; the value lives for this run");
}

std::optional<rt::Value> Data::load(const std::string& name) {
    auto so = rt::SharedObject::getLocal(STORE);
    const rt::Value& data = so->data();
    // Checked before reading, so a field never written gives nothing while a stored null comes
    // back as a value.
    if (!data.is_object() || !data.contains(name)) return std::nullopt;
    return data[name];
}

void Data::clear() { rt::SharedObject::getLocal(STORE)->clear(); }

}  // namespace game::publisher
