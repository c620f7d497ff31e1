// DrawBarcode: length checks, placement, bars in four orientations with
// guard bars, quiet zones and bearer bars, the human-readable text, and the
// bounds of the canvas and the data buffer.
#include "BarcodeSupport.h"
#include "barcode/Symbology.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using namespace barcode;

struct Barcodes : ::testing::Test {
    CLabelPrintEngine e;
    void SetUp() override { rt::SetUpEngine(e, rt::TempDir("barcode"), {}); }
    bt::Frame FrameAt(int x, int y, int width) const
    {
        return bt::Frame{e.m_marginLeft + x, e.m_marginTop + y, width + 2 * e.m_quietZone, e.m_barcodeHeight,
                         e.m_rotation};
    }
    int SymbolWidth() const { return e.m_drawnBarcodeWidth - 2 * e.m_quietZone; }
    int ElementWidth(char c) const
    {
        switch (c) {
        case '1': return e.m_module1;
        case '2': return e.m_module2;
        case '3': return e.m_module3;
        case '4': return e.m_module4;
        default: return (c - '0') * e.m_module1;
        }
    }
    // An encoder's elements as dot runs, bar first, without a closing space.
    std::vector<int> ElementRuns(const std::string& elements) const
    {
        std::vector<int> runs;
        for (char c : elements)
            runs.push_back(ElementWidth(c));
        if (runs.size() % 2 == 0 && !runs.empty())
            runs.pop_back();
        return runs;
    }
    int ElementDots(const std::string& elements) const
    {
        int dots = 0;
        for (char c : elements)
            dots += ElementWidth(c);
        return dots;
    }
};

// Types 0..28 as the designer offers them, and POSTNET; data that each accepts.
struct Sample {
    int type;
    const char* data;
};
const Sample kSamples[] = {
    {EAN13, "590123412345"},      {EAN13P2, "590123412345 12"},  {EAN13P5, "590123412345 52495"},
    {EAN8, "9638507"},            {EAN8P2, "9638507 12"},        {EAN8P5, "9638507 52495"},
    {UPCA, "03600029145"},        {UPCAP2, "03600029145 12"},    {UPCAP5, "03600029145 52495"},
    {UPCE0, "654321"},            {UPCE0P2, "654321 12"},        {UPCE0P5, "654321 52495"},
    {UPCE1, "123456"},            {CODE128A, "LABEL-01"},        {CODE128B, "Scale 42"},
    {CODE128C, "12345678"},       {CODE128X, "^7Kg^<1234"},      {CODE93, "TEST93"},
    {CODE93FULL, "Net wt"},       {CODE11, "123-45"},            {CODE39, "ABC-12"},
    {CODE39FULL, "Abc"},          {I2OF5, "1234567"},            {S2OF5, "123"},
    {M2OF5, "123"},               {IATA2OF5, "123"},             {CODABAR, "A40156B"},
    {MSI, "1234"},                {PLESSEY, "1A2B"},             {POSTNET, "55555"},
};

TEST_F(Barcodes, Ean13AtTheResetWidths)
{
    bt::SetData(e, "012345678901");
    EXPECT_EQ(e.DrawBarcode(), 226);
    EXPECT_STREQ(e.m_barcodeData, "0123456789012");
    EXPECT_EQ(e.m_drawnBarcodeWidth, 226);
    EXPECT_EQ(e.m_quietZone, 18);
    // Marks: start guard, halves and centre guard in dots.
    const std::int16_t marks[6] = {0, 6, 90, 100, 184, 190};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(e.m_barcodeWork[k], marks[k]) << k;
    // The drawn bars read back as the encoder's elements, in modules of 2 dots.
    Encoded enc;
    ASSERT_TRUE(EncodeEan13("012345678901", "", 1, enc));
    bt::Frame f = FrameAt(0, 0, 190);
    EXPECT_EQ(bt::ModulesOf(bt::Runs(e, f, 10, 0, f.U), 2), enc.elements);
    // Guard bars reach the guard height; digit bars stop above the text zone.
    const int G = e.m_guardBarHeight, H = e.m_barcodeHeight, T = e.m_hriTextHeight;
    EXPECT_TRUE(rt::Dot(e, 18, G - 1));
    EXPECT_FALSE(rt::Dot(e, 18, G));
    int firstDigitBar = 18 + 6 + 2 * 3;  // "3211": after three modules of space
    EXPECT_TRUE(rt::Dot(e, firstDigitBar, H - T - 1));
    EXPECT_FALSE(rt::Dot(e, firstDigitBar, H - T));
    // Nothing in the quiet zones without text (no font file here).
    EXPECT_EQ(rt::CountDots(e, 0, 0, 18, 960), 0);
    EXPECT_EQ(rt::CountDots(e, 208, 0, 448, 960), 0);
}

