// Text in Latin and Hangul rendered with the generated printer font file
// (tools/mkfontrom): PNG files in the artifact folder for review by eye, and
// assertions on sizes and positions.
#include "BuildPaths.h"
#include "TestSupport.h"
#include "glyphor/render/HangulTables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Code page 949 texts.
const char* const kHangeul = "\xC7\xD1\xB1\xDB";                  // 한글
const char* const kLabel = "\xB6\xF3\xBA\xA7";                    // 라벨
const char* const kBeef = "\xB1\xB9\xB3\xBB\xBB\xEA\x20\xC7\xD1\xBF\xEC\x20\xB5\xEE\xBD\xC9";  // 국내산 한우 등심
const char* const kApple = "\xB8\xC0\xC0\xD6\xB4\xC2\x20\xBB\xE7\xB0\xFA\x20\x31\x6B\x67";     // 맛있는 사과 1kg
const char* const kExtension = "\x8C\x63\xB9\xE6\xB0\xA2\xC7\xCF";  // 똠방각하 (똠 is in the extension)

struct FontFile : ::testing::Test {
    CLabelPrintEngine e;
    void SetUp() override
    {
        std::string dir = rt::TempDir("fontfile");
        std::snprintf(e.m_programDir, sizeof e.m_programDir, "%s", dir.c_str());
        e.m_fontFilePath = FONT_ROM_PATH;
        e.Reset();
        ASSERT_GT(e.m_fontDirectory.m_singleByteCount, 0) << "no font file at " << FONT_ROM_PATH;
    }
    void Text(int x, int y, int w, int h, const char* text, int font, int dfont, int mx = 1, int my = 1,
              std::uint8_t style = 0, int rotation = 0)
    {
        e.SelectFont(static_cast<std::uint8_t>(font));
        e.SelectDoubleByteFont(static_cast<std::uint8_t>(dfont));
        e.m_magnifyX = static_cast<std::uint8_t>(mx);
        e.m_magnifyY = static_cast<std::uint8_t>(my);
        e.m_boxWidth = static_cast<std::int16_t>(w);
        e.m_boxHeight = static_cast<std::int16_t>(h);
        e.m_textStyle = style;
        e.SetRotation(static_cast<std::uint8_t>(rotation));
        e.SetPosition(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        e.DrawTextLine(text);
        e.m_textStyle = 0;
        e.SetRotation(0);
    }
    void Save(const std::string& name, int rows = 960)
    {
        std::string path = rt::ArtifactDir() + "/" + name;
        EXPECT_TRUE(rt::WritePng(e, path, 448, rows, 2)) << path;
    }
    // The ink of one syllable cell of `size` dots at (x, y).
    int CellInk(int x, int y, int size) { return rt::CountDots(e, x, y, x + size, y + size); }
};

TEST_F(FontFile, DirectoryOfTheGeneratedFile)
{
    const FontDirectory& d = e.m_fontDirectory;
    EXPECT_EQ(d.m_singleByteCount, 8);
    EXPECT_EQ(d.m_doubleByteCount, 4);
    EXPECT_EQ(d.m_singleByteCodes[0], 3);
    EXPECT_EQ(d.m_doubleByteCodes[0], 3);
    EXPECT_EQ(e.m_font, 3);
    EXPECT_EQ(e.m_doubleByteFont, 3);
    EXPECT_EQ(e.m_defaultFont, 3);
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7})
        EXPECT_TRUE(e.m_singleByteRecords[code].m_selectable) << code;
    EXPECT_EQ(e.m_singleByteRecords[3].m_heightDrawn, 24);
    EXPECT_EQ(e.m_singleByteRecords[3].m_kind, 1);
    EXPECT_EQ(e.m_singleByteRecords[6].m_fixedPitch, 1);
    EXPECT_EQ(e.m_doubleByteRecords[3].m_fontType, 1);
    EXPECT_EQ(e.m_doubleByteRecords[3].m_glyphCount, 2400);
    EXPECT_EQ(e.m_doubleByteRecords[4].m_fontType, 2);
    EXPECT_EQ(static_cast<std::uint16_t>(e.m_doubleByteRecords[4].m_firstCode), HangulTables::kFirstDoubleByteCode);
    // the names the font dialog lists
    std::vector<std::uint8_t> file;
    std::ifstream in(FONT_ROM_PATH, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), {});
    auto entries = FontRomFile::ReadDirectory(file.data(), file.size());
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(FontRomFile::BlockName(file.data() + entries[0].blockStart, 46), "DejaVu Sans 24");
    EXPECT_EQ(FontRomFile::BlockName(file.data() + entries[11].blockStart, 46), "Nanum Jamo 24");
}

