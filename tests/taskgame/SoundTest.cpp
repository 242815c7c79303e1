// The tooth-task game's sound: effect cool-downs counted in frames, the effects and music buttons'
// four frames and switches, effects kept silent while the shell has the sound off, and the music
// coming back after the resume dialog when its button shows on.
#include "taskgame/TaskGameFixture.h"

#include "game/taskgame/SimButton.h"
#include "runtime/display/InputEvents.h"

namespace tasktest {
namespace {

using game::taskgame::SoundManager;

TEST_F(TaskGameTest, ACoolDownHoldsAnEffectBackForItsFrames) {
    enterTaskGame();
    auto& snd = *SoundManager::INS;
    std::vector<int> played;
    for (int call = 1; call <= 25; ++call) {
        const int before = plays("Sfx_brush");
        snd.sfx(4, 10);
        if (plays("Sfx_brush") > before) played.push_back(call);
        runFrames(1);
    }
    EXPECT_EQ(played, (std::vector<int>{1, 11, 21}));
    const int before = plays("Sfx_bubble");
    snd.sfx(7);
    snd.sfx(7);
    EXPECT_EQ(plays("Sfx_bubble"), before + 2) << "no cool-down: twice in one frame";
    snd.sfx(11);
    snd.sfx(-1);  // out of range: dropped
    // Effects stay silent while the shell has the sound off (an ad or a prompt on screen).
    root().preloaderActive = 1;
    snd.sfx(0);
    root().preloaderActive = 0;
    EXPECT_EQ(plays("Sfx_clix"), 0);
    EXPECT_EQ(snd.coolDownLeft(0), 0) << "a dropped effect starts no cool-down";
}

TEST_F(TaskGameTest, SoundButtonsShowTheirSwitchAndPointer) {
    enterTaskGame();
    choosePatient(0);  // the panel at rest lies over the whole screen
    auto sfxClip = std::dynamic_pointer_cast<rt::MovieClip>(driver().find("taskGame.game.btnSfx"));
    auto musClip = std::dynamic_pointer_cast<rt::MovieClip>(driver().find("taskGame.game.btnMus"));
    ASSERT_TRUE(sfxClip && musClip);
    EXPECT_TRUE(game::taskgame::SimButton::ctrlOf(*sfxClip)) << "the wrapper sits in the clip's ctrl";
    EXPECT_EQ(sfxClip->currentFrame(), 1);
    sfxClip->dispatchEvent(rt::MouseEvent(rt::MouseEvent::MOUSE_OVER));
    EXPECT_EQ(sfxClip->currentFrame(), 2);
    sfxClip->dispatchEvent(rt::MouseEvent(rt::MouseEvent::MOUSE_OUT));
    EXPECT_EQ(sfxClip->currentFrame(), 1);
    sfxClip->dispatchEvent(rt::MouseEvent(rt::MouseEvent::MOUSE_OVER));
    // Tapping it on: effects off, frame 4, and no click.
    const int clicks = plays("Sfx_clix");
    sfxClip->dispatchEvent(rt::MouseEvent(rt::MouseEvent::CLICK));
    EXPECT_EQ(sfxClip->currentFrame(), 4);
    EXPECT_FALSE(SoundManager::INS->sfxEnabled());
    EXPECT_EQ(plays("Sfx_clix"), clicks);
    sfxClip->dispatchEvent(rt::MouseEvent(rt::MouseEvent::MOUSE_OUT));
    EXPECT_EQ(sfxClip->currentFrame(), 3);
    sfxClip->dispatchEvent(rt::MouseEvent(rt::MouseEvent::CLICK));
    EXPECT_EQ(sfxClip->currentFrame(), 2);
    EXPECT_TRUE(SoundManager::INS->sfxEnabled());
    EXPECT_EQ(plays("Sfx_clix"), clicks + 1) << "switching effects on clicks";

    // The music switch keeps the tune running at volume 0.
    auto channel = SoundManager::INS->musicChannel();
    ASSERT_TRUE(channel);
    ASSERT_TRUE(driver().tap("taskGame.game.btnMus"));
    EXPECT_FALSE(SoundManager::INS->musEnabled());
    EXPECT_EQ(channel->soundTransform().volume, 0);
    EXPECT_TRUE(channel->playing());
    ASSERT_TRUE(driver().tap("taskGame.game.btnMus"));
    EXPECT_DOUBLE_EQ(channel->soundTransform().volume, 0.7);
    EXPECT_EQ(SoundManager::INS->musicChannel(), channel) << "the same tune goes on";

    // Effects off survive leaving and coming back; the music is switched on again at every entry.
    ASSERT_TRUE(driver().tap("taskGame.game.btnSfx"));
    ASSERT_TRUE(driver().tap("taskGame.game.btnMus"));
    ASSERT_TRUE(driver().tap("taskGame.game.btnBack"));
    ASSERT_TRUE(runUntil([&] { return driver().tappable("taskGame.game.choseChar.btnReplay"); }, 60));
    ASSERT_TRUE(driver().tap("taskGame.game.choseChar.btnReplay"));
    EXPECT_EQ(root().currentFrame(), 2);
    ASSERT_TRUE(tapStep("stepMC.lev3"));
    waitForPanel();
    EXPECT_FALSE(SoundManager::INS->sfxEnabled());
    EXPECT_TRUE(SoundManager::INS->musEnabled());
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(driver().find("taskGame.game.btnSfx"))->currentFrame(), 3);
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(driver().find("taskGame.game.btnMus"))->currentFrame(), 1);
    EXPECT_EQ(SoundManager::INS->musicChannel(), channel) << "the tune is not restarted";
}

TEST_F(TaskGameTest, TheMusicComesBackAfterTheResumeDialogWhenItsButtonShowsOn) {
    for (bool musicOn : {true, false}) {
        SCOPED_TRACE(musicOn ? "music on" : "music off");
        freshInstall(musicOn ? "on" : "off");
        enterTaskGame();
        choosePatient(0);
        if (!musicOn) {
            ASSERT_TRUE(driver().tap("taskGame.game.btnMus"));
        }
        ASSERT_TRUE(driver().runScript(rt::Value::parse(R"([{"deactivate": true}, {"activate": true}])")));
        EXPECT_FALSE(SoundManager::INS->musEnabled()) << "off while the resume dialog waits";
        ASSERT_TRUE(driver().runScript(rt::Value::parse(R"([{"tap": "stage.leaveui.resume_ui"}])")));
        EXPECT_EQ(SoundManager::INS->musEnabled(), musicOn);
        stop();
    }
}

}  // namespace
}  // namespace tasktest