TEST_F(Barcodes, LengthsAndDigitsOfEanUpc)
{
    struct L {
        int type;
        const char* data;
        int addCheck;
        bool drawn;
    };
    const L cases[] = {
        {EAN13, "0123456789012", 1, false}, {EAN13, "0123456789012", 0, true}, {EAN13, "01234567890", 1, false},
        {EAN13, "01234567890A", 1, false},  {EAN13P2, "012345678901 12", 1, true},
        {EAN13P2, "012345678901123", 1, false}, {EAN13P2, "012345678901 1 2", 1, false},
        {EAN13P5, "012345678901 12345", 1, true}, {EAN8, "1234567", 1, true}, {EAN8, "12345670", 0, true},
        {EAN8P5, "1234567 12345", 1, true}, {UPCA, "01234567890", 1, true}, {UPCAP2, "01234567890 12", 1, true},
        {UPCE0, "123456", 1, true}, {UPCE0, "1234565", 0, true}, {UPCE0P5, "123456 12345", 1, true},
        {UPCE1, "12345", 1, false},
    };
    for (const L& c : cases) {
        e.ClearCanvas();
        bt::SetBarcode(e, c.type, 2, c.addCheck);
        bt::SetData(e, c.data);
        int w = e.DrawBarcode();
        SCOPED_TRACE(std::string(TypeName(c.type)) + " " + c.data);
        EXPECT_EQ(w > 0, c.drawn);
        EXPECT_EQ(rt::CountDots(e) > 0, c.drawn);
        if (!c.drawn) {
            EXPECT_EQ(e.m_drawnBarcodeWidth, 0);
        }
    }
}

TEST_F(Barcodes, AddOnStartsNineModulesAfterTheEndGuard)
{
    bt::SetBarcode(e, EAN13P2);
    bt::SetData(e, "012345678901 12");
    ASSERT_GT(e.DrawBarcode(), 0);
    EXPECT_STREQ(e.m_barcodeData, "0123456789012 12");
    EXPECT_EQ(e.m_barcodeWork[5], 190);
    EXPECT_EQ(e.m_barcodeWork[6], 190 + 18);
    EXPECT_EQ(e.m_barcodeWork[7], 190 + 18 + 2 * 20);
    const int q = e.m_quietZone, T = e.m_hriTextHeight, G = e.m_guardBarHeight;
    // The add-on's first bar: white above the text zone, black from T to G.
    int x = q + e.m_barcodeWork[6];
    EXPECT_FALSE(rt::Dot(e, x, T - 1));
    EXPECT_TRUE(rt::Dot(e, x, T));
    EXPECT_TRUE(rt::Dot(e, x, G - 1));
    EXPECT_FALSE(rt::Dot(e, x, G));
    // Nothing between the end guard and the add-on.
    EXPECT_EQ(rt::CountDots(e, q + 190, 0, q + 208, 960), 0);
}

TEST_F(Barcodes, CheckModeOffDrawsThePlainLayout)
{
    bt::SetBarcode(e, EAN13);
    e.SetCheckDigit(0);
    ASSERT_EQ(e.m_checkMode, 0);
    bt::SetData(e, "012345678901");
    ASSERT_EQ(e.DrawBarcode(), 226);
    const int H = e.m_barcodeHeight, T = e.m_hriTextHeight;
    // Every bar, guards included, is H - T rows high.
    rt::Box ink = rt::InkBox(e);
    EXPECT_EQ(ink.y0, 0);
    EXPECT_EQ(ink.y1, H - T - 1);
    EXPECT_EQ(ink.x0, 18);
    EXPECT_EQ(ink.x1, 18 + 190 - 1);
}

TEST_F(Barcodes, BearerBarsCoverBothQuietZones)
{
    e.m_bearerBar = 3;
    e.SetPosition(10, 20);
    bt::SetData(e, "012345678901");
    ASSERT_EQ(e.DrawBarcode(), 226);
    const int G = e.m_guardBarHeight;
    for (int y : {20, 21, 22, 20 + G - 3, 20 + G - 1})
        EXPECT_EQ(rt::CountDots(e, 10, y, 10 + 226, y + 1), 226) << y;
    EXPECT_EQ(rt::CountDots(e, 10, 23, 10 + 18, 20 + G - 3), 0);  // quiet zone between the bearers
    EXPECT_EQ(rt::CountDots(e, 0, 19, 448, 20), 0);
    EXPECT_EQ(rt::CountDots(e, 10 + 226, 0, 448, 960), 0);
}

