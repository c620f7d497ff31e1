// Text layout, escapes, styles, double-byte text and Hangul
// composition, with small synthetic fonts whose glyphs are solid blocks.
#include "TestSupport.h"
#include "glyphor/render/HangulTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

constexpr std::uint8_t kSingle = FontRomFile::kFlagPresent;
constexpr std::uint8_t kDouble = FontRomFile::kFlagPresent | FontRomFile::kFlagDoubleByte;

// Widths: space 4, 'A' 6, 'B' 7, every other character 5; 10 rows, descent 2.
std::vector<std::uint8_t> Widths()
{
    std::vector<std::uint8_t> w(96, 5);
    w[0] = 4;
    w['A' - 0x20] = 6;
    w['B' - 0x20] = 7;
    return w;
}

std::vector<std::uint8_t> SyllableFont(int kind = 0)
{
    FontRomFile::DoubleByteFontSpec d;
    d.rowsStored = 12;
    d.bytesPerRow = 2;
    d.heightDrawn = 12;
    d.glyphWidth = 12;
    d.descent = 1;
    d.kind = static_cast<std::uint8_t>(kind);
    d.glyphCount = 2400;
    for (int i = 0; i < 2400; ++i) {
        auto g = rt::SolidGlyph(12, 2, 12);
        g[0] = static_cast<std::uint8_t>(i);  // a mark of its own in the top row
        g[1] = 0xF0;
        g[5 * 2] = static_cast<std::uint8_t>(0x0F ^ i);
        d.glyphs.insert(d.glyphs.end(), g.begin(), g.end());
    }
    if (kind == 1) {
        // the turned set: each glyph a quarter turn clockwise, T[r][c] = S[11 - c][r]
        for (int i = 0; i < 2400; ++i) {
            const std::uint8_t* src = d.glyphs.data() + i * 24;
            std::vector<std::uint8_t> t(24, 0);
            for (int r = 0; r < 12; ++r)
                for (int c = 0; c < 12; ++c)
                    if (src[(11 - c) * 2 + r / 8] & (0x80 >> (r % 8)))
                        t[r * 2 + c / 8] |= static_cast<std::uint8_t>(0x80 >> (c % 8));
            d.glyphs.insert(d.glyphs.end(), t.begin(), t.end());
        }
    }
    return FontRomFile::BuildBlock(d);
}

// Jamo font of layout 3 (7-2-2) whose glyph g carries only the bit g of a 16 x 16 cell.
std::vector<std::uint8_t> MarkedJamoFont(int type)
{
    FontRomFile::DoubleByteFontSpec d;
    d.fontType = static_cast<std::uint8_t>(type);
    d.rowsStored = 16;
    d.bytesPerRow = 2;
    d.heightDrawn = 16;
    d.glyphCount = 0;
    int count = HangulTables::JamoGlyphCount(*HangulTables::LayoutOfType(type));
    d.glyphs.assign(static_cast<std::size_t>(count) * 32, 0);
    for (int g = 0; g < count; ++g)
        d.glyphs[static_cast<std::size_t>(g) * 32 + (g % 256) / 8] |= static_cast<std::uint8_t>(0x80 >> (g % 8));
    return FontRomFile::BuildBlock(d);
}

struct Text : ::testing::Test {
    CLabelPrintEngine e;
    void SetUp() override
    {
        auto single = FontRomFile::BuildBlock(rt::SolidFont(10, 2, Widths(), 0x20, 2));
        auto big = rt::SolidFont(20, 2, Widths(), 0x20, 4);
        big.heightDrawn = 20;
        rt::SetUpEngine(e, rt::TempDir("text"),
                        FontRomFile::BuildFile({{3, kSingle, single},
                                                {5, kSingle, FontRomFile::BuildBlock(big)},
                                                {3, kDouble, SyllableFont()},
                                                {6, kDouble, SyllableFont(1)},
                                                {7, kDouble, MarkedJamoFont(3)},
                                                {8, kDouble, MarkedJamoFont(2)}},
                                               "TEXT TEST"));
        e.m_boxWidth = 400;
        e.m_boxHeight = 400;
        e.m_magnifyX = e.m_magnifyY = 1;
    }
    rt::Box Ink() const { return rt::InkBox(e); }
};

