// Loads a PLU file of 1000 records into the PLU grid and compares that with reading its
// bytes alone, measured in this run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <wx/app.h>

#include "GuiTestSupport.h"
#include "MainFrame.h"
#include "PelmoraApp.h"
#include "Views.h"
#include "pelmora/model/PluFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmora;

// Records in the benchmark's PLU file.
constexpr int kRecords = 1000;
// Each measure is repeated this many times and averaged.
constexpr int kRounds = 30;

// One steady-clock span over all rounds, divided by the round count, so the clock's resolution
// matters less than in single timings.
template <typename Work>
double MillisecondsPerRound(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r)
        work();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / kRounds;
}

TEST(PelmoraGridBench, LoadThousandRecords)
{
    // mkdtemp fills in the XXXXXX in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/pelmora-benchXXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    // The program's folder is the temporary one, so the window and PluFilePath both find the file
    // written below.
    SetProgramFolder(dir.string());
    std::vector<PluRow> rows;
    for (int i = 0; i < kRecords; ++i)
        rows.push_back({true,
                        {std::to_string(i + 1), "\xBB\xE7\xB0\xFA " + std::to_string(i), "Item " + std::to_string(i),
                         std::to_string(1000 + i), "7", std::to_string(10000 + i % 50), "3", "12", "300"}});
    ASSERT_TRUE(SavePluFile(dir.string(), rows, GetPluFieldTable()).ok());

    CMainFrame* frame = CreateMainWindow();
    ASSERT_NE(frame, nullptr);
    PumpEvents(50);
    Cplu_edit* edit = frame->PluEdit();

    std::vector<std::uint8_t> bytes;
    // The baseline: the file's bytes read whole, with no parsing and no grid.
    const double bytesOnly = MillisecondsPerRound([&] { ReadWholeFile(PluFilePath(dir.string()), bytes); });
    // Each round loads the whole file into the grid again, replacing the rows the previous round
    // put there.
    const double intoGrid = MillisecondsPerRound([&] { edit->LoadPluFile(); });
    // 76 bytes for each record: 76000 for 1000 records.
    EXPECT_EQ(bytes.size(), 76u * kRecords);
    // Thirty loads still leave 1000 rows, so a load replaces rows rather than appending them.
    EXPECT_EQ(edit->PluGrid()->GetNumberRows(), kRecords);
    // Only printed, never asserted; when the baseline comes out as 0 ms the ratio is printed as 0.
    std::printf("Loading %d PLU records: file bytes only %.3f ms, into the PLU grid %.3f ms (%.1fx the byte read; "
                "target at most 20x)\n",
                kRecords, bytesOnly, intoGrid, bytesOnly > 0 ? intoGrid / bytesOnly : 0.0);

    frame->Destroy();
    // Events are pumped so the destroyed frame is really deleted before the folder goes.
    PumpEvents(20);
    // Clears the app's top-window pointer once the frame is gone.
    wxTheApp->SetTopWindow(nullptr);
    fs::remove_all(dir);
}

}  // namespace
