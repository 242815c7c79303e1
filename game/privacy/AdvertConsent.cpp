#include "game/privacy/AdvertConsent.h"

namespace game::privacy {
namespace {
std::shared_ptr<AdvertConsent>& single() {
    static std::shared_ptr<AdvertConsent> s;
    return s;
}
}  // namespace

std::shared_ptr<AdvertConsent> AdvertConsent::instance() { return single(); }

void AdvertConsent::installForTests(const Rights& rights, std::optional<std::string> trackingId) {
    auto c = std::make_shared<AdvertConsent>(rights);
    c->trackingId_ = std::move(trackingId);
    single() = c;
}

void AdvertConsent::resetForTests() { single().reset(); }

}  // namespace game::privacy
