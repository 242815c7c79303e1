// The end step from a hand-over record (mirroring from the eleventh entry, faulty entries
// skipped), the win sound once, the publisher's interstitial on every arrival, the music button,
// and Replay back to the mode select.
#include "steps/StepPlay.h"
#include "steps/StepsFixture.h"

#include "game/publisher/VobRelix.h"
#include "game/steps/EndStep.h"
#include "game/webgame/DataVo.h"
#include "runtime/media/Audio.h"

namespace steptest {
namespace {

using game::webgame::DataVo;

// Builds the smallest full record: 22 entries named y1 to y22, tooth and design both on frame 1.
// Names count from 1 but indexes from 0, so record[4] is y5 and record[14] is y15.
rt::Value plainRecord() {
    rt::Value record = rt::Value::array();
    for (int i = 1; i <= 22; ++i) record.push_back({{"Name", "y" + std::to_string(i)}, {"Frame", 1}, {"mcIndext", 1}});
    return record;
}

// Counts every play of this sound still in the audio log, so a test compares two readings and does
// not expect a fixed number.
int winings() {
    int n = 0;
    for (const auto& e : rt::media::Audio::log())
        if (e.event == "play" && e.sound == "wining") ++n;
    return n;
}

class EndScreen : public StepsTest {
protected:
    void SetUp() override {
        StepsTest::SetUp();
        startToTitle();
        root().char_num = 2;
    }
    // Gives null when the path finds nothing or finds something that is no MovieClip.
    std::shared_ptr<rt::MovieClip> clip(const std::string& path) {
        return std::dynamic_pointer_cast<rt::MovieClip>(driver().find("main.#0." + path));
    }
    int tooth(int n) { return clip("y" + std::to_string(n))->currentFrame(); }
    std::shared_ptr<rt::MovieClip> design(int n) { return clip("y" + std::to_string(n) + ".wupin"); }
};

TEST_F(EndScreen, ShowsTheRecordMirroringTheDesignsFromTheEleventhEntry) {
    rt::Value record = plainRecord();
    record[4]["Frame"] = 4;
    record[4]["mcIndext"] = 13;
    // Index 14 is y15, past the tenth tooth, so this entry checks a painted design and the
    // mirroring together.
    record[14]["Frame"] = 30;
    record[14]["mcIndext"] = 61;
    DataVo::data["temArr"] = record;
    // Hidden first, so that the visibility check near the end proves the step itself shows the
    // button.
    root().btnMusic()->setVisible(false);
    // Read before the step arrives; the interstitial line is expected only if the publisher had
    // started.
    const bool publisherStarted = game::publisher::VobRelix::inited();
    log_.clear();
    const int before = winings();
    send(game::webgame::GameType::NEXT_GAME, 6, std::string("stay"));
    runFrames(2);
    EXPECT_EQ(winings() - before, 1);
    if (publisherStarted) {
        EXPECT_TRUE(log_.contains("[VOBRELIX] interstitial")) << "the interstitial is asked for";
    }
    // A second arrival while the win sound still plays asks for the interstitial again but does
    // not start the sound twice.
    log_.clear();
    send(game::webgame::GameType::NEXT_GAME, 6, std::string("stay"));
    EXPECT_EQ(winings() - before, 1);
    if (publisherStarted) {
        EXPECT_TRUE(log_.contains("[VOBRELIX] interstitial"));
    }
    // Waits up to 90 frames for the cover to leave the root, so the snapshot shows the screen
    // itself.
    runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
    stepplay::snapshotIfAsked(driver(), "end.png");
    EXPECT_EQ(stepClass(), "EndStep");
    EXPECT_EQ(tooth(5), 4);
    EXPECT_EQ(design(5)->currentFrame(), 13);
    EXPECT_EQ(tooth(15), 30);
    EXPECT_EQ(design(15)->currentFrame(), 61);
    for (int n = 1; n <= 22; ++n) {
        SCOPED_TRACE(n);
        // The sign flips between y10 (1) and y11 (-1), and holds for painted and plain teeth
        // alike.
        EXPECT_EQ(design(n)->scaleY(), n > 10 ? -1 : 1);
        if (n != 5 && n != 15) {
            EXPECT_EQ(tooth(n), 1);
            EXPECT_EQ(design(n)->currentFrame(), 1);
        }
    }
    EXPECT_EQ(clip("char_mcc")->currentFrame(), 2);
    EXPECT_TRUE(root().btnMusic()->visible());

    ASSERT_TRUE(tapStep("btnReplay"));
    EXPECT_EQ(stepClass(), "MainLevelSelect");
    EXPECT_EQ(root().m_currentStep, 1);
}

TEST_F(EndScreen, FaultyEntriesAreSkippedAndTheRestShows) {
    struct Case {
        const char* what;
        // Null stands for leaving temArr out of the data altogether.
        rt::Value record;
        const char* line;  // a debug line that names the fault
        int y3Frame;       // what the good entry for y3 shows
    };
    // Puts a good y3 entry after the faulty one. Tooth 3 on frame 7 then shows that the step read
    // on past the fault; without a usable list it stays on 1.
    auto withY3 = [](rt::Value r) {
        r.push_back({{"Name", "y3"}, {"Frame", 7}, {"mcIndext", 2}});
        return r;
    };
    const Case cases[] = {
        {"no record", nullptr, "no record of the decorated teeth", 1},
        {"not a list", rt::Value("teeth"), "is not a list", 1},
        {"a short record", withY3(rt::Value::array()), "", 7},
        {"an entry naming no tooth", withY3(rt::Value::array({{{"Name", "y99"}, {"Frame", 2}, {"mcIndext", 2}}})), "names no tooth", 7},
        {"an entry without a name", withY3(rt::Value::array({rt::Value::object()})), "names no tooth", 7},
        {"a frame the tooth lacks", withY3(rt::Value::array({{{"Name", "y4"}, {"Frame", 56}, {"mcIndext", 1}}})), "it lacks", 7},
        {"a design frame the layer lacks", withY3(rt::Value::array({{{"Name", "y4"}, {"Frame", 2}, {"mcIndext", 0}}})), "it lacks", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole object, so the first case really has no temArr and no case inherits
        // the record of the one before.
        DataVo::data = rt::Value::object();
        if (!c.record.is_null()) DataVo::data["temArr"] = c.record;
        log_.clear();
        goToStep(6);
        EXPECT_EQ(stepClass(), "EndStep");
        // The short record has an empty line here, so nothing is asked of its log.
        if (*c.line) {
            EXPECT_TRUE(log_.contains(c.line)) << c.line;
        }
        EXPECT_EQ(tooth(3), c.y3Frame);
        // In the last case tooth frame 2 is valid and only design frame 0 is not, yet the tooth
        // must stay on 1: an entry applies whole or not at all.
        EXPECT_EQ(tooth(4), 1) << "a skipped entry leaves its tooth plain";
        EXPECT_EQ(design(4)->currentFrame(), 1);
    }
}

}  // namespace
}  // namespace steptest
