// The effect player (an effect played to its end and cleaned up, its blocker eating taps), menus,
// the floating score text and the fade cover.
#include <string>
#include <vector>

#include "WebgameFixture.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/EffectManager.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/dataVo/EffectParamVo.h"
#include "game/webgame/dataVo/MenuVo.h"
#include "game/webgame/gameHelp/FadeScreenHelp.h"
#include "game/webgame/handler/HandlerAction.h"
#include "game/webgame/interfaces/IDispose.h"
#include "game/webgame/utils/TextUpUtis.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"

using namespace game::webgame;

namespace webgame_test {
namespace {

// Each test sends a payload over the event bus and then reads the result from root's child list.
// SetUp hands the same root to the effect manager, the score text and the fade cover, so child
// order tells what lies on top. While the blocker is up for the newest effect, it is the last
// child and that effect sits one below it.
struct EffectFixture : WebgameTest {
    void SetUp() override {
        WebgameTest::SetUp();
        EffectManager::init(root);
        TextUpUtis::initContainer(root);
        FadeScreenHelp::stage = root;
        button = std::make_shared<rt::Sprite>();
        button->setName("btnPlay");
        button->graphics().beginFill(0x3CC65A);
        button->graphics().drawRect(0, 0, 120, 90);
        button->setX(100);
        button->setY(100);
        button->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) { ++clicks; });
        // The button goes in before any effect, so whatever a test adds later lies above it and
        // can take its presses.
        root->addChild(button);
    }
    // The grade picks the outer clip's frame, which holds the matching inner clip: grade 2 stops
    // goldEffect on frame 2, with GoldGrade2 inside. Without a callback the effect simply ends.
    std::shared_ptr<EffectParamVo> gold(int grade, std::function<void()> cb = nullptr) {
        auto vo = std::make_shared<EffectParamVo>();
        vo->effectName = "goldEffect";
        vo->goldType = grade;
        vo->musicName = "addGoldSound";
        vo->callback = std::move(cb);
        return vo;
    }
    // Delivery is immediate: the tests look at root right after this call, with no frame run in
    // between.
    void send(const std::shared_ptr<EffectParamVo>& vo) { API::eventListener().send(GameType::EFFECT, vo); }
    // A press and release on the button's centre, whatever lies over it (two frames).
    void pressOnButton() {
        // The name only gives the position, 160, 145 for a 120 x 90 button at 100, 100. The tap
        // then goes to whatever is topmost there.
        rt::Point c = rt::host::Driver::centreOf(*driver.find("btnPlay"));
        driver.tapAt(c.x, c.y);
    }
    bool blockerUp() const { return EffectManager::m_moduleSp->parent() == root.get(); }
    // Searches from the front backwards and passes over children that are not movie clips, such as
    // the button. Null when there is no clip at all.
    std::shared_ptr<rt::MovieClip> topClip() const {
        for (int i = root->numChildren() - 1; i >= 0; --i)
            if (auto mc = std::dynamic_pointer_cast<rt::MovieClip>(root->getChildAt(i))) return mc;
        return nullptr;
    }

    std::shared_ptr<rt::Sprite> button;
    int clicks = 0;
};

}  // namespace

TEST_F(EffectFixture, GoldEffectPlaysToItsEndWhileTheBlockerEatsTaps) {
    int ended = 0;
    send(gold(2, [&] { ++ended; }));
    // Second from the top, because the blocker is placed above the effect it belongs to.
    auto effect = std::dynamic_pointer_cast<rt::MovieClip>(root->getChildAt(root->numChildren() - 2));
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->className(), "goldEffect");
    EXPECT_EQ(effect->x(), 682);  // the stage centre, rounded down
    EXPECT_EQ(effect->y(), 384);
    EXPECT_EQ(effect->currentFrame(), 2);
    auto inner = effect->child<rt::MovieClip>("mc");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->className(), "GoldGrade2");
    EXPECT_TRUE(blockerUp());
    EXPECT_EQ(root->getChildAt(root->numChildren() - 1), EffectManager::m_moduleSp);
    ASSERT_FALSE(rt::media::Audio::log().empty());
    EXPECT_EQ(rt::media::Audio::log().back().sound, "addGoldSound");
    EXPECT_EQ(rt::media::Audio::log().back().loops, 1);

    // Covered: a press there goes to the blocker.
    EXPECT_FALSE(driver.tappable("btnPlay"));
    pressOnButton();
    EXPECT_EQ(clicks, 0);
    const int total = inner->totalFrames();
    // Two frames went by in the tap; the inner clip plays on while the outer stays on frame 2.
    driver.runUntil([&] { return inner->currentFrame() == total - 1; }, total);
    // One frame before the inner clip's last, nothing has been cleaned up yet. The single frame
    // run below reaches the last one, and removal, blocker and callback all follow within it.
    EXPECT_EQ(effect->currentFrame(), 2);
    EXPECT_TRUE(effect->parent());
    EXPECT_EQ(ended, 0);
    driver.runFrames(1);
    EXPECT_FALSE(effect->parent());
    EXPECT_FALSE(blockerUp());
    EXPECT_FALSE(inner->isPlaying());
    EXPECT_EQ(ended, 1);
    ASSERT_TRUE(driver.tap("btnPlay"));
    EXPECT_EQ(clicks, 1);
    // Longer than a whole further pass of the inner clip, so a clip that went on looping would
    // call back a second time.
    driver.runFrames(total + 2);
    EXPECT_EQ(ended, 1);
}

