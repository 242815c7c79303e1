/*
 * Forwards the consent flow's calls to the class-wide functions of AppGroup and VobRelix through
 * one object without state of its own.
 */
#include "game/publisher/ConsentLink.h"

#include "game/publisher/VobRelix.h"
#include "game/publisher/utils/AppGroup.h"
#include "game/publisher/utils/StorageInstalledGames.h"

namespace game::publisher {
namespace {

class VobRelixConsentLink final : public privacy::PublisherLink {
public:
    void openAppGroup() override { AppGroup::init(); }
    void scanInstalledGames(const std::optional<std::string>& appIds,
                            const std::optional<std::string>& keys) override {
        VobRelix::scanInstalledGames(appIds, keys);
    }
    void renewAfterRegain() override { VobRelix::hndNewWork(); }
    std::optional<Rights> reloadRights() override {
        auto& registry = VobRelix::storageInstalledGames;
        // No registry gives an empty result, which is different from rights that are both false.
        if (!registry) return std::nullopt;
        // Loads before reading, so the flags returned come from this call's load.
        registry->loadStorageRights();
        return Rights{registry->enabledWrite(), registry->enabledRead()};
    }
};

}  // namespace

privacy::PublisherLink& consentLink() {
    static VobRelixConsentLink link;
    return link;
}

}  // namespace game::publisher
