// The real program, twice: the second process shows only its box and ends.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ProcessSupport.h"

namespace fs = std::filesystem;
using namespace process_test;

namespace {

TEST(MorvaneProcess, SecondInstanceShowsOnlyTheBox)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";
    char tmpl[] = "/tmp/morvane-procXXXXXX";
    const fs::path home = mkdtemp(tmpl);
    // The programs from a copy of what the build made, not from the folder a user runs them in.
    CopyProgramFiles(home / "program");
    const std::string exe = (home / "program" / "Morvane").string();
    const fs::path firstLog = home / "first.log";
    const fs::path secondLog = home / "second.log";

    const pid_t first = Spawn(exe, home, firstLog);
    ASSERT_GT(first, 0);
    StoppedAtEnd firstRunning(first);
    // The first instance holds its lock once it is up.
    ASSERT_TRUE(WaitForLock(home, ".Morvane-", 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(WaitFor(first, 0), -1) << "the first instance must keep running";

    for (const std::string& which : {exe, exe + "Korean"}) {
        std::error_code ec;
        fs::remove(secondLog, ec);
        const pid_t second = Spawn(which, home, secondLog);
        ASSERT_GT(second, 0);
        const int status = WaitFor(second, 30);
        EXPECT_NE(status, -1) << which << " did not end";
        if (status == -1)
            kill(second, SIGKILL);
        EXPECT_EQ(ReadText(secondLog), "Pelmora\tMorvane already running.\t0\n") << which;
    }

    firstRunning.End();
    fs::remove_all(home);
}

}  // namespace
