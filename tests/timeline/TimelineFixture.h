#pragma once
// The whole game started headless and brought to the timeline game's frames through mode select,
// with a finger that presses, slides and lets go by stage points, and readers of the tool screen.
#include "steps/StepsFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/timeline/ToolScreen.h"
#include "runtime/media/Audio.h"

namespace timelinetest {

namespace fs = std::filesystem;

class TimelineTest : public steptest::StepsTest {
protected:
    // Title, Play, mode 2: the root shows frame 11.
    void toPatientChoice() {
        startToTitle();
        ASSERT_TRUE(tapStep("stepMC.btnPlay"));
        ASSERT_TRUE(tapStep("stepMC.lev2"));
        ASSERT_EQ(root().currentFrame(), 11);
    }
    // Frame 11, then a patient: the root shows the tool screen.
    void toToolScreen(int patient = 2) {
        toPatientChoice();
        ASSERT_TRUE(driver().tap("char" + std::to_string(patient)));
        ASSERT_EQ(root().currentFrame(), 12);
        rt::media::Audio::clearLog();
    }

    rt::MovieClipPtr clip(const std::string& path) { return std::dynamic_pointer_cast<rt::MovieClip>(driver().find(path)); }
    int frameOf(const std::string& path) {
        auto c = clip(path);
        return c ? c->currentFrame() : -1;
    }
    int slotFrame(int tool) { return frameOf("panel_mc.item" + std::to_string(tool) + "_mc"); }
    rt::Point centre(const std::string& path) {
        auto obj = driver().find(path);
        return obj ? rt::host::Driver::centreOf(*obj) : rt::Point{-1000, -1000};
    }
    std::shared_ptr<game::timeline::ToolScreen> screen() { return root().toolScreen(); }

    // The finger, one input a frame.
    void down(rt::Point p) {
        player().queuePointer({rt::host::PointerInput::Kind::Move, p.x, p.y});
        player().queuePointer({rt::host::PointerInput::Kind::Down, p.x, p.y});
        runFrames(1);
    }
    void moveTo(rt::Point p) {
        player().queuePointer({rt::host::PointerInput::Kind::Move, p.x, p.y});
        runFrames(1);
    }
    // n moves that rock around a point (each one a move in contact when the point is on a target).
    void rub(rt::Point p, int n) {
        for (int i = 0; i < n; ++i) moveTo({p.x + (i % 2 ? 2.0 : -2.0), p.y});
    }
    void up() {
        player().queuePointer({rt::host::PointerInput::Kind::Up, player().stage().mouseX(), player().stage().mouseY()});
        runFrames(1);
    }
    // Presses an armed slot at its centre (false when something else would take the press).
    bool pick(int tool) {
        const std::string path = "panel_mc.item" + std::to_string(tool) + "_mc";
        std::string why;
        if (!driver().tappable(path, &why)) {
            ADD_FAILURE() << path << ": " << why;
            return false;
        }
        down(centre(path));
        return true;
    }
    bool waitSlot(int tool, int frame, int maxFrames = 120) {
        return runUntil([&] { return slotFrame(tool) == frame; }, maxFrames);
    }

    // A picture of the screen for a person to look at, written only when DENTIST_SNAPSHOTS names
    // a folder.
    void look(const std::string& name) {
        if (const char* dir = std::getenv("DENTIST_SNAPSHOTS")) driver().snapshot((fs::path(dir) / name).string());
    }

    // Sound log entries of one event and sound.
    static int soundEvents(const std::string& event, const std::string& sound) {
        int n = 0;
        for (const auto& e : rt::media::Audio::log()) n += e.event == event && e.sound == sound;
        return n;
    }

    // The volume of the last start of a sound, -1 when it never started.
    static double lastPlayVolume(const std::string& sound) {
        double v = -1;
        for (const auto& e : rt::media::Audio::log())
            if (e.event == "play" && e.sound == sound) v = e.volume;
        return v;
    }

