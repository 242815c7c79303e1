#include "game/localization/Localization.h"

#include "game/localization/McComboBox.h"
#include "runtime/core/Log.h"

namespace game {

Localization::Localization(int flagColumnNum, const std::string& alignment) : LocalizationBase("[Localization] ") {
    rt::debugLine("[Localization v1.73]");
    _mcComboBox = McComboBox::create(this, [this](const LocLanguagePtr& lang) { changeLang(lang); }, flagColumnNum,
                                     alignment);
}

Localization::~Localization() {
    // The picker may outlive its engine on the display tree; it must not call back into it.
    if (_mcComboBox) _mcComboBox->detachEngine();
}

std::shared_ptr<McComboBox> Localization::mcComboBox() {
    redrawTextFieldsText();
    return _mcComboBox;
}

void Localization::onLanguageAdded(const LocLanguagePtr& lang) {
    if (_mcComboBox) _mcComboBox->addLang(lang);
}

void Localization::onLanguageShown(const LocLanguagePtr& lang) {
    if (_mcComboBox) _mcComboBox->redrawChosenLang(lang);
}

}  // namespace game
