// The tooth-task art holds every class, part, frame count and sound the game asks for, and the
// mouth of the level window is laid out as the plan and the zoom expect.
#include "taskgame/TaskGameFixture.h"

#include "runtime/core/Strings.h"

#include <regex>

namespace tasktest {
namespace {

// Builds clips from the art library by symbol name and checks them against what the game code
// looks up in them. The first test walks screens, task clips and tools, comparing child names,
// frame counts and sounds. The second goes through the children of the level window's mouth and
// checks tooth names, rows, positions and sizes. Both get their clips through the two helpers here
// and run without entering the game, so a failure points at the art and not at the play.
std::shared_ptr<rt::MovieClip> make(const std::string& name) {
    return rt::art::Library::instance().createAs<rt::MovieClip>(name);
}
// A null clip gives a null part, so a lookup can be nested in another and the missing piece shows
// up at the end of the chain.
std::shared_ptr<rt::MovieClip> part(const std::shared_ptr<rt::MovieClip>& clip, const std::string& name) {
    return clip ? clip->child<rt::MovieClip>(name) : nullptr;
}

TEST_F(TaskGameTest, ArtHoldsEveryScreenPartAndFrame) {
    struct Need {
        const char* symbol;
        // A lower bound, so the art may have more frames; the counts that must match exactly are
        // compared with EXPECT_EQ further down.
        int minFrames;
        std::vector<std::string> parts;
    } needs[] = {
        {"McMainMenu", 1, {"btnMus", "btnSfx", "btnMg", "btnPly"}},
        {"McZatWin", 16, {}},
        {"McGame", 1, {"gui", "dog", "bg", "win", "choseChar", "btnBack", "btnSfx", "btnMus"}},
        {"guiMc", 1, {"bt1", "bt2", "bt3", "bt4", "bt5", "bt6", "btnMG"}},
        {"TgWin", 1, {"zbAll", "proMc", "hintBox", "btn_more", "btnMG", "zat", "bgVec", "btnClose"}},
        {"Symbol11_1552", 33, {"b0", "b1", "b2", "b3", "btnReplay"}},
        {"McWinMenu", 1, {"btn", "btnMore"}},
        {"McGlowZub", 1, {}},
    };
    for (const Need& n : needs) {
        SCOPED_TRACE(n.symbol);
        auto clip = make(n.symbol);
        ASSERT_TRUE(clip);
        EXPECT_GE(clip->totalFrames(), n.minFrames);
        for (const auto& p : n.parts) EXPECT_TRUE(clip->getChildByName(p)) << p;
    }
    auto load = make("McLoad");
    ASSERT_TRUE(load);
    EXPECT_GE(load->totalFrames(), 91);
    // The names come from the symbol in the library, not from the new clip's children, so a part
    // need not be on the frame the clip starts on.
    auto names = rt::art::Library::instance().instanceNames("McLoad");
    for (const char* p : {"bt1", "bt2", "pro"}) EXPECT_NE(std::find(names.begin(), names.end(), p), names.end()) << p;

    auto game = make("McGame");
    auto gui = part(game, "gui");
    for (int i = 1; i <= 6; ++i) EXPECT_GE(part(gui, "bt" + std::to_string(i))->totalFrames(), 2);
    for (const char* b : {"btnSfx", "btnMus"}) EXPECT_EQ(part(game, b)->totalFrames(), 4) << b;
    auto menu = make("McMainMenu");
    for (const char* b : {"btnSfx", "btnMus"}) EXPECT_EQ(part(menu, b)->totalFrames(), 4) << b;
    auto dog = part(game, "dog");
    EXPECT_EQ(part(dog, "head")->totalFrames(), 4);
    EXPECT_EQ(part(dog, "body")->totalFrames(), 4);
    auto mouth = part(dog, "mouth");
    ASSERT_TRUE(mouth);
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(part(mouth, "z" + std::to_string(i))->totalFrames(), 6) << i;
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(mouth->getChildByName("p" + std::to_string(i))) << i;
    EXPECT_EQ(part(game, "bg")->totalFrames(), 2);
    auto win = part(game, "win");
    EXPECT_EQ(part(win, "proMc")->totalFrames(), 300);
    EXPECT_GE(part(win, "hintBox")->totalFrames(), 14);
    auto panel = part(game, "choseChar");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(part(panel, "b" + std::to_string(i))->totalFrames(), 8);
    for (const char* task : {"McZubLet", "McZubStn", "McZubUkol", "McZubDer", "McZubNit"}) {
        auto clip = make(task);
        ASSERT_TRUE(clip) << task;
        // The injection's last frame is the numbed tooth, the floss's the panel view of a lower tooth.
        const bool fourth = std::string(task) == "McZubUkol" || std::string(task) == "McZubNit";
        EXPECT_EQ(clip->totalFrames(), fourth ? 4 : 3) << task;
        EXPECT_TRUE(clip->getChildByName("zb")) << task;
    }
    EXPECT_EQ(make("McZubPip")->totalFrames(), 3);
    // The tools the tasks move out and play, with the frames their plans count on.
    struct Tool {
        const char* task;
        // Child names joined by dots and followed down from the task clip: "nit.nit.grz" takes the
        // child nit, the nit inside it, then grz. The frame minimum applies to the last clip
        // reached.
        const char* path;
        int minFrames;
    } tools[] = {{"McZubPip", "pip", 32},        {"McZubUkol", "ukl", 124}, {"McZubDer", "ukl", 121},
                 {"McZubDer", "ukl.zb", 3},      {"McZubNit", "nit", 122},  {"McZubNit", "nit.nit", 199},
                 {"McZubNit", "nit.nit.grz", 2}};
    for (const Tool& t : tools) {
        SCOPED_TRACE(std::string(t.task) + "." + t.path);
        auto clip = make(t.task);
        // The pip part is looked up on frame 2 of this clip, so the clip has to be moved there
        // before the path is followed.
        if (std::string(t.task) == "McZubPip") clip->gotoAndStop(2);
        std::shared_ptr<rt::MovieClip> at = clip;
        for (const auto& name : rt::splitText(t.path, '.')) {
            auto next = at->child<rt::MovieClip>(name);
            // For "ukl.zb" the first lookup may find nothing on the starting frame of ukl; the
            // parent then goes to frame 2 and the lookup is repeated once. Any other missing name
            // fails at the assertion below.
            if (!next && name == "zb") {  // the forceps' tooth is shown from their approach on
                at->gotoAndStop(2);
                next = at->child<rt::MovieClip>(name);
            }
            at = next;
            ASSERT_TRUE(at) << name;
        }
        EXPECT_GE(at->totalFrames(), t.minFrames);
    }
    auto pip = make("McZubPip");
    pip->gotoAndStop(2);
    EXPECT_TRUE(pip->getChildByName("prsh"));
    for (const char* s : game::taskgame::SoundManager::effectNames())
        EXPECT_TRUE(rt::art::Library::instance().hasSound(s)) << s;
    EXPECT_TRUE(rt::art::Library::instance().hasSound(game::taskgame::SoundManager::MUSIC));
}

TEST_F(TaskGameTest, TheMouthHasSixteenTeethInTwoRowsAndFiveGumSpots) {
    auto zb = make("TgZbAll");
    ASSERT_TRUE(zb);
    EXPECT_EQ(part(zb, "bg")->totalFrames(), 4) << "one mouth per patient";
    // Names such as u4f1 or n2f2: a row letter, the place 1 to 8 in that row, then another letter
    // and digit.
    const std::regex toothName("[a-z][1-8][a-z][0-9]");
    std::set<int> numbers;
    int spots = 0;
    for (const auto& c : zb->children()) {
        auto clip = std::dynamic_pointer_cast<rt::MovieClip>(c);
        if (!clip || c->name() == "bg") continue;
        // Gum spots are told apart by class and counted before the name check, as they are not
        // held to the tooth pattern.
        if (clip->className() == "McZubPip") {
            ++spots;
            continue;
        }
        const std::string& n = c->name();
        ASSERT_TRUE(std::regex_match(n, toothName)) << n;
        const bool lower = n[0] == 'n';
        // Lower places are shifted by 8, so n2f2 gives 10 and u4f1 gives 4. The values can only be
        // 1 to 16, and the set drops duplicates, so a size of 16 means that no place in either row
        // is empty.
        numbers.insert(lower ? n[1] - '0' + 8 : n[1] - '0');
        // Comparing the two truths checks both directions: a lower tooth at 1300 or above it on
        // screen fails, and so does an upper tooth below that line.
        EXPECT_EQ(c->y() > 1300, lower) << n << ": lower teeth lie below 1300";
        EXPECT_GE(c->x(), -2700);
        EXPECT_LE(c->x(), 1000);
        // The tolerance allows widths from 400 to 520 and, on the next line, heights from 580 to
        // 700.
        EXPECT_NEAR(c->width(), 460, 60) << n;
        EXPECT_NEAR(c->height(), 640, 60) << n;
    }
    EXPECT_EQ(numbers.size(), 16u);
    EXPECT_EQ(spots, 5);
}

}  // namespace
}  // namespace tasktest
