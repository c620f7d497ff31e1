// libFuzzer target of the label-file reader: any bytes as a .lfm file, read
// and its body run through the interpreter; every picture block and trailer
// entry handed out must lie within the file.
#include "glyphor/model/FormatInterpreter.h"
#include "glyphor/model/LabelFile.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Label : LabelFormatTarget {
    std::vector<std::unique_ptr<CLabelItem>> items;
    CLabelItem* AddItem(int kind) override
    {
        if (items.size() >= 1000)
            return nullptr;
        items.push_back(std::make_unique<CLabelItem>(kind));
        return items.back().get();
    }
    void DrawItem(CLabelItem&) override {}
    double GetLabelProperty(std::string_view) const override { return 0; }
    int SetLabelPropertyInt(std::string_view, std::int32_t) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CLabelPrintEngine* engine = [] {
        auto* e = new CLabelPrintEngine;
        std::strcpy(e->m_programDir, "/nonexistent");
        e->m_fontFilePath = "/nonexistent/none.rom";
        return e;
    }();
    const LabelFile::ReadResult file = LabelFile::Parse(data, size);
    if (!file.ok())
        return 0;
    if (file.body.size() > LabelFile::kBodySize || file.header.name.size() >= LabelFile::kNameSize ||
        file.trailer.size() * LabelFile::kTrailerEntrySize > size)
        std::abort();
    for (const LabelFile::PictureEntry& e : file.header.pictures)
        if (LabelFile::PictureBlock(file, data, size, e.number).size() > size)
            std::abort();
    Label label;
    CFormatInterpreter(*engine).LoadFormatStream(label, file.body.data(), file.body.size());
    // The trailer gives the items back ids, kinds and groups: ids stay distinct and within
    // 1 to 1,000, and only a text changes kind, to the other text kind.
    std::vector<CLabelItem*> items;
    std::vector<int> kinds;
    for (std::size_t i = 0; i < label.items.size(); ++i) {
        label.items[i]->m_itemId = static_cast<int>(i) + 1;
        items.push_back(label.items[i].get());
        kinds.push_back(label.items[i]->m_kind);
    }
    LabelFile::RestoreTrailer(file, items);
    std::vector<bool> seen(LabelFile::kMaxTrailerItemId + 1, false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int id = items[i]->m_itemId;
        if (id < 1 || id > LabelFile::kMaxTrailerItemId || seen[static_cast<std::size_t>(id)])
            std::abort();
        seen[static_cast<std::size_t>(id)] = true;
        const bool text = kinds[i] == ITEM_FIXED_TEXT || kinds[i] == ITEM_FIELD_TEXT;
        if (items[i]->m_kind != kinds[i] && !(text && items[i]->m_kind == ITEM_FIXED_TEXT))
            std::abort();
    }
    return 0;
}
