// The real Morvane, started as a process under a window manager: a transfer of each editor
// against simulated scales, driven by keys and clicks through the X server, then the program
// closed as a user closes it. It must end, and the next start must show its window.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <X11/keysym.h>

// The scales first: the X headers define None.
#include "SimulatedScales.h"
#include "RunningProgram.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace process_test;

namespace {

class MorvaneEnds : public ::testing::Test, public RunningProgram {
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY") == nullptr)
            return;
        // A program directory of the suite's own: its settings name the simulated scales.
        s_copy = std::make_unique<ProgramCopy>("morvane-ends");
        // One scale for every case (an upload needs exactly one checked).
        s_sim = std::make_unique<scalesim::ScaleSimulator>();
        s_scaleList = AddNetScales(*s_sim, 1);
        s_sim->Start();
    }
    static void TearDownTestSuite()
    {
        s_sim.reset();
        s_copy.reset();
    }

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display";
        ASSERT_TRUE(m_x.Connected());
        ASSERT_TRUE(m_x.ManagerRuns()) << "no window manager (jwm) on the display";
    }
    static fs::path Program() { return s_copy->Program(); }
    scalesim::ScaleSimulator& Sim() { return *s_sim; }

    // Settings that start the program with this editor, against the simulated scale.
    void Configure(int editorId)
    {
        std::ofstream(Program() / "Config" / "Morvane.ini") << NetSettings(editorId, kFastTimes);
        std::ofstream(Program() / "Config" / "Morvane_ip.ini") << s_scaleList;
        Sim().SetFault(0, scalesim::FaultPlan());
        Sim().ClearFrames(0);
        m_editor = editorId;
    }

    // Starts Morvane; its main window once it shows, or 0.
    Window Start(const fs::path& boxLog = {})
    {
        // Glyphor shows its info and scale list panels beside the label.
        return RunningProgram::Start(Program() / "Morvane", s_copy->Home(), "Morvane", boxLog, m_editor == 3 ? 2 : 0);
    }
    int m_editor = 0;

    // Waits until the scale has received n frames and the program has closed its link: the
    // transfer is over and its box says so.
    bool WaitForTransferEnd(std::size_t frames, std::chrono::milliseconds limit = 60s)
    {
        return xserver::WaitUntil(
            [&] { return Sim().FrameCount(0) >= frames && Sim().OpenConnections(0) == 0; }, limit);
    }

    // Plays a sound upload of three PLUs from the scale into Itemora.
    void UploadIntoItemora()
    {
        for (int n = 1; n <= 3; ++n) {
            std::vector<std::uint8_t> record(scalesim::PLU_RECORD_SIZE, 0);
            record[1] = static_cast<std::uint8_t>(n);  // the PLU number, little-endian
            const std::string name = "Item " + std::to_string(n);
            std::copy(name.begin(), name.end(), record.begin() + 10);
            Sim().SetPluRecord(0, n - 1, record);
        }
        ASSERT_TRUE(Menu(XK_c, 0)) << "Communication > Upload";
        FinishTransfer(scalesim::PLU_CAPACITY);
    }

    // The transfer that a command started, seen through to its end: its box shows, the scale
    // receives `frames` frames and the program closes its link; then Return closes the box.
    void FinishTransfer(std::size_t frames)
    {
        ASSERT_TRUE(WaitForBoxes(1)) << "no transfer box: " << SaveScreen("morvane-ends-no-box");
        ASSERT_TRUE(WaitForTransferEnd(frames)) << Sim().FrameCount(0) << " frames, "
                                                << SaveScreen("morvane-ends-transfer");
        ASSERT_TRUE(AnswerBoxes());
    }

    static inline std::unique_ptr<ProgramCopy> s_copy;
    static inline std::unique_ptr<scalesim::ScaleSimulator> s_sim;
    static inline std::string s_scaleList;
};

TEST_F(MorvaneEnds, AfterATransferOfEveryEditorHoweverItIsClosed)
{
    struct Case {
        const char* name;
        int editor;  // LASTID: 1 Itemora, 2 Padrix, 3 Glyphor, 9 Tunavo
        bool asksToSave;
        std::function<void()> transfer;
    };
    const Case cases[] = {
        {"Itemora upload", 1, true, [&] { UploadIntoItemora(); }},
        {"Itemora download", 1, true,
         [&] {
             ASSERT_NO_FATAL_FAILURE(UploadIntoItemora());
             // A click on the first row checks it: the rows checked are the ones sent. The
             // list that has not had the focus yet takes the first click for the focus; the
             // second, along the row, is no double-click.
             ASSERT_TRUE(ClickAt(450, 115));
             ASSERT_TRUE(ClickAt(650, 115));
             Sim().ClearFrames(0);
             ASSERT_TRUE(Menu(XK_c, 1)) << "Communication > Download";
             ASSERT_NO_FATAL_FAILURE(FinishTransfer(1));
             EXPECT_EQ(Sim().Frames(0).front().command, 'W');
         }},
        {"Padrix download", 2, false,
         [&] {
             ASSERT_TRUE(Menu(XK_c, 1)) << "Communication > Download";
             FinishTransfer(1);
         }},
        {"Tunavo download", 9, false,
         [&] {
             ASSERT_TRUE(Menu(XK_c, 1)) << "Communication > Download";
             // The download asks which items go; all do.
             ASSERT_TRUE(WaitForBoxes(1));
             ASSERT_TRUE(AnswerTopBox());
             FinishTransfer(1);
         }},
        {"Glyphor download", 3, false,
         [&] {
             ASSERT_TRUE(Menu(XK_c, 1)) << "Communication > Download";
             FinishTransfer(1);
         }},
        {"Padrix download to a scale that never answers", 2, false,
         [&] {
             Sim().SetFault(0, scalesim::FaultPlan(scalesim::Fault::Silent));
             ASSERT_TRUE(Menu(XK_c, 1)) << "Communication > Download";
             // The box and, once the watchdog gives up, its communication error over it.
             ASSERT_TRUE(WaitForBoxes(2, 60s));
             ASSERT_TRUE(AnswerBoxes());
         }},
    };
    const Road roads[] = {Road::CloseRequest, Road::AltF4, Road::FileExit};
    int next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(c.editor);
        ASSERT_NE(Start(), 0u) << "no main window";
        c.transfer();
        if (HasFatalFailure())
            return;
        CloseAndExpectEnd(roads[next++ % 3], c.asksToSave);
        if (HasFatalFailure())
            return;

        ExpectNextStart([&](const fs::path& log) { return Start(log); }, s_copy->Root() / "second.log",
                        roads[next % 3]);
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
