/*
 * Table-driven tests of the VK1000 text reader and its two byte helpers: each case feeds a file's
 * bytes to ReadVk1000Text and compares the rows it returns with expected rows built by Row, then
 * MapTurkishLetters and TrimRight are checked on raw buffers, including their count and null
 * arguments.
 */
#include "itemora/model/Vk1000Text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace itemora;

// Builds an expected row from column-index and text pairs; columns not named keep PluRow's default
// value, so each case states only the columns its line fills.
PluRow Row(std::initializer_list<std::pair<int, std::string>> columns)
{
    PluRow row;
    for (const auto& [column, text] : columns)
        row[static_cast<std::size_t>(column)] = text;
    return row;
}

TEST(Vk1000Text, LinesBecomeRowsAsTheTableSays)
{
    struct Case {
        const char* what;
        std::string file;
        int priceDecimals;
        PluRows rows;
    };
    const std::string long300 = std::string(300, 'a') + "\n";
    // As the expected rows show, tab fields one to three fill columns 0 to 2, the fourth is the
    // price in column 4 (1250 with two decimals reads 12.50, 5 reads 0.05, and 5 with none stays
    // 5), the fifth fills column 5, the sixth is dropped, and the seventh to ninth fill columns 6,
    // 7 and 10.
    const Case cases[] = {
        {"nine fields", "12\tAPPLE\tRED\t1250\t3\t20\t4711\t5\t7\n", 2,
         {Row({{0, "12"}, {1, "APPLE"}, {2, "RED"}, {4, "12.50"}, {5, "3"}, {6, "4711"}, {7, "5"}, {10, "7"}})}},
        {"small price, decimals", "1\t\t\t5\n", 2, {Row({{0, "1"}, {4, "0.05"}})}},
        {"small price, none", "1\t\t\t5\n", 0, {Row({{0, "1"}, {4, "5"}})}},
        {"CR LF and no last line feed", "1\tA\r\n2\tB", 0, {Row({{0, "1"}, {1, "A"}}), Row({{0, "2"}, {1, "B"}})}},
        {"blank line", "1\n\n2\n", 2, {Row({{0, "1"}}), Row({}), Row({{0, "2"}})}},
        {"trailing blanks go, leading stay", "  7  \t name \t\x01\n", 0, {Row({{0, "  7"}, {1, " name"}})}},
        {"a line of 300 bytes is two pieces", long300, 0,
         {Row({{0, std::string(255, 'a')}}), Row({{0, std::string(45, 'a')}})}},
        {"the same PLU twice is kept twice", "3\tX\n3\tY\n", 0, {Row({{0, "3"}, {1, "X"}}), Row({{0, "3"}, {1, "Y"}})}},
        {"a lone CR stays inside, then is trimmed", "4\tA\rB\r\n", 0, {Row({{0, "4"}, {1, "A\rB"}})}},
        {"fields past the ninth are ignored", "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\n", 0,
         {Row({{0, "1"}, {1, "2"}, {2, "3"}, {4, "4"}, {5, "5"}, {6, "7"}, {7, "8"}, {10, "9"}})}},
        {"a NUL at a line's start ends the file", std::string("1\n\0\n2\n", 6), 0, {Row({{0, "1"}})}},
        {"a NUL inside a line ends that line", std::string("1\tA\0B\tC\n2\n", 10), 0,
         {Row({{0, "1"}, {1, "A"}}), Row({{0, "2"}})}},
        {"empty file", "", 2, {}},
    };
    for (const Case& c : cases) {
        const PluRows rows = ReadVk1000Text(c.file, {c.priceDecimals, 0});
        // ASSERT ends the test on a size mismatch, so the loop below never indexes past either
        // vector.
        ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
        // The casts make the comparison cover only the PluColumns part of each row.
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(static_cast<const PluColumns&>(rows[i]), static_cast<const PluColumns&>(c.rows[i]))
                << c.what << " row " << i;
    }
}

TEST(Vk1000Text, TurkishLettersOfCodePage857BecomeThoseOf1254)
{
    // The name holds every left-hand byte once, and 0xFE, which is already code page 1254.
    const std::string from = "\x80\xA6\x9A\x99\x9E\x98\x87\xA7\x81\x94\x9F\x8D\xFE";
    const std::string to = "\xC7\xD0\xDC\xD6\xDE\xDD\xE7\xF0\xFC\xF6\xFE\xFD\xFE";
    const PluRows rows = ReadVk1000Text("1\t" + from + "\n", {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], to);

    // Each byte converted at most once: 0x9F becomes 0xFE, which is no left-hand byte anyway,
    // and 0x80 becomes 0xC7, not something further.
    char buffer[] = "\x9F\x80x";
    // A count of 0 converts the whole string, a first argument of 0 leaves the bytes untouched, a
    // count of 1 converts just the first byte, and a null buffer must simply return.
    MapTurkishLetters(1, buffer, 0);
    EXPECT_STREQ(buffer, "\xFE\xC7x");
    char untouched[] = "\x9F\x80";
    MapTurkishLetters(0, untouched, 0);
    EXPECT_STREQ(untouched, "\x9F\x80");
    char counted[] = "\x9F\x9F";
    MapTurkishLetters(1, counted, 1);
    EXPECT_STREQ(counted, "\xFE\x9F");
    MapTurkishLetters(1, nullptr, 3);
}

TEST(Vk1000Text, TrimRightClearsBytesUpToBlank)
{
    const std::pair<std::string, std::string> cases[] = {
        {"abc \t\r\n\x01", "abc"}, {" x ", " x"}, {"   ", ""}, {"", ""}, {"a\xA0 ", "a\xA0"},
    };
    for (const auto& [in, out] : cases) {
        std::string buffer = in;
        TrimRight(buffer.data());
        EXPECT_STREQ(buffer.c_str(), out.c_str()) << in;
    }
    TrimRight(nullptr);
}

}  // namespace
