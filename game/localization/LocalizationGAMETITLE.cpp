/*
 * Registers every language entry, makes the start choice among them, then loads English as the
 * reserve dictionary. One shared catalogue is built on first request, and a language shown by
 * another catalogue is passed on to it if it exists by then. The key list expands from the same
 * include as the class constants, so name lookups match them.
 */
#include "game/localization/LocalizationGAMETITLE.h"

#include <algorithm>

#include "game/localization/LanguageEntries.h"
#include "runtime/core/Log.h"

namespace game {

// Prints the first construction line before the engine's own construction runs.
int LocalizationGAMETITLE::announce(int flagColumnNum) {
    rt::debugLine("Localization super");
    return flagColumnNum;
}

// Five columns of finger-sized buttons: the 27 entries take six rows below the picker.
LocalizationGAMETITLE::LocalizationGAMETITLE() : Localization(announce(PICKER_COLUMNS), MENU_ALIGNMENT_LEFT) {
    rt::debugLine("Localization embed source");
    for (const LanguageEntry& e : kLanguageEntries)
        addLanguage(std::string(DATA_PREFIX) + e.suffix, e.iconLabel, e.shortCode);
    rt::debugLine("Localization loadCookiesOrUseOSlangOrSetDefault");
    loadCookiesOrUseOSlangOrSetDefault();
    rt::debugLine("Localization after loadCookiesOrUseOSlangOrSetDefault");
    reserveDictionary(std::string(DATA_PREFIX) + "EN");
}

// Hands out the slot itself, possibly null, so callers can check or reset it without building a
// catalogue.
std::shared_ptr<LocalizationGAMETITLE>& LocalizationGAMETITLE::shared() {
    static std::shared_ptr<LocalizationGAMETITLE> ins;
    return ins;
}

const std::shared_ptr<LocalizationGAMETITLE>& LocalizationGAMETITLE::instance() {
    auto& ins = shared();
    if (!ins) ins = std::make_shared<LocalizationGAMETITLE>();
    return ins;
}

void LocalizationGAMETITLE::onLanguageShown(const LocLanguagePtr& lang) {
    Localization::onLanguageShown(lang);
    const auto& ins = shared();
    // The shared object's own switch stops here, so forwarding cannot loop; while instance() is
    // still constructing it, the slot is null.
    if (!lang || !ins || ins.get() == this) return;
    if (ins->langNow() && ins->langNow()->iconLabel == lang->iconLabel) return;
    // Looks up the shared object's own entry by icon label, since lang comes from another
    // catalogue.
    if (auto same = ins->languageByIcon(lang->iconLabel)) ins->changeLang(same);
}

void LocalizationGAMETITLE::resetInstanceForTests() { shared().reset(); }

const std::vector<std::string>& LocalizationGAMETITLE::keys() {
    static const std::vector<std::string> list{
#define X(key) #key,
#include "game/localization/GameTextKeys.inc"
#undef X
    };
    return list;
}

std::string LocalizationGAMETITLE::constantByName(const std::string& name) {
    const auto& list = keys();
    // Each constant holds its own name, so a found name is already the key.
    if (std::find(list.begin(), list.end(), name) != list.end()) return name;
    rt::log("[Localization] ", "no text key constant named '" + name + "'");
    return "";
}

}  // namespace game