    // Tool 1 over every crumb, let go at once; the crumbs play on to their end.
    void touchAllCrumbs() {
        ASSERT_TRUE(pick(1));
        for (int i = 1; i <= 7; ++i) rub(centre("animals_mc.ani_mouth.b" + std::to_string(i) + ".hit"), 1);
        up();
    }
    // Tool 1 used up to slot 2's active frame.
    void useToolOne() {
        touchAllCrumbs();
        ASSERT_TRUE(waitSlot(2, 2)) << "slot 2 never woke";
    }
    void useToolFour() {
        ASSERT_TRUE(pick(4));
        rub(centre("teeth_deep.deep_mc.dust"), 15);
        up();
        ASSERT_TRUE(waitSlot(5, 2)) << "slot 5 never woke";
    }
    void useToolFive() {
        ASSERT_TRUE(pick(5));
        for (int k = 1; k <= 6; ++k) {
            moveTo(centre("teeth_deep.deep_mc.ins" + std::to_string(k)));
            runFrames(2);
            if (k == 1) look("tool5-working.png");
            runFrames(3);
        }
        up();
        ASSERT_TRUE(waitSlot(6, 2)) << "slot 6 never woke";
    }
    // Tools 1 to 3 used up to the tap target.
    void useMouthTools() {
        useToolOne();
        ASSERT_TRUE(pick(2));
        for (int i = 1; i <= 5; ++i) rub(centre("animals_mc.ani_mouth.y" + std::to_string(i) + ".hit"), 22);
        up();
        ASSERT_TRUE(waitSlot(3, 2)) << "slot 3 never woke";
        look("mouth-after-2.png");
        ASSERT_TRUE(pick(3));
        for (int i = 1; i <= 12; ++i) {
            rub(centre("animals_mc.ani_mouth.do" + std::to_string(i)), 26);
            if (i == 6) look("tool3-working.png");
        }
        up();
        ASSERT_TRUE(runUntil([&] { return driver().find("hand4")->x() > 0; }, 60)) << "the hand never pointed at mk";
    }
    // The close-up opened and tools 4 and 5 used, up to slot 6's active frame.
    void useCloseUpTools() {
        ASSERT_TRUE(driver().tap("mk"));
        ASSERT_EQ(slotFrame(4), 2);
        look("closeup-dust.png");
        ASSERT_TRUE(pick(4));
        rub(centre("teeth_deep.deep_mc.dust"), 8);
        look("tool4-working.png");
        rub(centre("teeth_deep.deep_mc.dust"), 8);
        up();
        ASSERT_TRUE(waitSlot(5, 2)) << "slot 5 never woke";
        look("closeup-germs.png");
        useToolFive();
    }
    // Rubs a tool over each target's contact point; the tool is let go afterwards.
    void useTool(int tool, const std::vector<std::string>& points, int moves) {
        ASSERT_TRUE(pick(tool));
        for (const auto& p : points) rub(centre(p), moves);
        up();
    }
    // Drags a puzzle piece to a stage point and lets go there.
    void dropPiece(int piece, rt::Point to) {
        down(centre(kTray + std::to_string(piece)));
        moveTo({to.x - 5, to.y});
        moveTo(to);
        up();
    }
    rt::Point slotCentre(int n) { return centre(kSlots + std::to_string(n)); }
    // Every piece onto its own slot, each after the glide of the one before.
    void solvePuzzle() {
        for (int n = 1; n <= 8; ++n) {
            dropPiece(n, slotCentre(n));
            if (n == 4) look("puzzle-half.png");
            if (n < 8) runFrames(16);
        }
    }
    static constexpr const char* kTray = "teeth_panel.panel.panel.a";
    static constexpr const char* kSlots = "teeth_panel.panel.teeth.a";

    // The second panel, opened, through tool 12 up to Next in view.
    void useSecondPanel() {
        const std::string mouth = "animals_mc.ani_mouth.";
        useTool(7, {mouth + "black.k1"}, 50);
        ASSERT_TRUE(waitSlot(8, 2)) << "slot 8 never woke";
        std::vector<std::string> spots;
        for (int i = 1; i <= 5; ++i) spots.push_back(mouth + "r" + std::to_string(i) + ".hit");
        useTool(8, spots, 15);
        ASSERT_TRUE(waitSlot(9, 2)) << "slot 9 never woke";
        ASSERT_TRUE(pick(9));
        up();
        auto nine = driver().find("item9");
        ASSERT_TRUE(runUntil([&] { return nine->x() == 1082.75 && nine->y() == 494.6; }, 40)) << "tool 9 never reached its spot";
        ASSERT_TRUE(driver().tap("item9"));
        moveTo(centre(mouth + "bo_1.hit"));
        ASSERT_TRUE(runUntil([&] { return driver().isShown("teeth_panel"); }, 30)) << "the puzzle never came";
        look("puzzle.png");
        solvePuzzle();
        ASSERT_TRUE(waitSlot(10, 2)) << "slot 10 never woke";
        look("tool10-tooth.png");
        useTool(10, {"teeth_panel.panel.teeth.a.hit"}, 35);
        ASSERT_TRUE(waitSlot(11, 2)) << "slot 11 never woke";
        useTool(11, {mouth + "m1.hit"}, 50);
        ASSERT_TRUE(waitSlot(12, 2)) << "slot 12 never woke";
        useTool(12, {mouth + "g1.hit"}, 30);
        ASSERT_TRUE(runUntil([&] { return driver().find("next_btn")->y() < 768; }, 30)) << "Next never came";
    }
};

}  // namespace timelinetest
