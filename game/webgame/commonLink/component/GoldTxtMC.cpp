/*
 * Writes the stored gold into a text field at construction and again on each FRESH_GOLD message.
 * The handler ignores the message's content and reads the store, so new gold must be saved before
 * the message is sent. The bus registration ends when the clip leaves the stage or is destroyed,
 * whichever comes first.
 */
#include "game/webgame/commonLink/component/GoldTxtMC.h"

#include <string>

#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/common/ShareObjectManager.h"
#include "runtime/core/Event.h"
#include "runtime/core/Log.h"
#include "runtime/display/ShowHint.h"

namespace game::webgame {

GoldTxtMC::GoldTxtMC() {
    // The handler is keyed by this object and taken away before it is destroyed, so it may hold
    // the plain pointer.
    API::eventListener().add(GameType::FRESH_GOLD, rt::ListenerKey{this, "__freshGold"},
                             [this](const BusEvent&) { __freshGold(); });
    registered_ = true;
    removedListener_ = addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        // A removal event whose target is another object must not end the registration.
        if (e.target() == this) unregister();
    });
    __freshGold();
    setMouseEnabled(false);
    setMouseChildren(false);
}

GoldTxtMC::~GoldTxtMC() {
    if (registered_) API::eventListener().remove(GameType::FRESH_GOLD, rt::ListenerKey{this, "__freshGold"});
}

void GoldTxtMC::unregister() {
    removeEventListener(removedListener_);
    removedListener_ = 0;
    if (registered_) API::eventListener().remove(GameType::FRESH_GOLD, rt::ListenerKey{this, "__freshGold"});
    // Keeps the destructor from removing the handler a second time.
    registered_ = false;
}

void GoldTxtMC::__freshGold() {
    auto field = child<rt::TextField>("txtGold");
    if (!field) {
        rt::log("[GoldTxtMC] ", "no text field txtGold; gold not shown");
        return;
    }
    field->setText(std::to_string(ShareObjectManager::getInstance().gold()));
}

// Takes the expected total, not the gain: with 120 stored and 30 to come, pass 150. The field's
// text stays as it is.
void GoldTxtMC::expect(int gold) {
    if (auto field = child<rt::TextField>("txtGold")) rt::hintTextSoon(field, std::to_string(gold));
}

}  // namespace game::webgame
