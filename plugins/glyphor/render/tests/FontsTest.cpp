// The printer font file, registration and selection, pictures,
// the digit fonts; font files and pictures as outside input.
#include "TestSupport.h"
#include "glyphor/render/MonoImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using FontRomFile::FileEntry;
// Entries need the present flag to be registered; an entry with flags 0 is skipped, and adding the
// double-byte flag files the block under the double-byte codes instead.
constexpr std::uint8_t kSingle = FontRomFile::kFlagPresent;
constexpr std::uint8_t kDouble = FontRomFile::kFlagPresent | FontRomFile::kFlagDoubleByte;

// Builds a block of 8 stored rows at 1 byte per row, with 96 widths all equal to width, covering
// codes from 0x20 up. The width comes back as m_currentFont.m_widths[0], which lets a test tell
// which block was loaded. A kind of 2 gives a font that is registered but cannot be selected.
std::vector<std::uint8_t> SmallSingle(int width, std::uint8_t kind = 0)
{
    auto s = rt::SolidFont(8, 1, std::vector<std::uint8_t>(96, static_cast<std::uint8_t>(width)));
    s.kind = kind;
    return FontRomFile::BuildBlock(s);
}

// Each glyph is 16 rows of 2 bytes, 32 bytes in all, so the table is 2400 × 32 bytes. Only the
// first byte of each glyph is set, so every glyph draws 8 dots on its top row.
std::vector<std::uint8_t> SmallDouble()
{
    FontRomFile::DoubleByteFontSpec d;
    d.rowsStored = 16;
    d.bytesPerRow = 2;
    d.heightDrawn = 16;
    d.glyphCount = 2400;
    d.glyphs.assign(2400 * 32, 0);
    for (int i = 0; i < 2400; ++i)
        d.glyphs[i * 32] = 0xFF;  // the top row of each glyph, 8 dots
    return FontRomFile::BuildBlock(d);
}

// Each Load call makes a new temporary directory, so a test that loads several damaged files
// starts each one from a fresh folder.
struct Fonts : ::testing::Test {
    CLabelPrintEngine e;
    std::string dir;
    void Load(const std::vector<std::uint8_t>& file)
    {
        dir = rt::TempDir("fonts");
        rt::SetUpEngine(e, dir, file);
    }
};

TEST_F(Fonts, RegistersPresentEntriesWithCodesZeroToNine)
{
    // Of the six entries, only codes 3 and 0 (single) and code 3 (double) have the present flag, a
    // code of 0 to 9 and a block that starts with "FT".
    Load(FontRomFile::BuildFile({{3, kSingle, SmallSingle(5)},
                                 {12, kSingle, SmallSingle(6)},     // code above 9: not registered
                                 {1, 0, SmallSingle(7)},            // not present
                                 {0, kSingle, SmallSingle(4)},
                                 {3, kDouble, SmallDouble()},
                                 {4, kSingle, {'X', 'X', 0, 0}}},   // no "FT": not registered
                                "TEST"));
    // Single-byte codes are registered in file order, 3 then 0, not sorted.
    EXPECT_EQ(e.m_fontDirectory.m_singleByteCount, 2);
    EXPECT_EQ(e.m_fontDirectory.m_singleByteCodes[0], 3);
    EXPECT_EQ(e.m_fontDirectory.m_singleByteCodes[1], 0);
    EXPECT_EQ(e.m_fontDirectory.m_doubleByteCount, 1);
    EXPECT_EQ(e.m_fontDirectory.m_doubleByteCodes[0], 3);
    // The first registered single-byte code becomes the current and default font, and the first
    // double-byte code becomes the double-byte font.
    EXPECT_EQ(e.m_font, 3);
    EXPECT_EQ(e.m_doubleByteFont, 3);
    EXPECT_EQ(e.m_defaultFont, 3);
    // The first directory byte holds the entry count, six here, including the entries that were
    // rejected.
    EXPECT_EQ(e.m_fontDirectory.m_directory[0], 6);
    // code 0 got its own block (widths 4), not the block of code 12 before it
    e.SelectFont(0);
    EXPECT_EQ(e.m_font, 0);
    EXPECT_EQ(e.m_currentFont.m_widths[0], 4);
}

