#include "game/taskgame/Main.h"

#include "game/shell/GameMain.h"
#include "game/taskgame/Mobile.h"
#include "game/taskgame/SoundManager.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"
#include "runtime/media/Sound.h"

namespace game::taskgame {

Main::Main() {
    setName("taskGame");
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this && !started_) start();
    });
}

void Main::start() {
    started_ = true;
    auto* stage = this->stage();
    if (stage) stage->setAlign("TL");
    INS = selfAs<Main>();
    addChildAt(std::make_shared<Mobile>(), 0);
    MOBILE = true;
    if (stage) {
        widthStage = stage->stageWidth();
        heightStage = stage->stageHeight();
    }
    SoundManager::create();
    if (GameMain::instance) GameMain::instance->sound_ctrl3_on();
    toMainMenu();
}

void Main::toMainMenu() {
    if (_menu && _menu->parent()) removeChild(_menu.get());
    _menu = rt::art::Library::instance().createAs<rt::MovieClip>("McMainMenu");
    if (!_menu) return;
    _menu->setName("menu");
    _menu->setX(0);
    _menu->setY(0);
    addChild(_menu);
    if (auto mg = _menu->getChildByName("btnMg")) {
        if (auto* sp = dynamic_cast<rt::Sprite*>(mg.get())) sp->setButtonMode(true);
        mg->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) { moreGamesBtn(); });
    }
    if (GameMain::instance) ++GameMain::instance->countPlay;
}

void Main::moreGamesBtn(rt::Event*) {
    if (auto click = rt::Sound::create("Sfx_clickLink")) click->play(0, 0, {1});
    if (GameMain::instance) GameMain::instance->btnLinkHandler(nullptr);
}

}  // namespace game::taskgame