TEST_F(FontFile, LatinTextSizesAndPositions)
{
    struct Case {
        int font, rows;
    } cases[] = {{0, 12}, {1, 16}, {2, 20}, {3, 24}, {4, 32}, {5, 24}, {6, 24}, {7, 48}};
    int y = 4;
    for (const Case& c : cases) {
        e.m_charSpacing = 1;
        Text(4, y, 440, c.rows, "Hamburg 5.99$", c.font, 3);
        rt::Box b = rt::InkBox(e, 0, y, 448, y + c.rows);
        EXPECT_FALSE(b.empty()) << c.font;
        EXPECT_GE(b.x0, 4);
        EXPECT_LE(b.y1, y + c.rows - 1) << c.font;
        EXPECT_GE(b.height(), c.rows * 2 / 3) << c.font;
        // the line's width is the sum of the advances and the spacing
        const SingleByteFontRecord& r = e.m_singleByteRecords[c.font];
        int width = 0, n = 0;
        for (const char* p = "Hamburg 5.99$"; *p; ++p, ++n)
            width += r.m_fixedPitch ? r.m_fixedAdvance : r.m_widths[*p - r.m_firstCode];
        width += n - 1;
        EXPECT_LE(b.x1, 4 + width) << c.font;
        EXPECT_GE(b.x1, 4 + width - 8) << c.font;
        y += c.rows + 6;
    }
    Save("glyphor_render_latin_sizes.png", y);
}

TEST_F(FontFile, HangulSyllablesAndComposedJamo)
{
    e.m_charSpacing = 0;
    // 한글 라벨 in the syllable font (3) and in the jamo font (4), 24 dots each
    Text(0, 0, 448, 24, kHangeul, 3, 3);
    Text(0, 30, 448, 24, kHangeul, 3, 4);
    for (int k = 0; k < 2; ++k) {
        EXPECT_GT(CellInk(k * 24, 0, 24), 40) << k;
        EXPECT_GT(CellInk(k * 24, 30, 24), 40) << k;
    }
    EXPECT_EQ(rt::CountDots(e, 48, 0, 448, 60), 0);
    // the composed syllables look like the drawn ones: most of their ink overlaps
    auto overlap = [&](int size) {
        int both = 0, either = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < 2 * size; ++x) {
                bool a = rt::Dot(e, x, y), b = rt::Dot(e, x, y + 30);
                both += a && b;
                either += a || b;
            }
        return static_cast<double>(both) / either;
    };
    EXPECT_GT(overlap(24), 0.15);
    // and fill their cells the way the drawn ones do
    for (int k = 0; k < 2; ++k) {
        rt::Box drawn = rt::InkBox(e, k * 24, 0, k * 24 + 24, 24);
        rt::Box composed = rt::InkBox(e, k * 24, 30, k * 24 + 24, 54);
        EXPECT_GE(composed.height(), drawn.height() * 3 / 4) << k;
        EXPECT_GE(composed.width(), drawn.width() * 3 / 4) << k;
        int a = rt::CountDots(e, k * 24, 0, k * 24 + 24, 24), b = rt::CountDots(e, k * 24, 30, k * 24 + 24, 54);
        EXPECT_LT(b, a * 3) << k;
        EXPECT_GT(b * 3, a) << k;
    }
    // a syllable of code page 949's extension has no glyph in either font:
    // the replacement box, and the syllables after it as usual
    e.ClearCanvas();
    Text(0, 0, 448, 24, kExtension, 3, 4);
    Text(0, 30, 448, 24, kExtension, 3, 3);
    for (int y : {0, 30}) {
        EXPECT_TRUE(rt::Dot(e, 0, y) && rt::Dot(e, 23, y) && rt::Dot(e, 0, y + 23) && rt::Dot(e, 23, y + 23));
        EXPECT_GT(CellInk(24, y, 24), 40);
    }
}

TEST_F(FontFile, HangulReviewSheet)
{
    // each word in the syllable font and, below it, composed from the jamo font
    const char* words[] = {kHangeul, kLabel, kBeef, kApple, kExtension,
                           "\xC0\xAF\xC5\xEB\xB1\xE2\xC7\xD1",   // 유통기한
                           "\xC1\xDF\xB7\xAE \xB4\xDC\xB0\xA1",  // 중량 단가
                           "\xBB\xF3\xC7\xB0\xB8\xED \xC7\xDE\xB0\xA8\xC0\xDA"};  // 상품명 햇감자
    e.m_charSpacing = 1;
    int y = 4;
    for (const char* w : words) {
        Text(4, y, 440, 48, w, 3, 3, 1, 2);
        Text(4, y + 50, 440, 48, w, 3, 4, 1, 2);
        EXPECT_GT(rt::CountDots(e, 0, y, 448, y + 48), 100) << w;
        EXPECT_GT(rt::CountDots(e, 0, y + 50, 448, y + 98), 100) << w;
        y += 108;
    }
    Save("glyphor_render_hangul.png", y);
}

