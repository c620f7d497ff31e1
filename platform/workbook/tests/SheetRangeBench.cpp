// Reading A1:AB2001 of a sheet of 1,048,576 rows against reading it of a sheet of 2,001 rows
// (the same rows, and the big one's go on to the last row a sheet has), each the importers' way
// (open the file, read the range, the cells' texts) in a child process of its own, best of a few
// rounds of the processor's time: the rows after the range cost nothing. The sheet list's way
// (row 1 of each) likewise.
// The sheets are made here, as archives whose repeated rows are deflated once.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <wx/init.h>

#include "ChildCost.h"
#include "HostileXlsx.h"
#include "platform/workbook.h"

namespace {

constexpr int kRounds = 5;
constexpr double kTarget = 1.5;

// A sheet of rows as a spreadsheet program writes them: a number, a shared text and an inline
// text in each of the 28 columns, rows after the first without their numbers.
std::string Sheet(std::uint64_t rows)
{
    using namespace hostilexlsx;
    Book b;
    std::string row = "<row>";
    for (int c = 0; c < 28; ++c)
        row += c % 3 == 0 ? "<c><v>1234.5</v></c>" : c % 3 == 1 ? "<c t=\"s\"><v>0</v></c>"
                                                                : "<c t=\"inlineStr\"><is><t>Item text</t></is></c>";
    row += "</row>";
    b.sheet = Around(SheetOpen() + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>7</v></c></row>",
                     {{row, rows - 1}}, kSheetClose);
    return b.Bytes();
}

// The best time of the rounds, and the peak memory of the first.
childcost::Cost Best(const std::string& path, int lastRow)
{
    childcost::Cost best;
    for (int round = 0; round < kRounds; ++round) {
        const childcost::Cost c = childcost::InChild([&] {
            std::string error;
            auto book = workbook::OpenWorkbook(path, error);
            workbook::CellGrid cells;
            if (!book || !book->ReadRange(0, 0, 0, lastRow, 27, cells, error))
                return false;
            return !workbook::CellTexts(cells).empty();
        });
        if (!c.ok)
            return c;
        best = round == 0 ? c : best;
        best.seconds = std::min(best.seconds, c.seconds);
        best.cpuSeconds = std::min(best.cpuSeconds, c.cpuSeconds);
    }
    return best;
}

}  // namespace

int main()
{
    namespace fs = std::filesystem;
    wxInitializer toolkit;
    std::string folder = (fs::temp_directory_path() / "sheet_range_bench.XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::printf("sheet_range_bench: cannot make a temporary folder\n");
        return 1;
    }
    const std::string small = folder + "/small.xlsx", big = folder + "/big.xlsx";
    std::ofstream(small, std::ios::binary) << Sheet(2001);
    std::ofstream(big, std::ios::binary) << Sheet(1048576);
    std::printf("sheet_range_bench: sheets of 2,001 and 1,048,576 rows of 28 cells (%.0f KB and %.0f KB as .xlsx)\n",
                fs::file_size(small) / 1024.0, fs::file_size(big) / 1024.0);
    int rc = 0;
    for (const auto& [what, lastRow] : {std::pair{"A1:AB2001", 2000}, std::pair{"A1:AB1 (the sheet list)", 0}}) {
        const childcost::Cost s = Best(small, lastRow), b = Best(big, lastRow);
        if (!s.ok || !b.ok) {
            std::printf("sheet_range_bench: %s could not be read\n", what);
            rc = 1;
            break;
        }
        // The processor's time is the measure: the clock's counts what other processes took of it.
        const double ratio = s.cpuSeconds > 0 ? b.cpuSeconds / s.cpuSeconds : 0;
        std::printf("sheet_range_bench: %-24s 2,001 rows %8.4f s (cpu %.4f s) %6.1f MB; 1,048,576 rows %8.4f s "
                    "(cpu %.4f s) %6.1f MB; cpu %.2fx (target at most %.1fx: %s)\n",
                    what, s.seconds, s.cpuSeconds, s.peakKib / 1024.0, b.seconds, b.cpuSeconds, b.peakKib / 1024.0,
                    ratio, kTarget, ratio <= kTarget ? "met" : "NOT met");
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return rc;
}
