// The .xlsx reader on any bytes: open, list the sheets, read the range the editors read. An
// input that begins as a zip archive does is read as it is. Random bytes rarely make one, so
// the first byte of any other says which part of a sound workbook the rest replaces (the sheet,
// the shared strings, the workbook part, the styles or either of the relation parts), or with
// 0 that the rest is read as it is.
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/init.h>

#include "XlsxFixture.h"
#include "platform/workbook.h"

namespace {

void Read(const void* data, std::size_t size)
{
    std::string error;
    auto book = workbook::OpenXlsxBytes(data, size, error);
    if (!book)
        return;
    for (std::size_t i = 0; i < book->SheetNames().size() && i < 4; ++i) {
        workbook::CellGrid cells;
        if (!book->ReadRange(i, 0, 0, 2000, 27, cells, error))
            continue;
        (void)workbook::CellTexts(cells);
        // Dates through their formats, as Pelmora's import shows them.
        for (int r = 0; r < cells.Rows(); ++r)
            for (int c = 0; c < cells.Columns(); ++c)
                if (cells.At(r, c).kind == workbook::CellKind::Date)
                    (void)workbook::DateText(cells.At(r, c));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer toolkit;
    if (size == 0)
        return 0;
    if (size >= 4 && std::string(reinterpret_cast<const char*>(data), 4) == std::string("PK\x03\x04", 4)) {
        Read(data, size);
        return 0;
    }
    const unsigned mode = data[0] % 7;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (mode == 0) {
        Read(rest.data(), rest.size());
        return 0;
    }
    static const char* const parts[] = {nullptr,          "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",
                                        "xl/workbook.xml", "xl/styles.xml",            "_rels/.rels",
                                        "xl/_rels/workbook.xml.rels"};
    xlsxfixture::Parts book = xlsxfixture::Workbook(
        {{"S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>2</v></c></row>"}},
        "<si><t>a</t></si>", "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>");
    for (auto& part : book)
        if (part.first == parts[mode])
            part.second = rest;
    const std::string zipped = xlsxfixture::Zip(book);
    Read(zipped.data(), zipped.size());
    return 0;
}
