// The picture library, the image picker, the picture item dialog and the
// printer font dialog, with picture and font files made in the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/image.h>
#include <wx/quantize.h>
#include <zlib.h>

#include "BuildPaths.h"
#include "DialogScript.h"
#include "GuiTestSupport.h"
#include "glyphor/dialogs/GlyphorStrings.h"
#include "glyphor/dialogs/ImageCodec.h"
#include "glyphor/dialogs/PictureDialogs.h"
#include "glyphor/model/LabelFile.h"
#include "glyphor/render/FontRomFile.h"
#include "glyphor/render/FontRomWriter.h"
#include "platform/ui.h"

namespace fs = std::filesystem;
namespace icl = ImageCodecLibrary;

namespace {

// Reads a whole file in binary mode so that tests can patch header bytes and write them back with
// WriteAll.
std::vector<std::uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    // Binary mode, so no newline translation touches the picture bytes. An existing file is
    // overwritten.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Put16(std::vector<std::uint8_t>& v, std::size_t at, unsigned x)
{
    // Little-endian with no bounds check, so at + 1 must lie inside v. For example, Put16(v, 6,
    // 40000) stores 0x40 then 0x9C.
    v[at] = static_cast<std::uint8_t>(x);
    v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}
void Put32(std::vector<std::uint8_t>& v, std::size_t at, unsigned x)
{
    // Little-endian. 30000 is stored as 0x30, 0x75, 0, 0, and a negative value cast to unsigned is
    // stored as its two's-complement bytes.
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}

// A 1-bit BMP of 8 x 2 pixels, bottom row first, with the given palette order.
std::vector<std::uint8_t> OneBitBmp(bool whiteFirst, std::uint8_t topRow, std::uint8_t bottomRow)
{
    // 14-byte file header, 40-byte info header, a two-entry palette of 4 bytes each, and two pixel
    // rows, each padded from 1 byte to 4: 70 bytes in all. Compression and the other unset fields
    // stay zero.
    std::vector<std::uint8_t> f(14 + 40 + 8 + 8, 0);
    f[0] = 'B', f[1] = 'M';
    Put32(f, 2, static_cast<unsigned>(f.size()));
    // Pixel data starts at 62, just after the palette.
    Put32(f, 10, 14 + 40 + 8);
    Put32(f, 14, 40);
    Put32(f, 18, 8);
    // A positive height means the rows are stored bottom-up.
    Put32(f, 22, 2);
    Put16(f, 26, 1);
    Put16(f, 28, 1);
    // Offset 46 is the count of colours used: the two palette entries.
    Put32(f, 46, 2);
    const std::uint8_t white[4] = {255, 255, 255, 0}, black[4] = {0, 0, 0, 0};
    // Palette entries are blue, green, red, reserved. The order decides whether bit value 0 or 1
    // means white.
    std::copy(whiteFirst ? white : black, (whiteFirst ? white : black) + 4, f.begin() + 54);
    std::copy(whiteFirst ? black : white, (whiteFirst ? black : white) + 4, f.begin() + 58);
    // The first stored row is the bottom one, and the 4-byte row stride puts the top row at 66.
    f[62] = bottomRow;
    f[66] = topRow;
    return f;
}

void PutBe32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    for (int i = 3; i >= 0; --i)
        v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

void PngChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& body)
{
    // A PNG chunk is a big-endian length, a 4-byte type, the body, then a CRC taken over type and
    // body only.
    PutBe32(png, static_cast<std::uint32_t>(body.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    PutBe32(png, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A sound white 1-bit PNG of side x side pixels: a few kilobytes that decode to side^2 / 8 bytes.
std::vector<std::uint8_t> WhiteOneBitPng(std::uint32_t side)
{
    // One filter byte plus the packed bits per row. For side 10000 that is 1 + 1250 = 1251 bytes
    // per row, or about 12.5 MB raw, which compresses at level 9 to a small IDAT.
    const std::size_t row = 1 + (side + 7) / 8;
    // In 1-bit greyscale a set bit is white, so 0xFF makes every pixel white.
    std::vector<std::uint8_t> raw(row * side, 0xFF);
    for (std::size_t y = 0; y < side; ++y)
        raw[y * row] = 0;  // filter byte
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> idat(packed);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_EQ(compress2(idat.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
    // Shrinks the buffer from the compressBound worst case to the size compress2 reported.
    idat.resize(packed);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    PutBe32(ihdr, side);
    PutBe32(ihdr, side);
    // Bit depth 1 and colour type 0 (greyscale), then compression, filter and interlace methods 0.
    ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});
    PngChunk(png, "IHDR", ihdr);
    PngChunk(png, "IDAT", idat);
    PngChunk(png, "IEND", {});
    return png;
}

class PictureDialogs : public ::testing::Test {
protected:
    // Each test gets its own temp folder, named with the process id and the test name so that
    // parallel runs and other tests do not share files, plus a shown frame to parent the dialogs.
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("glyphor-pictures-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run with the same pid and name.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_frame = new wxFrame(nullptr, wxID_ANY, "Morvane", wxDefaultPosition, wxSize(300, 200));
        m_frame->Show();
        // Runs once per process. Handlers are registered only when no PNG handler exists, so later
        // tests do not add them again.
        static const bool handlers = [] {
            if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
                wxInitAllImageHandlers();
            return true;
        }();
        (void)handlers;
    }
    void TearDown() override
    {
        // A top-level window's Destroy is deferred. Pumping events lets the frame go before its
        // folder is deleted.
        m_frame->Destroy();
        PumpEvents(20);
        fs::remove_all(m_dir);
    }

    // A grey ramp picture saved in a format, under a name that need not match it.
    std::string SavePicture(const std::string& name, wxBitmapType type, int w, int h, int grey = -1)
    {
        // Wraps SavePictureTo because ASSERT_TRUE there needs a void function. If that assertion
        // fails, the path stays empty.
        std::string path;
        SavePictureTo(path, name, type, w, h, grey);
        return path;
    }
    void SavePictureTo(std::string& out, const std::string& name, wxBitmapType type, int w, int h, int grey)
    {
        wxImage image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Grey ramp from 0 at the left edge to 255 at the right. With w = 32, x = 16 gives
                // 4080 / 31 = 131. std::max keeps a one-pixel-wide picture from dividing by zero.
                // A grey of 0 or more gives one flat tone.
                const unsigned char v = static_cast<unsigned char>(grey >= 0 ? grey : (x * 255) / std::max(1, w - 1));
                image.SetRGB(x, y, v, v, v);
            }
        const std::string path = (m_dir / name).string();
        if (type == wxBITMAP_TYPE_GIF) {
            // GIF holds a palette: the picture gets one first.
            wxImage paletted;
            wxPalette* palette = nullptr;
            // Up to 256 colours, with the destination filled with palette indices. The caller owns
            // the palette Quantize allocates, so it is deleted after being set on the image.
            ASSERT_TRUE(wxQuantize::Quantize(image, paletted, &palette, 256, nullptr,
                                             wxQUANTIZE_FILL_DESTINATION_IMAGE));
            paletted.SetPalette(*palette);
            delete palette;
            image = paletted;
        }
        // EXPECT so that a failed save still returns the path and reports the name.
        EXPECT_TRUE(image.SaveFile(path, type)) << name;
        out = path;
    }

    std::unique_ptr<CImagePickDlg> OpenPicker()
    {
        // The program folder is set before OnInitDialog, so pictures are written under
        // m_dir/Image, as the later tests check. The events pumped afterwards let the dialog lay
        // itself out.
        auto dlg = std::make_unique<CImagePickDlg>(m_frame);
        dlg->SetProgramDir(m_dir.string());
        dlg->OnInitDialog();
        dlg->Show();
        PumpEvents(10);
        return dlg;
    }

    fs::path m_dir;
    wxFrame* m_frame = nullptr;
};

TEST_F(PictureDialogs, FormatsAreKnownByTheirBytes)
{
    struct Case {
        const char* name;
        wxBitmapType type;
        int format;
    };
    const Case cases[] = {
        {"a.png", wxBITMAP_TYPE_BMP, icl::FORMAT_BMP},  // the name lies: the bytes decide
        {"b.dat", wxBITMAP_TYPE_PNG, icl::FORMAT_PNG},
        {"c.jpg", wxBITMAP_TYPE_JPEG, icl::FORMAT_JPG},
        {"d.pcx", wxBITMAP_TYPE_PCX, icl::FORMAT_PCX},
        {"e.gif", wxBITMAP_TYPE_GIF, icl::FORMAT_GIF},
        {"f.ico", wxBITMAP_TYPE_ICO, icl::FORMAT_ICO},
    };
    for (const Case& c : cases) {
        const std::string path = SavePicture(c.name, c.type, 32, 16);
        EXPECT_EQ(icl::DetectFormat(path), c.format) << c.name;
        // Convert is expected to give 24-bit pixels whatever the source depth.
        icl::Picture p = icl::Convert(icl::Load(icl::DetectFormat(path), path));
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(icl::GetWidth(p), 32) << c.name;
        EXPECT_EQ(icl::GetHeight(p), 16) << c.name;
        EXPECT_EQ(icl::GetBitsPerPixel(p), 24) << c.name;
        // The pixels are the ones the toolkit reads from the same sound file (rows bottom-up, BGR).
        wxImage reference(path, c.type);
        ASSERT_TRUE(reference.IsOk()) << c.name;
        int differ = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                // Rows are bottom-up, so screen row y is stored row 15 - y. The stride is 32 * 3 =
                // 96 bytes, already a multiple of 4. Bytes are blue, green, red, so px[2] is red.
                const std::uint8_t* px = icl::GetBits(p) + (15 - y) * 96 + x * 3;
                differ += px[2] != reference.GetRed(x, y) || px[1] != reference.GetGreen(x, y) ||
                          px[0] != reference.GetBlue(x, y);
            }
        EXPECT_EQ(differ, 0) << c.name;
        icl::Release(p);
    }
    // Carries the BMP signature but no header, so Load must return no picture rather than read
    // past the data.
    WriteAll(m_dir / "junk.bmp", {'B', 'M', 1, 2, 3});
    EXPECT_EQ(icl::Load(icl::FORMAT_BMP, (m_dir / "junk.bmp").string()), nullptr);
    EXPECT_EQ(icl::DetectFormat((m_dir / "missing.bmp").string()), icl::FORMAT_UNKNOWN);
    // Each picture taken above has been released. A count of zero also shows that Convert leaves
    // nothing from Load alive.
    EXPECT_EQ(icl::LivePictures(), 0);
}

// Pictures larger than a label's are refused by their headers, before a decoder sees them, and
// damaged GIF files that once brought the toolkit's decoder down are refused too.
TEST_F(PictureDialogs, OversizedAndDamagedPicturesAreRefused)
{
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    // Each decodes to side² / 8 bytes, 12.5 MB and 50 MB, from a few kilobytes of file.
    files.emplace_back("huge10k.png", WhiteOneBitPng(10000));
    files.emplace_back("huge20k.png", WhiteOneBitPng(20000));
    // Each other format saved by the toolkit one dot too wide, and one dot too high.
    const std::pair<const char*, wxBitmapType> saved[] = {{"bmp", wxBITMAP_TYPE_BMP}, {"ico", wxBITMAP_TYPE_ICO},
                                                          {"gif", wxBITMAP_TYPE_GIF}, {"jpg", wxBITMAP_TYPE_JPEG},
                                                          {"pcx", wxBITMAP_TYPE_PCX}, {"png", wxBITMAP_TYPE_PNG}};
    for (const auto& [ext, type] : saved) {
        // 217 is one more than 216, the largest side loaded at the end of this test and in
        // PickerSizesNumbersAndReplacing.
        files.emplace_back(std::string("wide.") + ext, ReadAll(SavePicture(std::string("wide.") + ext, type, 217, 8)));
        files.emplace_back(std::string("high.") + ext, ReadAll(SavePicture(std::string("high.") + ext, type, 8, 217)));
    }
    // Headers that promise a huge picture over a few bytes of pixels.
    std::vector<std::uint8_t> bmp = OneBitBmp(false, 0, 0);
    Put32(bmp, 18, 30000);
    // A negative height marks top-down rows, so 30000 rows are still promised over 8 pixel bytes.
    Put32(bmp, 22, static_cast<unsigned>(-30000));  // top-down rows
    files.emplace_back("huge.bmp", bmp);
    std::vector<std::uint8_t> gif = ReadAll(SavePicture("small.gif", wxBITMAP_TYPE_GIF, 8, 8));
    // Logical screen width and height of the GIF header, each set to 40000.
    Put16(gif, 6, 40000);
    Put16(gif, 8, 40000);
    files.emplace_back("huge.gif", gif);
    // An icon whose directory says 16 x 16 over an image that says 5000 x 5000.
    std::vector<std::uint8_t> ico = ReadAll(SavePicture("small.ico", wxBITMAP_TYPE_ICO, 16, 16));
    // Icon header of 6 bytes, one 16-byte directory entry, and enough of the image header to
    // patch.
    ASSERT_GE(ico.size(), 6u + 16u + 12u);
    // The first directory entry's image offset, little-endian at entry byte 12, which is file byte
    // 18.
    const unsigned dib = ico[18] | (ico[19] << 8) | (ico[20] << 16) | (static_cast<unsigned>(ico[21]) << 24);
    // Width and height of the icon's image header. Icon images store the height doubled for the
    // mask, so 10000 claims 5000 rows.
    Put32(ico, dib + 4, 5000);
    Put32(ico, dib + 8, 10000);
    files.emplace_back("huge.ico", ico);
    std::vector<std::uint8_t> pcx = ReadAll(SavePicture("small.pcx", wxBITMAP_TYPE_PCX, 8, 8));
    // PCX Xmax and bytes per line, so both the size and the row length promise 50000.
    Put16(pcx, 8, 50000);
    Put16(pcx, 66, 50000);
    files.emplace_back("huge.pcx", pcx);
    // Damaged GIF files kept in the build's fixture folder.
    for (const auto& entry : fs::directory_iterator(GLYPHOR_PICTURE_FIXTURES))
        if (entry.path().extension() == ".gif")
            files.emplace_back(entry.path().filename().string(), ReadAll(entry.path()));
    // 2 PNGs, 12 wide or high files, 4 forged headers and 5 fixture GIFs. The count fails if the
    // fixture folder changes.
    ASSERT_EQ(files.size(), 2u + 12u + 4u + 5u);

    MessageBoxRecorder boxes;
    auto dlg = OpenPicker();
    for (const auto& [name, bytes] : files) {
        const fs::path path = m_dir / ("refused-" + name);
        WriteAll(path, bytes);
        // Each must be recognised, so the refusal comes from its size or damage and not from an
        // unknown format.
        ASSERT_NE(icl::DetectFormat(path.string()), icl::FORMAT_UNKNOWN) << name;
        // A picture that loads first, so that the refusal is seen to drop it.
        ASSERT_EQ(dlg->LoadPicture(SavePicture("ok.png", wxBITMAP_TYPE_PNG, 20, 20)), 1);
        // Stands in for the file dialog and answers with the refused file, as if the user had
        // picked it.
        SetFileDialogHook([&path](const FileDialogRequest&, std::string& chosen) {
            chosen = path.string();
            return true;
        });
        const std::size_t before = boxes.Shown().size();
        dlg->OnBrowse();
        // Removed so that no later file dialog is answered by this hook.
        SetFileDialogHook(nullptr);
        // Exactly one message box for each refused file.
        ASSERT_EQ(boxes.Shown().size(), before + 1) << name;
        EXPECT_EQ(boxes.Shown().back().text, GlyphorText(IDS_PICTURE_REFUSED)) << name;
        EXPECT_FALSE(dlg->HoldsPicture()) << name;
    }
    // The toolkit's own files of the largest size still load, GIF among them.
    for (const auto& [ext, type] : saved) {
        const std::string path = SavePicture(std::string("max.") + ext, type, 216, 216);
        EXPECT_EQ(dlg->LoadPicture(path), 1) << ext;
    }
    // Destroying the dialog releases its picture, so no pictures remain alive.
    dlg.reset();
    EXPECT_EQ(icl::LivePictures(), 0);
}

TEST_F(PictureDialogs, ReductionsGiveOneBitPicturesOfTheRightTone)
{
    // Flat grey 128 over 64 × 64. A row is 8 bytes, so there are no padding bits to miscount.
    const std::string path = SavePicture("grey.png", wxBITMAP_TYPE_PNG, 64, 64, 128);
    icl::Picture p = icl::Convert(icl::Load(icl::FORMAT_PNG, path));
    ASSERT_NE(p, nullptr);
    // -1 is no dithering, per the message below, and 0 to 5 are dithering methods.
    for (int method = -1; method <= 5; ++method) {
        icl::Picture q = icl::Dither(p, method);
        ASSERT_NE(q, nullptr);
        const icl::BitmapInfoHeader* info = icl::GetInfoHeader(q);
        EXPECT_EQ(info->biBitCount, 1);
        EXPECT_EQ(info->biWidth, 64);
        EXPECT_EQ(info->biHeight, 64);
        // The palette follows the 40-byte info header.
        const auto* colours = reinterpret_cast<const icl::RgbQuad*>(reinterpret_cast<const std::uint8_t*>(info) + 40);
        EXPECT_EQ(colours[0].red, 0) << "colour 0 is black";
        EXPECT_EQ(colours[1].red, 255);
        int white = 0;
        for (std::size_t i = 0; i < icl::GetBitsSize(q); ++i)
            white += __builtin_popcount(icl::GetBits(q)[i]);
        const double share = white / (64.0 * 64.0);
        if (method < 0)
            EXPECT_EQ(share, 1.0) << "no dithering: 128 is at the threshold, white";
        else
            EXPECT_NEAR(share, 0.5, 0.08) << "method " << method;
        icl::Release(q);
    }
    // 128 lies below a threshold of 129, so the first 8 pixels are all black and the byte is 0.
    icl::Picture dark = icl::Threshold(p, 129);
    EXPECT_EQ(icl::GetBits(dark)[0], 0) << "below the threshold is black";
    icl::Release(dark);
    icl::Release(p);
    EXPECT_EQ(icl::LivePictures(), 0);
}

TEST_F(PictureDialogs, BlackAndWhitePictureIsWrittenAsItLooks)
{
    // Both palette orders must give the same picture: black where the file shows black.
    for (bool whiteFirst : {true, false}) {
        // With white first, bit 1 is black, so 0xF0 blackens the left four pixels. With black
        // first, bit 0 is black, so 0x0F does the same.
        const std::uint8_t top = whiteFirst ? 0xF0 : 0x0F;  // left half black either way
        const std::uint8_t bottom = whiteFirst ? 0x0F : 0xF0;  // right half black
        // Removed on each round so that both rounds check that the Image folder is made.
        fs::remove_all(m_dir / "Image");
        WriteAll(m_dir / "mono.bmp", OneBitBmp(whiteFirst, top, bottom));
        auto dlg = OpenPicker();
        ASSERT_EQ(dlg->LoadPicture((m_dir / "mono.bmp").string()), 1);
        // The slider and the method show something: a black and white file ignores them.
        dlg->Slider()->SetValue(250);
        dlg->OnThresholdReleased();
        dlg->NumberField()->ChangeValue("2");
        dlg->OnOk();
        EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
        const fs::path written = m_dir / "Image" / "LabelImage02.rvx";
        ASSERT_TRUE(fs::exists(written)) << "the missing picture folder is made";
        // Rows bottom-up, colour 0 black: the top row has its left half black.
        const std::uint8_t bits[8] = {0xF0, 0, 0, 0, 0x0F, 0, 0, 0};
        // Built from picture number 2, width 8, height 2 and the bits above. bits[0] = 0xF0 is the
        // bottom row, whose right four pixels are bit 0, black.
        EXPECT_EQ(ReadAll(written), LabelImage::BitsToRvx(2, 8, 2, bits, sizeof bits)) << whiteFirst;
    }
}

TEST_F(PictureDialogs, PickerSizesNumbersAndReplacing)
{
    MessageBoxRecorder boxes;
    auto dlg = OpenPicker();
    EXPECT_EQ(dlg->LoadPicture(SavePicture("ok.png", wxBITMAP_TYPE_PNG, 216, 216)), 1);
    // A refused load returns 0 and also drops the 216 × 216 picture held before it.
    EXPECT_EQ(dlg->LoadPicture(SavePicture("wide.png", wxBITMAP_TYPE_PNG, 217, 10)), 0);
    EXPECT_FALSE(dlg->HoldsPicture());
    EXPECT_EQ(dlg->LoadPicture(SavePicture("high.png", wxBITMAP_TYPE_PNG, 10, 217)), 0);

    // OK without a picture.
    dlg->NumberField()->ChangeValue("1");
    dlg->OnOk();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, GlyphorText(IDS_PICTURE_NONE));

    // Numbers outside what a label carries are refused before anything is written.
    ASSERT_EQ(dlg->LoadPicture(SavePicture("ramp.png", wxBITMAP_TYPE_PNG, 40, 20)), 1);
    // Empty, 0, 6, negative and 50 each give -1 from SaveAsRvx, which shows the accepted range is
    // 1 to 5.
    for (const char* bad : {"", "0", "6", "-1", "50"}) {
        dlg->NumberField()->ChangeValue(bad);
        EXPECT_EQ(dlg->SaveAsRvx(), -1) << bad;
    }
    EXPECT_FALSE(fs::exists(m_dir / "Image")) << "nothing written for a bad number";

    // Untouched slider and methods: dithering method 0.
    dlg->NumberField()->ChangeValue("4");
    dlg->OnOk();
    const fs::path written = m_dir / "Image" / "LabelImage04.rvx";
    ASSERT_TRUE(fs::exists(written));
    {
        icl::Picture p = icl::Convert(icl::Load(icl::FORMAT_PNG, (m_dir / "ramp.png").string()));
        // The expected file is the same picture dithered with method 0, the default.
        icl::Picture q = icl::Dither(p, 0);
        EXPECT_EQ(ReadAll(written), LabelImage::BitsToRvx(4, 40, 20, icl::GetBits(q), icl::GetBitsSize(q)));
        icl::Release(q);
        icl::Release(p);
    }

    // The same number again asks; No leaves the file and the dialog open.
    const std::vector<std::uint8_t> before = ReadAll(written);
    // Threshold 10 changes the output, so an overwrite can be told from a kept file.
    dlg->Slider()->SetValue(10);
    dlg->OnThresholdReleased();
    // A return code of 0 lets the check below tell that answering No did not end the dialog.
    dlg->SetReturnCode(0);
    // Queues the answer for the overwrite question the next OK raises.
    boxes.Answer(IDNO);
    dlg->OnOk();
    EXPECT_EQ(dlg->GetReturnCode(), 0);
    EXPECT_EQ(ReadAll(written), before);
    // The question names the file that would be overwritten.
    EXPECT_NE(boxes.Texts().back().find("LabelImage04.rvx"), std::string::npos);
    boxes.Answer(IDYES);
    dlg->OnOk();
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    EXPECT_NE(ReadAll(written), before) << "threshold 10 leaves the ramp almost all white";
}

// The picker offers a number it takes: the first one at first, then the one of its last use,
// never one it has just refused.
TEST_F(PictureDialogs, PickerOffersANumberItTakes)
{
    MessageBoxRecorder boxes;
    auto dlg = OpenPicker();
    EXPECT_EQ(dlg->NumberField()->GetValue(), "1");
    ASSERT_EQ(dlg->LoadPicture(SavePicture("ramp.png", wxBITMAP_TYPE_PNG, 40, 20)), 1);
    dlg->SetReturnCode(0);
    dlg->OnOk();
    // gtest evaluates the streamed message only on failure, so Texts()[0] is read only when a box
    // was shown.
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Texts()[0];
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    EXPECT_TRUE(fs::exists(m_dir / "Image" / "LabelImage01.rvx"));

    struct UseCase {
        const char* typed;  // in the last use, then OK
        const char* offered;
    };
    // Each case gives the number typed in the last use and the one offered next. 3 and 5 are taken
    // and offered again, while 0, 6, empty and -1 are refused and 1 is offered instead.
    const UseCase cases[] = {{"3", "3"}, {"0", "1"}, {"5", "5"}, {"6", "1"}, {"", "1"}, {"-1", "1"}};
    for (const UseCase& c : cases) {
        SCOPED_TRACE(c.typed);
        dlg->NumberField()->ChangeValue(c.typed);
        // Yes answers the overwrite question when that number's file already exists.
        boxes.Answer(IDYES);
        dlg->OnOk();
        // Runs the set-up again, as when the dialog is reopened.
        dlg->OnInitDialog();
        EXPECT_EQ(dlg->NumberField()->GetValue(), c.offered);
        // Cleared so that only boxes from this SaveAsRvx are recorded. Yes answers its overwrite
        // question.
        boxes.Clear();
        boxes.Answer(IDYES);
        EXPECT_EQ(dlg->SaveAsRvx(), 1) << "the offered number is taken";
        EXPECT_EQ(dlg->PictureNumber(), std::atoi(c.offered));
    }
}

// The picked picture's path and the path written show whole: the picker grows to them.
TEST_F(PictureDialogs, PickerShowsItsPathsWhole)
{
    auto dlg = OpenPicker();
    // A folder name with spaces.
    const fs::path deep = m_dir / "pictures of the shop";
    fs::create_directories(deep);
    const std::string path = (deep / "ok.png").string();
    fs::copy_file(SavePicture("ok.png", wxBITMAP_TYPE_PNG, 40, 30), path);
    ASSERT_EQ(dlg->LoadPicture(path), 1);
    dlg->NumberField()->ChangeValue("3");
    dlg->OnOk();
    ASSERT_TRUE(fs::exists(m_dir / "Image" / "LabelImage03.rvx"));
    for (const auto& [id, shown] : std::vector<std::pair<int, std::string>>{
             {IDC_PICK_PATH, path}, {IDC_PICK_WRITTEN, (m_dir / "Image" / "LabelImage03.rvx").string()}}) {
        auto* text = wxDynamicCast(dlg->FindWindow(id), wxStaticText);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_EQ(text->GetLabel().utf8_string(), shown);
        // The label must be wide enough for all of its text and lie within the client area.
        EXPECT_GE(text->GetSize().x, text->GetTextExtent(text->GetLabel()).x) << text->GetLabel();
        EXPECT_LE(text->GetRect().GetRight(), dlg->GetClientSize().x) << text->GetLabel();
        EXPECT_EQ(text->GetToolTipText().utf8_string(), shown);
    }
    // A path longer than the screen keeps its end, and shows whole where the mouse rests.
    const fs::path deeper = deep / std::string(200, 'x');
    fs::create_directories(deeper);
    fs::copy_file(path, deeper / "ok.png");
    ASSERT_EQ(dlg->LoadPicture((deeper / "ok.png").string()), 1);
    auto* text = wxDynamicCast(dlg->FindWindow(IDC_PICK_PATH), wxStaticText);
    EXPECT_LE(dlg->GetSize().x, wxSystemSettings::GetMetric(wxSYS_SCREEN_X));
    EXPECT_EQ(text->GetToolTipText().utf8_string(), (deeper / "ok.png").string());
    // Reloading the short path lets the dialog settle to a normal size before the screenshot.
    ASSERT_EQ(dlg->LoadPicture(path), 1);
    EXPECT_TRUE(WaitForWindowSize(dlg.get(), 5000));
    EXPECT_FALSE(SaveScreenshot(dlg.get(), "glyphor-image-picker-paths").empty());
}

TEST_F(PictureDialogs, MethodChoiceAndPreviewsLeaveNothingBehind)
{
    auto dlg = OpenPicker();
    // Counted after the picker opens, so only the loaded picture adds to it.
    const int before = icl::LivePictures();
    ASSERT_EQ(dlg->LoadPicture(SavePicture("ramp.png", wxBITMAP_TYPE_PNG, 120, 60)), 1);
    for (int round = 0; round < 20; ++round) {
        // Entries 1 to 6 in turn, with slider values from 0 to 228.
        dlg->MethodCombo()->SetSelection(1 + round % 6);
        dlg->OnMethodChanged();
        dlg->Slider()->SetValue(round * 12);
        dlg->OnThresholdReleased();
    }
    // Every preview made on the way has been released.
    EXPECT_EQ(icl::LivePictures(), before + 1) << "only the loaded picture stays";
    EXPECT_TRUE(dlg->PreviewBitmap().IsOk());

    dlg->MethodCombo()->SetSelection(3);
    dlg->OnMethodChanged();
    // Entry 3 gives reduction mode 2.
    EXPECT_EQ(dlg->ReductionMode(), 2);
    PumpEvents(60);
    SaveScreenshot(dlg.get(), "glyphor-image-picker");
    // Back on the first entry: the mode stays, the method becomes -1.
    dlg->MethodCombo()->SetSelection(0);
    dlg->OnMethodChanged();
    EXPECT_EQ(dlg->ReductionMode(), 2);
    EXPECT_EQ(dlg->Method(), -1);
    dlg->NumberField()->ChangeValue("5");
    dlg->OnOk();
    icl::Picture p = icl::Convert(icl::Load(icl::FORMAT_PNG, (m_dir / "ramp.png").string()));
    // With method -1 the file is expected to match the picture reduced without dithering.
    icl::Picture q = icl::Dither(p, -1);
    EXPECT_EQ(ReadAll(m_dir / "Image" / "LabelImage05.rvx"),
              LabelImage::BitsToRvx(5, 120, 60, icl::GetBits(q), icl::GetBitsSize(q)));
    icl::Release(q);
    icl::Release(p);

    // Closing releases the picture, which brings the count back to the baseline.
    dlg->OnCloseBox();
    EXPECT_EQ(icl::LivePictures(), before);
}

TEST_F(PictureDialogs, GraphicItemDialogChecksItsNumber)
{
    MessageBoxRecorder boxes;
    CLabelItem item(ITEM_GRAPHIC);
    auto dlg = std::make_unique<CGraphicItemDlg>(m_frame);
    dlg->SetItem(&item);
    dlg->SetNewItem(true);
    // Stored and written to the item only when OK succeeds.
    dlg->SetPositionTexts("12", "34");
    ASSERT_TRUE(dlg->OnInitDialog());
    EXPECT_EQ(dlg->Edit(IDC_GRAPHIC_NUMBER)->GetValue(), "1") << "a new picture item starts at 1";
    dlg->Show();
    PumpEvents(60);
    SaveScreenshot(dlg.get(), "glyphor-picture-item");

    // 6, 0, a non-number and empty are each refused with a message box, four in all.
    for (const char* bad : {"6", "0", "x", ""}) {
        dlg->Edit(IDC_GRAPHIC_NUMBER)->ChangeValue(bad);
        EXPECT_FALSE(dlg->OnOk()) << bad;
    }
    EXPECT_EQ(boxes.Shown().size(), 4u);
    // PosX still 0 shows that a refused OK writes nothing to the item.
    EXPECT_EQ(item.GetPropertyInt("PosX"), 0) << "the item is unchanged";
    dlg->Edit(IDC_GRAPHIC_NUMBER)->ChangeValue("5");
    EXPECT_TRUE(dlg->OnOk());
    EXPECT_EQ(item.GetPropertyInt("PosX"), 12);
    EXPECT_EQ(item.GetPropertyInt("PosY"), 34);
    EXPECT_EQ(item.GetPropertyInt("ImageNumber"), 5);

    // A second dialog on the same item, not new, must load its fields from the item.
    auto again = std::make_unique<CGraphicItemDlg>(m_frame);
    again->SetItem(&item);
    again->SetNewItem(false);
    ASSERT_TRUE(again->OnInitDialog());
    EXPECT_EQ(again->Edit(IDC_GRAPHIC_X)->GetValue(), "12");
    EXPECT_EQ(again->Edit(IDC_GRAPHIC_NUMBER)->GetValue(), "5");
}

// A picture file picked by its name shows that name, in the picker and in the picture item's
// field: one named in UTF-8 as it is, one named in code page 949 bytes read as such.
TEST_F(PictureDialogs, PickedFileShowsItsOwnName)
{
    const std::vector<std::uint8_t> bmp = OneBitBmp(true, 0xF0, 0x0F);
    // One name in UTF-8 and one given as raw bytes, per the comment above. Both are expected to
    // show as the UTF-8 name.
    for (const std::string& name : {std::string("로고.bmp"), std::string("\xB7\xCE\xB0\xED.bmp")}) {
        SCOPED_TRACE(name);
        // String concatenation keeps the name's bytes unchanged.
        const std::string path = m_dir.string() + "/" + name;
        WriteAll(path, bmp);
        const std::string shown = m_dir.string() + "/로고.bmp";
        CLabelItem item(ITEM_GRAPHIC);
        auto dlg = std::make_unique<CGraphicItemDlg>(m_frame);
        dlg->SetItem(&item);
        dlg->SetNewItem(true);
        // As the editor opens it: at the point pressed on the label.
        dlg->SetPositionTexts("40", "24");
        dlg->SetProgramDir(m_dir.string());
        ASSERT_TRUE(dlg->OnInitDialog());
        dlg->Show();
        std::string inPicker;
        // Runs when the picker's modal loop starts, drives the picker from inside, then ends it
        // with OK.
        DialogScript script([&](wxDialog* picker) {
            SetFileDialogHook([&path](const FileDialogRequest&, std::string& chosen) {
                chosen = path;
                return true;
            });
            dlg->Picker().OnBrowse();
            SetFileDialogHook(nullptr);
            // Read while the picker is still shown.
            inPicker = picker->FindWindow(IDC_PICK_PATH)->GetLabel().utf8_string();
            return wxID_OK;
        });
        dlg->OnPickImage();
        EXPECT_EQ(script.Entered(), 1);
        EXPECT_TRUE(dlg->Picker().HoldsPicture());
        // The file is opened by its raw bytes, while the shown text is the UTF-8 form.
        EXPECT_EQ(dlg->Picker().PicturePath(), path) << "the file is opened by its own bytes";
        EXPECT_EQ(inPicker, shown);
        EXPECT_EQ(dlg->Edit(IDC_GRAPHIC_FILE)->GetValue().utf8_string(), shown);
        EXPECT_EQ(dlg->Edit(IDC_GRAPHIC_X)->GetValue(), "40");
        EXPECT_EQ(dlg->Edit(IDC_GRAPHIC_Y)->GetValue(), "24");
        // The screenshot is taken only when the window size settles in time.
        if (WaitForWindowSize(dlg.get(), 5000))
            SaveScreenshot(dlg.get(), "glyphor-picture-item-hangul-name");
        // Removed so that each round's folder holds only its own file.
        fs::remove(path);
    }
}

TEST_F(PictureDialogs, FontDialogListsSelectableFonts)
{
    using namespace FontRomFile;
    std::vector<FileEntry> entries;
    // A one-glyph font with width 8 and 32 zero bytes of glyph data, of the given kind.
    auto single = [](const std::string& name, std::uint8_t kind = 0) {
        SingleByteFontSpec spec;
        spec.name = name;
        spec.kind = kind;
        spec.widths.assign(1, 8);
        spec.glyphs.assign(32, 0);
        return BuildBlock(spec);
    };
    for (std::uint8_t code = 0; code <= 9; ++code)
        entries.push_back(FileEntry{code, kFlagPresent, single("Latin " + std::to_string(code), code == 4 ? 2 : 0)});
    // Listed in the directory without the present flag.
    entries[1].flags = 0;  // listed in the directory but not present
    DoubleByteFontSpec hangul;
    hangul.name = "Hangul";
    hangul.glyphCount = 1;
    hangul.glyphs.assign(32, 0);
    // Code 3 again, this time with the double-byte flag.
    entries.push_back(FileEntry{3, static_cast<std::uint8_t>(kFlagPresent | kFlagDoubleByte), BuildBlock(hangul)});
    entries.push_back(FileEntry{12, kFlagPresent, single("Twelve")});
    fs::create_directories(m_dir / "Fonts");
    // Named as the file FontDialogFilePath falls back to when no setting is given, as
    // FontFilePathRules shows.
    WriteAll(m_dir / "Fonts" / "DOD-FNT-00-ENG-01.rom", BuildFile(entries, "test fonts"));

    auto dlg = std::make_unique<CPrinterFontDlg>(m_frame);
    dlg->SetProgramDir(m_dir.string());
    ASSERT_TRUE(dlg->OnInitDialog());
    std::vector<std::string> shown;
    for (unsigned i = 0; i < dlg->Combo(IDC_FONT_SINGLE)->GetCount(); ++i)
        shown.push_back(dlg->Combo(IDC_FONT_SINGLE)->GetString(i).ToStdString());
    // Not present (1), not selectable (4) and a code the engine cannot use (12) are left out.
    EXPECT_EQ(shown, (std::vector<std::string>{"0. Latin 0", "2. Latin 2", "3. Latin 3", "5. Latin 5", "6. Latin 6",
                                               "7. Latin 7", "8. Latin 8", "9. Latin 9"}));
    ASSERT_EQ(dlg->Combo(IDC_FONT_DOUBLE)->GetCount(), 1u);
    EXPECT_EQ(dlg->Combo(IDC_FONT_DOUBLE)->GetString(0), "3. Hangul");
    EXPECT_EQ(dlg->Combo(IDC_FONT_MAGNIFY_X)->GetCount(), 3u);
    EXPECT_EQ(dlg->Combo(IDC_FONT_MAGNIFY_Y)->GetCount(), 5u);
    // Selection index 1 reads back as magnification 2 on OK.
    EXPECT_EQ(dlg->Combo(IDC_FONT_MAGNIFY_X)->GetSelection(), 1);
    dlg->OnOk();
    EXPECT_EQ(dlg->SingleByteFont(), 0);
    EXPECT_EQ(dlg->MagnifyX(), 2);
    EXPECT_EQ(dlg->MagnifyY(), 1);

    // Single-byte font 6, double-byte font 3, and magnifications 3 and 5, as read back below.
    dlg->SetPreset(6, 3, 3, 5);
    ASSERT_TRUE(dlg->OnInitDialog());
    EXPECT_EQ(dlg->Combo(IDC_FONT_SINGLE)->GetStringSelection(), "6. Latin 6");
    dlg->Show();
    PumpEvents(60);
    SaveScreenshot(dlg.get(), "glyphor-printer-font");
    dlg->OnOk();
    EXPECT_EQ(dlg->SingleByteFont(), 6);
    EXPECT_EQ(dlg->DoubleByteFont(), 3);
    EXPECT_EQ(dlg->MagnifyX(), 3);
    EXPECT_EQ(dlg->MagnifyY(), 5);

    // A missing font file leaves the lists empty; the dialog still opens.
    fs::remove_all(m_dir / "Fonts");
    // The preset is cleared before the lists are rebuilt with the font file gone.
    dlg->ClearPreset();
    ASSERT_TRUE(dlg->OnInitDialog());
    EXPECT_EQ(dlg->Combo(IDC_FONT_SINGLE)->GetCount(), 0u);
}

TEST_F(PictureDialogs, FontFilePathRules)
{
    fs::create_directories(m_dir / "Config");
    fs::create_directories(m_dir / "Fonts");
    // One byte is enough, since these cases only use which files exist.
    WriteAll(m_dir / "Fonts" / "Other.rom", {1});
    WriteAll(m_dir / "Fonts" / "DOD-FNT-00-ENG-01.rom", {1});
    const std::string dir = m_dir.string();
    struct Case {
        const char* value;  // nullptr: no setting
        std::string expected;
    };
    // With no setting, the default file. A path relative to the program folder is joined to it.
    // Another machine's absolute path is mapped to the program's Fonts folder by file name, even
    // though FONTS differs in case. A missing file falls back to the default.
    const Case cases[] = {
        {nullptr, (m_dir / "Fonts" / "DOD-FNT-00-ENG-01.rom").string()},
        {"\\Fonts\\Other.rom", (m_dir / "Fonts" / "Other.rom").string()},        // relative to the program
        {"C:\\Scale\\FONTS\\Other.rom", (m_dir / "Fonts" / "Other.rom").string()},  // another machine's folder
        {"\\Nowhere\\x.rom", (m_dir / "Fonts" / "DOD-FNT-00-ENG-01.rom").string()},
    };
    for (const Case& c : cases) {
        // Truncated on each case, with CRLF line ends as in a Windows ini file.
        std::ofstream ini(m_dir / "Config" / "Morvane.ini", std::ios::trunc);
        if (c.value != nullptr)
            ini << "[PATH]\r\nFONT=" << c.value << "\r\n";
        ini.close();
        EXPECT_EQ(FontDialogFilePath(dir), c.expected) << (c.value ? c.value : "(none)");
    }
}

}  // namespace