TEST_F(Fonts, AResetReadsTheFontFileAgainOnlyWhenItChanged)
{
    Load(FontRomFile::BuildFile({{3, kSingle, SmallSingle(5)}}, "ONE"));
    e.SelectFont(3);
    ASSERT_EQ(e.m_currentFont.m_widths[0], 5);
    const std::uint8_t* glyphs = e.m_currentFont.m_glyphs;
    e.Reset();  // the same file: its fonts stay where they were
    e.SelectFont(3);
    // The glyph pointer is compared, not the glyph contents, so an unchanged file must keep its
    // loaded block in place rather than reading it again.
    EXPECT_EQ(e.m_currentFont.m_glyphs, glyphs);
    // Another file under the same name is read at the next reset.
    rt::WriteFile(dir + "/Fonts/DOD-FNT-00-ENG-01.rom",
                  FontRomFile::BuildFile({{3, kSingle, SmallSingle(6)}, {4, kSingle, SmallSingle(7)}}, "TWO"));
    e.Reset();
    e.SelectFont(3);
    EXPECT_EQ(e.m_currentFont.m_widths[0], 6);
    EXPECT_EQ(e.m_fontDirectory.m_singleByteCount, 2);
    // And a file that is gone leaves no fonts behind.
    std::remove((dir + "/Fonts/DOD-FNT-00-ENG-01.rom").c_str());
    e.Reset();
    EXPECT_EQ(e.m_fontDirectory.m_singleByteCount, 0);
}

TEST_F(Fonts, SelectFontTable)
{
    Load(FontRomFile::BuildFile({{2, kSingle, SmallSingle(5)}, {5, kSingle, SmallSingle(6)},
                                 {6, kSingle, SmallSingle(7, 2)}, {2, kDouble, SmallDouble()}},
                                ""));
    e.SelectFont(5);
    EXPECT_EQ(e.m_font, 5);
    // Codes of 10 or more are ignored and do not fall back to the default font.
    e.SelectFont(12);  // code 10 or more: nothing changes
    EXPECT_EQ(e.m_font, 5);
    // Code 4 is absent, so the default font is used, which is code 2, the first single-byte entry.
    e.SelectFont(4);  // not in the file: the default font
    EXPECT_EQ(e.m_font, e.m_defaultFont);
    EXPECT_EQ(e.m_font, 2);
    e.SelectFont(6);  // kind 2: registered, not selectable
    EXPECT_EQ(e.m_font, 2);
    // The kind-2 font still counts as registered: three single-byte fonts.
    EXPECT_EQ(e.m_fontDirectory.m_singleByteCount, 3);
    // Double-byte code 7 is not in the file, and the double-byte font stays at code 2.
    e.SelectDoubleByteFont(7);
    EXPECT_EQ(e.m_doubleByteFont, 2);
    e.SelectDoubleByteFont(10);
    EXPECT_EQ(e.m_doubleByteFont, 2);
}

TEST_F(Fonts, MissingFontFileRegistersNothingAndDrawsNothing)
{
    Load({});
    EXPECT_EQ(e.m_fontDirectory.m_singleByteCount, 0);
    EXPECT_EQ(e.m_fontDirectory.m_doubleByteCount, 0);
    // The box is made large so that an empty result can only come from having no fonts.
    e.m_boxWidth = 400;
    e.m_boxHeight = 400;
    EXPECT_EQ(e.DrawTextLine("ABC"), 0);
    e.SelectFont(3);
    e.DrawCharacter('A', 0);
    e.DrawDoubleByteCharacter(0xB0A1, 0);
    EXPECT_EQ(rt::CountDots(e), 0);
}

