// A screen of the framework's pieces on a headless stage, written as a PNG for people to look at:
// the progress bar, the music and more-games buttons, the gold counter, the slider, the four hand
// cursors (one of them following the pointer through the mouse manager) and a gold effect mid-play.
#include <memory>

#include "WebgameFixture.h"
#include "game/steps/commands/SOData.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/EffectManager.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/common/MouseManager.h"
#include "game/webgame/common/MusicController.h"
#include "game/webgame/commonLink/ProgressBar.h"
#include "game/webgame/component/Slider.h"
#include "game/webgame/dataVo/EffectParamVo.h"
#include "game/webgame/utils/TextUpUtis.h"
#include "runtime/display/Shape.h"

using namespace game::webgame;
using game::steps::SOData;

namespace webgame_test {

// Two scenes are put together from library art, run for a chosen number of frames and saved as PNG
// files. Children added later lie on top, so the background goes in first. The first scene is
// live: the managers receive the root, events start the effects, and the frame counts decide which
// moment the picture shows. The second sets its clips to fixed frames instead. No picture is
// compared with a reference; the checks cover only that the pieces exist and that the files are
// written.
TEST_F(WebgameTest, FrameworkScreenSnapshot) {
    auto& lib = rt::art::Library::instance();
    auto bg = std::make_shared<rt::Shape>();
    bg->graphics().beginFill(0xBFE8FF);
    bg->graphics().drawRect(0, 0, 1365, 768);
    bg->graphics().beginFill(0xCFF5E1);
    bg->graphics().drawEllipse(-150, 560, 800, 380);
    bg->graphics().drawEllipse(760, 590, 800, 360);
    bg->graphics().endFill();
    root->addChild(bg);

    // The effect manager and the rising text need their container before anything below sends an
    // effect or adds a text.
    EffectManager::init(root);
    TextUpUtis::initContainer(root);
    API::mouseManager().Init(host.player().stagePtr(), root);
    SOData store;
    SOData::goldChange(240);

    // The name given here is what driver.find looks up at the end. The result has the library's
    // base type, so callers cast it to the class they need.
    auto place = [&](const std::string& cls, const std::string& name, double x, double y) {
        auto o = lib.create(cls);
        EXPECT_TRUE(o) << cls;
        o->setName(name);
        o->setX(x);
        o->setY(y);
        root->addChild(o);
        return o;
    };
    place("GoldTxtMC", "txtGold", 30, 30);
    auto bar = std::dynamic_pointer_cast<ProgressBar>(place("ProgressBar", "progressBar", 682, 70));
    place("MusicButton", "btnMusic", 1285, 75);
    place("BtnMoreGame", "btnMoreGame", 1240, 680);
    auto slider = std::dynamic_pointer_cast<Slider>(place("Slider", "slider", 480, 700));
    ASSERT_TRUE(bar && slider);
    // The range and the snap interval go in before the value, because a value is snapped and
    // clamped as it is set. 0.65 is 13 steps of 0.05 and stays as it is.
    slider->setMaximum(1);
    slider->setMinimum(0);
    slider->setSnapInterval(0.05);
    slider->setValue(0.65);
    bar->setTotal(4);
    // 3 of 4 puts the spring's target at 75 percent.
    bar->setValue(3);
    for (int i = 0; i < 4; ++i) {
        auto h = place("Tool_3" + std::to_string(i + 1), "hand" + std::to_string(i), 120 + 150 * i, 380);
        // The hands stand at x 120, 270, 420 and 570; the second and fourth show frame 2, so both
        // frames of the hand art appear in one picture.
        if (i % 2 == 1) std::static_pointer_cast<rt::MovieClip>(h)->gotoAndStop(2);
    }
    // These frames let the bar's spring come close to rest before the short-lived effects start.
    driver.runFrames(45);

    // The move is only queued here. It is delivered during the 12 frames below, which bring the
    // new hand to the pointer.
    host.player().queuePointer({rt::host::PointerInput::Kind::Move, 1010, 420});
    auto hand = API::mouseManager().addHandClass("Tool_31", "Tool_31");
    ASSERT_TRUE(hand);
    hand->gotoAndStop(2);
    if (auto ani = std::dynamic_pointer_cast<rt::MovieClip>(hand->getChildAt(0))) ani->gotoAndPlay(2);

    auto grade = std::make_shared<EffectParamVo>();
    grade->effectName = "goldEffect";
    grade->goldType = 3;
    grade->musicName = "addGoldSound";
    API::eventListener().send(GameType::EFFECT, grade);
    auto coins = std::make_shared<EffectParamVo>();
    // This name differs from the one above only in its first letter, and the two are separate
    // clips in the library, so the case must be kept.
    coins->effectName = "GoldEffect";
    coins->goalPt = rt::Point{682, 470};
    API::eventListener().send(GameType::EFFECT, coins);
    TextUpUtis::addText(120, rt::Point{820, 340});
    // The count is a balance: more frames would carry the coins and the rising text further
    // towards their end, fewer would show them barely begun.
    driver.runFrames(12);

    const std::string png = "/tmp/webgame-screen.png";
    ASSERT_TRUE(driver.snapshot(png));
    // The size is only a rough sign that a picture with content was written.
    EXPECT_TRUE(fs::file_size(png) > 10000);
    EXPECT_TRUE(driver.find("txtGold") && driver.find("progressBar") && driver.find("slider"));
}

// The states of the framework's art side by side: the three reward grades at their peak, the coin
// shower under way, the music button off and a bar that is empty.
TEST_F(WebgameTest, FrameworkArtStatesSnapshot) {
    auto& lib = rt::art::Library::instance();
    auto bg = std::make_shared<rt::Shape>();
    bg->graphics().beginFill(0xFFF4D6);
    bg->graphics().drawRect(0, 0, 1365, 768);
    bg->graphics().endFill();
    root->addChild(bg);
    for (int grade = 1; grade <= 3; ++grade) {
        auto clip = lib.createAs<rt::MovieClip>("goldEffect");
        ASSERT_TRUE(clip);
        // The outer frame selects the grade and is set before the inner clip is fetched, so the
        // clip taken is the one on that frame. The grades stand at x 220, 550 and 880.
        clip->gotoAndStop(grade);
        clip->child<rt::MovieClip>("mc")->gotoAndStop(22);
        clip->setX(220 + 330 * (grade - 1));
        clip->setY(220);
        root->addChild(clip);
    }
    auto shower = lib.createAs<rt::MovieClip>("GoldEffect");
    shower->gotoAndStop(12);
    shower->setX(1150);
    shower->setY(230);
    root->addChild(shower);
    // The switch comes before the button is created, so the button meets the off state from its
    // start.
    MusicController::getInstance().setIsRunning(false);  // the button shows "off"
    auto music = lib.createAs<rt::MovieClip>("MusicButton");
    music->setX(120);
    music->setY(600);
    root->addChild(music);
    // No total or value is set, so the fill has nothing to move towards and stays empty.
    auto bar = lib.create("ProgressBar");
    bar->setX(500);
    bar->setY(600);
    root->addChild(bar);
    auto hand = lib.createAs<rt::MovieClip>("Tool_34");
    hand->gotoAndStop(2);
    std::static_pointer_cast<rt::MovieClip>(hand->getChildAt(0))->gotoAndStop(8);
    hand->setX(900);
    hand->setY(520);
    root->addChild(hand);
    // One frame is enough, as nothing in this scene has to travel or settle first.
    driver.runFrames(1);
    ASSERT_TRUE(driver.snapshot("/tmp/webgame-states.png"));
}

}  // namespace webgame_test
