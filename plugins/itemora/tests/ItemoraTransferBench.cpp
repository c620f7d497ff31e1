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
    // The rows opened and all checked, then downloaded: how long the download took.
    double TimedDownloadMs(const PluRows& rows)
    {
        OpenRows(rows);
        CheckAllRows();
        const auto start = std::chrono::steady_clock::now();
        Command(ID_COMM_DOWNLOAD);
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
        return elapsed.count();
    }
    // expected: the records every scale must hold, sorted.
    double DownloadMs(int scales, const PluRows& rows, const std::vector<std::vector<std::uint8_t>>& expected)
    {
        StartWithScales(scales, kBenchTimes);
        // Only the memory is checked here: the scales count their frames and log none, so that
        // what is timed is the host.
        m_sim->KeepFrameLog(false);
        const double elapsed = TimedDownloadMs(rows);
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
        return elapsed;
    }
    // The download of rows to three scales, the last of them the scripted scale answering by
    // script; the other two must hold every record.
    double DownloadWithScriptedMs(const PluRows& rows, const ScriptedScale::Script& script)
    {
        StartWithScales(3, kBenchTimes, 2);
        m_sim->KeepFrameLog(false);
        m_scripted->SetScript(script);
        const double elapsed = TimedDownloadMs(rows);
        EXPECT_TRUE(m_boxes->Shown().empty());
        for (int s = 0; s < 2; ++s)
            EXPECT_EQ(m_sim->PluCount(s), kRecords) << s;
        EXPECT_GE(m_scripted->FrameCount(), static_cast<std::size_t>(kRecords));
        StopAll();
        return elapsed;
    }
    // The upload of every record from the scripted scale, which holds records.
    double UploadFromScriptedMs(const std::vector<std::vector<std::uint8_t>>& records, const ScriptedScale::Script& script)
    {
        StartWithScales(1, kBenchTimes, 0);
        m_scripted->SetScript(script);
        for (std::size_t i = 0; i < records.size(); ++i)
            m_scripted->SetRecord('L', static_cast<std::uint32_t>(i), records[i]);
        const auto start = std::chrono::steady_clock::now();
        Command(ID_COMM_UPLOAD);
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(Editor()->TransferState(), TRANSFER_UPLOAD_DONE);
        EXPECT_EQ(PluList()->GetItemCount(), static_cast<int>(records.size()));
        StopAll();
        return elapsed.count();
    }
};

PluRows BenchRows()
{
    PluRows rows;
    for (int n = 1; n <= kRecords; ++n) {
        PluRow row = MakeRow(n, Cp949("사과 ") + std::to_string(n), n % 100, std::to_string(n * 10));
        row[2] = "Item " + std::to_string(n);
        rows.push_back(row);
    }
    return rows;
}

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
    const PluRows rows = BenchRows();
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

// A scale busy now and then (it refuses every seventh frame) against one that never is: the
// first copy after a refusal goes at once, so the transfers take hardly longer.
TEST_F(ItemoraTransferBench, ARefusalEverySeventhFrameAgainstNone)
{
    const PluRows rows = BenchRows();
    ScriptedScale::Script busy;
    busy.answered = 0;
    busy.refuseEvery = 7;
    busy.code = 3;
    const ScriptedScale::Script clean;
    const double cleanDown = DownloadWithScriptedMs(rows, clean);
    const double busyDown = DownloadWithScriptedMs(rows, busy);
    std::vector<std::vector<std::uint8_t>> records = ExpectedRecords(rows);
    const double cleanUp = UploadFromScriptedMs(records, clean);
    const double busyUp = UploadFromScriptedMs(records, busy);
    std::printf("Download of %d PLUs to 3 scales, one refusing every 7th frame %.0f ms, none refusing %.0f ms; "
                "refusing / clean = %.2f (target 1.5 at most)\n",
                kRecords, busyDown, cleanDown, cleanDown > 0 ? busyDown / cleanDown : 0.0);
    std::printf("Upload of %d records from a scale refusing every 7th frame %.0f ms, from a clean one %.0f ms; "
                "refusing / clean = %.2f (target 1.5 at most)\n",
                kRecords, busyUp, cleanUp, cleanUp > 0 ? busyUp / cleanUp : 0.0);
}

}  // namespace
