// What one piece of work costs, measured in a child process of its own: whether it succeeded,
// how long it took and how much more memory the child held at its peak than when it began, so
// that one case's memory does not hide in another's.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace childcost {

struct Cost {
    bool done = false;     // the child ran to the end and reported
    bool ok = false;       // what the work returned
    double seconds = 0;
    double cpuSeconds = 0;  // of the processor, the child's own and the system's for it
    long peakKib = 0;      // above what the child held when the work began
};

// A field of /proc/self/status ("VmRSS", "VmHWM"), in KiB.
inline long StatusKib(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return 0;
}

inline double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline Cost InChild(const std::function<bool()>& work)
{
    Cost cost;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return cost;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return cost;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        // The peak a fork inherits is the parent's: it starts anew from here.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long base = StatusKib("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        const double cpu = CpuSeconds();
        Cost mine;
        mine.ok = work();
        mine.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        mine.cpuSeconds = CpuSeconds() - cpu;
        mine.peakKib = StatusKib("VmHWM") - base;
        mine.done = true;
        const bool sent = ::write(pipeFds[1], &mine, sizeof mine) == static_cast<ssize_t>(sizeof mine);
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    const bool got = ::read(pipeFds[0], &cost, sizeof cost) == static_cast<ssize_t>(sizeof cost);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        cost = Cost{};
    return cost;
}

}  // namespace childcost
