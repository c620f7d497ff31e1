// Symbols drawn by the engine, written as PNG and read back by an
// independent decoder (zbarimg, Debian's zbar-tools) in all four
// orientations; and one picture of every type in the artifact folder, with
// its human-readable text in the generated printer font.
#include "BarcodeSupport.h"
#include "barcode/Symbology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

using namespace barcode;

// Each test gets a fresh engine whose program directory is a temporary folder, and TearDown
// removes that folder.
struct Decode : ::testing::Test {
    CLabelPrintEngine e;
    std::string dir;
    void SetUp() override
    {
        dir = rt::TempDir("barcode_decode");
        std::snprintf(e.m_programDir, sizeof e.m_programDir, "%s", dir.c_str());
        e.m_fontFilePath = FONT_ROM_PATH;
        e.Reset();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Draws `data` as `type` at (40, 40) and returns the rows used.
    int Draw(int type, const std::string& data, int rotation, int widthIndex = 2, int addCheck = 1)
    {
        e.ClearCanvas();
        bt::SetBarcode(e, type, widthIndex, addCheck);
        e.SetRotation(static_cast<std::uint8_t>(rotation));
        e.SetPosition(40, 40);
        bt::SetData(e, data);
        int w = e.DrawBarcode();
        // Returning 0 makes each caller's ASSERT_GT fail.
        if (w <= 0)
            return 0;
        // Odd rotations run the symbol down the canvas, so its width w is what spans rows;
        // otherwise the bar height does. Forty rows of margin go on each side, capped at 960: w =
        // 200 at rotation 1 gives 280, and w = 950 gives 960.
        int along = rotation & 1 ? w : e.m_barcodeHeight;
        return std::min(960, 40 + along + 40);
    }
};

// One symbol to draw and the exact text zbarimg must print for it.
struct Decodable {
    int type;
    const char* data;
    const char* decoded;  // what a reader gives back
};

// zbar reports UPC-A and UPC-E as such once enabled; the Code 39 reader
// gives the check character with the data.
const Decodable kDecodable[] = {
    {EAN13, "590123412345", "5901234123457"},
    {EAN8, "9638507", "96385074"},
    {UPCA, "03600029145", "036000291452"},
    {UPCE0, "654321", "06543217"},
    {CODE128A, "LABEL-01", "LABEL-01"},
    {CODE128B, "Scale 42", "Scale 42"},
    {CODE128C, "12345678", "12345678"},
    {CODE128X, "^7Kg^<1234", "Kg1234"},
    {CODE93, "TEST93", "TEST93"},
    {CODE93FULL, "Net wt", "Net wt"},
    {CODE39, "ABC-12", "ABC-12T"},
    {I2OF5, "1234567", "12345670"},
    {CODABAR, "A40156B", "A40156+B"},
};

// Passed to every zbarimg call; the add-on test appends the EAN-2 and EAN-5 switches.
const char* const kZbarOptions = "-Supca.enable -Supce.enable";

// Each entry is drawn at rotations 0 to 3 and written as a PNG 448 wide and as tall as Draw
// reports, and zbarimg must print exactly the expected text.
TEST_F(Decode, ZbarReadsEveryTypeInFourOrientations)
{
    if (!bt::HaveZbar())
        GTEST_SKIP() << "zbarimg is not installed";
    for (const Decodable& d : kDecodable) {
        for (int rotation = 0; rotation < 4; ++rotation) {
            SCOPED_TRACE(std::string(TypeName(d.type)) + " rotation " + std::to_string(rotation));
            int rows = Draw(d.type, d.data, rotation);
            ASSERT_GT(rows, 0);
            // One file per type and rotation, inside the temporary folder.
            std::string path = dir + "/" + TypeName(d.type) + "_" + std::to_string(rotation) + ".png";
            ASSERT_TRUE(rt::WritePng(e, path, 448, rows, 2));
            EXPECT_EQ(bt::Zbar(path, kZbarOptions), d.decoded);
        }
    }
}

// The add-ons are read as symbols of their own beside the main one.
TEST_F(Decode, ZbarReadsAddOnsInFourOrientations)
{
    if (!bt::HaveZbar())
        GTEST_SKIP() << "zbarimg is not installed";
    const Decodable addOns[] = {
        {EAN13P2, "590123412345 12", "12\n5901234123457"},
        {EAN13P5, "590123412345 52495", "52495\n5901234123457"},
        {EAN8P2, "9638507 12", "12\n96385074"},
        {EAN8P5, "9638507 52495", "52495\n96385074"},
        {UPCAP2, "03600029145 12", "036000291452\n12"},
        {UPCE0P5, "654321 52495", "06543217\n52495"},
    };
    // Splits zbarimg's output at newlines and sorts the lines, so the order in which the main
    // symbol and its add-on are reported does not matter. "12\n5901234123457" becomes {"12",
    // "5901234123457"}, and an empty output becomes {""}.
    auto sorted = [](const std::string& s) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start <= s.size()) {
            std::size_t nl = s.find('\n', start);
            lines.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos)
                break;
            start = nl + 1;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    for (const Decodable& d : addOns) {
        for (int rotation = 0; rotation < 4; ++rotation) {
            SCOPED_TRACE(std::string(TypeName(d.type)) + " rotation " + std::to_string(rotation));
            // Add-ons are drawn at width index 1 rather than the default 2.
            int rows = Draw(d.type, d.data, rotation, 1);
            ASSERT_GT(rows, 0);
            std::string path = dir + "/" + TypeName(d.type) + "_" + std::to_string(rotation) + ".png";
            ASSERT_TRUE(rt::WritePng(e, path, 448, rows, 3));
            EXPECT_EQ(sorted(bt::Zbar(path, std::string(kZbarOptions) + " -Sean2.enable -Sean5.enable")),
                      sorted(d.decoded));
        }
    }
}