TEST_F(EffectFixture, TwoEffectsShareTheBlockerTheFirstEndRemovesIt) {
    send(gold(3));
    auto coins = std::make_shared<EffectParamVo>();
    // A different symbol from goldEffect: the names differ only in the case of the first letter.
    coins->effectName = "GoldEffect";
    // A goal point replaces the stage centre used when none is given.
    coins->goalPt = rt::Point{400, 300};
    coins->scaleX = coins->scaleY = 0.5;
    send(coins);
    auto shower = std::dynamic_pointer_cast<rt::MovieClip>(root->getChildAt(root->numChildren() - 2));
    ASSERT_TRUE(shower);
    EXPECT_EQ(shower->className(), "GoldEffect");
    EXPECT_EQ(shower->x(), 400);
    EXPECT_EQ(shower->scaleX(), 0.5);
    // The second send lifts the one shared blocker above the new effect again.
    EXPECT_EQ(root->getChildAt(root->numChildren() - 1), EffectManager::m_moduleSp);
    // GoldEffect has 30 frames, the grades 36: the shower ends first and takes the blocker away.
    driver.runUntil([&] { return !shower->parent(); }, 40);
    EXPECT_FALSE(blockerUp());
    auto grade = topClip();
    ASSERT_TRUE(grade);
    EXPECT_EQ(grade->className(), "goldEffect");
    driver.runUntil([&] { return !grade->parent(); }, 40);
    EXPECT_FALSE(grade->parent());
}

TEST_F(EffectFixture, AnEffectWithoutModuleNeverTakesTheBlockerAway) {
    send(gold(1));
    auto quiet = std::make_shared<EffectParamVo>();
    quiet->effectName = "GoldEffect";
    quiet->withModule = false;
    send(quiet);
    // The quiet effect lies above the blocker, since without a module the blocker is not raised
    // over it.
    EXPECT_NE(root->getChildAt(root->numChildren() - 1), EffectManager::m_moduleSp);
    // 31 frames are past the shower's 30 but short of the grade's 36; the 8 further on make 39 and
    // end the grade too.
    driver.runFrames(31);  // the shower has ended
    EXPECT_TRUE(blockerUp());
    driver.runFrames(8);
    EXPECT_FALSE(blockerUp());
}

TEST_F(EffectFixture, BadPayloadsAndMissingArtAreLoggedAndLeaveNothingBehind) {
    const int before = root->numChildren();
    API::eventListener().send(GameType::EFFECT, 5);
    auto missing = std::make_shared<EffectParamVo>();
    missing->effectName = "NoSuchEffect";
    send(missing);
    // A missing sound is only logged; the effect still plays, and it accounts for both children
    // counted below.
    auto noSound = gold(1);
    noSound->musicName = "noSuchSound";
    send(noSound);
    EXPECT_TRUE(log.contains("[EffectManager] EFFECT without an EffectParamVo"));
    EXPECT_TRUE(log.contains("[EffectManager] no effect class 'NoSuchEffect'"));
    EXPECT_TRUE(log.contains("[EffectManager] no sound class 'noSuchSound'"));
    EXPECT_EQ(root->numChildren(), before + 2);  // the grade effect and the blocker

    // A frame without an inner clip: the effect is taken away again, nothing else follows.
    auto& lib = rt::art::Library::instance();
    lib.loadJson(rt::Value::parse(R"({"symbols": {"EmptyGrade": {"size": [20, 20], "frames": 2, "items": [
        {"shape": "circle", "r": 10, "fill": "#FFD400"}]}}})"),
                 "test");
    int called = 0;
    auto empty = std::make_shared<EffectParamVo>();
    empty->effectName = "EmptyGrade";
    empty->goldType = 2;
    empty->callback = [&] { ++called; };
    // Clears the earlier messages, so the next check can only match what this send logs.
    log.clear();
    send(empty);
    EXPECT_TRUE(log.contains("[EffectManager] 还是没有找到"));
    EXPECT_EQ(root->numChildren(), before + 2);
    // Enough for the 36-frame grade effect sent earlier to end and take the blocker along. The
    // failed effect's callback must still not have run.
    driver.runFrames(40);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(root->numChildren(), before);
}

