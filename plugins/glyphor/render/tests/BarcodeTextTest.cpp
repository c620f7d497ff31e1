// The human-readable text of barcodes with the generated printer font:
// where the plain text and the EAN/UPC digits go, in each orientation.
#include "BarcodeSupport.h"
#include "BuildPaths.h"
#include "barcode/Symbology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

using namespace barcode;

struct BarcodeText : ::testing::Test {
    CLabelPrintEngine e;
    std::string dir;
    void SetUp() override
    {
        dir = rt::TempDir("barcode_text");
        std::snprintf(e.m_programDir, sizeof e.m_programDir, "%s", dir.c_str());
        e.m_fontFilePath = FONT_ROM_PATH;
        e.Reset();
        if (e.m_fontDirectory.m_singleByteCount == 0)
            GTEST_SKIP() << "no font file at " << FONT_ROM_PATH;
        e.SelectFont(3);
        e.m_magnifyX = e.m_magnifyY = 1;
        e.m_charSpacing = 1;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    int Draw(int type, const char* data, int x = 20, int y = 30)
    {
        e.ClearCanvas();
        bt::SetBarcode(e, type, 2);
        e.SetPosition(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        bt::SetData(e, data);
        return e.DrawBarcode();
    }
};

TEST_F(BarcodeText, PlainTextBelowOrAbove)
{
    ASSERT_GT(Draw(CODE39, "ABC"), 0);
    const int H = e.m_barcodeHeight, T = e.m_hriTextHeight, q = e.m_quietZone;
    const int width = e.m_drawnBarcodeWidth - 2 * q;
    rt::Box text = rt::InkBox(e, 0, 30 + H - T, 448, 30 + H);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(text.x0, 20 + q);
    EXPECT_LE(text.x1, 20 + q + width - 1);
    EXPECT_EQ(rt::InkBox(e).y1, text.y1);
    // Text above: rows y0 .. y0 + T - 1, bars below.
    e.m_textAbove = 1;
    ASSERT_GT(Draw(CODE39, "ABC"), 0);
    text = rt::InkBox(e, 0, 30, 448, 30 + T);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(rt::InkBox(e).y0, text.y0);
    EXPECT_GE(text.y0, 30);
    rt::Box bars = rt::InkBox(e, 0, 30 + T, 448, 960);
    EXPECT_EQ(bars.y0, 30 + T);
    EXPECT_EQ(bars.y1, 30 + H - 1);
    // Text off: only the bars.
    e.m_textAbove = 0;
    e.m_hriOn = 0;
    ASSERT_GT(Draw(CODE39, "ABC"), 0);
    EXPECT_EQ(rt::CountDots(e, 0, 30 + H - T, 448, 960), 0);
}

// The start and stop characters of Code 39 widen the text by two characters.
TEST_F(BarcodeText, Code39FramingWidensTheText)
{
    const int H = e.m_barcodeHeight, T = e.m_hriTextHeight;
    ASSERT_GT(Draw(CODE39, "ABC"), 0);
    rt::Box framed = rt::InkBox(e, 0, 30 + H - T, 448, 30 + H);
    e.m_showStartStop = 0;
    ASSERT_GT(Draw(CODE39, "ABC"), 0);
    rt::Box plain = rt::InkBox(e, 0, 30 + H - T, 448, 30 + H);
    EXPECT_GT(framed.width(), plain.width());
}

TEST_F(BarcodeText, Ean13DigitsBetweenTheGuards)
{
    ASSERT_EQ(Draw(EAN13, "590123412345"), 226);
    const int x0 = 20, y0 = 30, q = 18, H = e.m_barcodeHeight, T = e.m_hriTextHeight;
    const int textTop = y0 + H - T;
    // First digit: left of the start guard, ending 2 modules before it.
    rt::Box first = rt::InkBox(e, 0, textTop, x0 + q, y0 + H);
    ASSERT_FALSE(first.empty());
    EXPECT_LE(first.x1, x0 + q - 4 - 1);
    // Left half digits between marks 1 and 2, right half between marks 3 and 4.
    rt::Box left = rt::InkBox(e, x0 + q + 6, textTop + 1, x0 + q + 90, y0 + H);
    rt::Box right = rt::InkBox(e, x0 + q + 100, textTop + 1, x0 + q + 184, y0 + H);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    // The digit bars stop at the text zone; the guards go on through it.
    EXPECT_TRUE(rt::Dot(e, x0 + q, textTop + 5));
    EXPECT_TRUE(rt::Dot(e, x0 + q + 92, textTop + 5));
    // Nothing after the end guard (EAN-13 shows no trailing digit).
    EXPECT_EQ(rt::CountDots(e, x0 + q + 190, y0, 448, y0 + H), 0);
}

TEST_F(BarcodeText, UpcDigitsOutsideTheGuards)
{
    const int x0 = 20, y0 = 30, q = 18;
    ASSERT_GT(Draw(UPCA, "03600029145"), 0);
    const int H = e.m_barcodeHeight, T = e.m_hriTextHeight;
    EXPECT_GT(rt::CountDots(e, 0, y0 + H - T, x0 + q, y0 + H), 0);                 // number system digit
    EXPECT_GT(rt::CountDots(e, x0 + q + 190, y0 + H - T, 448, y0 + H), 0);           // check digit
    ASSERT_GT(Draw(UPCE1, "123456"), 0);
    EXPECT_GT(rt::CountDots(e, 0, y0 + H - T, x0 + q, y0 + H), 0);                 // "1"
    EXPECT_GT(rt::CountDots(e, x0 + q + 102, y0 + H - T, 448, y0 + H), 0);           // check digit
    // The leading digit is a "1" for number system 1 and a "0" for 0: they differ.
    ASSERT_GT(Draw(UPCE1, "123456"), 0);
    int ones = rt::CountDots(e, 0, y0 + H - T, x0 + q, y0 + H);
    ASSERT_GT(Draw(UPCE0, "123456"), 0);
    int zeros = rt::CountDots(e, 0, y0 + H - T, x0 + q, y0 + H);
    EXPECT_NE(ones, zeros);
}

TEST_F(BarcodeText, AddOnDigitsAboveTheAddOn)
{
    ASSERT_GT(Draw(EAN13P5, "590123412345 52495"), 0);
    const int x0 = 20, y0 = 30, q = 18, T = e.m_hriTextHeight;
    int a0 = x0 + q + e.m_barcodeWork[6], a1 = x0 + q + e.m_barcodeWork[7];
    rt::Box digits = rt::InkBox(e, a0, y0, a1, y0 + T);
    ASSERT_FALSE(digits.empty());
    EXPECT_GE(digits.y0, y0);
    EXPECT_LT(digits.y1, y0 + T);
}

// Fixed pitch: the text is fitted to the symbol's width, or not drawn when
// the font cannot fit the text zone.
TEST_F(BarcodeText, FixedPitchFitsOrDrawsNothing)
{
    e.m_fixedPitch = 1;
    ASSERT_GT(Draw(I2OF5, "1234567"), 0);
    const int H = e.m_barcodeHeight, T = e.m_hriTextHeight, q = e.m_quietZone;
    const int width = e.m_drawnBarcodeWidth - 2 * q;
    rt::Box text = rt::InkBox(e, 0, 30 + H - T, 448, 30 + H);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(text.x0, 20 + q);
    EXPECT_LE(text.x1, 20 + q + width - 1);
    // A text zone lower than the font: FitHriDigits fails, no text.
    e.SetHriTextHeight(3);
    ASSERT_EQ(e.m_hriTextHeight, 3);
    ASSERT_GT(Draw(I2OF5, "1234567"), 0);
    EXPECT_EQ(rt::CountDots(e, 0, 30 + e.m_barcodeHeight - 3, 448, 960), 0);
}

// I2OF5 with an odd count after its check gets a leading "0" in the bars and in the text:
// "12" with its check 3 draws exactly what "0123" without a check draws.
TEST_F(BarcodeText, Interleaved2Of5ShowsTheLeadingZero)
{
    e.m_showCheckDigit = 1;
    ASSERT_GT(Draw(I2OF5, "12"), 0);
    const std::vector<std::uint8_t> withCheck(e.m_canvas, e.m_canvas + DotCanvas::kBytes);
    const rt::Box text = rt::InkBox(e, 0, 30 + e.m_barcodeHeight - e.m_hriTextHeight, 448, 30 + e.m_barcodeHeight);
    ASSERT_FALSE(text.empty());
    e.ClearCanvas();
    bt::SetBarcode(e, I2OF5, 2, 0);
    e.SetPosition(20, 30);
    bt::SetData(e, "0123");
    ASSERT_GT(e.DrawBarcode(), 0);
    EXPECT_TRUE(std::equal(withCheck.begin(), withCheck.end(), e.m_canvas));
}

// With the check digit switched off the EAN-13 is drawn in the plain layout:
// its 13 digits under the bars in the current font.
TEST_F(BarcodeText, CheckModeOffDrawsPlainText)
{
    bt::SetBarcode(e, EAN13, 2);
    e.SetCheckDigit(0);
    e.SetPosition(20, 30);
    bt::SetData(e, "590123412345");
    ASSERT_EQ(e.DrawBarcode(), 226);
    const int H = e.m_barcodeHeight, T = e.m_hriTextHeight;
    rt::Box text = rt::InkBox(e, 0, 30 + H - T, 448, 30 + H);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(text.x0, 20 + 18);  // nothing before the bars
}

// Each orientation puts the text on the far side of the bars from the top
// of the symbol, turned with it.
TEST_F(BarcodeText, TextTurnsWithTheSymbol)
{
    const int x0 = 40, y0 = 40;
    for (int rotation = 0; rotation < 4; ++rotation) {
        e.ClearCanvas();
        bt::SetBarcode(e, CODE128B, 2);
        e.SetRotation(static_cast<std::uint8_t>(rotation));
        e.SetPosition(x0, y0);
        bt::SetData(e, "Scale 42");
        int w = e.DrawBarcode();
        ASSERT_GT(w, 0);
        const int H = e.m_barcodeHeight, T = e.m_hriTextHeight, U = w;
        bt::Frame f{x0, y0, U, H, rotation};
        // The text zone (v from H - T) holds ink, and it lies within the frame.
        int tx0, ty0, tx1, ty1;
        bt::CanvasOf(f, e.m_quietZone, H - T, tx0, ty0);
        bt::CanvasOf(f, U - e.m_quietZone - 1, H - 1, tx1, ty1);
        int zone = rt::CountDots(e, std::min(tx0, tx1), std::min(ty0, ty1), std::max(tx0, tx1) + 1,
                                 std::max(ty0, ty1) + 1);
        EXPECT_GT(zone, 0) << rotation;
        rt::Box all = rt::InkBox(e);
        int fx0, fy0, fx1, fy1;
        bt::CanvasOf(f, 0, 0, fx0, fy0);
        bt::CanvasOf(f, U - 1, H - 1, fx1, fy1);
        EXPECT_GE(all.x0, std::min(fx0, fx1)) << rotation;
        EXPECT_LE(all.x1, std::max(fx0, fx1)) << rotation;
        EXPECT_GE(all.y0, std::min(fy0, fy1)) << rotation;
        EXPECT_LE(all.y1, std::max(fy0, fy1)) << rotation;
    }
}

// The longest data shows its text, with the leading "0" one character
// longer than the data buffer holds.
TEST_F(BarcodeText, LongestDataShowsItsText)
{
    struct L {
        int type, addCheck, digits;
    };
    for (const L& c : {L{CODE128C, 1, 49}, L{I2OF5, 1, 48}, L{I2OF5, 0, 49}}) {
        SCOPED_TRACE(std::string(TypeName(c.type)) + " " + std::to_string(c.digits) + " digits");
        e.ClearCanvas();
        bt::SetBarcode(e, c.type, 1, c.addCheck);
        e.m_hriDigitFont = 1;
        e.SetPosition(0, 30);
        bt::SetData(e, std::string(static_cast<std::size_t>(c.digits), '8'));
        ASSERT_GT(e.DrawBarcode(), 0);
        const int H = e.m_barcodeHeight, T = e.m_hriTextHeight;
        EXPECT_GT(rt::CountDots(e, 0, 30 + H - T, 448, 30 + H), 0);
    }
}

// The text settings the barcode text changes are given back.
TEST_F(BarcodeText, TextSettingsAreRestored)
{
    e.m_boxWidth = 123;
    e.m_boxHeight = 45;
    e.m_magnifyX = 2;
    e.m_magnifyY = 3;
    e.m_charSpacing = 5;
    std::uint8_t font = e.m_font;
    for (int type : {EAN13, CODE39}) {
        for (int digitFont : {0, 1}) {
            e.m_hriDigitFont = static_cast<std::uint8_t>(digitFont);
            ASSERT_GT(Draw(type, type == EAN13 ? "590123412345" : "ABC"), 0);
            EXPECT_EQ(e.m_x, 20);
            EXPECT_EQ(e.m_y, 30);
            EXPECT_EQ(e.m_boxWidth, 123);
            EXPECT_EQ(e.m_boxHeight, 45);
            EXPECT_EQ(e.m_magnifyX, 2);
            EXPECT_EQ(e.m_magnifyY, 3);
            EXPECT_EQ(e.m_charSpacing, 5);
            EXPECT_EQ(e.m_font, font);
        }
    }
}


// Every way the I2OF5 text is made shows four digits, the leading "0" first: the check computed
// or given in the data, the digit font or the current one, fixed pitch, either justification,
// above or below the bars.
TEST_F(BarcodeText, Interleaved2Of5TextKeepsItsLeadingZeroOnEveryPath)
{
    struct Data {
        const char* data;
        int addCheck;
    };
    const Data datas[] = {{"12", 1}, {"123", 0}, {"0123", 0}};
    for (const Data& d : datas)
        for (int widthIndex = 2; widthIndex <= 4; ++widthIndex)
            for (int digitFont = 0; digitFont <= 1; ++digitFont)
                for (int fixedPitch = 0; fixedPitch <= 1; ++fixedPitch)
                    for (int justify = 0; justify <= 2; ++justify)
                        for (int above = 0; above <= 1; ++above) {
                            e.ClearCanvas();
                            e.m_hriDigitFont = static_cast<std::uint8_t>(digitFont);
                            e.m_fixedPitch = static_cast<std::uint8_t>(fixedPitch);
                            e.m_justify = static_cast<std::uint8_t>(justify);
                            e.m_textAbove = static_cast<std::uint8_t>(above);
                            e.m_showCheckDigit = 1;
                            bt::SetBarcode(e, I2OF5, widthIndex, d.addCheck);
                            e.SetPosition(20, 30);
                            bt::SetData(e, d.data);
                            ASSERT_GT(e.DrawBarcode(), 0) << d.data;
                            const int H = e.m_barcodeHeight, T = e.m_hriTextHeight;
                            const int top = above ? 30 : 30 + H - T;
                            // Characters are told apart by the blank columns between them.
                            int glyphs = 0;
                            bool inGlyph = false;
                            for (int x = 0; x < 448; ++x) {
                                const bool ink = rt::CountDots(e, x, top, x + 1, top + T) > 0;
                                glyphs += ink && !inGlyph;
                                inGlyph = ink;
                            }
                            EXPECT_EQ(glyphs, 4) << d.data << " width " << widthIndex << " digit font " << digitFont
                                                 << " fixed " << fixedPitch << " justify " << justify << " above "
                                                 << above;
                        }
}

}  // namespace
