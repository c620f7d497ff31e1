// 2000 PLUs downloaded through the real host to 1, 10 and 100 simulated scales, measured in one
// run against the write gap of a link and the loopback round trip of a bare request. Prints;
// never judges a time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "ItemoraTransferSupport.h"
#include "common/packet/ScalePacket.h"

namespace {

using namespace itemora;

constexpr int kRecords = 2000;
constexpr double kWriteGapMs = 1.0;  // a link takes a write at most once a millisecond

class ItemoraTransferBench : public TransferFixture {
protected:
    // expected: the records every scale must hold, sorted.
    double DownloadMs(int scales, const PluRows& rows, const std::vector<std::vector<std::uint8_t>>& expected)
    {
        StartWithScales(scales, kBenchTimes);
        // Only the memory is checked here: the scales count their frames and log none, so that
        // what is timed is the host.
        m_sim->KeepFrameLog(false);
        OpenRows(rows);
        CheckAllRows();
        const auto start = std::chrono::steady_clock::now();
        Command(ID_COMM_DOWNLOAD);
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
        for (int s = 0; s < scales; ++s) {
            EXPECT_EQ(m_sim->PluCount(s), kRecords) << s;
            std::vector<std::vector<std::uint8_t>> held;
            for (int i = 0; i < kRecords; ++i)
                held.push_back(m_sim->PluRecord(s, i).value_or(std::vector<std::uint8_t>{}));
            std::sort(held.begin(), held.end());
            EXPECT_TRUE(held == expected) << "scale " << s;
            EXPECT_GE(m_sim->FrameCount(s), static_cast<std::size_t>(kRecords)) << s;
            EXPECT_TRUE(m_sim->Frames(s).empty()) << s;
        }
        StopAll();
        return elapsed.count();
    }
};

// One read request and its reply on a plain socket, averaged.
double LoopbackRoundTripMs(std::uint16_t port, int rounds)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    std::uint8_t frame[READ_PACKET_SIZE + COMMAND_TAG_SIZE];
    BuildReadPacket(PACKET_KIND_PLU, 0, 160, frame, sizeof frame);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        ::send(fd, frame, READ_PACKET_SIZE, MSG_NOSIGNAL);
        std::uint8_t reply[2];
        std::size_t got = 0;
        while (got < sizeof reply) {  // "N", code 7: no record at index 0
            const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
            if (n <= 0) {
                ::close(fd);
                return -1;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    ::close(fd);
    return elapsed.count() / rounds;
}

TEST_F(ItemoraTransferBench, TwoThousandPlusToOneTenAndAHundredScales)
{
    PluRows rows;
    for (int n = 1; n <= kRecords; ++n) {
        PluRow row = MakeRow(n, Cp949("사과 ") + std::to_string(n), n % 100, std::to_string(n * 10));
        row[2] = "Item " + std::to_string(n);
        rows.push_back(row);
    }
    auto expected = ExpectedRecords(rows);
    std::sort(expected.begin(), expected.end());
    const double one = DownloadMs(1, rows, expected);
    const double ten = DownloadMs(10, rows, expected);
    // A shop's full list: the host's cost per frame must not grow with the scales it serves.
    const double hundred = DownloadMs(100, rows, expected);

    scalesim::ScaleSimulator sim;
    sim.AddScale();
    ASSERT_TRUE(sim.Start());
    const double roundTrip = LoopbackRoundTripMs(sim.Port(0), 500);
    ASSERT_GT(roundTrip, 0.0);

    std::printf("Download of %d PLUs: 1 scale %.0f ms, 10 scales %.0f ms; 10 scales / 1 scale = %.2f (target 1.5 "
                "at most)\n",
                kRecords, one, ten, one > 0 ? ten / one : 0.0);
    std::printf("Download of %d PLUs: 100 scales %.0f ms; 100 scales / 1 scale = %.2f (target 2.0 at most)\n", kRecords,
                hundred, one > 0 ? hundred / one : 0.0);
    std::printf("Per record to one scale %.3f ms (%.2fx the 1 ms write gap of a link, target at most 1.3 ms), per "
                "record over all 10 scales %.3f ms; loopback round trip of a bare request %.3f ms (%.1fx the round "
                "trip per record to one scale)\n",
                one / kRecords, one / kRecords / kWriteGapMs, ten / (10.0 * kRecords), roundTrip,
                one / kRecords / roundTrip);
}

}  // namespace
