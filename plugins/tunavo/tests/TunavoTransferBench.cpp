// The parameter image downloaded through the real host to 1 and to 10 simulated scales, many
// times in one run, from the choice of items to the transfer's end, against the write gap of a
// link. Per block: how far apart the blocks after the first reach the scale. The first block
// also carries what a download costs once (the link's connection, the progress dialog showing
// and drawing itself), which the head lines alone show. Prints; never judges a time.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "TunavoTransferSupport.h"

namespace {

using namespace tunavo;

constexpr int kRounds = 40;
constexpr int kImageBlocks = kBlockCount;  // as a plain number, for the arithmetic below
constexpr double kWriteGapMs = 1.0;  // a link takes a write at most once a millisecond

class TunavoTransferBench : public TransferFixture {
protected:
    // The head lines always go; unchecking the other four items leaves them alone.
    double DownloadMs(int scales, bool headsOnly = false)
    {
        m_uncheck = headsOnly ? std::vector<int>{IDC_ITEM_SHOP, IDC_ITEM_SYMBOL, IDC_ITEM_MONTH, IDC_ITEM_WEEKDAY}
                              : std::vector<int>{};
        for (int i = 0; i < ScaleList()->GetItemCount(); ++i)
            ScaleList()->CheckItem(i, i < scales);
        // Choosing the scales is no part of the download, nor is drawing what the last round
        // left behind.
        DrawPending();
        const std::size_t asked = m_dialogs.size();
        Command(ID_COMM_DOWNLOAD);
        const auto end = std::chrono::steady_clock::now();
        // From the user's choice of items on: making the dialog that asks for them is no part
        // of the transfer.
        EXPECT_EQ(m_dialogs.size(), asked + 1);
        if (m_dialogs.size() != asked + 1)
            return 0.0;
        return std::chrono::duration<double, std::milli>(end - m_dialogs.back().answered).count();
    }
    // The mean time between the blocks after the first, as the first scale received the last
    // download's.
    double BlockPaceMs() const
    {
        const std::vector<scalesim::ReceivedFrame> frames = m_sim->Frames(0);
        if (frames.size() < static_cast<std::size_t>(kImageBlocks))
            return 0.0;
        const auto first = frames.end() - (kImageBlocks - 1);
        return std::chrono::duration<double, std::milli>(frames.back().received - first->received).count() /
               (kImageBlocks - 2);
    }
    static double Median(std::vector<double> times)
    {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }
};

// One host and ten scales; the rounds take turns, so that another suite that takes the machine
// for a while slows them alike, and the medians leave such moments out.
TEST_F(TunavoTransferBench, ParameterImageToOneAndToTenScales)
{
    StartWithScales(10, kBenchTimes);
    const ParameterSettings s = ShopSettings();
    Show(s);
    DownloadMs(10);  // the windows are made once, before the clock starts
    std::vector<double> one;
    std::vector<double> ten;
    std::vector<double> heads;
    std::vector<double> pace;
    for (int round = 0; round < kRounds; ++round) {
        one.push_back(DownloadMs(1));
        pace.push_back(BlockPaceMs());
        heads.push_back(DownloadMs(1, true));
        ten.push_back(DownloadMs(10));
    }
    EXPECT_EQ(ProgressText(), "Download Complete");
    for (int scale = 0; scale < 10; ++scale) {
        EXPECT_EQ(Memory(scale), Image(s)) << scale;
        // Scale 0 also took the head lines alone, one frame a round.
        const std::size_t frames =
            scale == 0 ? kImageBlocks * (2 * kRounds + 1) + kRounds : kImageBlocks * (kRounds + 1);
        EXPECT_EQ(Requests(scale).size(), frames) << scale;
    }
    const double oneMs = Median(one);
    const double tenMs = Median(ten);
    const double headsMs = Median(heads);
    const double paceMs = Median(pace);
    std::printf("Download of the parameter image (5 blocks), median of %d: 1 scale %.2f ms, 10 scales %.2f ms; "
                "10 scales / 1 scale = %.2f (target 1.5 at most)\n",
                kRounds, oneMs, tenMs, oneMs > 0 ? tenMs / oneMs : 0.0);
    std::printf("Per block to one scale %.3f ms (%.2fx the 1 ms write gap of a link; target 1.3 ms at most): "
                "blocks 2 to 5 reach the scale that far apart\n",
                paceMs, paceMs / kWriteGapMs);
    std::printf("The whole image takes %.3f ms a block; the head lines alone take %.2f ms, what a download costs "
                "once included; each block after them adds %.3f ms to a download\n",
                oneMs / kImageBlocks, headsMs, (oneMs - headsMs) / (kImageBlocks - 1));
}

}  // namespace
