/*
 * Answers whether a class name is known, first from a process-wide set of registered names and
 * then from the art library.
 */
#include "runtime/device/Definitions.h"

#include <set>

#include "runtime/art/Library.h"

namespace rt::device {
namespace {
// The transparent std::less<> lets count and find take a string_view without building a string.
std::set<std::string, std::less<>>& registry() {
    static std::set<std::string, std::less<>> names;
    return names;
}
}  // namespace

bool hasDefinition(std::string_view name) {
    if (name.empty()) return false;
    if (registry().count(name)) return true;
    return art::Library::instance().hasDefinition(std::string(name));
}

void defineClass(std::string_view name) {
    if (!name.empty()) registry().emplace(name);
}

void undefineClass(std::string_view name) {
    // Erases through the iterator because erasing by string_view directly needs C++23.
    auto it = registry().find(name);
    if (it != registry().end()) registry().erase(it);
}

void clearDefinitionsForTests() { registry().clear(); }

}  // namespace rt::device