TEST_F(Text, LineWidthCountsAdvancesAndSpacing)
{
    e.m_magnifyX = 2;
    e.DrawTextLine("AB");
    rt::Box b = Ink();
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.x1, 2 * 6 + 4 + 2 * 7 - 1);  // 30 dots
    EXPECT_EQ(b.height(), 10);
    e.ClearCanvas();
    e.m_justify = 1;
    e.DrawTextLine("AB");
    EXPECT_EQ(Ink().x0, 400 - 30);
    EXPECT_EQ(Ink().x1, 399);
    e.ClearCanvas();
    e.m_justify = 2;
    e.DrawTextLine("AB");
    EXPECT_EQ(Ink().x0, (400 - 30) / 2);
    EXPECT_EQ(e.m_magnifyX, 2);
}

TEST_F(Text, MagnifyEscapes)
{
    struct Case {
        const char* text;
        int width;
    } cases[] = {
        {"A\x11X3" "B", 6 + 4 + 21},  // B three times as wide
        {"A\x11X7" "B", 6 + 4 + 7},   // 7: no change
        {"A\x11+B", 6 + 4 + 14},
        {"\x11+\x11-A", 6},
        {"\x11-A", 6},                // never below 1
        {"A\x11ZB", 6 + 4 + 7},       // an unknown letter is consumed and ignored
    };
    for (const Case& c : cases) {
        e.ClearCanvas();
        e.m_magnifyX = e.m_magnifyY = 1;
        e.DrawTextLine(c.text);
        EXPECT_EQ(Ink().width(), c.width) << c.text;
        EXPECT_EQ(e.m_magnifyX, 1) << "restored on exit: " << c.text;
    }
    e.ClearCanvas();
    e.DrawTextLine("A\x11Y2" "B");
    EXPECT_EQ(e.m_magnifyY, 2);  // the drawing pass's change of Y stays
    EXPECT_EQ(Ink().height(), 20);
}

TEST_F(Text, FontAndStyleEscapes)
{
    e.DrawTextLine("A\x11" "A5" "A");
    rt::Box b = Ink();
    EXPECT_EQ(b.height(), 20);  // the 20-row font after the escape
    EXPECT_EQ(e.m_font, 5);     // the drawing pass's font change stays
    e.SelectFont(3);
    e.ClearCanvas();
    e.DrawTextLine("A\x11U" "B\x11N");
    EXPECT_EQ(e.m_textStyle, 0);
    e.ClearCanvas();
    e.DrawTextLine("\x11L\x11I\x11O\x11H\x11T\x11U" "A");
    EXPECT_EQ(e.m_textStyle, STYLE_BOLD | STYLE_ITALIC | STYLE_OUTLINE | STYLE_DOUBLE_LINE | STYLE_STRIKE |
                                 STYLE_UNDERLINE);
    e.m_textStyle = 0;
    e.DrawTextLine("\x11" "D1" "A");
    EXPECT_EQ(e.m_charTurn, 1);
    e.DrawTextLine("\x11" "D9" "A");
    EXPECT_EQ(e.m_charTurn, 1);
}

TEST_F(Text, WordWrapMovesTheWholeWord)
{
    e.m_boxWidth = 99;
    e.m_charSpacing = 0;
    // "AAAAAAAA" is 48 dots; the second word would cross dot 99
    e.DrawTextLine("AAAAAAAA AAAAAAAA");
    rt::Box first = rt::InkBox(e, 0, 0, 448, 10);
    rt::Box second = rt::InkBox(e, 0, 10, 448, 40);
    EXPECT_EQ(first.x1, 47);
    EXPECT_EQ(second.x0, 0);  // the space before the word is on neither line
    EXPECT_EQ(second.x1, 47);
    EXPECT_EQ(second.y0, 10 + 3);
    e.ClearCanvas();
    e.m_wordWrap = 0;
    e.DrawTextLine("AAAAAAAA AAAAAAAA");
    first = rt::InkBox(e, 0, 0, 448, 10);
    second = rt::InkBox(e, 0, 10, 448, 40);
    EXPECT_EQ(first.x1, 48 + 4 + 7 * 6 - 1);  // 8 x 6 + 4 + 8 x 6 > 99: 7 letters after the space
    EXPECT_EQ(second.width(), 6);             // the last letter of the word on the next line
}

