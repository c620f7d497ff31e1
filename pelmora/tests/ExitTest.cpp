// The real Pelmora, started as a process under a window manager: an upload from the simulated
// older scale and a download back, driven by keys and clicks through the X server, then the
// program closed as a user closes it. It must end, and the next start must show its window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The scale first: the X headers define None.
#include "scalesim/OlderScale.h"
#include "RunningProgram.h"
#include "platform/profile.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace process_test;

namespace {

class PelmoraEnds : public ::testing::Test, public RunningProgram {
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY") == nullptr)
            return;
        s_copy = std::make_unique<ProgramCopy>("pelmora-ends");
        s_scale = std::make_unique<scalesim::OlderScale>();
        const std::string pty = s_scale->Start();
        s_pty = pty;
        // COM1, the port the link pane starts with, is the older scale's line.
        WritePrivateProfileString("PORTS", "COM1", pty.c_str(),
                                  (s_copy->Program().string() + "\\Config\\ComPorts.ini").c_str());
        for (int n = 1; n <= 3; ++n)
            s_scale->SetPlu(n, std::vector<std::uint8_t>(scalesim::OLDER_PLU_BODY, static_cast<std::uint8_t>('0' + n)));
    }
    static void TearDownTestSuite()
    {
        s_scale.reset();
        s_copy.reset();
    }

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display";
        ASSERT_TRUE(m_x.Connected());
        ASSERT_TRUE(m_x.ManagerRuns()) << "no window manager (jwm) on the display";
        ASSERT_NE(s_scale, nullptr);
    }

    Window Start(const fs::path& boxLog = {})
    {
        return RunningProgram::Start(s_copy->Program() / "Pelmora", s_copy->Home(), "Pelmora", boxLog);
    }

    // Connect in the link pane, until the program holds the scale's line open, then File > PLU
    // 업로드: the scale's PLUs 1 to 3 come into the grid once it has been asked for 1 to 9.
    void Upload()
    {
        ASSERT_TRUE(ClickUntil(38, 325, [&] { return HoldsOpen(s_pty); }))
            << "연결: the line is not open; " << SaveScreen("pelmora-ends-connect");
        const std::size_t asked = s_scale->Asked().size();
        ASSERT_TRUE(Menu(XK_f, 1)) << "PLU 업로드";
        ASSERT_TRUE(s_scale->WaitUntil([&](const scalesim::OlderScale& s) { return s.Asked().size() >= asked + 9; },
                                       test_time::Scaled(60s)))
            << SaveScreen("pelmora-ends-upload");
        ASSERT_TRUE(m_x.Ping(m_main, 10s));
        ASSERT_TRUE(AnswerBoxes());
    }

    static inline std::unique_ptr<ProgramCopy> s_copy;
    static inline std::unique_ptr<scalesim::OlderScale> s_scale;
    static inline std::string s_pty;
};

TEST_F(PelmoraEnds, AfterAnUploadAndADownloadHoweverItIsClosed)
{
    struct Case {
        const char* name;
        std::function<void()> transfer;
    };
    const Case cases[] = {
        {"upload", [&] { Upload(); }},
        {"upload, then download",
         [&] {
             ASSERT_NO_FATAL_FAILURE(Upload());
             // Edit > PLU 전체 선택, the one before the last: the checked rows are the ones sent.
             ASSERT_TRUE(Menu(XK_e, -2)) << "PLU 전체 선택";
             const std::size_t received = s_scale->Received().size();
             ASSERT_TRUE(Menu(XK_f, 2)) << "PLU 다운로드";
             ASSERT_TRUE(s_scale->WaitUntil(
                 [&](const scalesim::OlderScale& s) { return s.Received().size() > received; },
                 test_time::Scaled(60s)))
                 << SaveScreen("pelmora-ends-download");
             ASSERT_TRUE(WaitForBoxes(1)) << SaveScreen("pelmora-ends-download-box");
             ASSERT_TRUE(AnswerBoxes());
         }},
    };
    const Road roads[] = {Road::CloseRequest, Road::AltF4, Road::FileExit};
    int next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Start(), 0u) << "no main window";
        c.transfer();
        if (HasFatalFailure())
            return;
        CloseAndExpectEnd(roads[next++ % 3], true);
        if (HasFatalFailure())
            return;

        ExpectNextStart([&](const fs::path& log) { return Start(log); }, s_copy->Root() / "second.log",
                        roads[next % 3]);
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