TEST_F(Fonts, FontPathTable)
{
    // Code 1 sits only in the default-named file and code 7 only in other.rom, so the first
    // registered code shows which file was read.
    dir = rt::TempDir("fontpath");
    auto file = FontRomFile::BuildFile({{1, kSingle, SmallSingle(5)}}, "");
    rt::WriteFile(dir + "/Fonts/other.rom", FontRomFile::BuildFile({{7, kSingle, SmallSingle(5)}}, ""));
    rt::WriteFile(dir + "/Fonts/DOD-FNT-00-ENG-01.rom", file);
    std::snprintf(e.m_programDir, sizeof e.m_programDir, "%s", dir.c_str());
    struct Case {
        std::string path, ini;
        int firstCode;
    } cases[] = {
        {"", "", 1},                                        // default path
        {dir + "/Fonts/other.rom", "", 7},                  // a given path
        {"C:\\Scale\\FONTS\\OTHER.ROM", "", 7},             // another machine's path: from \FONTS\ on
        {"C:\\Scale\\Elsewhere\\other.rom", "", 1},         // not found: the default
        {"", "[PATH]\nFONT=" + dir + "/Fonts/other.rom\n", 7},  // the settings file
        {"", "[path]\r\n font = D:\\x\\fonts\\other.rom \r\n", 7},
        {dir + "/Fonts", "", 1},                            // a folder: the default
    };
    for (const Case& c : cases) {
        // Deleting Config before each case keeps one case's settings file from affecting the next.
        std::filesystem::remove_all(dir + "/Config");
        if (!c.ini.empty())
            rt::WriteFile(dir + "/Config/Morvane.ini", std::vector<std::uint8_t>(c.ini.begin(), c.ini.end()));
        e.m_fontFilePath = c.path;
        e.Reset();
        ASSERT_GE(e.m_fontDirectory.m_singleByteCount, 1) << c.path;
        EXPECT_EQ(e.m_fontDirectory.m_singleByteCodes[0], c.firstCode) << c.path << " / " << c.ini;
    }
}

TEST_F(Fonts, BlocksOutsideTheFileAreNotLoaded)
{
    auto file = FontRomFile::BuildFile({{1, kSingle, SmallSingle(5)}, {2, kSingle, SmallSingle(6)}}, "");
    // entry 1's offset far beyond the file, entry 0 intact
    std::uint8_t* e1 = file.data() + FontRomFile::kDirectoryOffset + 6 + 6;
    e1[2] = 0xFF;
    e1[3] = 0xFF;
    e1[4] = 0xFF;
    e1[5] = 0x00;
    Load(file);
    EXPECT_EQ(e.m_fontDirectory.m_singleByteCount, 1);
    EXPECT_EQ(e.m_fontDirectory.m_singleByteCodes[0], 1);
    // a negative offset
    file = FontRomFile::BuildFile({{1, kSingle, SmallSingle(5)}}, "");
    // Setting the top byte of entry 0's offset to 0x80 makes it negative as a signed 32-bit value.
    file[FontRomFile::kDirectoryOffset + 6 + 5] = 0x80;
    Load(file);
    EXPECT_EQ(e.m_fontDirectory.m_singleByteCount, 0);
    // more than twelve entries claimed
    file = FontRomFile::BuildFile({{1, kSingle, SmallSingle(5)}}, "");
    // A count of 200 still registers only the one real entry, so reading stops at the file's own
    // limits.
    file[FontRomFile::kDirectoryOffset] = 200;
    Load(file);
    EXPECT_EQ(e.m_fontDirectory.m_singleByteCount, 1);
}

