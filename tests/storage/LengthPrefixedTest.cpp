// Length-prefixed UTF-8 texts, in buffers and in files.
#include "runtime/storage/LengthPrefixed.h"
#include "tests/storage/StorageFixture.h"

namespace rt::storage::test {
namespace {

using LengthPrefixedTest = StorageTest;

// A text of exactly n bytes that includes multi-byte characters when there is room.
std::string textOfBytes(std::size_t n) {
    std::string s = n >= 6 ? "ä🦷" : "";  // 2 + 4 bytes
    // Pads with one-byte letters, so no character is ever cut: 256 gives 6 bytes of multi-byte
    // text and 250 times "a", while 1 gives just "a".
    s.resize(n, 'a');
    return s;
}

TEST_F(LengthPrefixedTest, FilesRoundTripUpToTheLimit) {
    // 255 and 256 lie on either side of the point where the high length byte becomes non-zero; the
    // last value is the longest text allowed.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{255}, std::size_t{256}, kMaxUTFBytes}) {
        SCOPED_TRACE(n);
        const std::string text = textOfBytes(n);
        ASSERT_EQ(text.size(), n);
        ASSERT_TRUE(writeUTFFile(Folder::App, "t.txt", text));
        const std::string raw = readRaw(data_ / "app" / "t.txt");
        ASSERT_EQ(raw.size(), n + 2);
        // The length is stored high byte first: 256 gives 1, 0 and 255 gives 0, 255. Without the
        // cast a signed char would turn 255 into -1 and the comparison would fail.
        EXPECT_EQ(static_cast<unsigned char>(raw[0]), n >> 8);
        EXPECT_EQ(static_cast<unsigned char>(raw[1]), n & 0xFF);
        EXPECT_EQ(raw.substr(2), text);
        EXPECT_EQ(readUTFFile(Folder::App, "t.txt"), text);
    }
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(LengthPrefixedTest, TooLongTextIsRefusedAndTheFileUntouched) {
    ASSERT_TRUE(writeUTFFile(Folder::App, "t.txt", "old"));
    const std::string tooLong = textOfBytes(kMaxUTFBytes + 1);
    EXPECT_FALSE(writeUTFFile(Folder::App, "t.txt", tooLong));
    // The length is checked before anything is created, so a refused write to a new name leaves no
    // file, not even an empty one.
    EXPECT_FALSE(writeUTFFile(Folder::App, "new.txt", tooLong));
    EXPECT_TRUE(log_.contains("[File] "));
    EXPECT_EQ(readUTFFile(Folder::App, "t.txt"), "old");
    EXPECT_FALSE(exists(Folder::App, "new.txt"));

    // The 7 stands for content that is already there. A refused append must add neither the two
    // length bytes nor part of the text.
    std::vector<std::uint8_t> buffer = {7};
    EXPECT_FALSE(appendUTF(buffer, tooLong));
    EXPECT_EQ(buffer, std::vector<std::uint8_t>{7});
}

TEST_F(LengthPrefixedTest, ShortFilesReadAsNothingAndExtraBytesAreIgnored) {
    // The sizes are passed explicitly because a literal with a zero byte would otherwise end
    // there. In the third case the length says 5 and only 4 bytes follow.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {std::string(), std::nullopt},                        // no length
        {std::string("\0", 1), std::nullopt},                 // half a length
        {std::string("\0\5abcd", 6), std::nullopt},           // one byte short
        {std::string("\1\0", 2) + "abc", std::nullopt},       // 256 declared, 3 there
        {std::string("\0\0", 2), std::string()},              // the empty text
        {std::string("\0\2hi", 4), std::string("hi")},        // exact
        {std::string("\0\2hi\0\3xyz", 9), std::string("hi")}, // the rest is ignored
    };
    for (const auto& [content, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(content));
        writeRaw(data_ / "app" / "f", content);
        log_.clear();
        EXPECT_EQ(readUTFFile(Folder::App, "f"), expected);
        // A line is logged exactly when nothing could be read. The empty text is a success and
        // stays silent, which keeps it apart from a failure.
        EXPECT_EQ(log_.contains("[File] "), !expected.has_value());
        EXPECT_EQ(readRaw(data_ / "app" / "f"), content);  // reading never changes the file
    }
    log_.clear();
    EXPECT_EQ(readUTFFile(Folder::App, "missing"), std::nullopt);
    // The folder rules hold for this reader too: a path that climbs out gives nothing.
    EXPECT_EQ(readUTFFile(Folder::App, "../outside/victim"), std::nullopt);
    EXPECT_TRUE(log_.contains("[File] "));
}

TEST_F(LengthPrefixedTest, SeveralTextsInOneBuffer) {
    const std::vector<std::string> texts = {"key", "", "Zahnbürste", textOfBytes(kMaxUTFBytes), "end"};
    std::vector<std::uint8_t> buffer;
    for (const auto& t : texts) ASSERT_TRUE(appendUTF(buffer, t));
    ASSERT_TRUE(writeBytes(Folder::Documents, "many.dat", buffer));

    const auto bytes = readBytes(Folder::Documents, "many.dat");
    ASSERT_TRUE(bytes);
    std::size_t offset = 0;
    // Each read moves the offset past the length and the text: "key" takes it from 0 to 5, the
    // empty text from 5 to 7.
    for (const auto& t : texts) EXPECT_EQ(readUTF(*bytes, offset), t);
    EXPECT_EQ(offset, bytes->size());

    EXPECT_EQ(readUTF(*bytes, offset), std::nullopt);  // nothing left
    // An offset beyond the end must be refused before any subtraction, since size minus offset
    // would wrap to a huge unsigned number.
    std::size_t past = bytes->size() + 5;
    EXPECT_EQ(readUTF(*bytes, past), std::nullopt);
    EXPECT_EQ(past, bytes->size() + 5);

    // A cut buffer fails at the cut text and leaves the offset there.
    std::vector<std::uint8_t> cut(bytes->begin(), bytes->begin() + 2 + 3 + 2 + 2 + 5);
    // The cut buffer has 14 bytes: 5 for "key", 2 for the empty text, then the length of
    // "Zahnbürste" and 5 of its 11 bytes.
    offset = 0;
    EXPECT_EQ(readUTF(cut, offset), "key");
    EXPECT_EQ(readUTF(cut, offset), "");
    const std::size_t before = offset;
    EXPECT_EQ(readUTF(cut, offset), std::nullopt);
    // Still 7: a failed read does not consume even the length it could read.
    EXPECT_EQ(offset, before);
}

}  // namespace
}  // namespace rt::storage::test
