// The Hangul tables against glibc's iconv: KS X 1001 syllables to Johab,
// independently of the engine's own arithmetic.
#include "glyphor/render/HangulTables.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>

namespace {

std::uint16_t IconvJohab(std::uint16_t cp949)
{
    // A return of 0xFFFF means the converter is missing, which makes the test skip. A return of 0
    // means the code failed to convert or did not yield exactly two bytes.
    iconv_t cd = iconv_open("JOHAB", "CP949");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0xFFFF;
    // The CP949 code is passed high byte first.
    char in[2] = {static_cast<char>(cp949 >> 8), static_cast<char>(cp949 & 0xFF)};
    char out[8] = {};
    char* pi = in;
    char* po = out;
    size_t li = 2, lo = sizeof out;
    size_t r = iconv(cd, &pi, &li, &po, &lo);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || sizeof out - lo != 2)
        return 0;
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(out[0]) << 8) | static_cast<std::uint8_t>(out[1]));
}

TEST(HangulTables, KsSyllablesMatchIconv)
{
    int syllables = 0;
    // 25 lead bytes × 94 trail bytes make 2350 codes. The index keeps 96 slots per row, so 0xB1A1
    // maps to 96.
    for (int lead = 0xB0; lead <= 0xC8; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            std::uint16_t code = static_cast<std::uint16_t>((lead << 8) | trail);
            int index = HangulTables::DoubleByteIndex(code, HangulTables::kFirstDoubleByteCode);
            ASSERT_EQ(index, (lead - 0xB0) * 96 + (trail - 0xA1));
            std::uint16_t expected = IconvJohab(code);
            if (expected == 0xFFFF)
                GTEST_SKIP() << "iconv has no CP949/JOHAB";
            EXPECT_EQ(HangulTables::JohabOfIndex(index), expected) << std::hex << code;
            syllables += expected != 0;
        }
    // Every code in the range must convert, so all 2350 must be nonzero.
    EXPECT_EQ(syllables, 2350);
}

TEST(HangulTables, UnicodeRoundTrip)
{
    // All 11172 precomposed syllables, U+AC00 to U+D7A3, must come back unchanged.
    for (std::uint32_t cp = 0xAC00; cp <= 0xD7A3; ++cp)
        ASSERT_EQ(HangulTables::UnicodeOfJohab(HangulTables::JohabOfUnicode(cp)), cp);
    EXPECT_EQ(HangulTables::JohabOfUnicode(0x41), 0);
    EXPECT_EQ(HangulTables::UnicodeOfJohab(0x8441), 0u);  // a fill-only code is no syllable
}

TEST(HangulTables, IndexTable)
{
    struct Case {
        std::uint16_t code, first;
        int index;
    } cases[] = {{0xB0A1, 0xB0A1, 0},    {0xB0A2, 0xB0A1, 1},    {0xB1A1, 0xB0A1, 96},  {0xC8FE, 0xB0A1, 24 * 96 + 93},
                 {0xB0A0, 0xB0A1, -1},   {0xAFFE, 0xB0A1, -1},   {0xC9A1, 0xB0A1, -1},  {0xB141, 0xB0A1, -1},
                 {0x2020, 0x2020, 0},    {0x2080, 0x2020, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(HangulTables::DoubleByteIndex(c.code, c.first), c.index) << std::hex << c.code;
}

}  // namespace