TEST_F(Text, ALongWordThatBeginsTheLineBreaksInside)
{
    e.m_boxWidth = 30;
    e.m_charSpacing = 0;
    e.DrawTextLine("AAAAAAA");  // 42 dots: five letters, then two
    EXPECT_EQ(rt::InkBox(e, 0, 0, 448, 10).width(), 30);
    EXPECT_EQ(rt::InkBox(e, 0, 10, 448, 40).width(), 12);
}

TEST_F(Text, ShrinkToFitLowersMagnifyXAndRestoresIt)
{
    // Three 10-row lines fit 36 rows with spacing 3; four do not.
    e.m_boxWidth = 100;
    e.m_boxHeight = 36;
    e.m_charSpacing = 0;
    e.m_magnifyX = 3;
    e.m_shrinkToFit = 1;
    std::string text(20, 'A');  // 20 x 18 = 360 dots: four lines at 3, three at 2 (240)
    e.DrawTextLine(text);
    EXPECT_EQ(e.m_magnifyX, 3);
    rt::Box b = Ink();
    EXPECT_EQ(b.y1, 35);              // three lines
    EXPECT_EQ(rt::InkBox(e, 0, 0, 448, 10).width(), 96);  // eight letters of 12 dots
    e.ClearCanvas();
    e.m_shrinkToFit = 0;
    e.DrawTextLine(text);
    EXPECT_EQ(Ink().y1, 35);          // the fourth line is not drawn
    EXPECT_EQ(rt::InkBox(e, 0, 0, 448, 10).width(), 90);  // five letters of 18 dots
}

TEST_F(Text, ReverseLayoutTable)
{
    e.m_boxWidth = 100;
    e.m_charSpacing = 1;
    struct Case {
        int justify, reverse;
        int x0, x1;      // ink of "AB": 6 + 1 + 7 dots
        int firstLeft;   // where the "A" (6 dots) begins
    } cases[] = {
        {0, 0, 0, 13, 0},        {1, 0, 86, 99, 86},  {2, 0, 43, 56, 43},
        {1, 1, 86, 99, 94},      // laid from the far side: flush right, "A" rightmost
        {0, 1, 0, 13, 8},        {2, 1, 43, 56, 51},
    };
    for (const Case& c : cases) {
        e.ClearCanvas();
        e.m_justify = static_cast<std::uint8_t>(c.justify);
        e.m_reverseLayout = static_cast<std::uint8_t>(c.reverse);
        e.DrawTextLine("AB");
        EXPECT_EQ(Ink().x0, c.x0) << c.justify << "/" << c.reverse;
        EXPECT_EQ(Ink().x1, c.x1) << c.justify << "/" << c.reverse;
        // "A" is the 6-dot run: find where a 6-wide run starts on row 0
        int run = 0, start = -1;
        for (int x = 0; x <= 100; ++x) {
            if (rt::Dot(e, x, 0)) {
                if (run == 0)
                    start = x;
                ++run;
            } else {
                if (run == 6)
                    break;
                run = 0;
            }
        }
        EXPECT_EQ(start, c.firstLeft) << c.justify << "/" << c.reverse;
    }
}

TEST_F(Text, LineBreakTable)
{
    struct Case {
        const char* text;
        int secondTop;
    } cases[] = {
        {"A\r\nB", 13}, {"A\nB", 13}, {"A\rB", 13}, {"A\n\rB", 26}, {"A\n\nB", 26}, {"A\r\n\r\nB", 26},
    };
    for (const Case& c : cases) {
        e.ClearCanvas();
        e.DrawTextLine(c.text);
        rt::Box b = rt::InkBox(e, 0, 11, 448, 100);
        EXPECT_EQ(b.y0, c.secondTop) << c.text;
    }
}

