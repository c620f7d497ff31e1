// The real program, twice: the second start ends at once and shows nothing.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>

#include "ProcessSupport.h"

namespace fs = std::filesystem;
using namespace process_test;

namespace {

TEST(PelmoraProcess, SecondStartEndsSilently)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";
    char tmpl[] = "/tmp/pelmora-procXXXXXX";
    const fs::path home = mkdtemp(tmpl);
    // The program from a copy of what the build made, not from the folder a user runs it in.
    CopyProgramFiles(home / "program");
    const std::string exe = (home / "program" / "Pelmora").string();
    const pid_t first = Spawn(exe, home, home / "first.log");
    ASSERT_GT(first, 0);
    StoppedAtEnd firstRunning(first);
    ASSERT_TRUE(WaitForLock(home, ".PreventSecondInstanceRunning-", 30));
    EXPECT_EQ(WaitFor(first, 0), -1) << "the first instance must keep running";

    const pid_t second = Spawn(exe, home, home / "second.log");
    ASSERT_GT(second, 0);
    const int status = WaitFor(second, 30);
    EXPECT_NE(status, -1) << "the second start did not end";
    if (status == -1)
        kill(second, SIGKILL);
    EXPECT_EQ(ReadText(home / "second.log"), "");
    EXPECT_EQ(WaitFor(first, 0), -1) << "the first instance must keep running";

    firstRunning.End();
    EXPECT_EQ(ReadText(home / "first.log"), "");
    fs::remove_all(home);
}

}  // namespace
