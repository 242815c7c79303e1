// A language switch rewrites every recorded field, on screen or not; fields the display tree let go
// of drop out of the redraw lists; areas are refitted with their recorded settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocFixture.h"
#include "game/localization/McComboBox.h"

namespace loctest {
namespace {

using game::LocalizationBase;
using game::LocalizationGAMETITLE;

TEST_F(LocTest, SwitchRewritesEveryRecordedField) {
    TestCatalogue loc;
    auto screen = std::make_shared<rt::Sprite>();
    struct Spec {
        const char* key;
        int lines;
        const char* mode;
    };
    const Spec specs[] = {
        {LocalizationGAMETITLE::IDS_TR_PLAY, 1, LocalizationBase::CASE_UP},
        {LocalizationGAMETITLE::IDS_TR_EXIT_THE_GAME, 1, LocalizationBase::CASE_UP_FIRST},
        {LocalizationGAMETITLE::IDS_TR_MORE_GAMES, 2, LocalizationBase::CASE_UP},
        {LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT, 1, LocalizationBase::CASE_NO},
        {LocalizationGAMETITLE::IDS_TR_RATE_US_IF_YOU_LIKE_THIS_GAME, 3, LocalizationBase::CASE_LOW},
    };
    std::vector<std::shared_ptr<rt::TextField>> fields;
    for (int i = 0; i < 5; ++i) {
        fields.push_back(field(10, 10 + 60 * i, 220, 56, 20, screen.get()));
        loc.locText(*fields.back(), specs[i].key, specs[i].lines, true, specs[i].mode);
    }
    // One field leaves the screen but stays alive; one is let go of altogether.
    screen->removeChild(fields[3]);
    std::weak_ptr<rt::TextField> gone = fields[4];
    screen->removeChild(fields[4]);
    fields[4].reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(loc.redrawListSize(), 4u);

    for (const char* icon : {"de", "ja", "ar"}) {
        SCOPED_TRACE(icon);
        loc.choose(icon);
        for (int i = 0; i < 4; ++i) {
            const std::string expected = LocalizationBase::changeCase(loc.getTxt(specs[i].key), specs[i].mode, "");
            std::string shown = fields[i]->text();
            for (char& c : shown)
                if (c == '\n') c = ' ';
            EXPECT_EQ(shown, expected) << specs[i].key;
            EXPECT_TRUE(fields[i]->getTextFormat().bold);
        }
    }
}

TEST_F(LocTest, ReadingThePickerRewritesEveryFieldEachTime) {
    TestCatalogue loc;
    auto f = field(0, 0, 300, 40, 20);
    loc.locText(*f, LocalizationGAMETITLE::IDS_TR_NEXT, 1, true, LocalizationBase::CASE_UP);
    for (int i = 0; i < 2; ++i) {
        f->setText("scribbled");
        EXPECT_NE(loc.mcComboBox(), nullptr);
        EXPECT_EQ(f->text(), "NEXT");
    }
}

// writeInArea fields keep their centre, line limit and start size; a switch refits them with the new
// language's offset, starting again from the text as handed in.
TEST_F(LocTest, AreasAreRefittedWithTheirRecord) {
    TestCatalogue loc;
    auto f = field(0, 40, 400, 40, 12);
    loc.writeInArea(*f, "SOME GAME TITLE", 1, 15);
    EXPECT_EQ(static_cast<int>(f->getTextFormat().size), 15);
    const auto* rec = loc.areaRecord(*f);
    ASSERT_NE(rec, nullptr);
    EXPECT_DOUBLE_EQ(rec->centre, 60);
    EXPECT_EQ(rec->startSize, 16);
    loc.choose("sv");
    EXPECT_EQ(static_cast<int>(f->getTextFormat().size), 13);
    EXPECT_EQ(f->text(), "SOME GAME TITLE");
    // A later write of another title reuses the record.
    loc.writeInArea(*f, "ANOTHER ONE", 3, 40, true, true);
    EXPECT_EQ(static_cast<int>(f->getTextFormat().size), 13);
    EXPECT_EQ(loc.areaRecord(*f)->lineLimit, 1);
    EXPECT_EQ(loc.redrawAreasSize(), 2u);  // the picker's name and this; the buttons wait for the grid
    loc.picker()->fitButtonNames();
    EXPECT_EQ(loc.redrawAreasSize(), loc.picker()->buttons().size() + 2);
}

TEST_F(LocTest, PublisherBannerTitleInSwedish) {
    save("SV");
    auto& vob = game::LocVOBRELIX::INS();
    auto title = field(0, 0, 300, 30, 10);
    vob->writeInArea(*title, "TOOTH CLINIC", 1, 15);
    EXPECT_EQ(static_cast<int>(title->getTextFormat().size), 13);
    vob->removeTextFieldFromRedrawList(*title);
    EXPECT_EQ(vob->redrawAreasSize(), 0u);
    auto other = field(0, 0, 300, 30, 10);
    vob->removeTextFieldFromRedrawList(*other);  // not listed: nothing changes
    EXPECT_EQ(vob->redrawAreasSize(), 0u);
    EXPECT_EQ(vob->mcComboBox(), nullptr);
}

TEST_F(LocTest, ChangeEventAfterEverySwitch) {
    TestCatalogue loc;
    int calls = 0;
    loc.changeLangEvent = [&] { ++calls; };
    loc.choose("it");
    loc.loadCookiesOrUseOSlangOrSetDefault();
    EXPECT_EQ(calls, 2);
    loc.redrawEveryNseconds(2);
    EXPECT_EQ(loc.redrawStack().at("RedrawEveryNSec")[1], 60);
}

}  // namespace
}  // namespace loctest
