// What the tests that start a real program share: starting it with its own home and
// message-box log, waiting for it to take its single-instance lock or to end, and stopping it.
#pragma once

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

#include "BuildPaths.h"
#include "TimeFactor.h"

namespace process_test {

namespace fs = std::filesystem;

// Starts exe with HOME at home and its message boxes written to boxLog (shown, as to a user,
// when boxLog is empty).
inline pid_t Spawn(const std::string& exe, const fs::path& home, const fs::path& boxLog)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        if (boxLog.empty())
            unsetenv("PLATFORM_MSGBOX_LOG");
        else
            setenv("PLATFORM_MSGBOX_LOG", boxLog.c_str(), 1);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the process to end; its exit status, or -1 on time-out (a quiet machine's limit,
// scaled). With 0 seconds it looks once.
inline int WaitFor(pid_t pid, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + test_time::Scaled(std::chrono::seconds(seconds));
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

// Waits until a file whose name starts with lockPrefix stands in folder (a running
// instance holds its lock there); false on time-out.
inline bool WaitForLock(const fs::path& folder, const std::string& lockPrefix, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + test_time::Scaled(std::chrono::seconds(seconds));
    for (;;) {
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind(lockPrefix, 0) == 0)
                return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Ends the process: asked first, killed when it does not end.
inline void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    if (WaitFor(pid, 10) == -1) {
        kill(pid, SIGKILL);
        WaitFor(pid, 5);
    }
}

// Stops the process when the scope ends unless End() did already: a failed wait that returns
// from the body early leaves no program running after its test.
class StoppedAtEnd {
public:
    explicit StoppedAtEnd(pid_t pid) : m_pid(pid) {}
    ~StoppedAtEnd() { End(); }
    StoppedAtEnd(const StoppedAtEnd&) = delete;
    StoppedAtEnd& operator=(const StoppedAtEnd&) = delete;
    void End()
    {
        if (m_pid > 0)
            Stop(m_pid);
        m_pid = -1;
    }

private:
    pid_t m_pid;
};

inline std::string ReadText(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

#ifdef PROGRAM_FILES_BUILD
// Lays out in folder what the build lays out in its program directory (the build's list of
// them, PROGRAM_FILES_BUILD), with empty Config and Data folders beside: never the folder
// itself, where a user runs the programs and keeps their lists and settings. A file the build
// did not make (a part left out) is not there either.
inline void CopyProgramFiles(const fs::path& folder)
{
    fs::create_directories(folder / "Config");
    fs::create_directories(folder / "Data");
    std::ifstream list(PROGRAM_FILES_BUILD);
    for (std::string line; std::getline(list, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const fs::path to = folder / line.substr(0, tab);
        const fs::path from = line.substr(tab + 1);
        std::error_code ec;
        if (!fs::exists(from, ec))
            continue;
        fs::create_directories(to.parent_path());
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
}
#endif

}  // namespace process_test
