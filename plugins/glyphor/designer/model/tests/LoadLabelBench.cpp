// Benchmark: a label of 200 items (Latin and Hangul texts, barcodes, boxes,
// lines) read back from its command stream, each item drawn alone by the
// engine and its dots scanned as the canvas caches them. Prints the time of
// one load as a fraction of a 1/60 s frame (target: at most 0.25); asserts
// no time.
#include "glyphor/model/FormatInterpreter.h"
#include "glyphor/model/ItemRenderer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Black dots of each byte value.
const struct BitCounts {
    std::uint8_t n[256];
    BitCounts()
    {
        for (int v = 0; v < 256; ++v)
            n[v] = static_cast<std::uint8_t>((v & 1) + (v >> 1 & 1) + (v >> 2 & 1) + (v >> 3 & 1) + (v >> 4 & 1) +
                                             (v >> 5 & 1) + (v >> 6 & 1) + (v >> 7 & 1));
    }
    std::uint8_t operator[](std::uint8_t v) const { return n[v]; }
} kBits;

struct DrawingLabel : LabelFormatTarget {
    CLabelPrintEngine& engine;
    std::vector<std::unique_ptr<CLabelItem>> items;
    long dots = 0;
    explicit DrawingLabel(CLabelPrintEngine& e) : engine(e) {}
    CLabelItem* AddItem(int kind) override
    {
        items.push_back(std::make_unique<CLabelItem>(kind));
        items.back()->m_itemId = static_cast<int>(items.size());
        return items.back().get();
    }
    double drawing = 0;
    void DrawItem(CLabelItem& item) override
    {
        const auto t0 = std::chrono::steady_clock::now();
        RenderLabelItem(engine, nullptr, item, 448, 960);
        // The canvas turns every black dot of the engine's canvas into a
        // pixel; white stretches are skipped a word at a time.
        const std::uint8_t* c = engine.m_canvas;
        for (int i = 0; i < DotCanvas::kBytes; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, c + i, 8);
            if (word == 0)
                continue;
            for (int b = 0; b < 8; ++b)
                dots += kBits[c[i + b]];
        }
        drawing += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    double GetLabelProperty(std::string_view name) const override { return name == "Width" ? 56 : 120; }
    int SetLabelPropertyInt(std::string_view, std::int32_t) override { return 0; }
};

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
    CLabelPrintEngine e;
    std::snprintf(e.m_programDir, sizeof e.m_programDir, "/tmp/glyphor_model_bench_%d", static_cast<int>(::getpid()));
    e.m_fontFilePath = argc > 1 ? argv[1] : FONT_ROM_PATH;
    e.Reset();
    if (e.m_fontDirectory.m_singleByteCount == 0) {
        std::printf("glyphor_model_bench: no font file at %s\n", e.m_fontFilePath.c_str());
        return 0;
    }
    const std::vector<std::uint8_t> stream = DenseLabel();
    std::vector<double> times;
    std::size_t items = 0;
    long dots = 0;
    std::vector<double> drawingTimes;
    for (int round = 0; round < 15; ++round) {
        DrawingLabel label(e);
        const auto t0 = std::chrono::steady_clock::now();
        CFormatInterpreter(e).LoadFormatStream(label, stream.data(), stream.size());
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double>(t1 - t0).count());
        items = label.items.size();
        dots = label.dots;
        drawingTimes.push_back(label.drawing);
    }
    std::sort(times.begin(), times.end());
    std::sort(drawingTimes.begin(), drawingTimes.end());
    const double median = times[times.size() / 2];
    std::printf("glyphor_model_bench: label of %zu items (%zu stream bytes, %ld black dots drawn), median of %zu loads\n",
                items, stream.size(), dots, times.size());
    std::printf("glyphor_model_bench: one load takes %.4f of a 1/60 s frame (target at most 0.25)\n", median * 60.0);
    std::printf("glyphor_model_bench: of that, drawing the items takes %.4f of a frame\n",
                drawingTimes[drawingTimes.size() / 2] * 60.0);
    return 0;
}
