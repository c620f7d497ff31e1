// One record appended to the upload log when the log is empty and when it holds 32 MB: the
// cost must not grow with the file. It prints the ratio and asserts no time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "pelmora/model/PluFiles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The median time of one append over a number of rounds, in microseconds.
double MedianAppend(const std::string& path, int rounds)
{
    const std::vector<std::uint8_t> record(76, 0x5A);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        EXPECT_TRUE(pelmora::AppendToFile(path, record.data(), record.size()).ok());
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

TEST(PelmoraAppendBench, AppendAt32MegabytesAgainstAnEmptyFile)
{
    char tmpl[] = "/tmp/pelmora-appendXXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const std::string empty = (dir / "empty.txt").string();
    const std::string large = (dir / "large.txt").string();
    {
        std::ofstream out(large, std::ios::binary);
        const std::vector<char> block(1 << 20, 'x');
        for (int i = 0; i < 32; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    // The large file's own pages reach the disk before anything is timed.
    ASSERT_TRUE(pelmora::AppendToFile(large, "", 0).ok());
    constexpr int kRounds = 41;
    // Interleaved, so that the machine's load falls on both alike.
    double sumEmpty = 0, sumLarge = 0;
    for (int pass = 0; pass < 3; ++pass) {
        fs::remove(empty);
        sumEmpty += MedianAppend(empty, kRounds);
        sumLarge += MedianAppend(large, kRounds);
    }
    const double ratio = sumLarge / sumEmpty;
    std::printf("Append of one record: %.0f us at 32 MB against %.0f us on an empty file, ratio %.2f (target at most 2)\n",
                sumLarge / 3, sumEmpty / 3, ratio);
    EXPECT_EQ(fs::file_size(large), (32u << 20) + 3u * kRounds * 76u);
    fs::remove_all(dir);
}

}  // namespace
