// For each hostile .xlsx: refused or read, the time it took (on the clock and of the processor)
// and the peak memory it cost, each opened in a child of its own so that one case's memory does
// not hide in another's. The sound sheet of 2,000 rows is the measure the others are given
// against. Nothing here is asserted.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <wx/init.h>

#include "ChildCost.h"
#include "HostileXlsx.h"
#include "platform/workbook.h"

namespace {

// The importers' way of reading a book's first sheet (the range, then its cells' texts), in a
// child of its own.
childcost::Cost Measure(const std::string& bytes)
{
    return childcost::InChild([&] {
        std::string error;
        auto book = workbook::OpenXlsxBytes(bytes.data(), bytes.size(), error);
        workbook::CellGrid cells;
        return book && book->ReadRange(0, 0, 0, 2000, 27, cells, error) && !workbook::CellTexts(cells).empty();
    });
}

// Itemora's listing of the sheets and import of the first, in a child of its own.
childcost::Cost MeasureListing(const std::string& bytes)
{
    return childcost::InChild([&] {
        std::string error;
        return hostilexlsx::ListAndImport(bytes, error);
    });
}

}  // namespace

int main()
{
    wxInitializer toolkit;
    const std::vector<hostilexlsx::Case> cases = hostilexlsx::Cases();
    const childcost::Cost sound = Measure(cases.back().bytes);
    std::printf("workbook_hostile_bench: each workbook opened and A1:AB2001 of its first sheet read, in a child process\n");
    std::printf("workbook_hostile_bench: %-46s %10s %8s %9s %9s %8s %10s\n", "workbook", "file", "outcome", "time",
                "cpu", "cpu/sound", "peak");
    const auto print = [&](const std::string& what, std::size_t bytes, const childcost::Cost& o) {
        std::printf("workbook_hostile_bench: %-46s %7.0f KB %8s %7.3f s %7.3f s %8.1fx %7.1f MB\n", what.c_str(),
                    bytes / 1024.0, o.ok ? "read" : "refused", o.seconds, o.cpuSeconds,
                    sound.cpuSeconds > 0 ? o.cpuSeconds / sound.cpuSeconds : 0.0, o.peakKib / 1024.0);
    };
    for (const hostilexlsx::Case& c : cases)
        print(c.what, c.bytes.size(), Measure(c.bytes));
    std::printf("workbook_hostile_bench: each workbook opened, row 1 of every sheet read and then A1:AB2001 of the first\n");
    for (const hostilexlsx::Case& c : hostilexlsx::BookCases())
        print(c.what, c.bytes.size(), MeasureListing(c.bytes));
    // The book padded by a picture no one reads; what a part costs that inflates just under the
    // ratio allowed, for a megabyte of it.
    {
        // From a file, as the editors open it.
        const std::string padded = hostilexlsx::PaddedBook().Bytes();
        char path[] = "/tmp/workbook_hostile_bench.XXXXXX";
        const int fd = ::mkstemp(path);
        const bool written = fd >= 0 && ::write(fd, padded.data(), padded.size()) == static_cast<ssize_t>(padded.size());
        if (fd >= 0)
            ::close(fd);
        const auto listAndImport = [&] {
            std::string error;
            return hostilexlsx::ListAndImport(workbook::OpenWorkbook(path, error), error);
        };
        const childcost::Cost o = written ? childcost::InChild(listAndImport) : childcost::Cost{};
        ::unlink(path);
        print("a book padded by a 48 MB picture, from a file", padded.size(), o);
        // Within what deflate makes, and so read: off the window's thread, where it can be stopped.
        std::printf("workbook_hostile_bench:   its styles, shared strings and sheet 511 MB each: %.3f s of the "
                    "processor\n",
                    o.cpuSeconds);
        hostilexlsx::Book b;
        b.sheet = hostilexlsx::Around(
            hostilexlsx::SheetOpen() + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>7</v></c>",
            hostilexlsx::AtRatio(95, 95, "<c r=\"C1\"><v>7</v></c>"), std::string("</row>") + hostilexlsx::kSheetClose);
        const std::string dense = b.Bytes();
        const childcost::Cost d = Measure(dense);
        print("a sheet of dense cells inflating 95 times", dense.size(), d);
        std::printf("workbook_hostile_bench:   %.3f s of the processor for each megabyte of the file\n",
                    d.cpuSeconds / (dense.size() / 1048576.0));
    }
    return 0;
}
