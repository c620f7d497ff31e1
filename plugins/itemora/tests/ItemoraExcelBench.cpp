// Imports 2000 PLU rows from an .xlsx (open, read A1:AB2001, cell texts, rows) and compares
// that with openpyxl reading the same cells of the same file, both measured in this run.
#include <malloc.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include <wx/init.h>

#include "PythonScript.h"
#include "itemora/model/PluExcel.h"
#include "platform/textconv.h"
#include "platform/textconv.h"
#include "platform/workbook.h"

namespace fs = std::filesystem;
using namespace itemora;

namespace {

constexpr int kRows = 2000;
constexpr int kRounds = 10;
constexpr double kTarget = 5.0;

// openpyxl's time for one read of every cell of A1:AB2001, in milliseconds (best of its rounds).
const char* kOpenpyxlScript =
    "import sys, time, openpyxl\n"
    "best = None\n"
    "for _ in range(int(sys.argv[2])):\n"
    "    t = time.perf_counter()\n"
    "    b = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
    "    n = sum(1 for row in b.worksheets[0].iter_rows(min_row=1, max_row=2001, max_col=28, values_only=True)\n"
    "            for v in row if v is not None)\n"
    "    b.close()\n"
    "    t = (time.perf_counter() - t) * 1000\n"
    "    best = t if best is None or t < best else best\n"
    "print(n, best)\n";

int Run(const fs::path& path)
{
    const DecimalSettings decimals{2, 3};
    PluRows rows(kRows);
    for (int i = 0; i < kRows; ++i) {
        PluRow& row = rows[static_cast<std::size_t>(i)];
        row[0] = std::to_string(i + 1);
        row[1] = "\xbb\xe7\xb0\xfa " + std::to_string(i);  // "사과 n"
        row[2] = "Item " + std::to_string(i);
        row[4] = std::to_string(i % 1000) + ".50";
        row[5] = std::to_string(i % 30);
        row[6] = "00" + std::to_string(100000 + i);
        row[7] = std::to_string(i % 100);
    }
    const ExportSheet sheet = BuildExportSheet(rows, decimals);
    workbook::WorkbookWriter writer("PLU");
    ColumnChoices choices;
    choices.sheet = "PLU";
    for (int k = 0; k < kSheetColumns; ++k)
        if (sheet.fields[k] != nullptr) {
            writer.SetText(0, k, sheet.fields[k]->name);
            // Headings read back as the list's texts, in code page 949.
            const int f = static_cast<int>(sheet.fields[k] - kPluFieldTable.data());
            choices.headers[static_cast<std::size_t>(f)] = ToCp949(wxString::FromUTF8(sheet.fields[k]->name));
        }
    for (std::size_t r = 0; r < sheet.rows.size(); ++r)
        for (int k = 0; k < kSheetColumns; ++k)
            if (!sheet.rows[r][k].empty())
                writer.SetData(static_cast<int>(r) + 1, k, sheet.rows[r][k]);
    std::string error;
    if (!writer.Save(path.string(), error)) {
        std::printf("cannot write the test workbook: %s\n", error.c_str());
        return 1;
    }

    double best = 0;
    std::size_t imported = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        auto book = workbook::OpenWorkbook(path.string(), error);
        workbook::CellGrid cells;
        if (!book || !book->ReadRange(0, 0, 0, kSheetRows - 1, kSheetColumns - 1, cells, error)) {
            std::printf("cannot read the test workbook: %s\n", error.c_str());
            return 1;
        }
        const SheetTexts texts = workbook::CellTexts(cells);
        const PluRows read = ImportSheetRows(texts, choices, decimals);
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        imported = read.size();
        if (round == 0 || elapsed.count() < best)
            best = elapsed.count();
        if (read.size() != rows.size() || read.back()[1] != rows.back()[1] || read.back()[6] != rows.back()[6]) {
            std::printf("the import did not give back the rows written\n");
            return 1;
        }
    }

    const std::string out = RunPython(kOpenpyxlScript, path.string() + " " + std::to_string(kRounds));
    long cellsRead = 0;
    double openpyxl = 0;
    if (std::sscanf(out.c_str(), "%ld %lf", &cellsRead, &openpyxl) != 2 || cellsRead <= 0) {
        std::printf("openpyxl did not read the workbook: %s\n", out.c_str());
        return 1;
    }
    const double ratio = best > 0 ? openpyxl / best : 0;
    std::printf("Importing %zu PLU rows from an .xlsx: %.2f ms; openpyxl reading its %ld cells: %.2f ms; "
                "%.1fx as fast as openpyxl (target %.0fx: %s)\n",
                imported, best, cellsRead, openpyxl, ratio, kTarget, ratio >= kTarget ? "met" : "NOT met");
    return 0;
}

}  // namespace

int main()
{
    // Rounds of both sides run in a process that keeps its memory, as python's allocator does:
    // without this the C library hands every round's few megabytes back and pays the page faults
    // again, which on a busy virtual machine cost more than the import itself.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    wxInitializer toolkit;
    std::string pattern = (fs::temp_directory_path() / "itemora_excel_bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::printf("cannot make a temporary folder\n");
        return 1;
    }
    const int rc = Run(fs::path(pattern) / "bench.xlsx");
    std::error_code ec;
    fs::remove_all(pattern, ec);
    return rc;
}