// Every type in all four orientations reads back, dot for dot, as its
// encoder's elements; the bars stay inside the frame.
TEST_F(Barcodes, AllTypesInFourOrientationsReadBackAsTheirElements)
{
    for (const Sample& s : kSamples) {
        for (int rotation = 0; rotation < 4; ++rotation) {
            SCOPED_TRACE(std::string(TypeName(s.type)) + " rotation " + std::to_string(rotation));
            e.ClearCanvas();
            bt::SetBarcode(e, s.type, 1);
            e.SetRotation(static_cast<std::uint8_t>(rotation));
            e.SetPosition(7, 11);
            bt::SetData(e, s.data);
            int drawn = e.DrawBarcode();
            ASSERT_GT(drawn, 0);
            bt::Frame f = FrameAt(7, 11, SymbolWidth());
            // Everything drawn lies within the frame.
            int fx0, fy0, fx1, fy1;
            bt::CanvasOf(f, 0, 0, fx0, fy0);
            bt::CanvasOf(f, f.U - 1, f.H - 1, fx1, fy1);
            rt::Box ink = rt::InkBox(e);
            EXPECT_GE(ink.x0, std::min(fx0, fx1));
            EXPECT_LE(ink.x1, std::max(fx0, fx1));
            EXPECT_GE(ink.y0, std::min(fy0, fy1));
            EXPECT_LE(ink.y1, std::max(fy0, fy1));
            Encoded enc;
            std::string data = s.data;
            if (s.type == POSTNET) {
                ASSERT_TRUE(EncodePostnet(data, 1, enc));
                // Tall and short bars: read at the top and at the bottom.
                int pitch = e.m_module3 + e.m_module2;
                std::string bits;
                for (std::size_t i = 0; i < enc.bits.size(); ++i) {
                    int u = e.m_quietZone + static_cast<int>(i) * pitch;
                    int end = std::min<int>(e.m_guardBarHeight, e.m_barcodeHeight - e.m_hriTextHeight);
                    EXPECT_TRUE(bt::DotAt(e, f, u, end - 1));
                    EXPECT_FALSE(bt::DotAt(e, f, u, end));
                    bits += bt::DotAt(e, f, u, 0) ? '1' : '0';
                }
                EXPECT_EQ(bits, enc.bits);
                continue;
            }
            if (s.type <= UPCE1) {
                std::string main = data.substr(0, data.find(' '));
                std::string addOn = data.find(' ') == std::string::npos ? "" : data.substr(data.find(' ') + 1);
                if (s.type <= EAN13P5)
                    EncodeEan13(main, addOn, 1, enc);
                else if (s.type <= EAN8P5)
                    EncodeEan8(main, addOn, 1, enc);
                else if (s.type <= UPCAP5)
                    EncodeUpcA(main, addOn, 1, enc);
                else
                    EncodeUpcE(main, addOn, s.type == UPCE1, 1, enc);
            } else {
                ASSERT_TRUE(EncodeLinear(s.type, data, 1, enc));
            }
            // Read where every bar is drawn: in the guard rows, below the add-on's
            // digits; in the plain layout, the top bar row.
            int v = s.type <= UPCE1 ? e.m_hriTextHeight : 0;
            std::string expected = enc.elements;
            if (expected.size() % 2 == 0)
                expected.pop_back();  // a closing space reads as quiet zone
            std::string got;
            if (s.type >= CODE39) {
                // Two widths: narrow and wide read as 1 and 3.
                for (char& c : expected)
                    c = c == '2' ? '1' : c == '4' ? '3' : c;
                for (int r : bt::Runs(e, f, v, 0, f.U))
                    got += r == e.m_module1 ? '1' : r == e.m_module3 ? '3' : '?';
            } else {
                got = bt::ModulesOf(bt::Runs(e, f, v, 0, f.U), e.m_module1);
            }
            EXPECT_EQ(got, expected);
        }
    }
}

TEST_F(Barcodes, TextAboveMovesTheBarsDown)
{
    bt::SetBarcode(e, CODE39);
    e.m_textAbove = 1;
    bt::SetData(e, "ABC");
    ASSERT_GT(e.DrawBarcode(), 0);
    const int H = e.m_barcodeHeight, T = e.m_hriTextHeight;
    rt::Box ink = rt::InkBox(e);
    EXPECT_EQ(ink.y0, T);
    EXPECT_EQ(ink.y1, H - 1);
    // Text below (the default): bars in rows 0..H - T - 1.
    e.ClearCanvas();
    e.m_textAbove = 0;
    bt::SetData(e, "ABC");
    ASSERT_GT(e.DrawBarcode(), 0);
    ink = rt::InkBox(e);
    EXPECT_EQ(ink.y0, 0);
    EXPECT_EQ(ink.y1, H - T - 1);
}

