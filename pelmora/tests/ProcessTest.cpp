// The real program, twice: the second start ends at once and shows nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

pid_t Spawn(const fs::path& home, const fs::path& boxLog)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("PLATFORM_MSGBOX_LOG", boxLog.c_str(), 1);
        execl(PELMORA_EXE, PELMORA_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the process to end; its exit status, or -1 on time-out.
int WaitFor(pid_t pid, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

std::string Read(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(PelmoraProcess, SecondStartEndsSilently)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";
    char tmpl[] = "/tmp/pelmora-procXXXXXX";
    const fs::path home = mkdtemp(tmpl);
    const pid_t first = Spawn(home, home / "first.log");
    ASSERT_GT(first, 0);
    bool locked = false;
    for (int i = 0; i < 1500 && !locked; ++i) {
        for (const auto& e : fs::directory_iterator(home))
            locked |= e.path().filename().string().rfind(".PreventSecondInstanceRunning-", 0) == 0;
        if (!locked)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(locked);
    EXPECT_EQ(WaitFor(first, 0), -1) << "the first instance must keep running";

    const pid_t second = Spawn(home, home / "second.log");
    ASSERT_GT(second, 0);
    const int status = WaitFor(second, 30);
    EXPECT_NE(status, -1) << "the second start did not end";
    if (status == -1)
        kill(second, SIGKILL);
    EXPECT_EQ(Read(home / "second.log"), "");
    EXPECT_EQ(WaitFor(first, 0), -1) << "the first instance must keep running";

    kill(first, SIGTERM);
    if (WaitFor(first, 10) == -1) {
        kill(first, SIGKILL);
        WaitFor(first, 5);
    }
    EXPECT_EQ(Read(home / "first.log"), "");
    fs::remove_all(home);
}

}  // namespace
