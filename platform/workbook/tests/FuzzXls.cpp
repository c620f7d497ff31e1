// The .xls reader on any bytes: open, list the sheets, read the range the editors read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    auto book = workbook::OpenXlsBytes(data, size, error);
    if (!book)
        return 0;
    for (std::size_t i = 0; i < book->SheetNames().size() && i < 4; ++i) {
        workbook::CellGrid cells;
        if (book->ReadRange(i, 0, 0, 2000, 27, cells, error))
            (void)workbook::CellTexts(cells);
    }
    return 0;
}
