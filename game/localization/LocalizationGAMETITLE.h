#pragma once
// The game's text catalogue: the localization engine with the game's 168 text keys, its 27 language
// entries (data files LocalizationGAMETITLE_<suffix>), the start choice made at once and the English
// file as the reserve dictionary. Its picker lays the flags out in two columns, flush left.
//
// Two catalogue objects exist in a running game: the root's own (made with make_shared, its picker is
// the one shown, so the picker switches it) and the shared instance() used by the dialogs, the ads'
// loading overlay and the rating prompt, which chooses its language once, when it is first asked for.
#include <memory>
#include <string>
#include <vector>

#include "game/localization/Localization.h"

namespace game {

class LocalizationGAMETITLE : public Localization {
public:
    // Key constants: each holds its own name ("IDS_TR_PLAY" is "IDS_TR_PLAY").
#define X(key) static constexpr const char* key = #key;
#include "game/localization/GameTextKeys.inc"
#undef X

    static constexpr const char* DATA_PREFIX = "LocalizationGAMETITLE_";
    // Columns of the picker's grid.
    static constexpr int PICKER_COLUMNS = 5;

    LocalizationGAMETITLE();

    // The shared instance, made on first use; never the root's own object.
    static const std::shared_ptr<LocalizationGAMETITLE>& instance();
    static const std::shared_ptr<LocalizationGAMETITLE>& INS() { return instance(); }
    // Forgets the shared instance (a test's fresh start); the next instance() makes a new one.
    static void resetInstanceForTests();

    // The key constants in declaration order.
    static const std::vector<std::string>& keys();
    // The key constant called `name` (a label clip asks by its instance name); "" when there is none.
    static std::string constantByName(const std::string& name);

protected:
    const std::vector<std::string>* catalogueKeys() const override { return &keys(); }
    // A switch of any other catalogue object (the root's, in the picker) switches the shared instance
    // too, so the dialogs and the ads' overlay speak the language the player just picked.
    void onLanguageShown(const LocLanguagePtr& lang) override;

private:
    static int announce(int flagColumnNum);
    static std::shared_ptr<LocalizationGAMETITLE>& shared();
};

}  // namespace game
