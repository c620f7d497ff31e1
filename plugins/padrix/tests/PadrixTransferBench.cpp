// The key table downloaded through the real host to 1 and to 10 simulated scales, measured in
// one run. A download is one frame a scale, so each is repeated and the medians are compared
// (a machine busy with other work stretches single rounds, not the middle one).
// Prints; never judges a time.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "PadrixTransferSupport.h"

namespace {

using namespace padrix;

constexpr int kRounds = 41;
const std::string kBenchTimes = "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=1000\n";

class PadrixTransferBench : public PadrixTransferFixture {
protected:
    // The median time of one download, in milliseconds.
    double DownloadMs(int scales)
    {
        StartWithScales(scales, kBenchTimes);
        std::vector<double> times;
        // Round -1 makes the progress dialog's window and is not counted.
        for (int round = -1; round < kRounds; ++round) {
            const KeyTable keys = SampleKeys(round * 1000 + scales);
            OpenKeys(keys);
            const auto start = std::chrono::steady_clock::now();
            Command(ID_COMM_DOWNLOAD);
            const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
            if (round >= 0)
                times.push_back(elapsed.count());
            EXPECT_EQ(ProgressText(), "다운로드 완료");
            for (int s = 0; s < scales; ++s)
                EXPECT_EQ(ScaleTable(s), TableBytes(keys)) << s;
        }
        EXPECT_TRUE(m_boxes->Shown().empty());
        StopAll();
        std::sort(times.begin(), times.end());
        return times.empty() ? 0.0 : times[times.size() / 2];
    }
};

TEST_F(PadrixTransferBench, KeyTableToOneAndToTenScales)
{
    const double one = DownloadMs(1);
    const double ten = DownloadMs(10);
    std::printf("Key table download (median of %d): 1 scale %.1f ms, 10 scales %.1f ms; 10 scales / 1 scale = %.2f "
                "(target 1.5 at most)\n",
                kRounds, one, ten, one > 0 ? ten / one : 0.0);
}

}  // namespace
