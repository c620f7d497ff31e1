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
    return 0;
}
