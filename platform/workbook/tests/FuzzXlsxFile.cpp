// The road every editor takes to an .xlsx: the input written to a file and opened from it, as
// the editors open a workbook the user chose; its sheets listed and the range read.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <wx/init.h>

#include "platform/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer toolkit;
    // One file for the whole run, written anew for each input.
    static const std::string path = [] {
        char name[] = "/tmp/fuzz_xlsx_file.XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0)
            ::close(fd);
        return std::string(name);
    }();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        return 0;
    std::string error;
    auto book = workbook::OpenWorkbook(path, error);
    if (!book)
        return 0;
    for (std::size_t i = 0; i < book->SheetNames().size() && i < 4; ++i) {
        workbook::CellGrid header;
        if (!book->ReadRange(i, 0, 0, 0, 27, header, error))
            break;
    }
    workbook::CellGrid cells;
    if (!book->SheetNames().empty() && book->ReadRange(0, 0, 0, 2000, 27, cells, error)) {
        (void)workbook::CellTexts(cells);
        for (int r = 0; r < cells.Rows(); ++r)
            for (int c = 0; c < cells.Columns(); ++c)
                if (cells.At(r, c).kind == workbook::CellKind::Date)
                    (void)workbook::DateText(cells.At(r, c));
    }
    return 0;
}