TEST_F(Fonts, TruncatedGlyphTablesDrawOnlyWhatTheBlockHolds)
{
    auto block = SmallSingle(8);
    // A header, 96 widths and 3 glyphs of 8 bytes each (8 rows × 1 byte) cover codes 0x20 to 0x22
    // only.
    block.resize(FontRomFile::kBlockHeaderSize + 96 + 8 * 3);  // widths and three glyphs (" ", "!", "\"")
    Load(FontRomFile::BuildFile({{1, kSingle, block}}, ""));
    EXPECT_EQ(e.m_currentFont.m_glyphsAvailable, 3u);
    e.m_magnifyX = e.m_magnifyY = 1;
    e.SetPosition(0, 0);
    e.DrawCharacter('!', 0);
    // '!' is the second glyph, solid: 8 rows × 8 dots = 64.
    EXPECT_EQ(rt::CountDots(e), 64);
    e.ClearCanvas();
    // 'A' is glyph 0x21, well past the three glyphs the block holds.
    e.DrawCharacter('A', 0);  // beyond the block: nothing
    EXPECT_EQ(rt::CountDots(e), 0);
}

TEST_F(Fonts, HeaderFieldsOfARecord)
{
    FontRomFile::SingleByteFontSpec s = rt::SolidFont(24, 3, std::vector<std::uint8_t>(96, 10));
    s.fixedCell = 0;
    s.advance = 14;
    s.descent = 5;
    s.heightDrawn = 22;
    s.kind = 1;
    s.turnedOffset = 96;
    Load(FontRomFile::BuildFile({{3, kSingle, FontRomFile::BuildBlock(s)}}, ""));
    const SingleByteFontRecord& r = e.m_currentFont;
    EXPECT_EQ(r.m_rowsStored, 24);
    EXPECT_EQ(r.m_bytesPerRow, 3);
    EXPECT_EQ(r.m_heightDrawn, 22);
    // With fixedCell 0, the advance of 14 becomes both the cell width and the fixed advance, while
    // fixed pitch stays off.
    EXPECT_EQ(r.m_cellWidth, 14);
    EXPECT_EQ(r.m_fixedAdvance, 14);
    EXPECT_EQ(r.m_fixedPitch, 0);
    EXPECT_EQ(r.m_descent, 5);
    EXPECT_EQ(r.m_kind, 1);
    EXPECT_EQ(r.m_turnedOffset, 96);
    EXPECT_EQ(r.m_firstCode, 0x20);
    EXPECT_EQ(r.m_selectable, 1);
    // A block without the "FT" signature, or one with the signature but shorter than a header,
    // gives 0xFF instead of a record.
    EXPECT_EQ(e.ParseFontHeader(3, reinterpret_cast<const std::uint8_t*>("XT"), 2, false), 0xFF);
    std::vector<std::uint8_t> shortBlock = {'F', 'T', 0};
    EXPECT_EQ(e.ParseFontHeader(3, shortBlock.data(), shortBlock.size(), false), 0xFF);
}

// ---- pictures ----

std::vector<std::uint8_t> Rvx(int number, int width, int height, std::uint8_t fill)
{
    // A 32-byte header followed by rows of (width + 7) / 8 bytes. For 20 × 10 that is 32 + 3 × 10
    // = 62 bytes. WriteHeader overwrites the first 32 fill bytes.
    std::vector<std::uint8_t> v(32 + static_cast<std::size_t>((width + 7) / 8) * height, fill);
    MonoImage::WriteHeader(v.data(), static_cast<std::uint16_t>(number), static_cast<std::uint16_t>(width),
                           static_cast<std::uint16_t>(height));
    return v;
}

