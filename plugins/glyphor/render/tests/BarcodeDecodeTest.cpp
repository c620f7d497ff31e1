// Symbols drawn by the engine, written as PNG and read back by two
// independent decoders (zbarimg of Debian's zbar-tools and ZXingReader of
// zxing-cpp-tools) in all four orientations; and one picture of every type in the artifact folder, with
// its human-readable text in the generated printer font.
#include "BarcodeSupport.h"
#include "BuildPaths.h"
#include "barcode/Symbology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

using namespace barcode;

struct Decode : ::testing::Test {
    CLabelPrintEngine e;
    std::string dir;
    bool zbar = false, zxing = false;
    void SetUp() override
    {
        zbar = bt::HaveZbar();
        zxing = bt::HaveZxing();
        dir = rt::TempDir("barcode_decode");
        std::snprintf(e.m_programDir, sizeof e.m_programDir, "%s", dir.c_str());
        e.m_fontFilePath = FONT_ROM_PATH;
        e.Reset();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void NeedADecoder()
    {
        if (!zbar && !zxing)
            GTEST_SKIP() << "neither zbarimg nor ZXingReader is installed";
    }
    // Draws `data` as `type` at (x, 40) and returns the rows used.
    int Draw(int type, const std::string& data, int rotation, int widthIndex = 2, int addCheck = 1, int x = 40)
    {
        e.ClearCanvas();
        bt::SetBarcode(e, type, widthIndex, addCheck);
        e.SetRotation(static_cast<std::uint8_t>(rotation));
        e.SetPosition(static_cast<std::int16_t>(x), 40);
        bt::SetData(e, data);
        int w = e.DrawBarcode();
        if (w <= 0)
            return 0;
        int along = rotation & 1 ? w : e.m_barcodeHeight;
        return std::min(960, 40 + along + 40);
    }
    // Both decoders read the picture at `path`: zbarimg gives `byZbar`
    // (nullptr: it does not read this type), ZXingReader `byZxing`.
    void ExpectRead(const std::string& path, int type, const std::string* byZbar, const std::string& byZxing)
    {
        if (zbar && byZbar != nullptr) {
            EXPECT_EQ(bt::Zbar(path, kZbarOptions), *byZbar) << "zbarimg";
        }
        if (zxing) {
            EXPECT_EQ(bt::Zxing(path, ZxingFormat(type)), byZxing) << "ZXingReader";
        }
    }
    static constexpr const char* kZbarOptions = "-Supca.enable -Supce.enable";
    static std::string ZxingFormat(int type)
    {
        switch (type) {
        case EAN13: case EAN13P2: case EAN13P5: return "EAN-13";
        case EAN8: case EAN8P2: case EAN8P5: return "EAN-8";
        case UPCA: case UPCAP2: case UPCAP5: return "UPC-A";
        case UPCE0: case UPCE0P2: case UPCE0P5: case UPCE1: return "UPC-E";
        case CODE128A: case CODE128B: case CODE128C: case CODE128X: return "Code128";
        case CODE93: case CODE93FULL: return "Code93";
        case CODE39: case CODE39FULL: return "Code39";
        case I2OF5: return "ITF";
        case CODABAR: return "Codabar";
        default: return "none";
        }
    }
};

struct Decodable {
    int type;
    const char* data;
    const char* zbar;   // what zbarimg gives back; nullptr: it does not read the type
    const char* zxing;  // what ZXingReader gives back; nullptr: the same as zbarimg
};

std::string ZxingOf(const Decodable& d)
{
    return d.zxing != nullptr ? d.zxing : d.zbar;
}

// zbar reports UPC-A and UPC-E as such once enabled; both Code 39 readers
// give the check character with the data, and ZXingReader drops Codabar's
// start and stop characters.
const Decodable kDecodable[] = {
    {EAN13, "590123412345", "5901234123457", nullptr},
    {EAN8, "9638507", "96385074", nullptr},
    {UPCA, "03600029145", "036000291452", nullptr},
    {UPCE0, "654321", "06543217", nullptr},
    {UPCE1, "123456", nullptr, "11234562"},
    {CODE128A, "LABEL-01", "LABEL-01", nullptr},
    {CODE128B, "Scale 42", "Scale 42", nullptr},
    {CODE128C, "12345678", "12345678", nullptr},
    {CODE128X, "^7Kg^<1234", "Kg1234", nullptr},
    {CODE93, "TEST93", "TEST93", nullptr},
    {CODE93FULL, "Net wt", "Net wt", nullptr},
    {CODE39, "ABC-12", "ABC-12T", nullptr},
    {I2OF5, "1234567", "12345670", nullptr},
    {CODABAR, "A40156B", "A40156+B", "40156+"},
};

TEST_F(Decode, EveryTypeReadsBackInFourOrientations)
{
    NeedADecoder();
    for (const Decodable& d : kDecodable) {
        for (int rotation = 0; rotation < 4; ++rotation) {
            SCOPED_TRACE(std::string(TypeName(d.type)) + " rotation " + std::to_string(rotation));
            int rows = Draw(d.type, d.data, rotation);
            ASSERT_GT(rows, 0);
            std::string path = dir + "/" + TypeName(d.type) + "_" + std::to_string(rotation) + ".png";
            ASSERT_TRUE(rt::WritePng(e, path, 448, rows, 2));
            const std::string byZbar = d.zbar ? d.zbar : "";
            ExpectRead(path, d.type, d.zbar ? &byZbar : nullptr, ZxingOf(d));
        }
    }
}

// The add-ons are read as symbols of their own beside the main one by
// zbarimg; ZXingReader gives the main number and the add-on in one text.
TEST_F(Decode, AddOnsReadBackInFourOrientations)
{
    NeedADecoder();
    const Decodable addOns[] = {
        {EAN13P2, "590123412345 12", "12\n5901234123457", "5901234123457 12"},
        {EAN13P5, "590123412345 52495", "52495\n5901234123457", "5901234123457 52495"},
        {EAN8P2, "9638507 12", "12\n96385074", "96385074 12"},
        {EAN8P5, "9638507 52495", "52495\n96385074", "96385074 52495"},
        {UPCAP2, "03600029145 12", "036000291452\n12", "036000291452 12"},
        {UPCE0P5, "654321 52495", "06543217\n52495", "06543217 52495"},
    };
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
            int rows = Draw(d.type, d.data, rotation, 1);
            ASSERT_GT(rows, 0);
            std::string path = dir + "/" + TypeName(d.type) + "_" + std::to_string(rotation) + ".png";
            ASSERT_TRUE(rt::WritePng(e, path, 448, rows, 3));
            if (zbar) {
                EXPECT_EQ(sorted(bt::Zbar(path, std::string(kZbarOptions) + " -Sean2.enable -Sean5.enable")),
                          sorted(d.zbar));
            }
            if (zxing) {
                std::vector<std::string> texts = bt::ZxingTexts(path);
                EXPECT_NE(std::find(texts.begin(), texts.end(), d.zxing), texts.end())
                    << "ZXingReader: " << ::testing::PrintToString(texts);
            }
        }
    }
}

