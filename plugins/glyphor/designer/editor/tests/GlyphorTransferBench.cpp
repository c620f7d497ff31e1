// One label with five pictures written through the real host into 1 and into 10 simulated
// scales, measured in one run: from the command to the transfer's end, the median of a few
// rounds. Prints; never judges a time.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "GlyphorTransferSupport.h"

namespace {

constexpr int kRounds = 5;
constexpr int kPictures = 5;
const std::string kBenchTimes = "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=1000\n";

class GlyphorTransferBench : public GlyphorTransferFixture {
protected:
    // The median time of one download, in milliseconds.
    double DownloadMs(int scales)
    {
        StartWithScales(scales, kBenchTimes);
        std::vector<SentPicture> pictures;
        for (int p = 1; p <= kPictures; ++p) {
            pictures.push_back({p, 200, 100, PatternRows(200, 100, p)});
            WritePicture(p, 200, 100, pictures.back().rows);
        }
        NewLabel("Five");
        for (int p = 1; p <= kPictures; ++p) {
            const int x = (p - 1) % 2 * 240, y = (p - 1) / 2 * 105;
            EXPECT_TRUE(MakeGraphic(x + 2, y + 2, p));
        }
        const std::vector<Chunk> expected = ExpectedChunks(Record(), LabelNumber(), pictures);
        std::vector<double> times;
        // Round -1 makes the dialog's window and is not counted.
        for (int round = -1; round < kRounds; ++round) {
            for (int s = 0; s < scales; ++s)
                m_sim->ClearFrames(s);
            const auto start = std::chrono::steady_clock::now();
            Command(ID_COMM_DOWNLOAD);
            EXPECT_EQ(Transfer().FinishText(), "100%");
            // Up to the transfer's end: the editor's pause after the dialog closes, before it
            // tells the host to stop, is not the transfer's.
            const std::chrono::duration<double, std::milli> elapsed = Transfer().FinishedAt() - start;
            if (round >= 0)
                times.push_back(elapsed.count());
            for (int s = 0; s < scales; ++s)
                EXPECT_EQ(ReceivedChunks(s), expected) << s;
        }
        for (int s = 0; s < scales; ++s)
            ExpectScaleHolds(s, expected);
        EXPECT_TRUE(m_boxes->Shown().empty());
        StopAll();
        std::sort(times.begin(), times.end());
        return times.empty() ? 0.0 : times[times.size() / 2];
    }
};

TEST_F(GlyphorTransferBench, FivePicturesToOneAndToTenScales)
{
    const double one = DownloadMs(1);
    const double ten = DownloadMs(10);
    std::printf("Label with %d pictures (median of %d): 1 scale %.1f ms, 10 scales %.1f ms; 10 scales / 1 scale = "
                "%.2f (target 1.5 at most)\n",
                kPictures, kRounds, one, ten, one > 0 ? ten / one : 0.0);
}

}  // namespace