std::vector<std::uint8_t> LabelFile(const std::vector<std::tuple<int, int, int>>& pictures)
{
    // A zero-filled 4224-byte file marked ".lblh", with 14-byte entries from byte 58. Each entry
    // holds a 4-byte offset, a 4-byte size, then the number, width and height at bytes 8, 10 and
    // 12. Every bitmap is appended after the file's end, all ink. Number, width and height are
    // stored in single bytes.
    std::vector<std::uint8_t> f(4224, 0);
    std::memcpy(f.data(), ".lblh", 5);
    int i = 0;
    for (auto [number, width, height] : pictures) {
        std::size_t size = static_cast<std::size_t>((width + 7) / 8) * height;
        std::uint8_t* e = f.data() + 58 + 14 * i++;
        std::uint32_t offset = static_cast<std::uint32_t>(f.size());
        std::memcpy(e, &offset, 4);
        std::uint32_t sz = static_cast<std::uint32_t>(size);
        std::memcpy(e + 4, &sz, 4);
        e[8] = static_cast<std::uint8_t>(number);
        e[10] = static_cast<std::uint8_t>(width);
        e[12] = static_cast<std::uint8_t>(height);
        f.insert(f.end(), size, 0xFF);
    }
    return f;
}

TEST_F(Fonts, DefaultPictureAndImageSlots)
{
    dir = rt::TempDir("pictures");
    rt::WriteFile(dir + "/Image/LabelImage00.rvx", Rvx(0, 20, 10, 0xFF));
    rt::SetUpEngine(e, dir, {});
    ASSERT_EQ(e.m_imageSlots[0].size(), 32u + 3 * 10);
    e.m_magnifyX = e.m_magnifyY = 1;
    // 20 × 10 all-ink pixels give 200 dots. The 4 padding bits of each 3-byte row are not drawn.
    e.DrawImage(12);  // slot 10 or more: slot 0
    EXPECT_EQ(e.m_drawnImageWidth, 20);
    EXPECT_EQ(e.m_drawnImageHeight, 10);
    EXPECT_EQ(rt::CountDots(e), 200);
    e.ClearCanvas();
    e.DrawImage(3);  // empty slot
    EXPECT_EQ(e.m_drawnImageWidth, 0);
    EXPECT_EQ(rt::CountDots(e), 0);
}

TEST_F(Fonts, LoadImageFileTable)
{
    dir = rt::TempDir("loadimage");
    rt::SetUpEngine(e, dir, {});
    rt::WriteFile(dir + "/pic.rvx", Rvx(4, 16, 4, 0xAA));
    rt::WriteFile(dir + "/label.lfm", LabelFile({{2, 12, 6}, {5, 9, 3}}));
    rt::WriteFile(dir + "/short.RVX", {'.', 'R', 'V'});
    EXPECT_EQ(e.LoadImageFile(dir + "/missing.rvx", 0), 0u);
    // The picture is 16 × 4 at 2 bytes per row: 32 + 8 = 40. The loaded picture goes to slot 1,
    // and later failed loads leave that slot untouched.
    EXPECT_EQ(e.LoadImageFile(dir + "/pic.rvx", 99), 32u + 8);  // lower case ".rvx": the whole file
    EXPECT_EQ(e.m_imageSlots[1].size(), 40u);
    EXPECT_EQ(e.LoadImageFile(dir + "/label.lfm", 7), 0u);      // no picture 7: slot 1 kept
    EXPECT_EQ(e.m_imageSlots[1].size(), 40u);
    EXPECT_EQ(e.LoadImageFile(dir + "/short.RVX", 0), 0u);      // shorter than a header
    EXPECT_EQ(e.m_imageSlots[1].size(), 40u);
    EXPECT_EQ(e.LoadImageFile(dir + "/label.lfm", 0), 0u);      // unused (zero) entries are not picture 0
    // Picture 5 is 9 × 3 at 2 bytes per row: 32 + 6 bytes.
    EXPECT_EQ(e.LoadImageFile(dir + "/label.lfm", 5), 32u + 6);
    const auto& s = e.m_imageSlots[1];
    // A picture from a label file is stored with a new header, carrying its number, width and
    // height at bytes 26, 28 and 30.
    EXPECT_EQ(std::memcmp(s.data(), ".RVX.", 5), 0);
    EXPECT_EQ(s[6], 1);
    EXPECT_EQ(std::memcmp(s.data() + 8, "DOV", 3), 0);
    EXPECT_EQ(std::memcmp(s.data() + 22, "RAZ", 3), 0);
    EXPECT_EQ(s[26], 5);
    EXPECT_EQ(s[28], 9);
    EXPECT_EQ(s[30], 3);
    e.m_magnifyX = 2;
    e.m_magnifyY = 3;
    e.SetPosition(10, 20);
    e.DrawImage(1);
    // The drawn size is reported unmagnified. Drawn at 2 × 3, the ink spans x 10 to 27 and ends at
    // row 28.
    EXPECT_EQ(e.m_drawnImageWidth, 9);
    EXPECT_EQ(e.m_drawnImageHeight, 3);
    rt::Box b = rt::InkBox(e);
    EXPECT_EQ(b.x0, 10);
    EXPECT_EQ(b.x1, 10 + 18 - 1);
    EXPECT_EQ(b.y1, 20 + 9 - 1);
}