TEST_F(Text, AtMostThirtyLines)
{
    e.m_boxHeight = 960;
    e.m_lineSpacing = 0;
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "A\n";
    e.DrawTextLine(text);
    EXPECT_EQ(Ink().y1, 30 * 10 - 1);
}

TEST_F(Text, BaselinesAlign)
{
    // 10-row font with descent 2 and 20-row font with descent 4 on one line
    e.DrawTextLine("A\x11" "A5" "A");
    rt::Box small = rt::InkBox(e, 0, 0, 6, 100);
    rt::Box large = rt::InkBox(e, 10, 0, 16, 100);
    EXPECT_EQ(large.y0, 0);
    EXPECT_EQ(small.y1 - 2, large.y1 - 4);  // the baselines
}

TEST_F(Text, RotationsKeepTheTextInItsBox)
{
    e.m_boxWidth = 120;
    e.m_boxHeight = 40;
    for (int r = 0; r < 4; ++r) {
        e.ClearCanvas();
        e.SetRotation(static_cast<std::uint8_t>(r));
        e.SetPosition(50, 60);
        e.DrawTextLine("AB BA");
        rt::Box b = Ink();
        int w = (r & 1) ? 40 : 120, h = (r & 1) ? 120 : 40;
        EXPECT_GE(b.x0, 50) << r;
        EXPECT_GE(b.y0, 60) << r;
        EXPECT_LE(b.x1, 50 + w - 1) << r;
        EXPECT_LE(b.y1, 60 + h - 1) << r;
        EXPECT_EQ(b.width(), (r & 1) ? 10 : 6 + 4 + 7 + 4 + 4 + 4 + 7 + 4 + 6) << r;
        EXPECT_EQ(e.m_x, 50);  // the position is restored
    }
    // rotation 1: the first line lies at the right edge of the turned box
    e.ClearCanvas();
    e.SetRotation(1);
    e.SetPosition(0, 0);
    e.DrawTextLine("A");
    EXPECT_EQ(Ink().x1, 39);
    EXPECT_EQ(Ink().y0, 0);
    e.ClearCanvas();
    e.SetRotation(2);
    e.DrawTextLine("A");
    EXPECT_EQ(Ink().x1, 119);
    EXPECT_EQ(Ink().y1, 39);
}

TEST_F(Text, CharacterTurnExchangesWidthAndHeight)
{
    e.m_charTurn = 1;
    e.m_charSpacing = 0;
    e.DrawTextLine("AB");
    rt::Box b = Ink();
    EXPECT_EQ(b.width(), 20);   // two glyphs of 10 rows, turned
    EXPECT_EQ(b.height(), 7);   // the wider of 6 and 7
}

TEST_F(Text, VerticalCentring)
{
    e.m_boxHeight = 100;
    e.m_centreVertically = 1;
    e.DrawTextLine("A\nB");  // block 10 + 3 + 10 = 23
    EXPECT_EQ(Ink().y0, (100 - 23) / 2);
    EXPECT_EQ(e.m_boxHeight, 23);
}

TEST_F(Text, BoxTooSmallDrawsNothing)
{
    e.m_boxHeight = 9;
    e.DrawTextLine("A");
    EXPECT_EQ(rt::CountDots(e), 0);
    e.m_boxHeight = 100;
    e.m_boxWidth = 5;
    e.DrawTextLine("A");
    EXPECT_EQ(rt::CountDots(e), 0);
    e.m_boxWidth = 0;
    e.DrawTextLine("A");
    e.m_boxWidth = -3;
    e.DrawTextLine("A");
    EXPECT_EQ(rt::CountDots(e), 0);
    EXPECT_EQ(e.DrawTextLine(""), 0);
}

