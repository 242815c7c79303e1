// The music controller: the switch, the mute and restore pair, held channels and their ends,
// replaced channels, missing sounds, and the music button driven by real taps.
#include <string>
#include <vector>

#include "WebgameFixture.h"
#include "game/webgame/common/MusicController.h"
#include "game/webgame/common/MusicNameDefined.h"
#include "game/webgame/commonLink/MusicButton.h"

using namespace game::webgame;
using rt::media::Audio;

namespace webgame_test {
namespace {

struct MusicFixture : WebgameTest {
    // Fetched again on each call, so no reference is kept across a reset of the controller.
    static MusicController& music() { return MusicController::getInstance(); }
    // No real volume is negative, so -1 tells a loop that never started from one that is playing
    // silently at 0.
    double loopVolume() { return music().bgChannel() ? music().bgChannel()->soundTransform().volume : -1; }
    void op(const std::string& o) {
        if (o == "on") music().setIsRunning(true);
        else if (o == "off") music().setIsRunning(false);
        else if (o == "mute") music().muteSound(0);
        else if (o == "restore") music().muteSound(1);
        else if (o == "play") music().playSound(MusicNameDefined::btn_click, 1);
        else ADD_FAILURE() << "unknown op " << o;
    }
};

}  // namespace

// The switch and the mute are separate states. The sound volume follows the mute alone, while a
// channel is heard at that volume only if the switch is on, and at 0 otherwise.
TEST_F(MusicFixture, MuteAndRestoreTable) {
    struct Case {
        std::vector<std::string> ops;
        bool running;
        double volumeSize;
        double loop;  // -1: no loop started
        double pop;   // volume of the held "pop", -1: none held
    };
    // Take "on mute off restore play": the mute sets the sound volume to 0 and the restore brings
    // it back to 1, but the switch went off in between, so the loop and the new sound both stay at
    // 0.
    const Case cases[] = {
        {{"restore"}, true, 1, -1, -1},                                   // a restore without a mute
        {{"on"}, true, 1, 1, -1},                                         // first write starts the loop
        {{"off"}, false, 1, 0, -1},                                       // ... also when it is false
        {{"on", "mute", "play"}, true, 0, 0, 0},                          // muted: new sounds silent
        {{"on", "mute", "restore", "play"}, true, 1, 1, 1},               // restored: full volume
        {{"on", "play", "mute"}, true, 0, 0, 0},                          // held sounds follow the mute
        {{"on", "mute", "off", "restore", "play"}, false, 1, 0, 0},       // switched off meanwhile
        {{"on", "mute", "off", "restore", "on", "play"}, true, 1, 1, 1},  // and on again
        {{"off", "mute", "restore", "play"}, false, 1, 0, 0},             // off at the mute: no change
        {{"play", "mute", "play"}, true, 0, -1, 0},                       // mute before the loop exists
        {{"on", "mute", "on"}, true, 0, 0, -1},                           // switching while muted
    };
    for (const Case& c : cases) {
        std::string name;
        for (auto& o : c.ops) name += o + " ";
        SCOPED_TRACE(name);
        // Without this, a row would inherit the switch, the mute and the held channels of the row
        // before it.
        MusicController::resetForTests();
        for (auto& o : c.ops) op(o);
        auto& m = music();
        EXPECT_EQ(m.isRunning(), c.running);
        EXPECT_EQ(m.bgIsRunning, c.running);
        EXPECT_DOUBLE_EQ(m.soundVolume(), c.volumeSize);
        EXPECT_DOUBLE_EQ(m.bgChannel() ? m.bgChannel()->soundTransform().volume : -1, c.loop);
        EXPECT_DOUBLE_EQ(m.getSoundVolume("pop"), c.pop);
        // Setting a volume replaces the channel's sound transform, so the pan is checked to have
        // stayed in the centre.
        if (auto ch = m.getSoundChannel("pop")) {
            EXPECT_EQ(ch->soundTransform().pan, 0);
        }
    }
}

// Switching off only turns the loop's volume down. The channel keeps running, so switching on
// again needs no second play.
TEST_F(MusicFixture, TheLoopStartsOnceWithItsRepeatCount) {
    op("on");
    op("off");
    op("on");
    int plays = 0;
    for (auto& e : Audio::log())
        if (e.event == "play" && e.sound == "bgAudio") {
            ++plays;
            EXPECT_EQ(e.loops, 9999);
        }
    EXPECT_EQ(plays, 1) << Audio::logText();
}

TEST_F(MusicFixture, HeldChannelsAreForgottenWhenTheyEnd) {
    const std::string sound = MusicNameDefined::btn_click;  // "pop", 90 ms
    EXPECT_EQ(music().getSoundVolume(sound), -1);
    // A count of 0 behaves like 1 here: the sound plays once and is forgotten. At 30 frames a
    // second, five frames are about 167 ms, well past its 90 ms.
    for (int loops : {1, 0}) {
        SCOPED_TRACE(loops);
        music().playSound(sound, loops);
        EXPECT_TRUE(music().isActive(sound));
        driver.runFrames(5);
        EXPECT_FALSE(music().isActive(sound)) << Audio::logText();
    }
    // Leaving the count out means endless, unlike passing 0. Thirty frames are about a second,
    // many times the length of the sound.
    music().playSound(sound);  // without end until stopped
    driver.runFrames(30);
    EXPECT_TRUE(music().isActive(sound));
    music().stopSound(sound);
    EXPECT_FALSE(music().isActive(sound));
    EXPECT_EQ(Audio::activeChannels(), 0);
}

// A key names its latest channel only, yet the controller has to keep hold of the replaced ones
// too, or the mute and the stop calls couldn't reach them.
TEST_F(MusicFixture, AReplacedChannelPlaysOnButStillObeysTheSwitch) {
    music().playSound("pop", 1);
    auto first = music().getSoundChannel("pop");
    driver.runFrames(1);
    music().playSound("pop", 1);
    auto second = music().getSoundChannel("pop");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->playing());  // not stopped
    music().muteSound(0);
    EXPECT_EQ(first->soundTransform().volume, 0);
    EXPECT_EQ(second->soundTransform().volume, 0);
    music().muteSound(1);
    // The end of a replaced channel must not clear the key blindly. It may do so only for the
    // channel the key still holds, or the second sound would be forgotten while playing.
    driver.runFrames(3);  // the first ends; its end takes nothing away
    EXPECT_FALSE(first->playing());
    EXPECT_EQ(music().getSoundChannel("pop"), second);
    driver.runFrames(2);
    EXPECT_FALSE(music().isActive("pop"));

