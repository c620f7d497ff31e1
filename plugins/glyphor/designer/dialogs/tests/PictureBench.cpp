// What crafted pictures cost the picture library: each file is loaded the picker's way in a
// child process, which reports whether it was read, how long that took and how much more
// memory it held at its peak than when it started (the file read whole counts). Beside the crafted files, sound ones of the
// largest size show what a picture the library accepts costs. It asserts the outcomes, nothing
// about time.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <wx/init.h>

#include "CraftedPictures.h"
#include "glyphor/dialogs/ImageCodec.h"

namespace fs = std::filesystem;
namespace icl = ImageCodecLibrary;
using crafted::Bytes;

namespace {

struct Outcome {
    bool read = false;
    double milliseconds = 0;
    long peakKiB = 0;
};

// A "Vm...:" line of /proc/self/status, in KiB.
long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return -1;
}

Outcome LoadInChild(const std::string& path)
{
    Outcome outcome;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return outcome;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The peak a fork inherits is the parent's: it starts anew from here.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long base = StatusKiB("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        icl::Picture p = icl::Convert(icl::Load(icl::DetectFormat(path), path));
        Outcome mine;
        mine.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        mine.read = p != nullptr;
        icl::Release(p);
        mine.peakKiB = StatusKiB("VmHWM:") - base;
        const bool sent = ::write(pipeFds[1], &mine, sizeof mine) == static_cast<ssize_t>(sizeof mine);
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    const bool got = ::read(pipeFds[0], &outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(got && WIFEXITED(status) && WEXITSTATUS(status) == 0) << path;
    return outcome;
}

TEST(PictureBench, CraftedPicturesCostAtMostAMessage)
{
    // Large blocks go back to the system when freed, so that a child does not reuse what the
    // files were made in and hide its own growth.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    wxInitializer toolkit;
    ASSERT_TRUE(toolkit.IsOk());
    const fs::path dir = fs::temp_directory_path() / ("glyphor-picture-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    const auto soundPcx = [] {
        crafted::Pcx pcx;
        pcx.width = pcx.height = 216;
        pcx.planes = 3;
        Bytes lines(216u * 3u * 216u);
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i] = static_cast<std::uint8_t>(i / 216 * 5);
        return crafted::MakePcx(pcx, lines);
    };
    struct Row {
        const char* what;
        const char* name;
        std::function<Bytes()> make;
        bool reads;
    };
    const Row rows[] = {
        {"PCX 8-bit 216 x 216, one byte a line", "short-8.pcx", [] { return crafted::ShortLinePcx(1); }, false},
        {"PCX 24-bit 216 x 216, one byte a line", "short-24.pcx", [] { return crafted::ShortLinePcx(3); }, false},
        {"PNG 200 x 200, image data inflating to 1 GiB", "bomb-1g.png",
         [] { return crafted::MakePng(200, 1ull << 30); }, false},
        {"PNG 200 x 200, image data inflating to 8 GiB", "bomb-8g.png",
         [] { return crafted::MakePng(200, 8ull << 30); }, false},
        {"progressive JPEG 200 x 200, 1.5 million empty scans", "scans.jpg",
         [] { return crafted::MakeProgressiveJpeg(200, 1500000, true); }, false},
        {"sound PCX 24-bit 216 x 216", "sound.pcx", soundPcx, true},
        {"sound PNG 216 x 216", "sound.png", [] { return crafted::MakePng(216); }, true},
        {"progressive JPEG 216 x 216, as many scans as allowed", "most-scans.jpg",
         [] { return crafted::MakeProgressiveJpeg(216, icl::kMaxJpegScans); }, true},
    };
    std::printf("%-54s %10s  %-8s %10s %12s\n", "picture", "file", "outcome", "time", "peak memory");
    for (const Row& row : rows) {
        const fs::path path = dir / row.name;
        std::size_t bytes = 0;
        {
            const Bytes file = row.make();
            bytes = file.size();
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }
        const Outcome outcome = LoadInChild(path.string());
        std::printf("%-54s %7.2f MB  %-8s %7.2f ms %8ld KiB\n", row.what, bytes / 1e6,
                    outcome.read ? "read" : "refused", outcome.milliseconds, outcome.peakKiB);
        EXPECT_EQ(outcome.read, row.reads) << row.what;
        fs::remove(path);
    }
    fs::remove_all(dir);
}

}  // namespace
