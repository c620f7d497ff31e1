// The real program, twice: the second process shows only its box and ends.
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

pid_t Spawn(const std::string& exe, const fs::path& home, const fs::path& boxLog)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("PLATFORM_MSGBOX_LOG", boxLog.c_str(), 1);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the process to end; its exit status, or -1 on time-out.
int WaitFor(pid_t pid, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::string Read(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(MorvaneProcess, SecondInstanceShowsOnlyTheBox)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";
    char tmpl[] = "/tmp/morvane-procXXXXXX";
    const fs::path home = mkdtemp(tmpl);
    const fs::path firstLog = home / "first.log";
    const fs::path secondLog = home / "second.log";

    const pid_t first = Spawn(MORVANE_EXE, home, firstLog);
    ASSERT_GT(first, 0);
    // The first instance holds its lock once it is up.
    bool locked = false;
    for (int i = 0; i < 500 && !locked; ++i) {
        for (const auto& e : fs::directory_iterator(home))
            locked |= e.path().filename().string().rfind(".Morvane-", 0) == 0;
        if (!locked)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(locked);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(WaitFor(first, 0), -1) << "the first instance must keep running";

    for (const char* exe : {MORVANE_EXE, MORVANE_EXE "Korean"}) {
        std::error_code ec;
        fs::remove(secondLog, ec);
        const pid_t second = Spawn(exe, home, secondLog);
        ASSERT_GT(second, 0);
        const int status = WaitFor(second, 30);
        EXPECT_NE(status, -1) << exe << " did not end";
        if (status == -1)
            kill(second, SIGKILL);
        EXPECT_EQ(Read(secondLog), "Pelmora\tMorvane already running.\t0\n") << exe;
    }

    kill(first, SIGTERM);
    WaitFor(first, 10);
    fs::remove_all(home);
}

}  // namespace