    // A replaced endless channel stops with its key.
    music().playKeySound("bgAudio", "tune");
    // Kept before the second play, because afterwards the key no longer leads to this channel.
    auto older = music().getSoundChannel("tune");
    music().playKeySound("bgAudio", "tune");
    music().stopSound("tune");
    EXPECT_FALSE(older->playing());
    music().playSound("pop");
    music().playSound("pop");
    music().stopAllSound();
    EXPECT_EQ(Audio::activeChannels(), 0);
}

// A keyed sound is held under its key and not under its own name; without a key, the name serves
// as the key.
TEST_F(MusicFixture, KeysVolumesAndMissingSounds) {
    music().playKeySound("click", "tool");
    EXPECT_TRUE(music().isActive("tool"));
    EXPECT_FALSE(music().isActive("click"));
    music().setSoundVolume("tool", 0.4);
    EXPECT_DOUBLE_EQ(music().getSoundVolume("tool"), 0.4);
    music().playKeySound("click2");
    EXPECT_TRUE(music().isActive("click2"));

    // While the switch is off, a volume request of 0.4 still ends up as 0, so setting a volume
    // can't make a sound heard again.
    music().setIsRunning(false);
    music().setSoundVolume("tool", 0.4);
    EXPECT_EQ(music().getSoundVolume("tool"), 0);

    // The whole log is compared, so older lines must go first. The last of the three calls adds no
    // line for its missing sound; that failure shows only in the key staying inactive.
    log.clear();
    music().playSound("noSuchSound", 1);
    music().play("", 1);
    music().playKeySound("noSuchSound", "k");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[MusicController] soundError:noSuchSound",
                                                     "[MusicController] soundError:"}));
    EXPECT_FALSE(music().isActive("noSuchSound"));
    EXPECT_FALSE(music().isActive("k"));
}

