#pragma once
// The publisher client's text catalogue: three keys on the publisher's engine, the same 27 language
// entries as the game's catalogue with data files LocVOBRELIX_<suffix>, and LocVOBRELIX_EN as the
// reserve. It follows the game's saved choice each time a view makes a new start choice.
#include <memory>
#include <string>
#include <vector>

#include "game/localization/LocalizationVob.h"

namespace game {

class LocVOBRELIX : public LocalizationVob {
public:
    static constexpr const char* IDS_TR_NEW = "IDS_TR_NEW";                // new badge of featured rows
    static constexpr const char* IDS_TR_INSTALL = "IDS_TR_INSTALL";        // install label of each row
    static constexpr const char* IDS_TR_MORE_GAMES = "IDS_TR_MORE_GAMES";  // list and banner caption
    static constexpr const char* DATA_PREFIX = "LocVOBRELIX_";

    // Use INS(): the one catalogue object is made on first use.
    LocVOBRELIX();

    static const std::shared_ptr<LocVOBRELIX>& INS();
    static const std::shared_ptr<LocVOBRELIX>& instance() { return INS(); }
    static void resetInstanceForTests();

    static const std::vector<std::string>& keys();

protected:
    const std::vector<std::string>* catalogueKeys() const override { return &keys(); }

private:
    static std::shared_ptr<LocVOBRELIX>& shared();
};

}  // namespace game