TEST_F(Barcodes, ReplaceModeClearsSpacesAndQuietZones)
{
    e.FillBox(0, 0, 448, 300, 1);
    e.m_compositionMode = 1;
    bt::SetData(e, "012345678901");
    ASSERT_EQ(e.DrawBarcode(), 226);
    const int G = e.m_guardBarHeight;
    // The quiet zones are white over the whole height; the bar row reads as before.
    EXPECT_EQ(rt::CountDots(e, 0, 0, 18, e.m_barcodeHeight), 0);
    EXPECT_EQ(rt::CountDots(e, 208, 0, 226, e.m_barcodeHeight), 0);
    Encoded enc;
    ASSERT_TRUE(EncodeEan13("012345678901", "", 1, enc));
    bt::Frame f = FrameAt(0, 0, 190);
    EXPECT_EQ(bt::ModulesOf(bt::Runs(e, f, 10, 0, f.U), 2), enc.elements);
    // Outside the symbol the black stays.
    EXPECT_EQ(rt::CountDots(e, 226, 0, 448, 1), 448 - 226);
    EXPECT_TRUE(rt::Dot(e, 100, G + 100));
}

TEST_F(Barcodes, OutsideThePrintableAreaDrawsNothingButReportsTheWidth)
{
    struct P {
        int x, y, rotation;
    };
    // 226 dots wide, 120 high: bars at x + 18 .. x + 207.
    const P cases[] = {{-1, 0, 0}, {0, -1, 0}, {241, 0, 0}, {0, 841, 0}, {329, 0, 1}, {0, 800, 1}, {0, 0, 4}};
    for (const P& p : cases) {
        e.ClearCanvas();
        e.SetRotation(static_cast<std::uint8_t>(p.rotation));
        e.SetPosition(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y));
        bt::SetData(e, "012345678901");
        EXPECT_EQ(e.DrawBarcode(), 226) << p.x << "," << p.y;
        EXPECT_EQ(rt::CountDots(e), 0) << p.x << "," << p.y;
    }
    // The last position that fits: the bars end at the last printable column;
    // the right quiet zone is cut.
    e.SetRotation(0);
    e.SetPosition(240, 0);
    bt::SetData(e, "012345678901");
    EXPECT_EQ(e.DrawBarcode(), 226);
    EXPECT_TRUE(rt::Dot(e, 447, 0));
}

TEST_F(Barcodes, MarginsAndLineModePlacement)
{
    e.SetMargins(5, 0, 30, 10);
    e.SetPosition(2, 3);
    bt::SetData(e, "012345678901");
    ASSERT_EQ(e.DrawBarcode(), 226);
    rt::Box ink = rt::InkBox(e);
    EXPECT_EQ(ink.x0, 30 + 2 + 18);
    EXPECT_EQ(ink.y0, 5 + 3);
    // Line mode: the position by justification (room 448 - 36 - 190 = 222).
    for (int justify = 0; justify < 3; ++justify) {
        e.ResetPage(1);
        e.m_justify = static_cast<std::uint8_t>(justify);
        e.SetPosition(50, 50);
        bt::SetData(e, "012345678901");
        ASSERT_EQ(e.DrawBarcode(), 226);
        int expectedX = justify == 0 ? 0 : justify == 1 ? 221 : 111;
        EXPECT_EQ(e.m_x, expectedX) << justify;
        EXPECT_EQ(e.m_y, 0);
        EXPECT_EQ(rt::InkBox(e).x0, expectedX + 18) << justify;
    }
}

