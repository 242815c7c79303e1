// The scripts of the root's small symbols: label clips, the OK label, the more-games clip and the
// decorative clips.
#include "shell/ShellFixture.h"

#include "runtime/display/TextField.h"
#include "runtime/media/Audio.h"

namespace shelltest {
namespace {

class SymbolScriptsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startToHome();
        runMs(1600);  // the title step's fading cover takes the pointer while it shows
    }
    std::shared_ptr<rt::TextField> labelText(const std::string& path) {
        auto clip = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(driver().find(path));
        return clip ? clip->child<rt::TextField>("txt") : nullptr;
    }
    // A clip of the library on a holder clip on the root, so its frame scripts run.
    std::shared_ptr<rt::MovieClip> place(const std::string& symbol, const std::string& holderSymbol = "") {
        auto holder = holderSymbol.empty() ? std::make_shared<rt::MovieClip>()
                                           : rt::art::Library::instance().createAs<rt::MovieClip>(holderSymbol);
        root().addChild(holder);
        if (!holderSymbol.empty()) return holder;
        auto clip = rt::art::Library::instance().createAs<rt::MovieClip>(symbol);
        holder->addChild(clip);
        return clip;
    }
    static int plays(const std::string& sound) {
        int n = 0;
        for (const auto& e : rt::media::Audio::log()) n += e.event == "play" && e.sound == sound;
        return n;
    }
};

// Each label clip writes the catalogue's text of its own instance name, upper-cased, recorded for
// redrawing, through the root's LOC; the frame-3 ones play two frames first.
TEST_F(SymbolScriptsTest, LabelClipsWriteTheTextOfTheirOwnName) {
    struct Case {
        int rootFrame;
        const char* path;
        const char* text;
        int framesBefore;  // frames the clip plays before it writes
    } cases[] = {
        {11, "IDS_TR_CHOOSE_LEVEL", "CHOOSE A LEVEL", 0},
        {11, "moreGames.more_btn1.IDS_TR_MORE_GAMES", "MORE GAMES", 0},
        {12, "next_btn.IDS_TR_NEXT", "NEXT", 2},
        {13, "done_btn.IDS_TR_DONE", "DONE", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        root().gotoAndStop(c.rootFrame);
        auto field = labelText(c.path);
        ASSERT_TRUE(field);
        auto clip = std::dynamic_pointer_cast<rt::MovieClip>(driver().find(c.path));
        if (c.framesBefore) {
            EXPECT_EQ(field->text(), "") << "not written before its writing frame";
            EXPECT_TRUE(runUntil([&] { return !field->text().empty(); }, 5));
            EXPECT_EQ(clip->currentFrame(), c.framesBefore + 1);
        }
        EXPECT_EQ(field->text(), c.text);
        EXPECT_TRUE(root().LOC->textRecord(*field)) << "recorded for redrawing";
        runFrames(3);
        EXPECT_FALSE(clip->isPlaying()) << "the clip stops on its writing frame";
    }
    root().gotoAndStop(2);
}

// The label clips inside the tooth-task game's art reach the root through that game's root sprite
// and write through the same LOC.
TEST_F(SymbolScriptsTest, TaskGameLabelClipsWriteThroughTheRootsCatalogue) {
    root().gotoAndStop(15);
    runFrames(1);
    auto check = [&](const std::string& path, const std::string& text) {
        SCOPED_TRACE(path);
        auto field = labelText(path);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), text);
        EXPECT_TRUE(root().LOC->textRecord(*field));
    };
    check("taskGame.menu.IDS_TR_GAMENAME", "TOOTH CLINIC");
    // The patient panel belongs to the treatment screen, which the curtain brings after the menu.
    ASSERT_TRUE(runUntil([&] { return driver().isShown("taskGame.game.choseChar.IDS_TR_CHOOSE_LEVEL"); }, 120));
    runFrames(1);
    check("taskGame.game.choseChar.IDS_TR_CHOOSE_LEVEL", "CHOOSE A LEVEL");
}

TEST_F(SymbolScriptsTest, ALabelClipWhoseNameIsNoKeyIsLoggedAndSkipped) {
    auto holder = std::make_shared<rt::MovieClip>();
    root().addChild(holder);
    auto clip = rt::art::Library::instance().createAs<rt::MovieClip>("dryxrtuftyi_89");
    clip->setName("NOT_A_KEY");
    holder->addChild(clip);
    runFrames(1);
    EXPECT_TRUE(log_.contains("label clip 'NOT_A_KEY' is not a key of the catalogue; skipped"));
    EXPECT_EQ(clip->child<rt::TextField>("txt")->text(), "");
}