TEST_F(FontFile, TurnedGlyphsOfTheGeneratedFont)
{
    // font 3 carries its glyphs turned a quarter: drawn turned they equal the
    // glyph copied in orientation 1 and 3
    e.SelectFont(3);
    const SingleByteFontRecord& r = e.m_currentFont;
    for (char c : std::string("AgQ%")) {
        for (int o : {1, 3}) {
            e.ClearCanvas();
            e.m_magnifyX = 2;
            e.m_magnifyY = 1;
            e.SetPosition(40, 40);
            e.DrawCharacter(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(o));
            std::vector<std::uint8_t> turned(e.m_canvas, e.m_canvas + 53760);
            e.ClearCanvas();
            std::size_t size = static_cast<std::size_t>(r.m_rowsStored) * r.m_bytesPerRow;
            e.BlitGlyph(r.m_glyphs + (static_cast<std::uint8_t>(c) - r.m_firstCode) * size, r.m_bytesPerRow,
                        r.m_widths[static_cast<std::uint8_t>(c) - r.m_firstCode], r.m_heightDrawn,
                        static_cast<std::uint8_t>(o));
            EXPECT_GT(rt::CountDots(e), 0);
            EXPECT_EQ(std::memcmp(turned.data(), e.m_canvas, 53760), 0) << c << " " << o;
        }
    }
}

// A whole label for review: sizes, Hangul, styles, rotations, backgrounds.
TEST_F(FontFile, SampleLabel)
{
    e.m_charSpacing = 1;
    Text(8, 8, 432, 48, "Morvane Glyphor", 7, 3);
    Text(8, 64, 432, 24, kBeef, 3, 3);
    Text(8, 94, 432, 24, kBeef, 3, 4);
    Text(8, 124, 432, 32, kApple, 4, 5);
    Text(8, 162, 432, 16, kApple, 1, 0);
    Text(8, 190, 200, 24, "Underline", 3, 3, 1, 1, STYLE_UNDERLINE);
    Text(220, 190, 220, 24, "Bold 2x", 3, 3, 2, 1, STYLE_BOLD);
    Text(8, 222, 200, 24, "Italic", 3, 3, 1, 1, STYLE_ITALIC);
    Text(220, 222, 220, 24, "Outline", 3, 3, 1, 1, STYLE_OUTLINE);
    Text(8, 254, 200, 24, "Strike", 3, 3, 1, 1, STYLE_STRIKE);
    Text(220, 254, 220, 24, "Double line", 3, 3, 1, 1, STYLE_DOUBLE_LINE);
    Text(8, 286, 200, 28, " Reverse ", 3, 3, 1, 1, STYLE_REVERSE);
    Text(220, 286, 220, 28, "Shaded", 5, 3, 1, 1, STYLE_SHADED);
    e.m_justify = 2;
    Text(8, 322, 432, 24, "centred \x11U" "underlined\x11N text", 3, 3);
    e.m_justify = 1;
    Text(8, 350, 432, 24, kLabel, 3, 4, 2, 1);
    e.m_justify = 0;
    e.m_wordWrap = 1;
    Text(8, 380, 200, 120, "Word wrap keeps whole words together in a narrow box.", 1, 0);
    e.m_centreVertically = 1;
    Text(220, 380, 220, 120, "Centred\nvertically", 3, 3);
    e.m_centreVertically = 0;
    e.m_fixedPitch = 0;
    Text(8, 510, 432, 24, "Price 12,900 \xBF\xF8", 6, 3);  // 원
    for (int r = 0; r < 4; ++r)
        Text(8 + r * 110, 560, 100, 24, "R-\xC7\xD1", 3, 4, 1, 1, 0, r);
    e.m_charTurn = 1;
    Text(8, 700, 200, 24, "Turn", 3, 3);
    e.m_charTurn = 0;
    e.m_compositionMode = 1;
    e.FillBox(220, 700, 440, 760, 1);
    Text(230, 712, 200, 40, "Replace", 4, 5);
    e.m_compositionMode = 0;
    e.DrawBox(2, 2, 445, 957, 3, 1);
    Save("glyphor_render_sample_label.png");
    EXPECT_GT(rt::CountDots(e), 20000);
    // the box of rotation 1 lies in its turned place
    rt::Box turned = rt::InkBox(e, 118, 560, 218, 700);
    EXPECT_FALSE(turned.empty());
    EXPECT_LE(turned.x1, 118 + 24 - 1);
}

}  // namespace
