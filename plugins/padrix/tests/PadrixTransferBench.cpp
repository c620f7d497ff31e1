// The key table downloaded through the real host to 1 and to 10 simulated scales, measured in
// one run. A download is one frame a scale, so each is repeated and the medians are compared
// (a machine busy with other work stretches single rounds, not the middle one).
// Prints; never judges a time.
#include <chrono>

#include "PadrixTransferSupport.h"

namespace {

using namespace padrix;

constexpr int kRounds = 41;

class PadrixTransferBench : public PadrixTransferFixture {
protected:
    // The median time of one download, in milliseconds.
    double DownloadMs(int scales)
    {
        StartWithScales(scales, kBenchTimes);
        // Round -1 makes the progress dialog's window and is not counted.
        return MedianOfRounds(kRounds, [&](int round) {
            const KeyTable keys = SampleKeys(round * 1000 + scales);
            OpenKeys(keys);
            // Drawing the keys just opened is no part of the download.
            DrawPending();
            const auto start = std::chrono::steady_clock::now();
            Command(ID_COMM_DOWNLOAD);
            const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(ProgressText(), "다운로드 완료");
            for (int s = 0; s < scales; ++s)
                EXPECT_EQ(ScaleTable(s), TableBytes(keys)) << s;
            return elapsed.count();
        });
    }
};

TEST_F(PadrixTransferBench, KeyTableToOneAndToTenScales)
{
    CompareOneAndTen("Key table download", kRounds, [this](int scales) { return DownloadMs(scales); });
}

}  // namespace
