// Helpers of the model's tests: golden bytes spelled out from the records'
// numbers, and a label that takes the interpreter's items.
#pragma once

#include "glyphor/model/FormatInterpreter.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace mt {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t ESC = 27, GS = 29;

// Bytes of a record: chars as themselves, W(n) as 16 bits high byte first.
struct Part {
    Bytes bytes;
    Part(char c) : bytes{static_cast<std::uint8_t>(c)} {}
    Part(int b) : bytes{static_cast<std::uint8_t>(b)} {}
    Part(const char* s) : bytes(s, s + std::strlen(s)) {}
    Part(Bytes b) : bytes(std::move(b)) {}
};

inline Part W(int v)
{
    return Part(Bytes{static_cast<std::uint8_t>((v >> 8) & 0xFF), static_cast<std::uint8_t>(v & 0xFF)});
}

inline Bytes B(std::initializer_list<Part> parts)
{
    Bytes out;
    for (const Part& p : parts)
        out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    return out;
}

// The default records as the stream's numbers spell them.
inline Bytes TextDefaultsGolden()
{
    return B({ESC, 'S', 'X', W(0), ',', 'Y', W(0), ',', 'W', W(100), ',', 'H', W(16), ',', 'R', 0, ',', 'Q', 0, ',',
              'S', 1, ',', '@', ',', 'G', 1, ',', 'M', 1, ',', 'N', 1, ',', 'P', 0, ',', 'U', 3, ',', 'J', 0, ',',
              'A', 3, ',', 'B', 3, ',', 'V', 0, ',', 'E', 0, ',', 'I', 0, ',', 'L', 0, ',', 'O', 0});
}

inline Bytes BarcodeDefaultsGolden()
{
    return B({ESC, 'B', 'X', W(0), ',', 'Y', W(0), ',', 'R', 0, ',', 'Q', 0, ',', 'T', 0, ',', 'H', W(120), W(112),
              W(16), ',', 'P', 0, ',', 'S', 1, ',', 'C', 1, ',', 'O', 1, ',', 'W', 1, ',', 'G', 1, ',', 'E', 0, ',',
              'B', 1});
}

// The engine as the designer runs it, without a font file.
inline void SetUpEngine(CLabelPrintEngine& e)
{
    std::strcpy(e.m_programDir, "/nonexistent");
    e.m_fontFilePath = "/nonexistent/none.rom";
    e.Reset();
}

// The label being loaded: items with the lowest free id (1 to 1000). Drawing
// an item changes the engine's attributes as the canvas's drawing does.
struct TestLabel : LabelFormatTarget {
    explicit TestLabel(CLabelPrintEngine& engine) : engine(engine) {}

    CLabelItem* AddItem(int kind) override
    {
        for (int id = 1; id <= 1000; ++id) {
            bool used = false;
            for (const auto& item : items)
                used = used || item->m_itemId == id;
            if (!used) {
                items.push_back(std::make_unique<CLabelItem>(kind));
                items.back()->m_itemId = id;
                return items.back().get();
            }
        }
        return nullptr;
    }
    void DrawItem(CLabelItem& item) override
    {
        ++draws;
        if (!scribble)
            return;
        engine.m_x = 401;
        engine.m_y = 777;
        engine.m_rotation = 3;
        engine.m_compositionMode = 1;
        engine.m_charSpacing = 9;
        engine.m_lineSpacing = 8;
        engine.m_magnifyX = engine.m_magnifyY = 4;
        engine.m_justify = 2;
        engine.m_textStyle = 0xFF;
        engine.m_wordWrap = 0;
        engine.m_boxWidth = 33;
        engine.m_boxHeight = 44;
        engine.SetBarcodeType(22);
        engine.SetBarWidth(7);
        engine.SetCheckDigit(0);
        engine.m_hriOn = 0;
        std::strcpy(engine.m_barcodeData, "scribbled");
        std::strcpy(engine.m_textBuffer, "scribbled");
    }
    double GetLabelProperty(std::string_view name) const override
    {
        return name == "Width" ? widthMm : name == "Height" ? heightMm : 0;
    }
    int SetLabelPropertyInt(std::string_view name, std::int32_t value) override
    {
        refusedLabelSets.emplace_back(name);
        return 0;
    }

    CLabelPrintEngine& engine;
    std::vector<std::unique_ptr<CLabelItem>> items;
    std::vector<std::string> refusedLabelSets;
    int draws = 0;
    bool scribble = true;
    double widthMm = 56, heightMm = 40;
};

// The stream of a label body as the file writer opens it: both default
// records, then each item's record.
inline Bytes StreamOf(const std::vector<const CLabelItem*>& items)
{
    Bytes out;
    WriteTextDefaults(out);
    WriteBarcodeDefaults(out);
    for (const CLabelItem* item : items)
        item->Serialize(out);
    return out;
}

}  // namespace mt