TEST_F(Text, CharacterBelowTheFirstCodeLeavesACellWideGap)
{
    e.m_charSpacing = 0;
    e.DrawTextLine("A\x01" "A");  // cell width is offset 44: 16
    rt::Box b = Ink();
    EXPECT_EQ(b.x1, 6 + 16 + 6 - 1);
    EXPECT_EQ(rt::CountDots(e), 2 * 6 * 10);
}

TEST_F(Text, FixedPitch)
{
    e.m_charSpacing = 0;
    e.m_fixedPitch = 1;
    e.DrawTextLine("AB");
    EXPECT_EQ(Ink().x1, 16 + 7 - 1);  // every character advances by the fixed advance 16
}

TEST_F(Text, DoubleByteText)
{
    e.m_charSpacing = 2;
    e.DrawTextLine("A\xB0\xA1" "B");
    rt::Box b = Ink();
    EXPECT_EQ(b.width(), 6 + 2 + 12 + 2 + 7);
    // the syllable glyph number is row x 96 + column: its mark in the top row
    e.ClearCanvas();
    e.DrawTextLine("\xB1\xA3");  // row 1, column 2: index 98
    std::uint8_t top = 0;
    for (int x = 0; x < 8; ++x)
        top = static_cast<std::uint8_t>(top | (rt::Dot(e, x, 0) << (7 - x)));
    EXPECT_EQ(top, 98);
    // with m_doubleByteText = 0 the two bytes are two characters below... above the font
    e.ClearCanvas();
    e.m_doubleByteText = 0;
    e.DrawTextLine("\xB0\xA1");
    EXPECT_EQ(rt::CountDots(e), 0);  // no glyphs beyond 0x7F in the synthetic font
}

TEST_F(Text, MissingDoubleByteGlyphsDrawTheReplacementBox)
{
    // 0xA1A1 lies before the first code, 0xB041 before its column, 0xC9A1 after the last row
    for (const char* text : {"\xA1\xA1", "\xB0\x41", "\xC9\xA1"}) {
        e.ClearCanvas();
        e.DrawTextLine(text);
        rt::Box b = Ink();
        EXPECT_EQ(b.width(), 12) << text;
        EXPECT_EQ(b.height(), 12) << text;
        EXPECT_TRUE(rt::Dot(e, 0, 0));
        EXPECT_TRUE(rt::Dot(e, 11, 11));
        EXPECT_TRUE(rt::Dot(e, 5, 5));     // a diagonal
        EXPECT_FALSE(rt::Dot(e, 5, 2));    // not solid
    }
}

TEST_F(Text, TurnedGlyphsDrawLikeTheTurnedCopy)
{
    // font 3 has no turned set (kind 0), font 6 the same glyphs and their
    // turned set (kind 1): a turned character looks the same either way
    for (int orientation : {1, 3, 5, 7}) {
        for (int mag : {1, 2, 3}) {
            e.m_magnifyX = static_cast<std::uint8_t>(mag);
            e.m_magnifyY = static_cast<std::uint8_t>(4 - mag);
            e.SelectDoubleByteFont(3);
            e.ClearCanvas();
            e.SetPosition(20, 30);
            e.DrawDoubleByteCharacter(0xB0A5, static_cast<std::uint8_t>(orientation));
            std::vector<std::uint8_t> plain(e.m_canvas, e.m_canvas + 53760);
            e.SelectDoubleByteFont(6);
            ASSERT_EQ(e.m_currentDoubleByteFont.m_kind, 1);
            e.ClearCanvas();
            e.DrawDoubleByteCharacter(0xB0A5, static_cast<std::uint8_t>(orientation));
            EXPECT_GT(rt::CountDots(e), 0);
            EXPECT_EQ(std::memcmp(plain.data(), e.m_canvas, 53760), 0) << orientation << "/" << mag;
        }
    }
}