TEST_F(Barcodes, RefusedDataDrawsNothing)
{
    const Sample refused[] = {{CODE128A, "^9"}, {CODE128B, "\x80"}, {CODE128C, "12A"}, {CODE93, "a"},
                              {CODE11, "1.2"}, {CODE39, "a"}, {I2OF5, "12 3"}, {CODABAR, "A1E"}, {MSI, "1A"},
                              {PLESSEY, "G"}, {POSTNET, "1-2"}, {CODE128X, "^812^=3"}};
    for (const Sample& s : refused) {
        e.ClearCanvas();
        bt::SetBarcode(e, s.type);
        bt::SetData(e, s.data);
        e.m_drawnBarcodeWidth = 77;
        EXPECT_EQ(e.DrawBarcode(), 0) << TypeName(s.type);
        EXPECT_EQ(e.m_drawnBarcodeWidth, 0);
        EXPECT_EQ(rt::CountDots(e), 0) << TypeName(s.type);
    }
    // Empty data, a type above 29.
    bt::SetBarcode(e, EAN13);
    bt::SetData(e, "");
    EXPECT_EQ(e.DrawBarcode(), 0);
    bt::SetData(e, "012345678901");
    e.m_barcodeType = 30;
    EXPECT_EQ(e.DrawBarcode(), 0);
    EXPECT_EQ(rt::CountDots(e), 0);
}

// The data buffer is 50 bytes: a text without its NUL is refused, and a
// check character that would not fit refuses the data.
TEST_F(Barcodes, DataBufferBounds)
{
    bt::SetBarcode(e, CODE39, 5);
    std::memset(e.m_barcodeData, 'A', CLabelPrintEngine::kBarcodeDataSize);
    EXPECT_EQ(e.DrawBarcode(), 0);
    EXPECT_EQ(rt::CountDots(e), 0);
    // 49 characters and a check: 50 with the NUL would not fit.
    bt::SetData(e, std::string(49, '1'));
    EXPECT_EQ(e.DrawBarcode(), 0);
    e.m_addCheckDigit = 0;
    bt::SetData(e, std::string(49, '1'));
    EXPECT_GT(e.DrawBarcode(), 0);  // too wide to draw, but encoded
    EXPECT_EQ(rt::CountDots(e), 0);
    e.m_addCheckDigit = 1;
    bt::SetData(e, std::string(48, '1'));
    EXPECT_GT(e.DrawBarcode(), 0);
    EXPECT_EQ(std::strlen(e.m_barcodeData), 49u);
    // I2OF5: the check is appended to the data; 49 digits and a check would
    // not fit.
    bt::SetBarcode(e, I2OF5, 1);
    bt::SetData(e, std::string(49, '1'));
    EXPECT_EQ(e.DrawBarcode(), 0);
    bt::SetData(e, std::string(47, '1'));
    EXPECT_GT(e.DrawBarcode(), 0);
    EXPECT_EQ(std::strlen(e.m_barcodeData), 48u);
}

// The longest data the buffer holds is drawn when the symbol fits the row,
// though its text (with a leading "0") is one character longer than the
// data: the symbol reads back as its encoder's elements.
TEST_F(Barcodes, LongestDataIsDrawn)
{
    struct L {
        int type, addCheck, digits;
        const char* dataAfter;  // the buffer after drawing, in digits beyond the data
    };
    const L cases[] = {
        {CODE128C, 1, 49, ""},   // start, 25 pairs, check: 27 values
        {CODE128C, 0, 49, ""},
        // The weighted sum of the 48 digits is 459: check 1 (mode 1), 9 (mode 3),
        // appended to the data; with the leading 0 they make 25 pairs.
        {I2OF5, 1, 48, "1"},
        {I2OF5, 0, 49, ""},
        {I2OF5, 3, 48, "9"},
    };
    for (const L& c : cases) {
        SCOPED_TRACE(std::string(TypeName(c.type)) + " " + std::to_string(c.digits) + " digits, check " +
                     std::to_string(c.addCheck));
        e.ClearCanvas();
        bt::SetBarcode(e, c.type, 1, c.addCheck);
        std::string data;
        for (int i = 0; i < c.digits; ++i)
            data += static_cast<char>('1' + i % 9);
        bt::SetData(e, data);
        ASSERT_GT(e.DrawBarcode(), 0);
        EXPECT_EQ(std::string(e.m_barcodeData), data + c.dataAfter);
        Encoded enc;
        ASSERT_TRUE(EncodeLinear(c.type, data, static_cast<std::uint8_t>(c.addCheck), enc));
        EXPECT_EQ(enc.shown.size(), 50u);
        EXPECT_EQ(SymbolWidth(), ElementDots(enc.elements));
        bt::Frame f = FrameAt(0, 0, SymbolWidth());
        std::vector<int> expected = ElementRuns(enc.elements);
        EXPECT_EQ(bt::Runs(e, f, 0, 0, f.U), expected);
    }
}

