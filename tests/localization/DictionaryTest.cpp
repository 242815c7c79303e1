// The data file parser and the dictionary lookups with the English reserve.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "LocFixture.h"
#include "game/localization/LanguageFile.h"
#include "game/localization/LocalizationDictionary.h"

namespace loctest {
namespace {

// Feeds short handwritten file texts to the parser and checks the resulting table, the lookups on
// it and the lines logged on the way. Dic opens the members that the tests call or set directly.
// entry() and entryCount() show the bare table, where an empty text differs from no entry, while
// getTxt() goes on to the reserve when its own text is missing or empty. Several tests compare
// whole log lines, so rewording a message in the dictionary means changing it here too. Where only
// a lookup's or a report's lines count, the capture starts after the parsing.
struct Dic : game::LocalizationDictionary {
    using LocalizationDictionary::_generateConstByTrace;
    using LocalizationDictionary::checkForError;
    using LocalizationDictionary::parseAndFillDic;
    using LocalizationDictionary::reserveDictionaryFromText;
};

// A file with content but without this line is still parsed whole, yet the parser reports it. A
// case that expects no report therefore ends in it; the empty file is the exception.
const std::string kClose = "// end of document DO NOT REMOVE THAT LINE\r\n";

// n must not be negative: the cast would turn it into a huge size and reserve would throw.
std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
// n words of five characters with their spaces.
std::string words(int n) { return repeat("word ", n); }

TEST(LocalizationParser, Cases) {
    struct Case {
        const char* name;
        std::string file;
        // No entry and an empty text are different results: for the first entry() returns null,
        // for the second a pointer to "".
        std::map<std::string, std::optional<std::string>> expect;  // nullopt: no entry
        std::size_t entries;
        const char* logged = nullptr;  // a fragment of a debug line the parse must write
    };
    // The shortest line that makes an entry has five characters with its CR: "AB=c" and CR are
    // five, "A=b" and CR four. The Cyrillic line is six bytes but only four characters, so it is
    // skipped too. For the cap, words(2000) is 2000 * 5 = 10,000 characters and must come back as
    // words(200), exactly 1000. The 1500 Cyrillic letters take 3000 bytes and keep 1000 letters in
    // 2000 bytes, so a cut by bytes would fail.
    const std::vector<Case> cases = {
        {"byte-order mark before the first key", "\xEF\xBB\xBFIDS_TR_PLAY=Play\r\n" + kClose,
         {{"IDS_TR_PLAY", "Play"}}, 1},
        {"five characters with the CR make an entry", "AB=c\r\n" + kClose, {{"AB", "c"}}, 1},
        {"four characters with the CR are skipped", "A=b\r\n" + kClose, {{"A", std::nullopt}}, 0},
        {"characters are counted as code points", "\xD0\x96=\xD0\xB6\r\n" + kClose, {{"\xD0\x96", std::nullopt}}, 0},
        {"empty lines are skipped", "\r\n\r\nAB=cd\r\n\r\n" + kClose, {{"AB", "cd"}}, 1},
        {"a second '=' belongs to the text", "KEY=a=b\r\n" + kClose, {{"KEY", "a=b"}}, 1},
        {"a line starting with a space is skipped", " KEY=a=b\r\n" + kClose, {{" KEY", std::nullopt}}, 0},
        {"a line starting with '/' is skipped", "/KEY=a=b\r\n" + kClose, {{"/KEY", std::nullopt}}, 0},
        {"the key is taken unchanged, a space included", "IDS_TR_COOKING GAMES=Cooking games\r\n" + kClose,
         {{"IDS_TR_COOKING GAMES", "Cooking games"}, {"IDS_TR_COOKING_GAMES", std::nullopt}}, 1},
        {"a backslash is a line break", "KEY=one\\two\r\nTWO=a\\\\b\r\n" + kClose,
         {{"KEY", "one\ntwo"}, {"TWO", "a\n\nb"}}, 2},
        {"an empty text is stored", "KEY=\r\n" + kClose, {{"KEY", ""}}, 1},
        {"spaces at either end stay", "KEY= padded \r\nNBSP=a\xC2\xA0" "b\r\n" + kClose,
         {{"KEY", " padded "}, {"NBSP", "a\xC2\xA0" "b"}}, 2},
        {"of two lines with one key the later wins", "IDS_TR_NEW=Uusi\r\nIDS_TR_NEW=Uutta\r\n" + kClose,
         {{"IDS_TR_NEW", "Uutta"}}, 1},
        {"bare LF line ends keep the last letter", "IDS_TR_PLAY=Play\nIDS_TR_NEXT=Next\n" + kClose,
         {{"IDS_TR_PLAY", "Play"}, {"IDS_TR_NEXT", "Next"}}, 2, "LF only"},
        {"a last line without any line end keeps its last letter", "IDS_TR_PLAY=Play\r\nIDS_TR_NEXT=Next",
         {{"IDS_TR_PLAY", "Play"}, {"IDS_TR_NEXT", "Next"}}, 2, "closing line"},
        {"a file without its closing line is read whole", "IDS_TR_PLAY=Play\r\nIDS_TR_NEXT=Next\r\n",
         {{"IDS_TR_PLAY", "Play"}, {"IDS_TR_NEXT", "Next"}}, 2, "closing line"},
        {"a line without '=' is skipped with its number", "IDS_TR_PLAY=Play\r\nNO_SIGN_HERE\r\n" + kClose,
         {{"IDS_TR_PLAY", "Play"}, {"NO_SIGN_HERE", std::nullopt}}, 1, "sign '=' not exist in line:2"},
        {"an unknown key is kept", "IDS_TR_NOT_A_KEY=x y\r\n" + kClose, {{"IDS_TR_NOT_A_KEY", "x y"}}, 1},
        {"an empty file gives an empty table", "", {{"IDS_TR_PLAY", std::nullopt}}, 0},
        {"a text of 10,000 characters is cut to 1000", "LONG=" + words(2000) + "\r\n" + kClose,
         {{"LONG", words(200)}}, 1, "the text of LONG is 10000 characters long; cut to 1000"},
        {"a text of a million characters is cut to 1000", "HUGE=" + words(200000) + "\r\n" + kClose,
         {{"HUGE", words(200)}}, 1, "the text of HUGE is 1000000 characters long; cut to 1000"},
        {"the cut counts characters, not bytes", "RU=" + repeat("\xD0\x96", 1500) + "\r\n" + kClose,
         {{"RU", repeat("\xD0\x96", 1000)}}, 1, "the text of RU is 1500 characters long; cut to 1000"},
        {"a text of 1000 characters is kept whole", "FULL=" + words(200) + "\r\n" + kClose,
         {{"FULL", words(200)}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::LogCapture log;
        Dic d;
        d.parseAndFillDic(c.file, "test");
        // The count catches entries the case does not name, such as a skipped line stored under
        // another key.
        EXPECT_EQ(d.entryCount(), c.entries);
        for (const auto& [key, text] : c.expect) {
            const std::string* got = d.entry(key);
            if (!text) {
                EXPECT_EQ(got, nullptr) << key;
            } else {
                // Stops before the null pointer is read. It also ends the whole test, so the cases
                // after this one do not run.
                ASSERT_NE(got, nullptr) << key;
                EXPECT_EQ(*got, *text) << key;
            }
        }
        // One key read alone from the file gives what the whole file gives.
        for (const auto& [key, text] : c.expect) EXPECT_EQ(Dic::textIn(c.file, key, "test"), text.value_or("")) << key;
        // A case without a fragment is checked only for these two reports; other lines in its log
        // do not fail it.
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        } else {
            EXPECT_FALSE(log.contains("closing line")) << "a well-formed file is not reported";
            EXPECT_FALSE(log.contains("cut to")) << "a text within the cap is not reported";
        }
    }
}

// The first file has two keys and the second one, so a parse that only added to the table would
// leave two entries and still find IDS_TR_NEXT.
TEST(LocalizationParser, NewParseLeavesNothingOfTheOldFile) {
    Dic d;
    d.parseAndFillDic("IDS_TR_PLAY=Play\r\nIDS_TR_NEXT=Next\r\n" + kClose);
    d.parseAndFillDic("IDS_TR_PLAY=Jouer\r\n" + kClose);
    EXPECT_EQ(d.entryCount(), 1u);
    EXPECT_EQ(d.entry("IDS_TR_NEXT"), nullptr);
    EXPECT_EQ(*d.entry("IDS_TR_PLAY"), "Jouer");
}

TEST(LocalizationParser, ConstantTraceIsOneParseOnly) {
    rt::LogCapture log;
    Dic d;
    // Set before the parse, which writes a constant declaration for the key it reads and then
    // clears the flag itself.
    d._generateConstByTrace = true;
    d.parseAndFillDic("IDS_TR_PLAY=Play\r\n" + kClose);
    EXPECT_TRUE(log.contains("static constexpr const char* IDS_TR_PLAY = \"IDS_TR_PLAY\";"));
    EXPECT_FALSE(d._generateConstByTrace);
    // Without this the first parse's declaration would still be in the log and fail the last
    // check.
    log.clear();
    d.parseAndFillDic("IDS_TR_NEXT=Next\r\n" + kClose);
    EXPECT_FALSE(log.contains("static constexpr"));
}

// getTxt: the table's non-empty text, else the reserve's, else the empty text; one line per
// dictionary asked.
TEST(LocalizationDictionary, LookupWithReserve) {
    struct Case {
        const char* name;
        bool withReserve;
        const char* key;
        const char* expected;
        // Counts the dictionaries that had no usable text: 0 when the own table answers, 1 when
        // the reserve had to or there is none, 2 when both were asked in vain.
        int absentLines;
    };
    const Case cases[] = {
        {"own text", true, "IDS_TR_PLAY", "Jouer", 0},
        {"empty text answers the reserve", true, "IDS_TR_EMPTY", "Empty", 1},
        {"missing key answers the reserve", true, "IDS_TR_NOT_NOW", "Not now", 1},
        {"missing in both: empty, two lines", true, "IDS_TR_NOWHERE", "", 2},
        {"no reserve: empty text", false, "IDS_TR_EMPTY", "", 1},
        {"no reserve: missing", false, "IDS_TR_NOWHERE", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dic d;
        // IDS_TR_NOT_NO is one letter short of the IDS_TR_NOT_NOW looked up, so a lookup that
        // accepted a partial key would answer "Ikke nu" instead of the reserve's "Not now".
        d.parseAndFillDic("IDS_TR_PLAY=Jouer\r\nIDS_TR_EMPTY=\r\nIDS_TR_NOT_NO=Ikke nu\r\n" + kClose);
        if (c.withReserve)
            d.reserveDictionaryFromText("IDS_TR_PLAY=Play\r\nIDS_TR_EMPTY=Empty\r\nIDS_TR_NOT_NOW=Not now\r\n" + kClose);
        // Started after both parses, so that it holds only what getTxt writes.
        rt::LogCapture log;
        EXPECT_EQ(d.getTxt(c.key), c.expected);
        int absent = 0;
        for (const auto& l : log.lines())
            if (l == std::string("[!!!LOCALISATION ERROR!!!] ::getTxt text is absent: ") + c.key) ++absent;
        EXPECT_EQ(absent, c.absentLines);
        // The total equals the absent lines, so the lookup may log nothing else.
        EXPECT_EQ(int(log.lines().size()), c.absentLines);
    }
}

TEST(LocalizationDictionary, ReserveIsMadeOnceAndParsedAgain) {
    Dic d;
    d.reserveDictionaryFromText("IDS_TR_PLAY=Play\r\n" + kClose);
    const auto* first = d.reserve();
    d.reserveDictionaryFromText("IDS_TR_NEXT=Next\r\n" + kClose);
    // The reserve object is kept and refilled, so a pointer taken earlier stays valid. Its old
    // texts are gone: IDS_TR_PLAY now finds nothing in either dictionary.
    EXPECT_EQ(d.reserve(), first);
    EXPECT_EQ(d.getTxt("IDS_TR_NEXT"), "Next");
    EXPECT_EQ(d.getTxt("IDS_TR_PLAY"), "");
}

TEST(LocalizationDictionary, ConsistencyReport) {
    Dic d;
    d.parseAndFillDic("IDS_TR_PLAY=Play\r\nIDS_TR_EMPTY=\r\nIDS_TR_EXTRA=x y\r\n" + kClose);
    rt::LogCapture log;
    // IDS_TR_PLAY is listed twice to cause the duplicate report, and IDS_TR_EXTRA is left out so
    // that its text counts as useless.
    d.checkForError({"IDS_TR_PLAY", "IDS_TR_EMPTY", "IDS_TR_GONE", "IDS_TR_PLAY"});
    // The order is part of the check: duplicates, keys without an entry, keys with an empty text,
    // then texts without a key. IDS_TR_GONE is reported before IDS_TR_EMPTY although it is listed
    // after it.
    const std::vector<std::string> expected = {
        "[!!!LOCALISATION ERROR!!!] same constant value: IDS_TR_PLAY IDS_TR_PLAY",
        "[!!!LOCALISATION ERROR!!!] text absent for constant: IDS_TR_GONE",
        "[!!!LOCALISATION ERROR!!!] text absent for constant: IDS_TR_EMPTY",
        "[!!!LOCALISATION ERROR!!!] useless text: IDS_TR_EXTRA",
    };
    EXPECT_EQ(log.lines(), expected);
}

TEST(LanguageFile, DecodeDropsTheMarkAndRepairsBadBytes) {
    const std::string withMark = "\xEF\xBB\xBFKEY=caf\xC3\xA9";
    EXPECT_EQ(game::langfile::decode({reinterpret_cast<const std::uint8_t*>(withMark.data()), withMark.size()}),
              "KEY=caf\xC3\xA9");
    // The byte FF never occurs in valid UTF-8. The literal is split because b is a hex digit, and
    // "\xFFb" would be read as a single escape.
    const std::string bad = "KEY=a\xFF" "b";
    rt::LogCapture log;
    // The bad byte becomes U+FFFD, which is EF BF BD in UTF-8, and the "b" after it survives.
    EXPECT_EQ(game::langfile::decode({reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size()}),
              "KEY=a\xEF\xBF\xBD" "b");
    EXPECT_TRUE(log.contains("invalid UTF-8"));
}

TEST_F(LocTest, MissingDataFileReadsAsEmptyAndIsLogged) {
    game::langfile::setDataFolder(base_ / "nowhere");
    // A missing file gives an empty text instead of an exception. Parsed, that makes an empty
    // table, and lookups then fall to the reserve.
    EXPECT_EQ(game::langfile::read("LocalizationGAMETITLE_EN"), "");
    EXPECT_TRUE(log_.contains("language data file missing"));
}

}  // namespace
}  // namespace loctest
