// A PLU download over a pseudo-terminal to the simulated older scale, its time against the
// sum of the pauses it must keep (10 ms after each byte, 300 ms after each row, 1 ms after each
// step of the progress dialog). The count can be raised with PELMORA_BENCH_PLUS; 1000 takes
// some 17 minutes, the default 10 about ten seconds. It prints the ratio and asserts no time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "GuiTestSupport.h"
#include "MainFrame.h"
#include "PelmoraApp.h"
#include "Views.h"
#include "pelmora/model/PluFiles.h"
#include "platform/profile.h"
#include "scalesim/OlderScale.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmora;

TEST(PelmoraDownloadBench, PacedDownloadAgainstItsPauses)
{
    const char* env = std::getenv("PELMORA_BENCH_PLUS");
    const int count = env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 10;
    char tmpl[] = "/tmp/pelmora-dlbenchXXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    SetProgramFolder(dir.string());
    scalesim::OlderScale scale;
    const std::string path = scale.Start();
    ASSERT_FALSE(path.empty());
    fs::create_directories(dir / "Config");
    WritePrivateProfileString("PORTS", "COM1", path.c_str(), (dir.string() + "\\Config\\ComPorts.ini").c_str());

    std::vector<PluRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({true, {std::to_string(i), "Item " + std::to_string(i), "", std::to_string(100 * i), "7",
                               std::to_string(10000 + i), "3", "12", "300"}});
    ASSERT_TRUE(SavePluFile(dir.string(), rows, GetPluFieldTable()).ok());
    MessageBoxRecorder boxes;
    CMainFrame* frame = CreateMainWindow();
    ASSERT_NE(frame, nullptr);
    PumpEvents(50);
    frame->PluEdit()->CheckAll(true);
    Cscale_edit_left* link = frame->LinkPanel();
    link->PortList()->SetStringSelection("COM1");
    link->Connect();
    ASSERT_TRUE(link->IsConnected());

    const auto start = std::chrono::steady_clock::now();
    link->Download();
    // Waiting in the toolkit's own loop, as the program does, and not in short sleeps that a
    // busy machine stretches: what is measured is the pacing, not the test's waits.
    struct Tick : wxTimer {
        void Notify() override {}
    } tick;
    tick.Start(50);
    const auto end = start + std::chrono::milliseconds(60000 + count * 2000);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop != nullptr && link->Downloading() && std::chrono::steady_clock::now() < end) {
        loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
    }
    tick.Stop();
    ASSERT_TRUE(PumpUntil([&] { return !link->Downloading(); }, 60000 + count * 2000));
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(static_cast<int>(scale.Plus().size()), count);
    const double pauses = count * (kPluAnswerSize * kBytePause + kRowPause + kStepPause).count();
    const double ratio = elapsed.count() / pauses;
    std::printf("Download of %d PLUs: %.0f ms against %.0f ms of pauses, ratio %.3f (target at most 1.2)\n", count,
                elapsed.count(), pauses, ratio);

    frame->Destroy();
    PumpEvents(20);
    wxTheApp->SetTopWindow(nullptr);
    scale.Stop();
    fs::remove_all(dir);
}

}  // namespace
