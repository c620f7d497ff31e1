// Workbook reads as the editors run them, off the window's thread: a crafted book whose sheet
// and shared strings each inflate 99 times what they are compressed from, read while a 20 ms
// timer on the window's thread counts how long it was kept waiting (its longest stall is
// printed); and sound books whose parts compress 130 to 200 times, our read of every row against
// openpyxl's (the ratio of the times is printed). Nothing here is asserted.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/timer.h>

#include "HostileXlsx.h"
#include "ProcessorWait.h"
#include "PythonScript.h"
#include "common/progress/WorkbookRead.h"
#include "platform/workbook.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// The book read as Itemora lists its sheets and imports its rows, off the window's thread;
// the longest the window's thread was kept from its timer, in milliseconds, and the same less
// what it waited meanwhile for a processor that other programs held.
long LongestStall(const std::string& path, bool& read, double& seconds, long& ours)
{
    long longest = 0;
    ours = 0;
    Clock::time_point last = Clock::now();
    long long lastWaited = WaitedForProcessorNs();
    wxTimer ticks;
    ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        const long long waited = WaitedForProcessorNs();
        const long gap = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
        longest = std::max(longest, gap);
        ours = std::max(ours, gap - static_cast<long>((waited - lastWaited) / 1000000));
        last = now;
        lastWaited = waited;
    });
    ticks.Start(20);
    const Clock::time_point start = Clock::now();
    workbookread::Run(nullptr, [&] {
        std::string error;
        read = hostilexlsx::ListAndImport(workbook::OpenWorkbook(path, error), error);
    });
    seconds = Seconds(Clock::now() - start);
    ticks.Stop();
    return longest;
}

}  // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::printf("workbook_read_bench: the toolkit did not start (no display?)\n");
        return 1;
    }
    char folder[] = "/tmp/workbook_read_bench.XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        return 1;
    const std::string dir = folder;

    // The crafted book: a sheet of dense cells in row 1 and shared strings, each at 99 times.
    hostilexlsx::Book crafted;
    crafted.sheet = hostilexlsx::Around(
        hostilexlsx::SheetOpen() + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>7</v></c>",
        hostilexlsx::AtRatio(450, 99, "<c r=\"C1\"><v>7</v></c>"), std::string("</row>") + hostilexlsx::kSheetClose);
    crafted.shared = hostilexlsx::Around(std::string("<sst xmlns=\"") + hostilexlsx::kMain + "\"><si><t>a</t></si>",
                                         hostilexlsx::AtRatio(450, 99, "<si><t>b</t></si>"), "</sst>");
    const std::string craftedPath = dir + "/crafted.xlsx";
    const std::string craftedBytes = crafted.Bytes();
    std::ofstream(craftedPath, std::ios::binary) << craftedBytes;
    bool read = false;
    double seconds = 0;
    long ours = 0;
    const long stall = LongestStall(craftedPath, read, seconds, ours);
    std::printf("workbook_read_bench: crafted book of %.1f MB, parts at 99 times: %s in %.2f s off the window's "
                "thread; its longest stall %ld ms, %ld ms less its waits for a processor (%.3f of the 300 ms it "
                "may take)\n",
                craftedBytes.size() / 1048576.0, read ? "read" : "refused", seconds, stall, ours, ours / 300.0);

    // Sound books: shared strings numbered down a column, and XlsxWriter's streaming mode with a
    // long text inline in every row; each read whole by us and by openpyxl.
    const char* make =
        "import sys, zipfile, random, xlsxwriter\n"
        "random.seed(7)\n"
        "def words(vocabulary, length):\n"
        "    text = \"\"\n"
        "    while len(text) < length: text += random.choice(vocabulary) + random.choice([\" \", \", \", \"; \"])\n"
        "    return text[:length]\n"
        "latin = words(\"wheat flour sugar vegetable oil salt yeast milk egg butter cocoa soy lecithin\".split(), 4000)\n"
        "korean = words(\"국산 햇사과 당도 높음 냉장 보관 산지 직송 밀가루 설탕 식물성 유지 정제염 효모 우유 계란\".split(), 1000)\n"
        "def book(name, memory, text, numbered, rows):\n"
        "    path = sys.argv[1] + \"/\" + name + \".xlsx\"\n"
        "    b = xlsxwriter.Workbook(path, {\"constant_memory\": memory})\n"
        "    s = b.add_worksheet(\"PLU\")\n"
        "    for r in range(rows):\n"
        "        s.write_row(r, 0, [r + 1, (\"%d: \" % r if numbered else \"\") + text])\n"
        "    b.close()\n"
        "    z = zipfile.ZipFile(path)\n"
        "    print(name, max(i.file_size / i.compress_size for i in z.infolist() if i.compress_size > 0))\n"
        "book(\"shared\", False, korean, True, 20000)\n"
        "book(\"inline\", True, latin, False, 20000)\n"
        "book(\"korean\", True, korean, False, 20000)\n";
    std::istringstream made(RunPython(make, dir));
    const char* theirs =
        "import sys, time, openpyxl\n"
        "t = time.perf_counter()\n"
        "s = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
        "n = sum(1 for row in s.iter_rows(max_col=28) for c in row if c.value is not None)\n"
        "print(time.perf_counter() - t, n)\n";
    std::string name;
    double ratio = 0;
    while (made >> name >> ratio) {
        const std::string path = dir + "/" + name + ".xlsx";
        const Clock::time_point start = Clock::now();
        std::size_t cells = 0;
        bool ok = false;
        workbookread::Run(nullptr, [&] {
            std::string error;
            auto book = workbook::OpenWorkbook(path, error);
            workbook::CellGrid grid;
            ok = book && book->ReadRange(0, 0, 0, 20000, 27, grid, error);
            for (const auto& row : workbook::CellTexts(grid))
                for (const auto& text : row)
                    cells += text ? 1 : 0;
        });
        const double ours = Seconds(Clock::now() - start);
        std::istringstream other(RunPython(theirs, path));
        double openpyxlSeconds = 0;
        std::size_t openpyxlCells = 0;
        other >> openpyxlSeconds >> openpyxlCells;
        std::printf("workbook_read_bench: %-7s parts at %.0f times: ours %s %zu cells in %.2f s, openpyxl %zu in "
                    "%.2f s: %.2f of its time\n",
                    name.c_str(), ratio, ok ? "read" : "REFUSED", cells, ours, openpyxlCells, openpyxlSeconds,
                    openpyxlSeconds > 0 ? ours / openpyxlSeconds : 0.0);
    }
    std::filesystem::remove_all(dir);
    wxEntryCleanup();
    return 0;
}
