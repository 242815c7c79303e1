/*
 * Fills the publisher's catalogue from the shared entry table and hands out one instance of it,
 * made on demand. Construction registers the entries, makes the start choice and then names the
 * English file as reserve.
 */
#include "game/localization/LocVOBRELIX.h"

#include "game/localization/LanguageEntries.h"

namespace game {

LocVOBRELIX::LocVOBRELIX() : LocalizationVob(3, MENU_ALIGNMENT_CENTER) {
    for (const LanguageEntry& e : kLanguageEntries)
        addLanguage(std::string(DATA_PREFIX) + e.suffix, e.iconLabel, e.shortCode);
    // Must follow the registration, because with no entries the choice is skipped.
    loadCookiesOrUseOSlangOrSetDefault();
    reserveDictionary(std::string(DATA_PREFIX) + "EN");
}

std::shared_ptr<LocVOBRELIX>& LocVOBRELIX::shared() {
    static std::shared_ptr<LocVOBRELIX> ins;
    return ins;
}

// The reference is to the static slot itself, so after a test reset it reads null until the next
// call.
const std::shared_ptr<LocVOBRELIX>& LocVOBRELIX::INS() {
    auto& ins = shared();
    if (!ins) ins = std::make_shared<LocVOBRELIX>();
    return ins;
}

void LocVOBRELIX::resetInstanceForTests() { shared().reset(); }

const std::vector<std::string>& LocVOBRELIX::keys() {
    static const std::vector<std::string> list{IDS_TR_MORE_GAMES, IDS_TR_NEW, IDS_TR_INSTALL, LANGUAGE_NAME_KEY};
    return list;
}

}  // namespace game
