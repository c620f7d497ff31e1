// Benchmark: a label of 200 items (Latin and Hangul texts, barcodes, boxes,
// lines) read back from its command stream onto the design canvas, each item
// drawn alone by the engine and kept as its dots, as opening a label does.
// Prints the time of one load as a fraction of a 1/60 s frame (target: at
// most 0.25); asserts no time.
#include "BuildPaths.h"
#include "glyphor/model/LabelCanvasModel.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::vector<std::uint8_t> DenseLabel()
{
    const char* texts[] = {"Fresh Atlantic salmon fillet 450g",
                           "\xB1\xB9\xB3\xBB\xBB\xEA \xC7\xD1\xBF\xEC \xB5\xEE\xBD\xC9 300g",
                           "PRICE/KG 12,900", "\xBB\xF3\xC7\xB0\xB8\xED \xBF\xF8\xBB\xEA\xC1\xF6"};
    std::vector<std::unique_ptr<CLabelItem>> items;
    for (int n = 0; n < 200; ++n) {
        const int y = (n * 37) % 900;
        switch (n % 5) {
        case 0:
        case 1: {
            auto t = std::make_unique<CLabelItem>(ITEM_FIXED_TEXT);
            t->SetPropertyString("Text", texts[n % 4]);
            t->SetPropertyInt("PosY", y);
            t->SetPropertyInt("Width", 400);
            t->SetPropertyInt("Height", 24);
            t->SetPropertyByte("Bold", n % 3 == 0);
            t->SetPropertyByte("PlainStyle", n % 3 != 0);
            items.push_back(std::move(t));
            break;
        }
        case 2: {
            auto b = std::make_unique<CLabelItem>(ITEM_BARCODE);
            b->SetPropertyByte("FieldNumber", 0);
            b->SetPropertyString("BarcodeData", "490123456789");
            b->SetPropertyInt("PosY", y);
            b->SetPropertyByte("Symbology", n % 2 ? 0 : 15);
            items.push_back(std::move(b));
            break;
        }
        case 3: {
            auto box = std::make_unique<CLabelItem>(ITEM_BOX);
            box->SetPropertyInt("Shape", n % 2 ? 2 : 3);
            box->SetPropertyInt("PosY", y);
            box->SetPropertyInt("Width", 200);
            box->SetPropertyInt("Height", 40);
            items.push_back(std::move(box));
            break;
        }
        default: {
            auto line = std::make_unique<CLabelItem>(ITEM_LINE);
            line->SetPropertyInt("Shape", n % 2);
            line->SetPropertyInt("PosY", y);
            line->SetPropertyInt("Width", 300);
            line->SetPropertyInt("Height", 50);
            items.push_back(std::move(line));
            break;
        }
        }
    }
    std::vector<std::uint8_t> stream;
    WriteTextDefaults(stream);
    WriteBarcodeDefaults(stream);
    for (const auto& item : items)
        item->Serialize(stream);
    return stream;
}

}  // namespace

int main(int argc, char** argv)
{
    // No program directory: the canvas writes no working files here, so the
    // load is measured without the disk.
    CLabelCanvasModel canvas;
    CLabelPrintEngine& e = canvas.Engine();
    std::snprintf(e.m_programDir, sizeof e.m_programDir, "/tmp/glyphor_model_bench_%d", static_cast<int>(::getpid()));
    e.m_fontFilePath = argc > 1 ? argv[1] : FONT_ROM_PATH;
    e.Reset();
    if (e.m_fontDirectory.m_singleByteCount == 0) {
        std::printf("glyphor_model_bench: no font file at %s\n", e.m_fontFilePath.c_str());
        return 0;
    }
    canvas.SetLabelPropertyInt("Height", 120);
    const std::vector<std::uint8_t> stream = DenseLabel();
    std::vector<double> times, drawingTimes;
    long dots = 0;
    for (int round = 0; round < 15; ++round) {
        canvas.ResetLabel();
        const auto t0 = std::chrono::steady_clock::now();
        canvas.RunFormatStream(stream.data(), stream.size());
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double>(t1 - t0).count());
        // Drawing alone: every item drawn again, as a change of its properties does.
        for (int i = 0; i < canvas.ItemCount(); ++i)
            canvas.DrawItem(0, i, 0);
        drawingTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count());
    }
    for (int i = 0; i < canvas.ItemCount(); ++i) {
        const ItemDots& d = *canvas.GetItemDots(i);
        for (std::uint8_t b : d.bits)
            dots += std::popcount(b);
    }
    std::sort(times.begin(), times.end());
    std::sort(drawingTimes.begin(), drawingTimes.end());
    const double median = times[times.size() / 2];
    std::printf("glyphor_model_bench: label of %d items (%zu stream bytes, %ld black dots drawn), median of %zu loads\n",
                canvas.ItemCount(), stream.size(), dots, times.size());
    std::printf("glyphor_model_bench: one load takes %.4f of a 1/60 s frame (target at most 0.25)\n", median * 60.0);
    std::printf("glyphor_model_bench: drawing the items alone takes %.4f of a frame\n",
                drawingTimes[drawingTimes.size() / 2] * 60.0);
    return 0;
}