// A symbol wider than the 448-dot row (or than m_barcodeAreaWidth, where
// the row ends) draws nothing in any rotation, though it would fit along
// the label's length, and still reports its width.
TEST_F(Barcodes, SymbolsWiderThanTheRowDrawNothingInAnyRotation)
{
    struct W {
        int type, widthIndex, areaWidth;
        const char* data;
        int symbolWidth;
    };
    const W cases[] = {
        // 20 characters: 22 values and the stop, 255 modules of 2 dots.
        {CODE128B, 2, 448, "ABCDEFGHIJKLMNOPQRST", 510},
        // 20 digits and the check: 107 bars, each 4 dots and a 2-dot gap.
        {POSTNET, 2, 448, "12345678901234567890", 642},
        // Code 128 where the row ends at 400 dots (36 values and the stop: 409
        // modules of 1 dot), and at 280 (12 values and the stop: 145 of 2).
        {CODE128B, 1, 400, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH", 409},
        {CODE128C, 2, 280, "12345678901234567890", 290},
    };
    for (const W& c : cases) {
        for (int rotation = 0; rotation < 4; ++rotation) {
            SCOPED_TRACE(std::string(TypeName(c.type)) + " rotation " + std::to_string(rotation));
            e.ClearCanvas();
            bt::SetBarcode(e, c.type, c.widthIndex);
            e.m_barcodeAreaWidth = static_cast<std::int16_t>(c.areaWidth);
            e.SetRotation(static_cast<std::uint8_t>(rotation));
            e.SetPosition(0, 0);
            bt::SetData(e, c.data);
            EXPECT_EQ(e.DrawBarcode(), c.symbolWidth + 2 * e.m_quietZone);
            EXPECT_EQ(rt::CountDots(e), 0);
        }
    }
    // A symbol that just fits the row is drawn in the quarter turns.
    e.ClearCanvas();
    bt::SetBarcode(e, CODE128C, 2);
    e.m_barcodeAreaWidth = 290;
    e.SetRotation(1);
    bt::SetData(e, "12345678901234567890");
    ASSERT_EQ(e.DrawBarcode(), 290 + 2 * e.m_quietZone);
    EXPECT_GT(rt::CountDots(e), 0);
}

// The four orientations draw one picture turned: every dot of the frame in
// rotations 1, 2 and 3 equals the dot of rotation 0 it turns into, for
// every layout (plain, text above, EAN/UPC with guard bars and add-ons,
// bearer bars, replace mode over black).
TEST_F(Barcodes, FourOrientationsDrawOnePictureTurned)
{
    struct O {
        int type;
        const char* data;
        int textAbove, bearer, replace;
    };
    const O cases[] = {
        {EAN13, "590123412345", 0, 0, 0},       {EAN13P5, "590123412345 52495", 0, 0, 1},
        {UPCE0P2, "654321 12", 0, 2, 0},        {CODE128B, "Scale 42", 0, 0, 1},
        {CODE39, "ABC-12", 1, 3, 0},            {I2OF5, "1234567", 1, 0, 1},
        {MSI, "1234", 0, 5, 1},                 {POSTNET, "55555", 0, 0, 1},
        {CODE93FULL, "Net wt", 1, 1, 1},
    };
    const int x = 5, y = 7;
    for (const O& c : cases) {
        std::vector<std::vector<bool>> picture;
        for (int rotation = 0; rotation < 4; ++rotation) {
            SCOPED_TRACE(std::string(TypeName(c.type)) + " rotation " + std::to_string(rotation));
            e.ClearCanvas();
            if (c.replace)
                e.FillBox(0, 0, 448, 959, 1);
            bt::SetBarcode(e, c.type, 1);
            e.m_hriOn = 0;
            e.m_textAbove = static_cast<std::uint8_t>(c.textAbove);
            e.m_bearerBar = static_cast<std::uint8_t>(c.bearer);
            e.m_compositionMode = static_cast<std::uint8_t>(c.replace);
            e.SetRotation(static_cast<std::uint8_t>(rotation));
            e.SetPosition(x, y);
            bt::SetData(e, c.data);
            ASSERT_GT(e.DrawBarcode(), 0);
            bt::Frame f = FrameAt(x, y, SymbolWidth());
            ASSERT_LE(f.U, 448 - x);
            if (rotation == 0)
                picture.assign(static_cast<std::size_t>(f.U), std::vector<bool>(static_cast<std::size_t>(f.H)));
            int differ = 0;
            for (int u = 0; u < f.U; ++u)
                for (int v = 0; v < f.H; ++v) {
                    bool dot = bt::DotAt(e, f, u, v);
                    if (rotation == 0)
                        picture[u][v] = dot;
                    else
                        differ += dot != picture[u][v];
                }
            EXPECT_EQ(differ, 0);
            if (c.replace) {
                // Outside the frame the black stays.
                EXPECT_EQ(rt::CountDots(e, 0, 0, 448, y), 448 * y);
            }
        }
    }
}

// Whatever the settings, nothing is written outside the printable area.
TEST_F(Barcodes, RandomSettingsStayInsideThePrintableArea)
{
    std::mt19937 rng(1234);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 400; ++round) {
        const Sample& s = kSamples[pick(0, static_cast<int>(std::size(kSamples)) - 1)];
        e.ResetPage(static_cast<std::uint8_t>(pick(0, 5) == 0));
        e.SetLabelSize(static_cast<std::int16_t>(pick(50, 448)), static_cast<std::int16_t>(pick(50, 960)));
        e.SetMargins(static_cast<std::int16_t>(pick(0, 40)), static_cast<std::int16_t>(pick(0, 40)),
                     static_cast<std::int16_t>(pick(0, 40)), static_cast<std::int16_t>(pick(0, 40)));
        e.ClearCanvas();
        bt::SetBarcode(e, s.type, pick(0, 11), pick(0, 7));
        e.SetBarcodeHeight(static_cast<std::int16_t>(pick(0, 400)));
        e.SetGuardBarHeight(static_cast<std::int16_t>(pick(0, 400)));
        e.SetHriTextHeight(static_cast<std::int16_t>(pick(0, 400)));
        e.m_bearerBar = static_cast<std::uint8_t>(pick(0, 255));
        e.m_compositionMode = static_cast<std::uint8_t>(pick(0, 1));
        e.m_textAbove = static_cast<std::uint8_t>(pick(0, 1));
        e.m_barcodeAreaWidth = static_cast<std::int16_t>(pick(-10, 700));
        e.m_barcodeWork[pick(0, 7)] = static_cast<std::int16_t>(pick(-1000, 1000));
        e.SetRotation(static_cast<std::uint8_t>(pick(0, 9)));
        e.SetPosition(static_cast<std::int16_t>(pick(-50, 460)), static_cast<std::int16_t>(pick(-50, 970)));
        bt::SetData(e, s.data);
        e.DrawBarcode();
        int x0 = std::max<int>(0, e.m_marginLeft), y0 = std::max<int>(0, e.m_marginTop);
        int x1 = std::min<int>(448, e.m_marginLeft + e.m_printWidth);
        int y1 = std::min<int>(960, e.m_marginTop + e.m_printLength);
        int inside = x1 > x0 && y1 > y0 ? rt::CountDots(e, x0, y0, x1, y1) : 0;
        ASSERT_EQ(rt::CountDots(e), inside) << "round " << round << " " << TypeName(s.type);
    }
}