// The narrowest widths (one dot a module) and the check digit carried by
// the data still read back.
TEST_F(Decode, NarrowSymbolsAndCarriedChecksReadBack)
{
    NeedADecoder();
    struct N {
        int type, widthIndex, addCheck;
        const char* data;
        const char* zbar;
        const char* zxing;  // nullptr: as zbar
    };
    const N cases[] = {
        {EAN13, 1, 1, "400638133393", "4006381333931", nullptr},
        {EAN13, 2, 0, "4006381333931", "4006381333931", nullptr},
        {CODE128B, 1, 1, "Wikipedia", "Wikipedia", nullptr},
        {CODE39, 5, 0, "WIKIPEDIA", "WIKIPEDIA", nullptr},
        {I2OF5, 9, 0, "012325", "012325", nullptr},
        {CODABAR, 6, 0, "A1234B", "A1234B", "1234"},
    };
    for (const N& c : cases) {
        SCOPED_TRACE(std::string(TypeName(c.type)) + " " + c.data);
        int rows = Draw(c.type, c.data, 0, c.widthIndex, c.addCheck);
        ASSERT_GT(rows, 0);
        std::string path = dir + "/narrow_" + TypeName(c.type) + ".png";
        ASSERT_TRUE(rt::WritePng(e, path, 448, rows, 3));
        const std::string byZbar = c.zbar;
        ExpectRead(path, c.type, &byZbar, c.zxing ? c.zxing : c.zbar);
    }
}

