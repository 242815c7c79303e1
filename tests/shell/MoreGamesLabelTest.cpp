// "MORE GAMES" stays readable on the more-games buttons in every language: the fitted text is at
// least 16 px on the stage, fits its field, and the field lies on the button's face.
#include <cmath>
#include <string>

#include "game/localization/LanguageEntries.h"
#include "runtime/display/TextField.h"
#include "timeline/TimelineFixture.h"

namespace shelltest {
namespace {

constexpr double kMinPixels = 16;

class MoreGamesLabelTest : public timelinetest::TimelineTest {
protected:
    // The app started afresh with an entry saved as the player's language choice.
    void startIn(const game::LanguageEntry& entry) {
        stop();
        freshInstall(entry.iconLabel);
        auto so = rt::SharedObject::getLocal("localization");
        so->data()["loc"] = entry.shortCode;
        so->data()["locEntry"] = entry.iconLabel;
        ASSERT_TRUE(so->flush());
        rt::storage::resetForTests();
    }

    static void expectReadable(const rt::DisplayObject& button, const rt::TextField& field, const std::string& what) {
        SCOPED_TRACE(what + " \"" + field.text() + "\"");
        const rt::Matrix m = field.concatenatedMatrix();
        const double px = field.getTextFormat().size * std::hypot(m.c, m.d);
        EXPECT_GE(px, kMinPixels) << "the text is shrunk to " << px << " px";
        EXPECT_LE(field.textWidth(), field.width()) << "the text is wider than its field";
        EXPECT_LE(field.textHeight(), field.height()) << "the text is taller than its field";
        // The lines as drawn (the field's box may reach past them once the text is centred on its
        // line) lie on the button.
        const rt::Rect face = button.getBounds(nullptr), box = field.getBounds(nullptr);
        const double textBottom = box.y + field.textHeight() * std::hypot(m.c, m.d);
        constexpr double kEps = 0.5;
        EXPECT_GE(box.x, face.x - kEps);
        EXPECT_LE(box.x + box.width, face.x + face.width + kEps);
        EXPECT_GE(box.y, face.y - kEps);
        EXPECT_LE(textBottom, face.y + face.height + kEps);
    }
};

TEST_F(MoreGamesLabelTest, TheLabelIsReadableInEveryLanguage) {
    for (const auto& entry : game::kLanguageEntries) {
        SCOPED_TRACE(entry.iconLabel);
        startIn(entry);
        toPatientChoice();
        ASSERT_EQ(root().LOC->langNow()->iconLabel, entry.iconLabel);

        // The root's button on the timeline game's screens.
        auto rootButton = driver().find("moreGames.more_btn1");
        auto rootLabel = std::dynamic_pointer_cast<rt::TextField>(driver().find("moreGames.more_btn1.IDS_TR_MORE_GAMES.txt"));
        ASSERT_TRUE(rootButton && rootLabel);
        EXPECT_FALSE(rootLabel->text().empty());
        expectReadable(*rootButton, *rootLabel, "root button");

        if (std::string(entry.iconLabel) == "tr" || std::string(entry.iconLabel) == "en_us")
            look(std::string("more-games-") + entry.iconLabel + ".png");
    }
}

// The step game's decoration and end screens, each with its own more-games button.
TEST_F(MoreGamesLabelTest, TheStepScreensLabelsAreReadableInEveryLanguage) {
    struct Screen {
        int step;
        const char* name;
    };
    const Screen screens[] = {{5, "decoration"}, {6, "end"}};
    for (const auto& entry : game::kLanguageEntries) {
        SCOPED_TRACE(entry.iconLabel);
        startIn(entry);
        startToTitle();
        ASSERT_EQ(root().LOC->langNow()->iconLabel, entry.iconLabel);
        root().char_num = 2;
        for (const Screen& screen : screens) {
            SCOPED_TRACE(screen.name);
            goToStep(screen.step);
            auto button = driver().find("main.#0.btnMoreGame");
            auto label = std::dynamic_pointer_cast<rt::TextField>(driver().find("main.#0.btnMoreGame.IDS_TR_MORE_GAMES.txt"));
            ASSERT_TRUE(button && label);
            EXPECT_FALSE(label->text().empty());
            expectReadable(*button, *label, screen.name);
            if (std::string(entry.iconLabel) == "tr" || std::string(entry.iconLabel) == "en_us")
                look(std::string(screen.name) + "-" + entry.iconLabel + ".png");
        }
    }
}

}  // namespace
}  // namespace shelltest