TEST_F(SymbolScriptsTest, TheResumePanelsOkLabelWritesItsText) {
    auto ok = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(driver().find("stage.leaveui.resume_ui.leaveui_yes"));
    if (!ok) {
        rt::device::NativeApplication::instance().queueFocus(false);
        runFrames(1);
        ok = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(driver().find("stage.leaveui.resume_ui.leaveui_yes"));
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->child<rt::TextField>("ok")->text(), "OK");
}

// A press on more_btn1 runs the more-games action: the no-connection dialog with the network down,
// the list otherwise. Running the clip's first frame again adds no second handler.
TEST_F(SymbolScriptsTest, MoreGamesClipRunsTheMoreGamesAction) {
    root().gotoAndStop(11);
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(driver().find("moreGames"));
    ASSERT_TRUE(clip);
    rt::services::SimReachability::sim().setReachable(false);
    runFrames(1);
    ASSERT_TRUE(driver().tap("moreGames.more_btn1"));
    EXPECT_TRUE(driver().isShown("stage.nnetworkDialog"));
    ASSERT_TRUE(driver().tap("stage.nnetworkDialog.closeBtn"));
    EXPECT_FALSE(driver().find("stage.nnetworkDialog"));

    rt::services::SimReachability::sim().setReachable(true);
    runFrames(1);
    clip->gotoAndPlay(1);  // its first frame once more
    clip->stop();
    log_.clear();
    ASSERT_TRUE(driver().tap("moreGames.more_btn1"));
    int lists = 0;
    for (const auto& l : log_.lines()) lists += l.find("[VOBRELIX] more games") != std::string::npos;
    EXPECT_EQ(lists, 1);
    root().gotoAndStop(2);
}

TEST_F(SymbolScriptsTest, DecorativeClips) {
    // Stops on frames and plays the item sound.
    struct Stops {
        const char* symbol;
        int stopsAt;
    } stops[] = {{"ASAXD_1447", 20}, {"czfx_1449", 17}, {"uftyigyuocc_1006", 3}};
    for (const Stops& s : stops) {
        SCOPED_TRACE(s.symbol);
        auto clip = place(s.symbol);
        runFrames(2);
        EXPECT_EQ(clip->currentFrame(), 1) << "stops on its first frame";
        EXPECT_FALSE(clip->isPlaying());
        if (s.stopsAt == 3) {
            clip->play();
            runFrames(4);
            EXPECT_EQ(plays("itemcollect"), 1);
            continue;
        }
        clip->play();
        runFrames(s.stopsAt + 5);
        EXPECT_EQ(clip->currentFrame(), s.stopsAt);
    }
    // The loading screen's mascot pops in and stops on frame 20 (frame 100 only writes a line).
    auto mascot = place("gny_1629");
    runFrames(30);
    EXPECT_EQ(mascot->currentFrame(), 20);

    // Clips that end by sending their parent to its first frame.
    auto host = place("", "McCelebrate");
    host->stop();
    host->gotoAndPlay(2);
    host->stop();
    ASSERT_TRUE(host->getChildByName("burst"));
    runFrames(13);
    EXPECT_EQ(host->currentFrame(), 1) << "the burst's frame 12 sent its parent back";
    host->gotoAndStop(3);
    auto spin = std::dynamic_pointer_cast<rt::MovieClip>(host->getChildByName("spin"));
    ASSERT_TRUE(spin && spin->getChildByName("mc"));
    runFrames(82);
    EXPECT_EQ(host->currentFrame(), 1) << "the spin's frame 81 sent its parent back";

    // Input and look.
    auto overlay = place("ad_1065");
    runFrames(1);
    EXPECT_FALSE(overlay->mouseEnabled());
    EXPECT_FALSE(overlay->mouseChildren());
    auto sign = place("元件52_274");
    runFrames(1);
    EXPECT_FALSE(sign->mouseChildren());
    auto seeThrough = place("元件53_402");
    runFrames(1);
    EXPECT_EQ(seeThrough->alpha(), 0);
}

}  // namespace
}  // namespace shelltest