TEST_F(Text, ComposeHangulLayoutSevenTwoTwo)
{
    e.SelectDoubleByteFont(7);
    ASSERT_EQ(e.m_currentDoubleByteFont.m_fontType, 3);
    std::uint8_t cell[32];
    auto bits = [&](std::uint16_t johab) {
        std::vector<int> set;
        EXPECT_TRUE(e.ComposeHangul(cell, johab, 1));
        for (int i = 0; i < 256; ++i)
            if (cell[i / 8] & (0x80 >> (i % 8)))
                set.push_back(i);
        return set;
    };
    // GA (no final): initial set 0 (glyph 1), medial set 0 (140 + 1)
    EXPECT_EQ(bits(0x8861), (std::vector<int>{1, 141}));
    // GAG (final G): initial set 4 (81), medial set 1 (140 + 22 + 1), final set 0 (184 + 1)
    EXPECT_EQ(bits(0x8862), (std::vector<int>{81, 163, 185}));
    // GO (o, no final): initial set 1 (21), medial set 0 (140 + 9), and with a final the final set 1
    EXPECT_EQ(bits(HangulTables::JohabOfUnicode(0xACE0)), (std::vector<int>{21, 149}));
    EXPECT_EQ(bits(HangulTables::JohabOfUnicode(0xACE1)), (std::vector<int>{101, 171, 184 + 28 + 1}));
    // the replacement glyph and codes that are no syllable
    EXPECT_TRUE(e.ComposeHangul(cell, 0xFFFF, 1));
    EXPECT_FALSE(e.ComposeHangul(cell, 0x0041, 1));
}

TEST_F(Text, ComposeHangulLayoutEightFourFour)
{
    e.SelectDoubleByteFont(8);
    std::uint8_t cell[32];
    auto bits = [&](std::uint16_t johab) {
        std::vector<int> set;
        EXPECT_TRUE(e.ComposeHangul(cell, johab, 1));
        for (int i = 0; i < 256; ++i)
            if (cell[i / 8] & (0x80 >> (i % 8)))
                set.push_back(i);
        return set;
    };
    // GA: initial set 0, medial set 0 (after G), 160 = 8 x 20 medial base
    EXPECT_EQ(bits(0x8861), (std::vector<int>{1, 161}));
    // NA (initial number 3): medial set 1
    EXPECT_EQ(bits(HangulTables::JohabOfUnicode(0xB098)), (std::vector<int>{3, 160 + 22 + 1}));
    // GAG: initial set 5, medial set 2, final set 0 (248 = 160 + 88)
    EXPECT_EQ(bits(0x8862), (std::vector<int>{101, 160 + 44 + 1, 249}));
}

TEST_F(Text, JamoFontDrawsComposedSyllables)
{
    e.SelectDoubleByteFont(7);
    e.DrawTextLine("\xB0\xA1");  // GA, KS X 1001 index 0
    EXPECT_EQ(rt::CountDots(e), 2);
    EXPECT_TRUE(rt::Dot(e, 1, 0));
    EXPECT_TRUE(rt::Dot(e, 141 % 16, 141 / 16));
    // a syllable of code page 949's extension is not in the table: the replacement box
    e.ClearCanvas();
    e.DrawTextLine("\x81\x41");
    EXPECT_TRUE(rt::Dot(e, 0, 0) && rt::Dot(e, 15, 0) && rt::Dot(e, 0, 15) && rt::Dot(e, 15, 15));
    EXPECT_GT(rt::CountDots(e), 60);
}

