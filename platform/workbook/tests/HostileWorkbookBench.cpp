// For each hostile .xlsx: refused or read, the time it took and the peak memory it cost, each
// opened in a child of its own so that one case's memory does not hide in another's. The sound
// sheet of 2,000 rows is the measure the others are given against. Nothing here is asserted.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <wx/init.h>

#include "HostileXlsx.h"
#include "platform/workbook.h"

namespace {

struct Outcome {
    bool read = false;
    double seconds = 0;
    long peakKib = 0;  // above what the parent held when the child began
};

// A field of /proc/self/status, in KiB.
long StatusKib(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return 0;
}

Outcome Measure(const std::string& bytes)
{
    Outcome outcome;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return outcome;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The peak starts again from what the child holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long base = StatusKib("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        auto book = workbook::OpenXlsxBytes(bytes.data(), bytes.size(), error);
        workbook::CellGrid cells;
        const bool read = book && book->ReadRange(0, 0, 0, 2000, 27, cells, error);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Outcome result{read, seconds, StatusKib("VmHWM") - base};
        const ssize_t written = ::write(pipeFds[1], &result, sizeof result);
        ::_exit(written == sizeof result ? 0 : 1);
    }
    ::close(pipeFds[1]);
    const ssize_t got = ::read(pipeFds[0], &outcome, sizeof outcome);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got != sizeof outcome)
        outcome = Outcome{};
    return outcome;
}

}  // namespace

int main()
{
    wxInitializer toolkit;
    const std::vector<hostilexlsx::Case> cases = hostilexlsx::Cases();
    const Outcome sound = Measure(cases.back().bytes);
    std::printf("workbook_hostile_bench: each workbook opened and A1:AB2001 of its first sheet read, in a child process\n");
    std::printf("workbook_hostile_bench: %-46s %10s %8s %9s %8s %10s\n", "workbook", "file", "outcome", "time", "/sound",
                "peak");
    for (const hostilexlsx::Case& c : cases) {
        const Outcome o = Measure(c.bytes);
        std::printf("workbook_hostile_bench: %-46s %7.0f KB %8s %7.3f s %7.1fx %7.1f MB\n", c.what.c_str(),
                    c.bytes.size() / 1024.0, o.read ? "read" : "refused", o.seconds,
                    sound.seconds > 0 ? o.seconds / sound.seconds : 0.0, o.peakKib / 1024.0);
    }
    return 0;
}