TEST_F(Barcodes, HiddenCharactersAreCutFromTheText)
{
    struct H {
        int type, addCheck, showCheck, showStartStop;
        const char* text;
        const char* shown;
    };
    const H cases[] = {
        {I2OF5, 1, 0, 1, "0123", "012"},       {I2OF5, 1, 1, 1, "0123", "0123"},
        {I2OF5, 0, 0, 1, "0123", "0123"},      {S2OF5, 1, 0, 1, "1234", "123"},
        {POSTNET, 1, 0, 1, "555555", "55555"}, {CODE11, 1, 0, 1, "123-455", "123-45"},
        {CODE11, 2, 0, 1, "123-4552", "123-45"}, {MSI, 2, 0, 1, "12343", "1234"},
        {MSI, 3, 0, 1, "123448", "1234"},      {PLESSEY, 1, 0, 1, "1A2B34", "1A2B"},
        {CODABAR, 1, 0, 1, "A40156+B", "A40156B"}, {CODABAR, 1, 0, 0, "A40156+B", "40156"},
        {CODABAR, 0, 1, 0, "A40156B", "40156"}, {CODE39, 1, 0, 1, "ABCX", "ABCX"},
    };
    for (const H& c : cases) {
        bt::SetBarcode(e, c.type, 2, c.addCheck);
        e.m_showCheckDigit = static_cast<std::uint8_t>(c.showCheck);
        e.m_showStartStop = static_cast<std::uint8_t>(c.showStartStop);
        char text[CLabelPrintEngine::kBarcodeDataSize];
        std::snprintf(text, sizeof text, "%s", c.text);
        e.DrawHriText(text, 100);
        EXPECT_STREQ(text, c.shown) << TypeName(c.type) << " " << c.text;
    }
    // Text off: nothing is cut.
    bt::SetBarcode(e, I2OF5, 2, 1);
    e.m_showCheckDigit = 0;
    e.m_hriOn = 0;
    char text[CLabelPrintEngine::kBarcodeDataSize] = "0123";
    e.DrawHriText(text, 100);
    EXPECT_STREQ(text, "0123");
}

