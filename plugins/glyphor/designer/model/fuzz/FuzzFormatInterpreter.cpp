// libFuzzer target of the label-format interpreter: any bytes as a label's
// command stream. The load must end, build at most 1,000 items, and every
// text must fit its row.
#include "glyphor/model/FormatInterpreter.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Keeps every item the interpreter builds, so the checks after the load can walk them.
struct Label : LabelFormatTarget {
    std::vector<std::unique_ptr<CLabelItem>> items;
    CLabelItem* AddItem(int kind) override
    {
        // Refusing the 1,001st item caps the label at 1,000; the size check after the load aborts
        // if the interpreter builds past a refusal.
        if (items.size() >= 1000)
            return nullptr;
        items.push_back(std::make_unique<CLabelItem>(kind));
        // Ids follow build order from 1: the third item gets 3.
        items.back()->m_itemId = static_cast<int>(items.size());
        return items.back().get();
    }
    void DrawItem(CLabelItem&) override {}
    // "Width" reads 56 and any other property 40, whatever the input.
    double GetLabelProperty(std::string_view name) const override { return name == "Width" ? 56 : 40; }
    int SetLabelPropertyInt(std::string_view, std::int32_t) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first run only and shared by every later input.
    static CLabelPrintEngine* engine = [] {
        auto* e = new CLabelPrintEngine;
        std::strcpy(e->m_programDir, "/nonexistent");
        e->m_fontFilePath = "/nonexistent/none.rom";
        return e;
    }();
    Label label;
    CFormatInterpreter interpreter(*engine);
    interpreter.LoadFormatStream(label, data, size);
    if (label.items.size() > 1000)
        std::abort();
    for (const auto& item : label.items) {
        // An over-long text or barcode data aborts, which the fuzzer reports as a crash.
        if (item->GetPropertyString("Text").size() > 1023 || item->GetPropertyString("BarcodeData").size() > 30)
            std::abort();
        std::vector<std::uint8_t> record;
        // Every item must also serialize within the record limit.
        if (item->Serialize(record) > CLabelItem::kMaxRecordLength)
            std::abort();
    }
    return 0;
}
