// The framework's art holds every class, part and sound that its code and its callers ask for.
#include <string>
#include <vector>

#include "WebgameFixture.h"
#include "game/webgame/common/MusicNameDefined.h"
#include "game/webgame/type/EffectType.h"

using namespace game::webgame;

namespace webgame_test {

TEST_F(WebgameTest, ArtHoldsEveryClassAndPartTheFrameworkNames) {
    auto& lib = rt::art::Library::instance();
    // An empty parts list means that only the symbol's existence is checked.
    struct Need {
        const char* symbol;
        std::vector<std::string> parts;
    };
    const Need needs[] = {
        {"GoldEffect", {}},
        {"GoldTxtMC", {"txtGold"}},
        {"Tool_31", {"hit"}},
        {"Tool_32", {"hit"}},
        {"Tool_33", {"hit"}},
        {"Tool_34", {"hit"}},
        {"ProgressBar", {"mcMask"}},
        {"BtnMoreGame", {"IDS_TR_MORE_GAMES"}},
        {"MusicButton", {}},
        {"Slider", {"track", "thumb", "index"}},
    };
    for (const Need& n : needs) {
        SCOPED_TRACE(n.symbol);
        // ASSERT ends the test here because the lookups that follow need the symbol. Missing parts
        // use EXPECT instead, so one run reports all those of a symbol.
        ASSERT_TRUE(lib.hasSymbol(n.symbol));
        auto names = lib.instanceNames(n.symbol);
        for (auto& p : n.parts) EXPECT_NE(std::find(names.begin(), names.end(), p), names.end()) << p;
    }
    EXPECT_EQ(lib.timeline("MusicButton")->totalFrames, 2);
    // Builds the names Tool_31 to Tool_34; each must have exactly two frames.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(lib.timeline("Tool_3" + std::to_string(i))->totalFrames, 2);
    // The reward clip: one frame per grade, each holding a playing clip "mc".
    auto gold = lib.createAs<rt::MovieClip>(EffectType::ADD_GOLD);
    // The clip is used directly from here on, so a failed creation has to stop the test.
    ASSERT_TRUE(gold);
    EXPECT_EQ(gold->totalFrames(), 3);
    for (int g = 1; g <= 3; ++g) {
        gold->gotoAndStop(g);
        // Looked up again after each jump, since the child "mc" belongs to the frame being shown
        // and one from an earlier grade would prove nothing.
        auto mc = gold->child<rt::MovieClip>("mc");
        ASSERT_TRUE(mc) << g;
        // More than 10 frames, so that the grade really animates instead of showing a still.
        EXPECT_GT(mc->totalFrames(), 10);
    }
}

// The list mixes constants with plain strings; both are resolved by name, so a misspelt constant
// fails here under its own trace.
TEST_F(WebgameTest, ArtHoldsEverySoundThatIsPlayed) {
    const std::vector<std::string> sounds = {
        MusicNameDefined::BTN_show,  MusicNameDefined::btn_hide,  MusicNameDefined::btn_click,
        MusicNameDefined::music_print, MusicNameDefined::BROOM,   MusicNameDefined::HORSE_SHOE,
        MusicNameDefined::GLASS,     MusicNameDefined::PET_SOUND, MusicNameDefined::Shuaya,
        MusicNameDefined::Shalun,    MusicNameDefined::Zhuanzi,   MusicNameDefined::Dianzuan,
        MusicNameDefined::LOVE,      MusicNameDefined::FLYER,     MusicNameDefined::ADD_GOLD,
        MusicNameDefined::SELECT_TOOL, MusicNameDefined::Syringe, MusicNameDefined::Numbersnd,
        MusicNameDefined::btn_press, MusicNameDefined::apply_mus, MusicNameDefined::obj_pick,
        "bgAudio", "wining", "penwu", "gouzi", "chaoshengbo", "jiguang", "zidan", "shandian"};
    for (const auto& name : sounds) {
        SCOPED_TRACE(name);
        auto snd = rt::Sound::create(name);
        ASSERT_TRUE(snd);
        EXPECT_GT(snd->length(), 30);
        // Effects must stay below 2000, while the background tune may run up to 30000. Together
        // with the last check its length has to lie between 8000 and 30000.
        EXPECT_LT(snd->length(), name == "bgAudio" ? 30000 : 2000);
    }
    EXPECT_GT(rt::Sound::create("bgAudio")->length(), 8000);  // a tune, not a beep
}

}  // namespace webgame_test