// The narrowest widths (one dot a module) and the check digit carried by
// the data still read back.
TEST_F(Decode, ZbarReadsNarrowSymbolsAndCarriedChecks)
{
    if (!bt::HaveZbar())
        GTEST_SKIP() << "zbarimg is not installed";
    struct N {
        int type, widthIndex, addCheck;
        const char* data;
        const char* decoded;
    };
    // With addCheck 1 the engine computes the check digit, so 12 EAN-13 digits read back as 13.
    // With addCheck 0 the data already carries it and reads back unchanged.
    const N cases[] = {
        {EAN13, 1, 1, "400638133393", "4006381333931"},
        {EAN13, 2, 0, "4006381333931", "4006381333931"},
        {CODE128B, 1, 1, "Wikipedia", "Wikipedia"},
        {CODE39, 5, 0, "WIKIPEDIA", "WIKIPEDIA"},
        {I2OF5, 9, 0, "012325", "012325"},
        {CODABAR, 6, 0, "A1234B", "A1234B"},
    };
    for (const N& c : cases) {
        SCOPED_TRACE(std::string(TypeName(c.type)) + " " + c.data);
        int rows = Draw(c.type, c.data, 0, c.widthIndex, c.addCheck);
        ASSERT_GT(rows, 0);
        std::string path = dir + "/narrow_" + TypeName(c.type) + ".png";
        ASSERT_TRUE(rt::WritePng(e, path, 448, rows, 3));
        EXPECT_EQ(bt::Zbar(path, kZbarOptions), c.decoded);
    }
}

// One picture of every type, with its text, for review.
TEST_F(Decode, PicturesOfEveryType)
{
    // Skipped without a loaded font, since every picture must show its text.
    if (e.m_fontDirectory.m_singleByteCount == 0)
        GTEST_SKIP() << "no font file at " << FONT_ROM_PATH;
    struct P {
        int type;
        const char* data;
        int widthIndex;
    };
    const P pictures[] = {
        {EAN13, "590123412345", 2},       {EAN13P2, "590123412345 12", 2},  {EAN13P5, "590123412345 52495", 2},
        {EAN8, "9638507", 2},             {EAN8P2, "9638507 12", 2},        {EAN8P5, "9638507 52495", 2},
        {UPCA, "03600029145", 2},         {UPCAP2, "03600029145 12", 2},    {UPCAP5, "03600029145 52495", 1},
        {UPCE0, "654321", 2},             {UPCE0P2, "654321 12", 2},        {UPCE0P5, "654321 52495", 2},
        {UPCE1, "123456", 2},             {CODE128A, "LABEL-01", 2},        {CODE128B, "Scale 42", 2},
        {CODE128C, "12345678", 2},        {CODE128X, "^7Kg^<1234", 2},      {CODE93, "TEST93", 2},
        {CODE93FULL, "Net wt", 2},        {CODE11, "123-45", 2},            {CODE39, "ABC-12", 2},
        {CODE39FULL, "Abc", 2},           {I2OF5, "1234567", 2},            {S2OF5, "123456", 2},
        {M2OF5, "123456", 2},             {IATA2OF5, "123456", 2},          {CODABAR, "A40156B", 2},
        {MSI, "1234", 2},                 {PLESSEY, "1A2B", 2},             {POSTNET, "55555", 2},
    };
    // One picture for each type number; a type added without a picture fails here.
    ASSERT_EQ(std::size(pictures), static_cast<std::size_t>(kTypeCount));
    for (const P& p : pictures) {
        SCOPED_TRACE(TypeName(p.type));
        e.ClearCanvas();
        bt::SetBarcode(e, p.type, p.widthIndex);
        // Text size, spacing and font are fixed for every picture.
        e.m_magnifyX = e.m_magnifyY = 1;
        e.m_charSpacing = 1;
        e.SelectFont(3);
        e.SetPosition(20, 20);
        bt::SetData(e, p.data);
        int w = e.DrawBarcode();
        ASSERT_GT(w, 0);
        // The text zone holds ink: the human-readable text was drawn.
        int T = e.m_hriTextHeight, H = e.m_barcodeHeight;
        // The text zone is the bottom T of the H rows that start at row 20, across the full 448
        // width. With H = 100 and T = 20 that is rows 100 to 120.
        EXPECT_GT(rt::CountDots(e, 0, 20 + H - T, 448, 20 + H), 0);
        // The pictures go to the artifact folder, not the temporary one, so they outlive TearDown;
        // the type number in the name keeps them in type order.
        std::string path = rt::ArtifactDir() + "/barcode_" + std::to_string(p.type) + "_" + TypeName(p.type) + ".png";
        EXPECT_TRUE(rt::WritePng(e, path, 448, 20 + H + 20, 2)) << path;
    }
}

}  // namespace
