// The start language: saved code (and entry), device language, nothing saved; the saved choice it
// leaves behind; a restart keeping the language; the publisher's catalogue following the game's.
#include <gtest/gtest.h>

#include <string>

#include "LocFixture.h"

namespace loctest {
namespace {

TEST_F(LocTest, StartChoices) {
    struct Case {
        const char* name;
        rt::Value loc;      // the saved "loc" (null: none)
        const char* entry;  // the saved "locEntry" ("": none)
        const char* device;
        const char* chosen;     // iconLabel of the entry chosen
        const char* savedLoc;   // what "loc" holds afterwards
    };
    const Case cases[] = {
        // Nothing saved: the device's language, searched from the last entry.
        {"English device", nullptr, "", "en-US", "en_uk", "EN"},
        {"Arabic device", nullptr, "", "ar-EG", "ar", "AR"},
        {"Brazilian device picks pt, not br", nullptr, "", "pt-BR", "pt", "PT"},
        {"Mexican device picks es", nullptr, "", "es-MX", "es", "ES"},
        {"German device", nullptr, "", "de-DE", "de", "DE"},
        {"Traditional Chinese device", nullptr, "", "zh_Hant_TW", "zh", "ZH"},
        {"Norwegian device", nullptr, "", "nb-NO", "nb", "NB"},
        {"device language of no entry", nullptr, "", "eo", "en_us", "EN"},
        {"empty saved code counts as none", "", "", "fr-CA", "fr", "FR"},
        {"a saved code that is no text counts as none", 7, "", "it", "it", "IT"},
        // A saved code: the device is not asked.
        {"saved AR without entry is Arabic", "AR", "", "de", "ar", "AR"},
        {"saved AR with the es_ar entry stays Argentine Spanish", "AR", "es_ar", "de", "es_ar", "AR"},
        {"saved EN without entry is en_uk", "EN", "", "de", "en_uk", "EN"},
        {"saved EN with the en_us entry stays en_us", "EN", "en_us", "de", "en_us", "EN"},
        {"saved entry that disagrees with the code is ignored", "EN", "fr", "de", "en_uk", "EN"},
        {"saved entry of no entry is ignored", "AR", "xx", "de", "ar", "AR"},
        {"saved MX", "MX", "", "en", "es_mx", "MX"},
        {"saved BR", "BR", "", "en", "br", "BR"},
        {"saved code in lower case", "fr", "", "en", "fr", "FR"},
        {"saved code longer than two letters", "sv-SE", "", "en", "sv", "SV"},
        {"saved code of no entry", "ZZ", "", "de", "en_us", "EN"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::storage::setDataDir(base_ / ("case" + std::to_string(n++)));
        restart();
        if (!c.loc.is_null()) {
            auto so = rt::SharedObject::getLocal("localization");
            so->data()["loc"] = c.loc;
            if (*c.entry) so->data()["locEntry"] = c.entry;
            ASSERT_TRUE(so->flush());
            restart();
        }
        ASSERT_TRUE(rt::device::setLanguage(c.device));
        TestCatalogue loc;
        ASSERT_NE(loc.langNow(), nullptr);
        EXPECT_EQ(loc.langNow()->iconLabel, c.chosen);
        EXPECT_EQ(savedOnDisk(), c.savedLoc);
        EXPECT_EQ(store()["locEntry"], c.chosen);
    }
}

// A first run on a device whose language no entry has, then restarts: the language never flips.
TEST_F(LocTest, RestartKeepsTheChosenEntry) {
    rt::device::setLanguage("eo");
    {
        TestCatalogue loc;
        EXPECT_EQ(loc.langNow()->iconLabel, "en_us");
    }
    restart();
    {
        TestCatalogue loc;
        EXPECT_EQ(loc.langNow()->iconLabel, "en_us");
        loc.choose("es_ar");
        EXPECT_EQ(loc.getTxt(game::LocalizationGAMETITLE::IDS_TR_PLAY), "Jugar");
    }
    restart();
    TestCatalogue loc;
    EXPECT_EQ(loc.langNow()->iconLabel, "es_ar");
    EXPECT_EQ(savedOnDisk(), "AR");
}

// The publisher's catalogue reads the same saved choice, and switches only when it makes a new one.
TEST_F(LocTest, PublisherCatalogueFollowsTheGameAtItsNextChoice) {
    rt::device::setLanguage("de");
    TestCatalogue game;
    auto& vob = game::LocVOBRELIX::INS();
    EXPECT_EQ(vob->langNow()->iconLabel, "de");
    auto caption = field(0, 0, 300, 40, 16);
    vob->locText(*caption, game::LocVOBRELIX::IDS_TR_MORE_GAMES, 1, true, game::LocalizationBase::CASE_UP);
    EXPECT_EQ(caption->text(), "MEHR SPIELE");

    game.choose("es_ar");
    EXPECT_EQ(caption->text(), "MEHR SPIELE");  // not until the list is shown again
    vob->loadCookiesOrUseOSlangOrSetDefault();
    EXPECT_EQ(vob->langNow()->iconLabel, "es_ar");
    EXPECT_EQ(caption->text(), "MÁS JUEGOS");

    game.choose("en_uk");
    vob->loadCookiesOrUseOSlangOrSetDefault();
    EXPECT_EQ(caption->text(), "MORE GAMES");
    EXPECT_EQ(vob->getTxt(game::LocVOBRELIX::IDS_TR_MORE_GAMES), "more games");
}

TEST_F(LocTest, ChoiceWithoutEntriesDoesNothing) {
    struct Empty : game::LocalizationVob {};
    Empty e;
    e.loadCookiesOrUseOSlangOrSetDefault();
    EXPECT_EQ(e.langNow(), nullptr);
    EXPECT_TRUE(log_.contains("no language entry registered"));
}

}  // namespace
}  // namespace loctest
