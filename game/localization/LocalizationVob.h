#pragma once
// The publisher client's localization engine: LocalizationBase without a picker. It reads and writes
// the same saved choice as the game's engine and follows it whenever it makes a new start choice.
#include <memory>
#include <string>

#include "game/localization/LocalizationBase.h"

namespace game {

class McComboBox;

class LocalizationVob : public LocalizationBase {
public:
    // The arguments are accepted for the same construction as the game's engine and ignored.
    explicit LocalizationVob(int flagColumnNum = 3, const std::string& alignment = MENU_ALIGNMENT_CENTER);

    // There is no picker: nothing is redrawn and nothing is given.
    std::shared_ptr<McComboBox> mcComboBox() { return nullptr; }
    // Takes the field off the list of fields fitted by writeInArea; its locText listing stays.
    void removeTextFieldFromRedrawList(rt::TextField& field);
};

}  // namespace game