TEST_F(Fonts, PicturesShorterThanTheirHeaderAreNotDrawn)
{
    dir = rt::TempDir("shortpic");
    rt::SetUpEngine(e, dir, {});
    auto pic = Rvx(1, 64, 64, 0xFF);
    // Removing the last byte leaves the bitmap one byte short: it still loads, but it is neither
    // drawn nor measured.
    pic.resize(pic.size() - 1);
    rt::WriteFile(dir + "/p.rvx", pic);
    ASSERT_GT(e.LoadImageFile(dir + "/p.rvx", 1), 0u);
    e.DrawImage(1);
    EXPECT_EQ(rt::CountDots(e), 0);
    EXPECT_EQ(e.m_drawnImageWidth, 0);
    // an entry whose block lies beyond the label file
    auto lfm = LabelFile({{3, 16, 16}});
    // The 2 × 16 = 32-byte block now runs 10 bytes past the end of the file, so the entry is
    // refused.
    lfm.resize(lfm.size() - 10);
    rt::WriteFile(dir + "/cut.lfm", lfm);
    EXPECT_EQ(e.LoadImageFile(dir + "/cut.lfm", 3), 0u);
}

TEST_F(Fonts, PictureInLineModeIsPlacedByJustification)
{
    dir = rt::TempDir("linepic");
    rt::SetUpEngine(e, dir, {});
    rt::WriteFile(dir + "/p.rvx", Rvx(1, 10, 4, 0xFF));
    e.LoadImageFile(dir + "/p.rvx", 1);
    // After ResetPage(1), the picture is placed by m_justify instead of at the current position.
    e.ResetPage(1);
    e.m_magnifyX = 2;
    e.m_magnifyY = 3;
    struct Case {
        int justify, x0;
    } cases[] = {{0, 0}, {1, 448 - 20 - 1}, {2, (448 - 20) / 2}};
    for (const Case& c : cases) {
        e.ClearCanvas();
        e.m_justify = static_cast<std::uint8_t>(c.justify);
        e.DrawImage(1);
        EXPECT_EQ(e.m_pictureLineHeight, 12);
        EXPECT_EQ(rt::InkBox(e).x0, c.x0);
        EXPECT_EQ(rt::InkBox(e).width(), 20);
    }
}

// ---- digit fonts ----

