// A test program that does not end once its tests have run is named and ended as failed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "TimeFactor.h"

namespace {

// Runs only as the child of the test below: its program then never ends by itself.
TEST(EndingWatch, ChildThatHangsAtExit)
{
    if (std::getenv("ENDING_WATCH_CHILD") == nullptr)
        GTEST_SKIP() << "the child of EndingWatch.AProgramThatDoesNotEndIsNamedAndFails";
    std::atexit([] {
        for (;;)
            pause();
    });
}

TEST(EndingWatch, AProgramThatDoesNotEndIsNamedAndFails)
{
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // A second on a quiet machine: a busy one may take longer to reach the handler that hangs.
    const std::string seconds = std::to_string(static_cast<int>(std::ceil(test_time::Factor())));
    const std::string command = std::string("ENDING_WATCH_CHILD=1 MORVANE_TIME_FACTOR=1 MORVANE_TEST_ENDING_SECONDS=") +
                                seconds + " '" + self + "' --gtest_filter=EndingWatch.ChildThatHangsAtExit 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;)
        out.append(buffer, n);
    const int status = pclose(child);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    EXPECT_NE(out.find("the test program had not ended " + seconds + " s after its tests ran"), std::string::npos) << out;
    // With gdb at hand, the stack of the thread that hangs names where it waits.
    if (system("command -v gdb >/dev/null") == 0)
        EXPECT_NE(out.find("pause"), std::string::npos) << out;
}

}  // namespace