// Data of odd lengths, full-ASCII control and lowercase characters, and the
// characters Code 93 full ASCII takes directly, at one dot a module.
TEST_F(Decode, OddLengthsAndFullAsciiReadBack)
{
    NeedADecoder();
    using namespace std::string_literals;
    struct C {
        int type, addCheck;
        std::string data;
        std::string read;  // by both readers
    };
    const C cases[] = {
        {CODE128C, 1, "12345", "012345"},
        {CODE128C, 1, "1234567", "01234567"},
        {I2OF5, 1, "123456", "01234565"},
        {I2OF5, 0, "12345", "012345"},
        {I2OF5, 3, "12345", "123453"},
        {CODE128A, 1, "TAB^IEND^@X", "TAB\tEND\0X"s},
        {CODE128B, 1, "lower case {|}~", "lower case {|}~"},
        {CODE128B, 1, "^5DEL", "\x7F" "DEL"},
        {CODE128X, 1, "^6AB^I^;cd^=E", "AB\tcdE"},
        {CODE93FULL, 1, "a$b%c/d+e", "a$b%c/d+e"},
        {CODE93FULL, 1, "Tab^Ix^[y^5^0", "Tab\tx\x1By\x7F^"},
        {CODE93FULL, 1, "@`{}", "@`{}"},
        // Neither reader expands Code 39 full ASCII: they give the shift pairs
        // and the mod-43 check (A 10 + "+" 41 + B 11 + "$" 39 + I 18 = 119: "X").
        {CODE39FULL, 1, "Ab^I", "A+B$IX"},
        {CODABAR, 0, "C12345D", "C12345D"},
    };
    for (const C& c : cases) {
        for (int rotation : {0, 1}) {
            SCOPED_TRACE(std::string(TypeName(c.type)) + " " + c.data + " rotation " + std::to_string(rotation));
            int rows = Draw(c.type, c.data, rotation, 1, c.addCheck);
            ASSERT_GT(rows, 0);
            std::string path = dir + "/odd_" + TypeName(c.type) + ".png";
            ASSERT_TRUE(rt::WritePng(e, path, 448, rows, 3));
            std::string byZxing = c.read;
            if (c.type == CODABAR)
                byZxing = c.read.substr(1, c.read.size() - 2);
            ExpectRead(path, c.type, &c.read, byZxing);
        }
    }
}

