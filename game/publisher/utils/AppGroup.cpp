#include "game/publisher/utils/AppGroup.h"

#include <stdexcept>

namespace game::publisher {
namespace {
std::unique_ptr<AppGroup>& single() {
    static std::unique_ptr<AppGroup> s;
    return s;
}
}  // namespace

void AppGroup::init() {
    if (!single()) single() = std::make_unique<AppGroup>();
}

AppGroup& AppGroup::instance() {
    if (!single()) throw std::logic_error("Call init method first");
    return *single();
}

bool AppGroup::hasInstance() { return single() != nullptr; }

void AppGroup::resetForTests() { single().reset(); }

}  // namespace game::publisher