TEST_F(Text, StylesTable)
{
    struct Case {
        std::uint8_t style;
        std::uint8_t hint;
        int dots;  // on an empty 16 x 12 cell, width 10
    } cases[] = {
        {STYLE_UNDERLINE, 0, 10},          {STYLE_UNDERLINE, 1, 12}, {STYLE_UNDERLINE, 2, 10},
        {STYLE_STRIKE, 0, 20},             {STYLE_STRIKE, 3, 24},    {STYLE_DOUBLE_LINE, 0, 40},
        {STYLE_ITALIC | STYLE_BOLD, 0, 0}, {STYLE_OUTLINE, 0, 0},
    };
    for (const Case& c : cases) {
        std::uint8_t cell[24] = {};
        e.m_textStyle = c.style;
        e.ApplyTextStyles(cell, 2, 10, 12, c.hint);
        int n = 0;
        for (std::uint8_t b : cell)
            n += __builtin_popcount(b);
        EXPECT_EQ(n, c.dots) << int(c.style) << "/" << int(c.hint);
    }
    // bold widens a one-dot column by one dot; outline of a dot is its four neighbours
    std::uint8_t cell[6] = {0x10, 0, 0x10, 0, 0x10, 0};
    e.m_textStyle = STYLE_BOLD;
    e.ApplyTextStyles(cell, 2, 16, 3, 0);
    EXPECT_EQ(cell[0], 0x18);
    std::uint8_t dot[6] = {0, 0, 0x01, 0, 0, 0};  // dot 7 of row 1
    e.m_textStyle = STYLE_OUTLINE;
    e.ApplyTextStyles(dot, 2, 16, 3, 0);
    EXPECT_EQ(dot[0], 0x01);
    EXPECT_EQ(dot[2], 0x02);
    EXPECT_EQ(dot[3], 0x80);  // across the byte boundary
    EXPECT_EQ(dot[4], 0x01);
    // italic: the top rows move right by rows / 6
    std::uint8_t it[24] = {};
    for (int r = 0; r < 12; ++r)
        it[r * 2] = 0x80;
    e.m_textStyle = STYLE_ITALIC;
    e.ApplyTextStyles(it, 2, 16, 12, 0);
    EXPECT_EQ(it[0], 0x20);
    EXPECT_EQ(it[5 * 2], 0x20);
    EXPECT_EQ(it[6 * 2], 0x40);
    EXPECT_EQ(it[11 * 2], 0x40);  // rows / 6 - row / 6: the last six rows move by one
    e.m_textStyle = 0;
}

TEST_F(Text, UnderlineContinuesThroughTheSpacing)
{
    e.m_charSpacing = 4;
    e.m_textStyle = STYLE_UNDERLINE;
    e.DrawTextLine("A B");
    // the bottom row is black from the first dot to the last
    rt::Box b = Ink();
    for (int x = b.x0; x <= b.x1; ++x)
        EXPECT_TRUE(rt::Dot(e, x, 9)) << x;
    EXPECT_EQ(b.x1, 6 + 4 + 4 + 4 + 7 - 1);
}

TEST_F(Text, ReplaceModeClearsCellsAndGaps)
{
    e.FillBox(0, 0, 200, 30, 1);
    e.m_compositionMode = 1;
    e.m_charSpacing = 4;
    e.DrawTextLine(" A");  // the space cell and the gap after it are cleared
    for (int x = 0; x < 8; ++x)
        EXPECT_FALSE(rt::Dot(e, x, 5)) << x;
    EXPECT_TRUE(rt::Dot(e, 8, 5));
    EXPECT_TRUE(rt::Dot(e, 14, 5));  // beyond the text: untouched
}

TEST_F(Text, BackgroundShadingAndReverse)
{
    e.m_boxWidth = 32;
    e.m_boxHeight = 16;
    e.m_textStyle = STYLE_SHADED;
    e.DrawTextLine(" ");
    EXPECT_EQ(rt::CountDots(e), 32 * 16 / 2);
    EXPECT_TRUE(rt::Dot(e, 1, 0));
    EXPECT_FALSE(rt::Dot(e, 0, 0));
    EXPECT_TRUE(rt::Dot(e, 0, 1));
    e.ClearCanvas();
    e.m_textStyle = STYLE_REVERSE;
    e.DrawTextLine("A");
    EXPECT_EQ(rt::CountDots(e), 32 * 16 - 60);
    // a box that is not wholly inside the printable area gets no background
    e.ClearCanvas();
    e.SetPosition(440, 0);
    e.m_textStyle = STYLE_REVERSE;
    e.DrawTextLine("A");
    EXPECT_EQ(rt::CountDots(e), 6 * 10);
}

