// The languages on the real screens: the picker on the title screen switches to each of the 27
// entries and every text follows; no English is left on the first screens and the dialogs in
// Russian; the title and the leave dialog in Arabic, Japanese and Hindi match their pictures.
#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RefImage.h"
#include "game/localization/LanguageEntries.h"
#include "game/localization/McComboBox.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/text/TextLayout.h"
#include "steps/StepsFixture.h"

namespace loctest {
namespace {

using game::LocalizationGAMETITLE;

class ScreensTest : public steptest::StepsTest {
protected:
    // Where the root's art puts the closed picker: a finger taps its middle.
    static constexpr double kPickerX = 24 + 140, kPickerY = 22 + 47;

    std::shared_ptr<game::McComboBox> picker() { return root().LOC->picker(); }
    // Opens the picker with a tap and taps the entry's button.
    void pick(const std::string& iconLabel) {
        runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);  // it takes the pointer
        driver().tapAt(kPickerX, kPickerY);
        runFrames(2);
        ASSERT_TRUE(picker()->selectPopUp()->visible()) << "a tap opens the grid";
        // The title and mode-select screens each hold a placeholder; the picker sits in the latest.
        const std::string grid = driver().pathOf(*picker()) + ".selectPopUp." + iconLabel + ".msk";
        ASSERT_TRUE(driver().isShown(grid)) << iconLabel;
        ASSERT_TRUE(driver().tap(grid));
        runFrames(1);
    }
    // Every text field below `from` that a player can see, with where it is.
    static void visibleTexts(rt::DisplayObject& from, const std::string& path,
                             std::vector<std::pair<std::string, const rt::TextField*>>& out) {
        if (!from.visible() || from.alpha() <= 0) return;
        const std::string here = path + "/" + (from.name().empty() ? from.className() : from.name());
        if (auto* tf = dynamic_cast<const rt::TextField*>(&from)) {
            if (!tf->text().empty()) out.emplace_back(here, tf);
            return;
        }
        if (auto* c = from.asContainer())
            for (int i = 0; i < c->numChildren(); ++i) visibleTexts(*c->getChildAt(i), here, out);
    }
    std::vector<std::pair<std::string, const rt::TextField*>> textsOnStage() {
        std::vector<std::pair<std::string, const rt::TextField*>> out;
        visibleTexts(player().stage(), "", out);
        return out;
    }
    // The title clip's text field on the title screen.
    std::shared_ptr<rt::TextField> titleText() {
        auto step = driver().find("main.#0.stepMC");
        auto* c = step ? step->asContainer() : nullptr;
        for (int i = 0; c && i < c->numChildren(); ++i)
            if (c->getChildAt(i)->className() == "TitleName")
                return c->getChildAt(i)->asContainer()->child<rt::TextField>("txt");
        return nullptr;
    }
    static bool holdsLatinLetters(const std::string& text) {
        for (char ch : text)
            if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return true;
        return false;
    }
    void expectNoEnglish(const char* screen, bool showsTexts = true) {
        SCOPED_TRACE(screen);
        int seen = 0;
        for (const auto& [where, tf] : textsOnStage()) {
            ++seen;
            EXPECT_FALSE(holdsLatinLetters(tf->text())) << where << " shows \"" << tf->text() << "\"";
        }
        if (showsTexts) {
            EXPECT_GT(seen, 0) << "the screen shows texts";
        }
    }
    // The whole stage at half size, as a player sees it.
    ::testing::AssertionResult screenMatches(const std::string& name) {
        rt::render::Renderer r(683, 384);
        r.setBackground(0xFFFFFFFF);
        r.setRasterCacheEnabled(false);
        rt::Matrix half;
        half.a = half.d = 0.5;
        r.render(player().stage(), half);
        return matchesReference(r, name);
    }
};

// A table over the 27 entries: the title screen's picker lists each one, and a tap on it switches
// the root's catalogue, saves the choice, shows it on the picker and rewrites the title, while the
// dialogs' catalogue follows.
TEST_F(ScreensTest, PickerOnTheTitleSwitchesToEveryEntry) {
    startToTitle();
    ASSERT_TRUE(picker()->stage()) << "the picker is on the title screen";
    ASSERT_EQ(picker()->buttons().size(), game::kLanguageEntries.size());
    auto title = titleText();
    ASSERT_TRUE(title);
    for (const auto& entry : game::kLanguageEntries) {
        SCOPED_TRACE(entry.iconLabel);
        pick(entry.iconLabel);
        EXPECT_EQ(root().LOC->langNow()->iconLabel, entry.iconLabel);
        EXPECT_EQ(LocalizationGAMETITLE::instance()->langNow()->iconLabel, entry.iconLabel);
        EXPECT_EQ(rt::SharedObject::getLocal("localization")->data()["loc"], entry.shortCode);
        EXPECT_FALSE(picker()->selectPopUp()->visible()) << "the grid closes";
        EXPECT_EQ(title->text(), root().LOC->getTxt(LocalizationGAMETITLE::IDS_TR_GAMENAME));
        EXPECT_EQ(picker()->child<rt::MovieClip>("flag")->currentFrameLabel(), entry.iconLabel);
        gchar* up = g_utf8_strup(root().LOC->langNow()->longName.c_str(), -1);
        EXPECT_EQ(picker()->child<rt::TextField>("txt")->text(), up);
        g_free(up);
        EXPECT_EQ(rt::text::language(), LocalizationGAMETITLE::languageTag(entry.iconLabel));
    }
}

// Picked in Russian on the title screen, no visible text on the title, mode select, patient
// select, leave and resume dialogs is left in English.
TEST_F(ScreensTest, NoEnglishOnTheFirstScreensInRussian) {
    startToTitle();
    for (const auto& b : picker()->buttons())
        EXPECT_EQ(b.clip->child<rt::TextField>("txt")->text(), "") << "a grid never opened holds no names";
    pick("ru");
    expectNoEnglish("title");
    for (const auto& b : picker()->buttons())
        EXPECT_EQ(b.clip->child<rt::TextField>("txt")->text(), b.lang->longName) << "names come from the data files";
    ASSERT_TRUE(tapStep("stepMC.btnPlay"));
    ASSERT_TRUE(runUntil([&] { return shown("stepMC.lev1"); }, 300));
    runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
    expectNoEnglish("mode select");
    ASSERT_TRUE(tapStep("stepMC.lev1"));
    runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
    ASSERT_EQ(stepClass(), "LevelSelect");
    expectNoEnglish("patient select", false);  // pictures only, and the picker stays on the title
    driver().key(rt::Keyboard::BACK);
    ASSERT_TRUE(driver().isShown("stage.leaveui.leave_ui"));
    expectNoEnglish("leave dialog");
    ASSERT_TRUE(driver().tap("stage.leaveui.leave_ui.leaveui_no"));
    runFrames(1);
    rt::device::NativeApplication::instance().queueFocus(false);
    runFrames(1);
    rt::device::NativeApplication::instance().queueFocus(true);
    runFrames(1);
    ASSERT_TRUE(driver().isShown("stage.leaveui.resume_ui"));
    expectNoEnglish("resume dialog");
}

// The title screen and the leave dialog in scripts whose fallback faces have tall line spacing,
// each at its fitted size; the texts are as big as the English ones where their width allows.
TEST_F(ScreensTest, TitleAndLeaveDialogPictures) {
    startToTitle();
    auto title = titleText();
    ASSERT_TRUE(title);
    const double englishTitle = title->getTextFormat().size;
    for (const char* icon : {"ar", "ja", "hi"}) {
        SCOPED_TRACE(icon);
        pick(icon);
        runFrames(3);  // the grid's pointer-out
        EXPECT_EQ(title->getTextFormat().size, englishTitle);
        EXPECT_TRUE(screenMatches(std::string("title_") + icon));
        driver().key(rt::Keyboard::BACK);
        ASSERT_TRUE(driver().isShown("stage.leaveui.leave_ui"));
        EXPECT_TRUE(screenMatches(std::string("leave_") + icon));
        ASSERT_TRUE(driver().tap("stage.leaveui.leave_ui.leaveui_no"));
        runFrames(1);
    }
}

}  // namespace
}  // namespace loctest
