/*
 * Tests for turning identify dumps into 256-word blocks. A dump is either text (hex words with `#`
 * comments and any whitespace) or a raw 512-byte block read as little-endian words. Each rejected
 * dump must give a message naming the file, the line where there is one, and the cause. The tests
 * also cover a missing file and every dump in the test data. `parse` feeds a string as bytes under
 * the name "c.txt", so every expected message begins with that name.
 */
#include "pc/ata/identify_dump.h"
#include "support/identify_words.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace quorbel::pc {
namespace {

Result<IdentifyBlock> parse(const std::string& text)
{
    return parse_identify_dump(std::as_bytes(std::span(text.data(), text.size())), "c.txt");
}

// Writes `count` copies of `word`, ending every `per_line`-th copy with a newline and the others
// with a space. For example, 255 words at 3 per line make 85 lines.
std::string words_text(int count, const char* word = "0a1f", int per_line = 8)
{
    std::string text;
    for (int index = 0; index < count; ++index)
        text += std::string(word) + ((index + 1) % per_line == 0 ? "\n" : " ");
    return text;
}

TEST(IdentifyDump, TextLayoutWithAnyWhitespaceAndComments)
{
    // The 255 mixed-case words plus the 0078 after the comment line make exactly 256.
    std::string text = "# identify of drive C\n" + words_text(255, "AbCd", 3) + "\t\r\n  # last one:\n0078 # end\n";
    auto words = parse(text);
    ASSERT_TRUE(words) << words.error().message;
    EXPECT_EQ((*words)[0], 0xABCD);
    EXPECT_EQ((*words)[254], 0xABCD);
    EXPECT_EQ((*words)[255], 0x0078);
}

TEST(IdentifyDump, RawBlockIsLittleEndianWords)
{
    std::string raw(512, '\0');
    // The low byte comes first, so bytes 7a 42 read as 0x427A, and byte 511 is the high byte of
    // word 255.
    raw[0] = '\x7a';
    raw[1] = '\x42';
    raw[511] = '\x78';
    auto words = parse(raw);
    ASSERT_TRUE(words) << words.error().message;
    EXPECT_EQ((*words)[0], 0x427A);
    EXPECT_EQ((*words)[255], 0x7800);
}

TEST(IdentifyDump, TheTestsRawBlockReadsBackWordForWord)
{
    // The raw dumps that other tests write with test::raw_block are what the parser reads.
    auto disk = quorbel::test::disk_words(1024, 16, 63, "RAW BLOCK MODEL");
    // A nonzero last word checks that the final two bytes are read too.
    disk[255] = 0xA5C3;
    auto words = parse(quorbel::test::raw_block(disk));
    ASSERT_TRUE(words) << words.error().message;
    EXPECT_EQ(*words, disk);
}

TEST(IdentifyDump, BadDumpsNameFileLineAndCause)
{
    const std::pair<std::string, std::string> cases[] = {
        { "", "c.txt: empty file" },
        { "# nothing here\n\n", "c.txt: no identify words (expected 256 hex words or a 512-byte block)" },
        { words_text(255), "c.txt: 255 words, expected 256" },
        { words_text(257), "c.txt:33: more than 256 words" },
        { words_text(8) + "0000 zz12 0000\n", "c.txt:2: bad hex word 'zz12'" },
        { words_text(16) + "\n\n12345\n", "c.txt:5: bad hex word '12345' (four hex digits expected)" },
        { "0x12 " + words_text(255), "c.txt:1: bad hex word '0x12'" },
        { words_text(3) + "abc\n", "c.txt:1: bad hex word 'abc' (four hex digits expected)" },
        { std::string(511, '\x01'), "c.txt: 511 bytes of binary data, expected a raw block of 512 bytes or 256 hex words" },
        { std::string(513, '\0'), "c.txt: 513 bytes of binary data, expected a raw block of 512 bytes or 256 hex words" },
        // Plain text of 512 bytes is a text dump, not a raw block.
        { words_text(102) + "000", "c.txt:13: bad hex word '000' (four hex digits expected)" },
    };
    for (auto& [text, message] : cases) {
        auto words = parse(text);
        ASSERT_FALSE(words) << message;
        EXPECT_EQ(words.error().message, message);
    }
}

TEST(IdentifyDump, LongOrBinaryTokensAreShownShortAndPrintable)
{
    // The token's non-printable bytes and its quote are escaped as \xNN, and it is cut off with
    // "..." after a few characters.
    auto words = parse(words_text(8) + "\xC3\xA9'" + std::string(40, 'A') + "\n");
    ASSERT_FALSE(words);
    EXPECT_EQ(words.error().message, "c.txt:2: bad hex word '\\xC3\\xA9\\x27AAAAAAAAAAAAA...' (four hex digits expected)");
}

TEST(IdentifyDump, MissingFileNamesTheFile)
{
    auto words = read_identify_dump("/nonexistent/c.txt");
    ASSERT_FALSE(words);
    EXPECT_EQ(words.error().message, "/nonexistent/c.txt: No such file or directory");
    EXPECT_EQ(words.error().errno_value, ENOENT);
}

TEST(IdentifyDump, EveryDumpInTheTestDataParses)
{
    for (const char* name : { "wdc-ac22100h", "plextor-px-116a", "lexar-ata-flash-card", "seagate-st3160023as",
             "samsung-870-qvo-4tb", "synth-seagate-st1144a" }) {
        auto words = read_identify_dump(std::string(QUORBEL_SOURCE_DIR "/tests/data/identify/") + name + ".txt");
        EXPECT_TRUE(words) << (words ? "" : words.error().message);
    }
}

}
}
