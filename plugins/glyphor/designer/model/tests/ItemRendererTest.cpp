// One item drawn alone by the engine: the dots it leaves and the size of its
// bitmap, by kind.
#include "ModelTestSupport.h"

#include "glyphor/model/ItemRenderer.h"
#include "glyphor/model/LabelFiles.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

// Sums DotCanvas::Dot over every row and column of the engine's canvas. The line case of 100 x 3
// expecting 300 shows that each set dot adds one.
int BlackDots(const CLabelPrintEngine& e)
{
    int n = 0;
    for (int y = 0; y < DotCanvas::kRows; ++y)
        for (int x = 0; x < DotCanvas::kWidth; ++x)
            n += DotCanvas::Dot(e.m_canvas, x, y);
    return n;
}

// Each case renders one item onto a 448 x 320 dot label with no file library, then checks the
// returned size and the black dots left on the canvas.
TEST(ItemRenderer, SizesAndDotsByKind)
{
    CLabelPrintEngine engine;
    mt::SetUpEngine(engine);
    const struct {
        const char* what;
        int kind;
        std::function<void(CLabelItem&)> set;
        int width, height, dots;  // dots < 0: some
    } cases[] = {
        {"horizontal line", 4,
         [](CLabelItem& i) {
             // 100 columns by 3 rows gives 300 dots.
             i.SetPropertyInt("Width", 100);
             i.SetPropertyByte("Thickness", 3);
         },
         100, 3, 300},
        {"vertical line", 4,
         [](CLabelItem& i) {
             // 2 columns by 51 rows gives 102 dots, while the reported height stays 50.
             i.SetPropertyInt("Shape", 1);
             i.SetPropertyInt("Height", 50);
             i.SetPropertyByte("Thickness", 2);
         },
         2, 50, 102},  // rows 0 to 50, both ends drawn
        {"filled box", 5,
         [](CLabelItem& i) {
             // 9 filled columns by 20 rows gives 180 dots, inside a 10 x 20 bitmap.
             i.SetPropertyInt("Shape", 3);
             i.SetPropertyInt("Width", 10);
             i.SetPropertyInt("Height", 20);
         },
         10, 20, 180},  // the engine fills dots 0 to 8 of 0..9
        {"white box draws nothing black", 5,
         [](CLabelItem& i) {
             // The box keeps its default 100 x 10 size but leaves no black dot.
             i.SetPropertyInt("Shape", 2);
             i.SetPropertyByte("Black", 0);
         },
         100, 10, 0},
        {"line of no shape takes the label", 4, [](CLabelItem& i) { i.SetPropertyInt("Shape", 9); }, 448, 320, 0},
        {"text box, turned", 2,
         [](CLabelItem& i) {
             // Rotation 1 swaps the sides, so 120 x 30 is reported as 30 wide and 120 high.
             i.SetPropertyInt("Width", 120);
             i.SetPropertyInt("Height", 30);
             i.SetPropertyByte("Rotation", 1);
         },
         30, 120, 0},
        {"barcode", 1,
         [](CLabelItem& i) {
             // With FieldNumber 0 the barcode draws its own twelve digits.
             i.SetPropertyByte("FieldNumber", 0);
             i.SetPropertyString("BarcodeData", "490123456789");
         },
         -1, 120, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLabelItem item(c.kind);
        c.set(item);
        const ItemBitmapSize size = RenderLabelItem(engine, nullptr, item, 448, 320);
        EXPECT_TRUE(size.drawn);
        if (c.width >= 0)
            EXPECT_EQ(size.width, c.width);
        else
            EXPECT_GT(size.width, 95);  // 95 modules at least
        EXPECT_EQ(size.height, c.height);
        if (c.dots >= 0)
            EXPECT_EQ(BlackDots(engine), c.dots);
        else
            EXPECT_GT(BlackDots(engine), 0);
    }
    // Data the symbology refuses: nothing drawn, the item keeps its old size.
    CLabelItem refused(1);
    // The drawn width is preset to 77 to show that a refused render leaves it untouched.
    refused.SetPropertyByte("FieldNumber", 0);
    refused.SetPropertyString("BarcodeData", "ABC");
    refused.m_drawnWidth = 77;
    EXPECT_FALSE(RenderLabelItem(engine, nullptr, refused, 448, 320).drawn);
    EXPECT_EQ(refused.m_drawnWidth, 77);
}

// Writes a picture file numbered 8 into a temporary Image folder, then renders a graphic item that
// names number 8 through CLabelFiles.
TEST(ItemRenderer, PictureFromTheLibraryByNumber)
{
    namespace fs = std::filesystem;
    // The process id keeps concurrent runs apart, and remove_all clears anything left from an
    // earlier run.
    const std::string dir =
        (fs::temp_directory_path() / ("glyphor_model_render_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir + "/Image");
    // A 24-dot row is padded to 32 bits: ((24 - 1) / 32 + 1) * 4 = 4 bytes, times 5 rows.
    const std::vector<std::uint8_t> bits(4 * 5, 0x00);  // 24 x 5, all black
    const auto rvx = LabelImage::BitsToRvx(8, 24, 5, bits.data(), bits.size());
    ASSERT_TRUE(ReplaceFileContents(dir + "/Image/LabelImage08.rvx", rvx.data(), rvx.size()).ok());
    CLabelPrintEngine engine;
    mt::SetUpEngine(engine);
    CLabelFiles files(dir);
    CLabelItem item(ITEM_GRAPHIC);
    item.SetPropertyByte("ImageNumber", 8);
    const ItemBitmapSize size = RenderLabelItem(engine, &files, item, 448, 320);
    EXPECT_EQ(size.width, 24);
    EXPECT_EQ(size.height, 5);
    EXPECT_EQ(item.m_drawnWidth, 24);
    EXPECT_EQ(item.m_drawnHeight, 5);
    // Every dot of 24 x 5 is black: 120.
    EXPECT_EQ(BlackDots(engine), 120);
    fs::remove_all(dir);
}

}  // namespace