TEST_F(Fonts, SetupHriFontTable)
{
    Load(FontRomFile::BuildFile({{3, kSingle, SmallSingle(5)}}, ""));
    struct Case {
        int total, count, module1, type;
        int height, mag, spacing;  // expected digit font height, magnification, spacing
    } cases[] = {
        {0, 0, 2, 0, 16, 1, 2},    // pitch 7 x 2 = 14: font 0 (12) once, spacing 2
        {0, 0, 4, 0, 16, 2, 4},    // pitch 28: font 0 twice, spacing 4
        {120, 10, 0, 0, 16, 1, 0}, // pitch 12
        {110, 10, 0, 0, 14, 1, 0}, // pitch 11: font 1
        {50, 10, 0, 0, 10, 1, 0},  // pitch 5: nothing fits, font 2 once, spacing not negative
        {100, 0, 1, 15, 10, 1, 0}, // a count of 0: the type's pitch (5 x 1)
    };
    for (const Case& c : cases) {
        // Barcode settings are restored to their defaults for each case so that one row's type and
        // module cannot leak into the next.
        e.InitBarcodeDefaults();
        e.SetBarcodeType(static_cast<std::uint8_t>(c.type));
        e.m_module1 = static_cast<std::uint8_t>(c.module1);
        // SetupHriFont overwrites the box height, so it is set again before every call.
        e.m_boxHeight = 100;
        e.SetupHriFont(static_cast<std::int16_t>(c.total), static_cast<std::int16_t>(c.count));
        // The digit font is always code 9. Its vertical magnification is 32 / height (16 → 2, 14 →
        // 2, 10 → 3), and the box height becomes height × magnification: 32, 28 or 30.
        EXPECT_EQ(e.m_font, 9);
        EXPECT_EQ(e.m_currentFont.m_heightDrawn, c.height) << c.total << "/" << c.count;
        EXPECT_EQ(e.m_magnifyX, c.mag) << c.total << "/" << c.count;
        EXPECT_EQ(e.m_magnifyY, 32 / c.height);
        EXPECT_EQ(e.m_charSpacing, c.spacing) << c.total << "/" << c.count;
        EXPECT_EQ(e.m_boxHeight, c.height * (32 / c.height));
    }
    // The digits draw, and a letter beyond the ten glyphs draws nothing.
    e.m_boxWidth = 400;
    e.m_boxHeight = 100;
    e.m_magnifyX = e.m_magnifyY = 1;
    e.ClearCanvas();
    e.SetPosition(0, 0);
    // After the table, the digit font is still current. It holds only the ten digits.
    e.DrawTextLine("0123456789");
    EXPECT_GT(rt::CountDots(e), 100);
    e.ClearCanvas();
    e.DrawCharacter('A', 0);
    EXPECT_EQ(rt::CountDots(e), 0);
}

TEST_F(Fonts, RandomDamageToAFontFileIsSafe)
{
    auto good = FontRomFile::BuildFile({{3, kSingle, SmallSingle(5)}, {3, kDouble, SmallDouble()}}, "HDR");
    // The fixed seed makes every damaged file repeatable. The test has no expectations, so it
    // passes as long as loading and drawing finish.
    std::mt19937 rng(5);
    for (int iter = 0; iter < 60; ++iter) {
        auto file = good;
        int n = std::uniform_int_distribution<int>(1, 30)(rng);
        for (int k = 0; k < n; ++k) {
            // Most writes hit the first 261 bytes, where the header and directory lie. One in four
            // can land anywhere in the file.
            std::size_t at = std::uniform_int_distribution<std::size_t>(0, 260)(rng);
            if (rng() % 4 == 0)
                at = std::uniform_int_distribution<std::size_t>(0, file.size() - 1)(rng);
            file[at] = static_cast<std::uint8_t>(rng());
        }
        if (rng() % 3 == 0)
            file.resize(std::uniform_int_distribution<std::size_t>(0, file.size())(rng));
        Load(file);
        e.m_boxWidth = 448;
        e.m_boxHeight = 960;
        e.m_rotation = static_cast<std::uint8_t>(rng() % 4);
        e.m_textStyle = static_cast<std::uint8_t>(rng());
        // The text mixes ASCII, two double-byte codes, a newline and one more double-byte code,
        // drawn with a random rotation and style.
        e.DrawTextLine("Ab \xB0\xA1\xC7\xD1 12\n\xB1\xDB");
    }
}

}  // namespace