// The longest data each type takes at one dot a module: the symbol with its
// quiet zones fills the 448-dot row, or the data fills the 50-byte buffer
// (49 characters and the NUL). Both readers read it back.
TEST_F(Decode, LongestDataReadsBack)
{
    NeedADecoder();
    struct L {
        int type, addCheck;
        const char* fill;    // repeated to the length
        const char* prefix;  // and framed by these
        const char* suffix;
        int longest;
    };
    const L cases[] = {
        // 49 digits and the check: start, 25 pairs, check = 27 values, 310 dots.
        {CODE128C, 1, "0123456789", "", "", 49},
        // 11 dots a character, 35 with start, check and stop: 11n + 35 + 18 <= 448.
        {CODE128B, 1, "aZ", "", "", 35},
        // "^8" and 47 digits: start, 24 pairs, check.
        {CODE128X, 1, "1357924680", "^8", "", 49},
        // 48 digits, the check and a leading 0: 25 pairs, 359 dots.
        {I2OF5, 1, "1357924680", "", "", 48},
        {I2OF5, 0, "1357924680", "", "", 49},
        // 13 dots a character with its gap, start and stop 25: 13n + 13 + 25 + 18 <= 448.
        {CODE39, 1, "AZ-09", "", "", 30},
        // 9 dots a symbol, 37 with start, C, K, stop and the final bar: 9n + 37 + 18 <= 448;
        // a lowercase letter takes two symbols.
        {CODE93, 1, "A$1%", "", "", 43},
        {CODE93FULL, 1, "aB", "", "", 28},
        // 9 dots a digit and 10 a start or stop character, each with a 1-dot gap,
        // and the check (a digit here): 10n + 11 + 18 <= 448.
        {CODABAR, 1, "1234567890", "A", "B", 41},
    };
    for (const L& c : cases) {
        SCOPED_TRACE(TypeName(c.type));
        auto make = [&](int n) {
            std::string data = c.prefix;
            int body = n - static_cast<int>(std::strlen(c.prefix) + std::strlen(c.suffix));
            for (int i = 0; i < body; ++i)
                data += c.fill[i % std::strlen(c.fill)];
            return data + c.suffix;
        };
        int longest = 0;
        for (int n = 1; n < static_cast<int>(CLabelPrintEngine::kBarcodeDataSize); ++n) {
            std::string data = make(n);
            if (data.size() != static_cast<std::size_t>(n))
                continue;
            if (Draw(c.type, data, 0, 1, c.addCheck, 0) > 0 && e.m_drawnBarcodeWidth <= 448 &&
                rt::CountDots(e) > 0)
                longest = n;
        }
        EXPECT_EQ(longest, c.longest);
        if (longest == 0)
            continue;
        const std::string data = make(longest);
        for (int rotation : {0, 1}) {
            SCOPED_TRACE(std::to_string(longest) + " characters, rotation " + std::to_string(rotation));
            int rows = Draw(c.type, data, rotation, 1, c.addCheck, 0);
            ASSERT_GT(rows, 0);
            std::string path = dir + "/longest_" + TypeName(c.type) + ".png";
            ASSERT_TRUE(rt::WritePng(e, path, 448, rows, 3));
            Encoded enc;
            ASSERT_TRUE(EncodeLinear(c.type, data, static_cast<std::uint8_t>(c.addCheck), enc));
            std::string read;
            switch (c.type) {
            case CODE128C: case I2OF5: read = enc.shown; break;  // the digits as encoded
            case CODE39: case CODABAR: read = enc.data; break;   // the check is read as data
            case CODE128X:                                       // set C pairs after "^8"
                read = data.substr(2);
                if (read.size() % 2)
                    read.insert(0, "0");
                break;
            default: read = data; break;                         // the readers take the checks off
            }
            std::string byZxing = c.type == CODABAR ? read.substr(1, read.size() - 2) : read;
            ExpectRead(path, c.type, &read, byZxing);
        }
    }
}

// One picture of every type, with its text, for review.
TEST_F(Decode, PicturesOfEveryType)
{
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
    ASSERT_EQ(std::size(pictures), static_cast<std::size_t>(kTypeCount));
    for (const P& p : pictures) {
        SCOPED_TRACE(TypeName(p.type));
        e.ClearCanvas();
        bt::SetBarcode(e, p.type, p.widthIndex);
        e.m_magnifyX = e.m_magnifyY = 1;
        e.m_charSpacing = 1;
        e.SelectFont(3);
        e.SetPosition(20, 20);
        bt::SetData(e, p.data);
        int w = e.DrawBarcode();
        ASSERT_GT(w, 0);
        // The text zone holds ink: the human-readable text was drawn.
        int T = e.m_hriTextHeight, H = e.m_barcodeHeight;
        EXPECT_GT(rt::CountDots(e, 0, 20 + H - T, 448, 20 + H), 0);
        std::string path = rt::ArtifactDir() + "/barcode_" + std::to_string(p.type) + "_" + TypeName(p.type) + ".png";
        EXPECT_TRUE(rt::WritePng(e, path, 448, 20 + H + 20, 2)) << path;
    }
}

}  // namespace