TEST_F(Text, LineModeOneLineAndItsHeight)
{
    e.ResetPage(1);
    e.m_boxWidth = 40;
    e.m_boxHeight = 50;
    e.m_magnifyX = e.m_magnifyY = 1;
    e.DrawTextLine("AAAAAA BBBB");
    EXPECT_EQ(e.m_textLineHeight, 10);
    EXPECT_LE(Ink().y1, 9);
    e.ClearCanvas();
    e.m_boxHeight = 5;
    e.DrawTextLine("A");
    EXPECT_EQ(e.m_textLineHeight, 0);
    EXPECT_EQ(rt::CountDots(e), 0);
    // tabs go to the stops
    e.m_boxHeight = 50;
    e.m_boxWidth = 400;
    std::int16_t stops[2] = {100, 200};
    e.SetTabStops(stops, 2);
    e.ClearCanvas();
    e.DrawTextLine("A\tB\tA");
    EXPECT_TRUE(rt::Dot(e, 100, 0));
    EXPECT_FALSE(rt::Dot(e, 99, 0));
    EXPECT_TRUE(rt::Dot(e, 200, 0));
}

// Whatever the attributes, plain text never leaves its box.
TEST_F(Text, RandomTextStaysInItsBox)
{
    std::mt19937 rng(11);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char* pieces[] = {"A", "B", " ", "AB", "\n", "\r\n", "\xB0\xA1", "\xC7\xD1", "\x11+", "\x11-", "\x11X3",
                            "\x11Y2", "\x11" "D1", "\x11" "D0", "\x11" "A5", "\x11" "B7", "\x11" "B3", "\x11U", "C", "\x01"};
    for (int iter = 0; iter < 600; ++iter) {
        e.ClearCanvas();
        e.m_textStyle = 0;
        e.SelectFont(3);
        e.SelectDoubleByteFont(static_cast<std::uint8_t>(rnd(0, 1) ? 3 : 7));
        e.m_charTurn = static_cast<std::uint8_t>(rnd(0, 3));
        e.m_magnifyX = static_cast<std::uint8_t>(rnd(0, 4));
        e.m_magnifyY = static_cast<std::uint8_t>(rnd(0, 4));
        e.m_charSpacing = static_cast<std::uint8_t>(rnd(0, 6));
        e.m_lineSpacing = static_cast<std::uint8_t>(rnd(0, 6));
        e.m_justify = static_cast<std::uint8_t>(rnd(0, 3));
        e.m_reverseLayout = static_cast<std::uint8_t>(rnd(0, 1));
        e.m_wordWrap = static_cast<std::uint8_t>(rnd(0, 1));
        e.m_shrinkToFit = static_cast<std::uint8_t>(rnd(0, 1));
        e.m_centreVertically = static_cast<std::uint8_t>(rnd(0, 1));
        e.m_compositionMode = static_cast<std::uint8_t>(rnd(0, 1));
        e.m_boxWidth = static_cast<std::int16_t>(rnd(0, 200));
        e.m_boxHeight = static_cast<std::int16_t>(rnd(0, 120));
        int boxHeight = e.m_boxHeight;
        int rotation = rnd(0, 3);
        e.SetRotation(static_cast<std::uint8_t>(rotation));
        int x = rnd(0, 200), y = rnd(0, 700);
        e.SetPosition(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        std::string text;
        for (int k = rnd(1, 25); k > 0; --k)
            text += pieces[rnd(0, static_cast<int>(std::size(pieces)) - 1)];
        int w = e.m_boxWidth, h = boxHeight;
        e.DrawTextLine(text);
        if (rotation & 1)
            std::swap(w, h);
        rt::Box b = Ink();
        if (b.empty())
            continue;
        // underline (escape U) stays in the cells; the box is the limit
        ASSERT_GE(b.x0, x) << iter << " " << text;
        ASSERT_GE(b.y0, y) << iter;
        ASSERT_LE(b.x1, x + w - 1) << iter << " rotation " << rotation << " text " << text;
        ASSERT_LE(b.y1, y + h - 1) << iter << " rotation " << rotation << " text " << text;
    }
}

}  // namespace