TEST_F(EffectFixture, AOneFrameAnimationEndsWithTheNextFrame) {
    auto& lib = rt::art::Library::instance();
    lib.loadJson(rt::Value::parse(R"({"symbols": {"Flash1": {"size": [20, 20], "frames": 1, "items": [
        {"shape": "circle", "r": 10, "fill": "#FFFFFF"}]}}})"),
                 "test1");
    int ended = 0;
    auto vo = std::make_shared<EffectParamVo>();
    vo->effectName = "Flash1";
    vo->callback = [&] { ++ended; };
    // The clip's only frame is also its last, yet it stays up until the next frame runs, so the
    // checks below still find it and the blocker.
    send(vo);
    auto flash = root->getChildAt(root->numChildren() - 2);
    EXPECT_EQ(flash->className(), "Flash1");
    EXPECT_TRUE(blockerUp());
    driver.runFrames(1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(blockerUp());
    EXPECT_FALSE(flash->parent());
}

TEST_F(EffectFixture, MenusShowAndHideByClassName) {
    // The counter lives outside the menu, so it can still be read once the menu has been taken
    // down.
    struct Menu : rt::MovieClip, IDispose {
        int* disposed;
        explicit Menu(int* d) : disposed(d) {}
        void dispose() override { ++*disposed; }
    };
    int disposed = 0;
    rt::art::Library::instance().bindFactory("TestMenu", [&] { return std::make_shared<Menu>(&disposed); });
    auto hide = std::make_shared<MenuVo>();
    hide->menuClzName = "TestMenu";
    hide->isShow = false;
    API::eventListener().send(GameType::MENU, hide);  // never shown: nothing happens
    EXPECT_EQ(disposed, 0);

    auto show = std::make_shared<MenuVo>();
    show->menuClzName = "TestMenu";
    API::eventListener().send(GameType::MENU, show);
    auto menu = root->getChildByName("TestMenu");
    ASSERT_TRUE(menu);
    // The payload was sent without a point; the handler writes the stage centre back into it.
    ASSERT_TRUE(show->pt);
    EXPECT_EQ(show->pt->x, 682);
    EXPECT_EQ(menu->y(), 384);
    // This is another payload object than the one that showed the menu: the class name alone links
    // them.
    API::eventListener().send(GameType::MENU, hide);
    EXPECT_EQ(disposed, 1);
    EXPECT_FALSE(root->getChildByName("TestMenu"));
}

TEST_F(EffectFixture, ScoreTextRisesFadesAndGoes) {
    auto text = TextUpUtis::addText(120);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "120");
    EXPECT_EQ(text->x(), 512);
    EXPECT_EQ(text->y(), 340);
    EXPECT_EQ(text->defaultTextFormat().color, 0x00FF00u);
    EXPECT_TRUE(text->defaultTextFormat().bold);
    EXPECT_FALSE(text->mouseEnabled());
    driver.runFrames(framesFor(1));
    EXPECT_LT(text->y(), 340);
    EXPECT_GT(text->y(), 90);
    double y = 0, alpha = 0;
    // Position and alpha are taken at the moment of removal, the end of the rise: 340 - 250 = 90.
    text->addEventListener(rt::Event::REMOVED, [&](rt::Event&) {
        y = text->y();
        alpha = text->alpha();
    });
    EXPECT_TRUE(driver.runUntil([&] { return !text->parent(); }, framesFor(1) + 2));
    EXPECT_EQ(y, 90);  // at its end it stands 250 units higher, at alpha 0.3
    EXPECT_DOUBLE_EQ(alpha, 0.3);

    TextUpUtis::resetForTests();
    EXPECT_FALSE(TextUpUtis::addText(5));
    EXPECT_TRUE(log.contains("[TextUpUtis] no container"));
}

TEST_F(EffectFixture, FadeCoverLastsOneAndAHalfSecondsAndEachRemovesItself) {
    int done = 0;
    // The helper is a temporary that is gone after this statement, so the cover has to run and
    // remove itself without it.
    auto first = FadeScreenHelp().start(HandlerAction::make([&] { ++done; }));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->alpha(), 1);
    EXPECT_EQ(root->getChildAt(root->numChildren() - 1), first);
    rt::Rect box = first->getBounds(root.get());
    EXPECT_LE(box.x, -5000);
    EXPECT_GE(box.right(), 5000);
    // The cover lies over the screen meanwhile and takes a press.
    EXPECT_FALSE(driver.tappable("btnPlay"));
    pressOnButton();
    EXPECT_EQ(clicks, 0);
    // Started without a handler, so its end must leave the count at 1.
    auto second = FadeScreenHelp().start();
    const double started = nowMs();
    // The press above already used two frames of the first cover's time, leaving about 1433 of its
    // 1500 ms, or 43 frames at 30 a second; the limit of 60 leaves room.
    driver.runUntil([&] { return !first->parent(); }, 60);
    // The first was made two frames before the second.
    EXPECT_NEAR(nowMs() - started, 1500 - 2 * 1000.0 / 30, 1000.0 / 30 + 0.01);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(second->parent());
    EXPECT_GT(second->alpha(), 0);
    // The second cover runs two frames behind the first, so three more see it gone.
    driver.runFrames(3);
    EXPECT_FALSE(second->parent());
    EXPECT_EQ(done, 1);
}

}  // namespace webgame_test