// Starting the loop anew stops the old channel first and gives the new one the current volume,
// here 0 because the switch is off. The single active channel at the end shows that the two never
// overlap.
TEST_F(MusicFixture, OnMusicKeepsOneLoopAtTheCurrentVolume) {
    op("off");
    auto firstLoop = music().bgChannel();
    music().on_music();
    EXPECT_FALSE(firstLoop->playing());
    ASSERT_TRUE(music().bgChannel());
    EXPECT_EQ(music().bgChannel()->soundTransform().volume, 0);
    op("on");
    EXPECT_EQ(music().bgChannel()->soundTransform().volume, 1);
    EXPECT_EQ(Audio::activeChannels(), 1);
}

TEST_F(MusicFixture, WithoutTheBackgroundSoundTheSwitchCannotBeWritten) {
    auto& lib = rt::art::Library::instance();
    lib.clear();
    lib.loadJson(rt::Value::parse(R"({"sounds": {"pop": {"ms": 50}}})"), "test");
    // The reset comes after the library is swapped, so that the next controller looks for its
    // background sound in the reduced library and finds none.
    MusicController::resetForTests();
    auto& m = MusicController::getInstance();
    EXPECT_EQ(m.clz, nullptr);
    // The write is ignored, so the switch still reads true afterwards. Other sounds don't depend
    // on the loop and play as usual.
    m.setIsRunning(false);
    EXPECT_TRUE(m.isRunning());
    EXPECT_FALSE(m.bgChannel());
    m.on_music();
    EXPECT_TRUE(log.contains("[MusicController] soundError:bgAudio"));
    EXPECT_FALSE(m.bgChannel());
    m.playSound("pop", 1);
    EXPECT_TRUE(m.isActive("pop"));
    // The library is shared by the whole test program, so it must be restored for later tests. The
    // checks above are all EXPECT, because a failing ASSERT would return before reaching this
    // point.
    MusicController::resetForTests();
    lib.clear();
    lib.loadFile(fs::path(DENTIST_SOURCE_DIR) / "art" / "webgame.json");
}

// The loop starts when the button is added to the stage, not when it is created. Frame 1 shows the
// switch on and frame 2 shows it off, so picture, switch and volume must change together on each
// tap.
TEST_F(MusicFixture, MusicButtonStartsTheLoopAndTogglesOnEachTap) {
    auto button = rt::art::Library::instance().createAs<MusicButton>("MusicButton");
    ASSERT_TRUE(button);
    button->setName("btnMusic");
    button->setX(600);
    button->setY(300);
    EXPECT_FALSE(music().bgChannel());
    root->addChild(button);
    ASSERT_TRUE(music().bgChannel());
    EXPECT_EQ(loopVolume(), 1);
    EXPECT_EQ(button->currentFrame(), 1);

    ASSERT_TRUE(driver.tap("btnMusic"));
    EXPECT_FALSE(music().isRunning());
    EXPECT_EQ(loopVolume(), 0);
    EXPECT_EQ(button->currentFrame(), 2);
    ASSERT_TRUE(driver.tap("btnMusic"));
    EXPECT_TRUE(music().isRunning());
    EXPECT_EQ(loopVolume(), 1);
    EXPECT_EQ(button->currentFrame(), 1);

    root->removeChild(button);
    root->addChild(button);  // shown again: the loop is not started twice
    int plays = 0;
    // The comparison counts as 1 or 0, so this adds up the starts of the loop over the whole test,
    // including both times the button was shown.
    for (auto& e : Audio::log()) plays += e.event == "play" && e.sound == "bgAudio";
    EXPECT_EQ(plays, 1);
}

}  // namespace webgame_test
