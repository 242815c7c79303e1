// The two catalogues: every data file with its full key set, construction, the shared instance and
// its language, label clips by key name, and data folders with missing or odd files.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "LocFixture.h"
#include "game/localization/LanguageEntries.h"
#include "game/localization/LocalizationDictionary.h"

namespace loctest {
namespace {

using game::LocalizationGAMETITLE;
using game::LocVOBRELIX;

// Checks the two catalogues first against the data files they ship with, then as live objects
// built on the LocTest fixture. The file check parses each language's text through Dic, which
// makes the parser callable from a test, and compares the keys found with the catalogue's own
// list. The other tests save a language, build a catalogue or fetch the shared instance, switch
// language and read back texts, fields and log lines. The saved choice and the data folder must be
// set before a catalogue is made, because construction already picks and loads a language.
struct Dic : game::LocalizationDictionary {
    using LocalizationDictionary::parseAndFillDic;
};

TEST_F(LocTest, EveryDataFileHasTheFullKeySet) {
    struct Family {
        const char* prefix;
        // A reference, not a copy: the key list has to outlive this table.
        const std::vector<std::string>& keys;
        const char* firstKey;
    };
    const Family families[] = {{LocalizationGAMETITLE::DATA_PREFIX, LocalizationGAMETITLE::keys(), "IDS_TR_PLAY"},
                               {LocVOBRELIX::DATA_PREFIX, LocVOBRELIX::keys(), "IDS_TR_MORE_GAMES"}};
    EXPECT_EQ(LocalizationGAMETITLE::keys().size(), 169u);
    // The same size as a set proves that no key is listed twice, since a duplicate would make the
    // set smaller than 169.
    EXPECT_EQ(std::set<std::string>(LocalizationGAMETITLE::keys().begin(), LocalizationGAMETITLE::keys().end()).size(),
              169u);
    for (const Family& fam : families) {
        const std::set<std::string> expected(fam.keys.begin(), fam.keys.end());
        for (const game::LanguageEntry& e : game::kLanguageEntries) {
            const std::string name = std::string(fam.prefix) + e.suffix;
            SCOPED_TRACE(name);
            const fs::path path = game::langfile::dataFolder() / (name + ".txt");
            // Binary mode keeps the byte-order mark and the CR LF line ends as they are on disk,
            // and both are checked below.
            std::ifstream in(path, std::ios::binary);
            const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // A file that cannot be opened also reads as empty. The test stops here because size()
            // - 44 would wrap around on an empty string and substr would throw.
            ASSERT_FALSE(raw.empty());
            // With a start position of 0, rfind can match only at the very beginning, so 0 means
            // the file starts with this text.
            EXPECT_EQ(raw.rfind("\xEF\xBB\xBF" + std::string(fam.firstKey) + "=", 0), 0u) << "mark, then the first key";
            // 44 is the 42 characters of the closing line plus CR and LF, so nothing may follow
            // that line. The number has to change with the length of CLOSING_LINE.
            EXPECT_EQ(raw.substr(raw.size() - 44), std::string(game::LocalizationDictionary::CLOSING_LINE) + "\r\n");
            rt::LogCapture log;
            Dic d;
            d.parseAndFillDic(game::langfile::read(name), name);
            // front() is evaluated only when the check fails, that is, when there is a line to
            // show.
            EXPECT_TRUE(log.lines().empty()) << log.lines().front();
            const std::vector<std::string> got = d.entryKeys();
            // Compared as sets, so a missing key and an extra one both fail while the order in the
            // file is free.
            EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected);
            for (const std::string& k : got) EXPECT_FALSE(d.entry(k)->empty()) << k;
        }
    }
}

TEST_F(LocTest, PublisherEnglishUkTexts) {
    // Two entries share the code EN, en_us and en_uk; the second argument names the one wanted. It
    // is saved before INS() so that the instance starts in it.
    save("EN", "en_uk");
    auto& vob = LocVOBRELIX::INS();
    EXPECT_EQ(vob->getTxt(LocVOBRELIX::IDS_TR_MORE_GAMES), "more games");
    EXPECT_EQ(vob->getTxt(LocVOBRELIX::IDS_TR_NEW), "New");
    EXPECT_EQ(vob->getTxt(LocVOBRELIX::IDS_TR_INSTALL), "Install");
}

TEST_F(LocTest, ConstructionOrderAndEntries) {
    LocalizationGAMETITLE loc;
    std::vector<std::string> marks;
    // The second prefix ends in " v" so that the other catalogue's "[LocalizationVob v1.73]" line
    // is not picked up.
    for (const auto& l : log_.lines())
        if (l.rfind("Localization", 0) == 0 || l.rfind("[Localization v", 0) == 0) marks.push_back(l);
    // Compared whole and in order: a step that is skipped, repeated or moved fails, and so does a
    // changed version text.
    const std::vector<std::string> expected = {
        "Localization super", "[Localization v1.73]", "Localization embed source",
        "Localization loadCookiesOrUseOSlangOrSetDefault", "Localization after loadCookiesOrUseOSlangOrSetDefault"};
    EXPECT_EQ(marks, expected);
    // An ASSERT, because the fixed index 18 below needs the full list.
    ASSERT_EQ(loc.languages().size(), 27u);
    EXPECT_EQ(loc.languages().front()->iconLabel, "en_us");
    EXPECT_EQ(loc.languages()[18]->iconLabel, "ar");
    EXPECT_EQ(loc.languages()[18]->longName, "العربية");
    EXPECT_EQ(loc.languages().back()->shortCode, "CS");
    // The std::string on one side makes this compare characters; two const char* would be compared
    // as pointers.
    EXPECT_EQ(LocalizationGAMETITLE::IDS_TR_PLAY, std::string("IDS_TR_PLAY"));
    EXPECT_EQ(LocalizationGAMETITLE::IDS_TR_WALLPAPER_SUCESSFULLY_SET, std::string("IDS_TR_WALLPAPER_SUCESSFULLY_SET"));
    EXPECT_EQ(LocalizationGAMETITLE::keys()[0], "IDS_TR_GAMENAME");
    EXPECT_EQ(LocalizationGAMETITLE::keys()[104], "IDS_TR_TIVORA_HOUSE_CRAFT_1");
    // With 169 keys the last index is 168, so this is the last but one, just before the language's
    // own name.
    EXPECT_EQ(LocalizationGAMETITLE::keys()[167], "IDS_TR_NETWORK_CONNECTION_FAILED");
    EXPECT_EQ(LocalizationGAMETITLE::keys().back(), "IDS_TR_LANGUAGE_NAME") << "each file's own name, for the picker";
}

// The root's catalogue switches in the picker, and the shared instance (the dialogs') follows it.
TEST_F(LocTest, SharedInstanceFollowsTheRootCatalogue) {
    auto root = std::make_shared<TestCatalogue>();
    const auto& shared = LocalizationGAMETITLE::instance();
    EXPECT_EQ(shared.get(), LocalizationGAMETITLE::INS().get());
    EXPECT_EQ(shared.get(), LocalizationGAMETITLE::instance().get());
    EXPECT_NE(static_cast<LocalizationGAMETITLE*>(root.get()), shared.get());

    auto loading = field(0, 0, 400, 50, 24);
    auto exitText = field(0, 0, 400, 50, 24);
    root->locText(*loading, LocalizationGAMETITLE::IDS_TR_LOADING, 1, true, game::LocalizationBase::CASE_UP);
    shared->locText(*exitText, LocalizationGAMETITLE::IDS_TR_EXIT_THE_GAME, 1, true,
                    game::LocalizationBase::CASE_UP_FIRST);
    EXPECT_EQ(loading->text(), "LOADING...");

    const std::string englishExit = exitText->text();
    // Only root is told to switch. The shared instance's language and the field it wrote must
    // change without a call on it.
    root->choose("fr");
    EXPECT_EQ(loading->text(), "CHARGEMENT...");
    EXPECT_EQ(shared->langNow()->iconLabel, "fr");
    EXPECT_NE(exitText->text(), englishExit);
    // The expected text is built from the shared instance's own French text and the case rule, so
    // rewording the French file does not break the test. The check above rules out that the text
    // simply stayed English.
    EXPECT_EQ(exitText->text(), game::LocalizationBase::changeCase(shared->getTxt(LocalizationGAMETITLE::IDS_TR_EXIT_THE_GAME),
                                                                    game::LocalizationBase::CASE_UP_FIRST, "FR"));
    EXPECT_EQ(LocalizationGAMETITLE::instance().get(), shared.get());

    // Next start: the shared instance starts in the saved French.
    LocalizationGAMETITLE::resetInstanceForTests();
    restart();
    // The instance is asked for again, because shared was taken before the reset.
    EXPECT_EQ(LocalizationGAMETITLE::instance()->langNow()->iconLabel, "fr");
}

TEST_F(LocTest, SharedInstancesOfBothCataloguesAreMadeOnce) {
    const auto* first = LocVOBRELIX::INS().get();
    EXPECT_EQ(LocVOBRELIX::instance().get(), first);
    EXPECT_EQ(LocVOBRELIX::INS().get(), first);
    int made = 0;
    // The comparison adds 1 for each construction line in the log, so a second construction would
    // show even if the pointers matched.
    for (const auto& l : log_.lines()) made += l == "[LocalizationVob v1.73]";
    EXPECT_EQ(made, 1);
}

// A label clip asks for the constant named like its instance name and writes it in capitals.
TEST_F(LocTest, LabelClipByInstanceName) {
    save("DE");
    TestCatalogue loc;
    auto label = std::make_shared<rt::Sprite>();
    label->setName("IDS_TR_DONE");
    auto txt = field(0, 0, 90, 50, 18, label.get());
    loc.locText(*txt, LocalizationGAMETITLE::constantByName(label->name()), 2, true, game::LocalizationBase::CASE_UP);
    EXPECT_EQ(txt->text(), "FERTIG");
    // locText keeps the field with its key and case rule, so a later switch rewrites it in
    // capitals without another call.
    loc.choose("sv");
    EXPECT_EQ(txt->text(), "KLAR");
    EXPECT_EQ(LocalizationGAMETITLE::constantByName("IDS_TR_NOT_A_KEY"), "");
    EXPECT_TRUE(log_.contains("no text key constant named 'IDS_TR_NOT_A_KEY'"));
}

// A data folder with files missing, with bare LF, without the closing line, with an unknown key and
// an empty text: every lookup still answers, from the English reserve where needed.
TEST_F(LocTest, OddDataFolderNeverBreaksTheCatalogue) {
    const fs::path folder = base_ / "lang";
    // Read before setDataFolder below, while the real English file is still the one found.
    const std::string en = game::langfile::read("LocalizationGAMETITLE_EN");
    ASSERT_FALSE(en.empty());
    writeFile(folder / "LocalizationGAMETITLE_EN.txt", "\xEF\xBB\xBF" + en);
    // The last line has no line end at all. A parser that always dropped one character for the CR
    // would read "Ja" as "J".
    writeFile(folder / "LocalizationGAMETITLE_DE.txt",
              "\xEF\xBB\xBFIDS_TR_PLAY=Spielen\nIDS_TR_NEXT=\nIDS_TR_FANCY_NEW_KEY=Neu\nIDS_TR_YES=Ja");
    game::langfile::setDataFolder(folder);
    save("DE");
    TestCatalogue loc;
    EXPECT_TRUE(log_.contains("language data file missing"));
    EXPECT_TRUE(log_.contains("key not in the catalogue: IDS_TR_FANCY_NEW_KEY"));
    EXPECT_EQ(loc.langNow()->iconLabel, "de");
    EXPECT_EQ(loc.getTxt(LocalizationGAMETITLE::IDS_TR_PLAY), "Spielen");  // bare LF: last letter kept
    EXPECT_EQ(loc.getTxt(LocalizationGAMETITLE::IDS_TR_YES), "Ja");        // no closing line
    EXPECT_EQ(loc.getTxt(LocalizationGAMETITLE::IDS_TR_NEXT), "Next");     // empty: the reserve
    // Nothing of the German table may remain: "Play" comes from the reserve, where a leftover
    // would answer "Spielen".
    loc.choose("ru");                                                      // a missing file
    EXPECT_EQ(loc.getTxt(LocalizationGAMETITLE::IDS_TR_PLAY), "Play");
    auto f = field(0, 0, 300, 40, 16);
    loc.locText(*f, LocalizationGAMETITLE::IDS_TR_NEXT, 1);
    EXPECT_EQ(f->text(), "Next");
}

}  // namespace
}  // namespace loctest