TEST_F(Barcodes, FitHriDigits)
{
    SingleByteFontRecord font;
    font.m_fixedAdvance = 8;
    font.m_heightDrawn = 10;
    struct F {
        int total, count, textHeight, box;
        std::uint8_t result;
        int mx, my, spacing, boxAfter;
    };
    const F cases[] = {
        {100, 5, 32, 40, 0, 2, 3, 4, 30},  // pitch 20: 2 x 8 + 4; 3 x 10 rows
        {100, 5, 32, 20, 0, 2, 3, 4, 20},
        {70, 10, 32, 40, 0xFF, 9, 9, 9, 40},  // pitch 7 < 8
        {100, 5, 9, 40, 0xFF, 9, 9, 9, 40},   // text zone lower than the font
        {100, 0, 32, 40, 0xFF, 9, 9, 9, 40},
    };
    for (const F& c : cases) {
        e.m_currentFont = font;
        e.m_magnifyX = e.m_magnifyY = e.m_charSpacing = 9;
        e.m_hriTextHeight = static_cast<std::uint16_t>(c.textHeight);
        e.m_boxHeight = static_cast<std::int16_t>(c.box);
        EXPECT_EQ(e.FitHriDigits(static_cast<std::int16_t>(c.total), static_cast<std::int16_t>(c.count)), c.result);
        EXPECT_EQ(e.m_magnifyX, c.mx);
        EXPECT_EQ(e.m_magnifyY, c.my);
        EXPECT_EQ(e.m_charSpacing, c.spacing);
        EXPECT_EQ(e.m_boxHeight, c.boxAfter);
    }
}

TEST_F(Barcodes, RowWritersDropDotsBeyondTheRow)
{
    std::uint8_t row[CLabelPrintEngine::kBarRowDots / 8 + 4] = {};
    e.SetBarModules(1, 2, 3, 4);
    EXPECT_EQ(e.AppendModuleElements(row, 0, "1234", 4, 1), 10);
    EXPECT_EQ(row[0], 0x9C);  // bar 1, space 2, bar 3 (dots 3..5), space 4
    EXPECT_EQ(row[1], 0x00);
    std::memset(row, 0, sizeof row);
    EXPECT_EQ(e.AppendTwoWidthElements(row, 2, 0b101, 1, 3, 3), 9);
    EXPECT_EQ(row[0], 0x3B);  // wide bar at dots 2..4, narrow space, wide bar at 6..8
    EXPECT_EQ(row[1], 0x80);
    std::memset(row, 0, sizeof row);
    EXPECT_EQ(e.AppendBits(row, 4, 0b1011, 4), 8);
    EXPECT_EQ(row[0], 0x0B);
    // The row ends at m_barcodeAreaWidth: nothing beyond it, nor beyond the row.
    std::memset(row, 0, sizeof row);
    e.m_barcodeAreaWidth = 12;
    EXPECT_EQ(e.AppendBits(row, 8, 0xFF, 8), 16);
    EXPECT_EQ(row[1], 0xF0);
    e.m_barcodeAreaWidth = 30000;
    EXPECT_EQ(e.AppendModuleElements(row, 636, "4", 1, 1), 640);
    EXPECT_EQ(e.AppendModuleElements(row, 638, "4", 1, 1), 642);
    EXPECT_EQ(row[CLabelPrintEngine::kBarRowDots / 8], 0);
    EXPECT_EQ(row[79], 0x0F);
}

TEST_F(Barcodes, EanCheckDigitAndSplitAddOn)
{
    EXPECT_EQ(CLabelPrintEngine::EanCheckDigit("400638133393", 12), '1');
    EXPECT_EQ(CLabelPrintEngine::EanCheckDigit("03600029145", 11), '2');
    EXPECT_EQ(CLabelPrintEngine::EanCheckDigit("9638507", 7), '4');
    EXPECT_EQ(CLabelPrintEngine::EanCheckDigit("0000000000", 10), '0');
    std::string main, addOn;
    CLabelPrintEngine::SplitAddOn(main, addOn, "012345678901 1 2");
    EXPECT_EQ(main, "012345678901");
    EXPECT_EQ(addOn, "12");
    CLabelPrintEngine::SplitAddOn(main, addOn, "0123");
    EXPECT_EQ(main, "0123");
    EXPECT_EQ(addOn, "");
}

}  // namespace
