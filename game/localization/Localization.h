#pragma once
// The game's localization engine (version 1.73): LocalizationBase with the language picker.
//
// Never used directly: a catalogue subclass declares its keys, registers its language entries in its
// constructor and makes the start choice at once (LocalizationGAMETITLE).
#include <memory>
#include <string>

#include "game/localization/LocalizationBase.h"

namespace game {

class McComboBox;

class Localization : public LocalizationBase {
public:
    // flagColumnNum and alignment lay out the picker's grid.
    explicit Localization(int flagColumnNum = 3, const std::string& alignment = MENU_ALIGNMENT_CENTER);
    ~Localization() override;

    // Rewrites every listed field, then gives the picker (for the placeholder that shows it).
    std::shared_ptr<McComboBox> mcComboBox();
    // The picker without the redraw.
    const std::shared_ptr<McComboBox>& picker() const { return _mcComboBox; }

protected:
    void onLanguageAdded(const LocLanguagePtr& lang) override;
    void onLanguageShown(const LocLanguagePtr& lang) override;

private:
    std::shared_ptr<McComboBox> _mcComboBox;
};

}  // namespace game
