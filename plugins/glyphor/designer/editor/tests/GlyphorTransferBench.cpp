// One label with five pictures written through the real host into 1 and into 10 simulated
// scales, measured in one run: from the command to the transfer's end, the median of a few
// rounds. Prints; never judges a time.
#include <chrono>
#include <string>

#include "GlyphorTransferSupport.h"

namespace {

constexpr int kRounds = 5;
constexpr int kPictures = 5;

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
        // Round -1 makes the dialog's window and is not counted.
        const double median = MedianOfRounds(kRounds, [&](int) {
            for (int s = 0; s < scales; ++s)
                m_sim->ClearFrames(s);
            const auto start = std::chrono::steady_clock::now();
            Command(ID_COMM_DOWNLOAD);
            EXPECT_EQ(Transfer().FinishText(), "100%");
            // Up to the transfer's end: the editor's pause after the dialog closes, before it
            // tells the host to stop, is not the transfer's.
            const std::chrono::duration<double, std::milli> elapsed = Transfer().FinishedAt() - start;
            for (int s = 0; s < scales; ++s)
                EXPECT_EQ(ReceivedChunks(s), expected) << s;
            return elapsed.count();
        });
        for (int s = 0; s < scales; ++s)
            ExpectScaleHolds(s, expected);
        return median;
    }
};

TEST_F(GlyphorTransferBench, FivePicturesToOneAndToTenScales)
{
    CompareOneAndTen("Label with " + std::to_string(kPictures) + " pictures", kRounds,
                     [this](int scales) { return DownloadMs(scales); });
}

}  // namespace
