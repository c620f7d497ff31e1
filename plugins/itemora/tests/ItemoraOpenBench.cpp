// Showing 2000 PLU records in the editor against reading the bytes of a 2000-record file,
// measured in this run: opening the file, and what the rows add to an upload from a scale.
// Prints; never judges a time.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ItemoraTransferSupport.h"

namespace {

using namespace itemora;

constexpr int kRecords = 2000;

class ItemoraOpenBench : public TransferFixture {
protected:
    static PluRows BenchRows()
    {
        PluRows rows;
        for (int i = 1; i <= kRecords; ++i) {
            PluRow row = MakeRow(i, Cp949("사과 ") + std::to_string(i), i % 100, std::to_string(i * 10));
            row[2] = "Item " + std::to_string(i);
            row[6] = std::to_string(100000 + i);
            rows.push_back(row);
        }
        return rows;
    }
    // Reading the bytes of a file of these rows, the least of a few rounds.
    double ByteReadMs(const PluRows& rows)
    {
        const std::string path = WriteRows("bytes.plu", rows);
        double least = 0;
        std::size_t bytes = 0;
        for (int r = 0; r < 5; ++r) {
            const double ms = Milliseconds([&] { bytes = ReadFileBytes(path).size(); });
            least = r == 0 ? ms : std::min(least, ms);
        }
        EXPECT_EQ(bytes, 48u + 160u * kRecords);
        return least;
    }

    template <typename Work>
    static double Milliseconds(Work work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        return elapsed.count();
    }

    // The processor time of this thread, which runs the host, the editor and the list (the
    // simulated scale has a thread of its own).
    static double ThreadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
};

TEST_F(ItemoraOpenBench, TwoThousandRows)
{
    StartItemora("[SCALE]\nPRICE_DECIMAL_POINT=2\n");
    const std::string path = WriteRows("bench.plu", BenchRows());

    constexpr int kRounds = 5;
    double bytesOnly = 0;
    std::size_t bytes = 0;
    for (int r = 0; r < kRounds; ++r)
        bytesOnly += Milliseconds([&] { bytes = ReadFileBytes(path).size(); });
    double opened = 0;
    for (int r = 0; r < kRounds; ++r) {
        AnswerFileDialogs({path});
        opened += Milliseconds([&] {
            Command(ID_FILE_OPEN_PLUGIN);
            PumpEvents(0);
        });
        m_boxes->Answer(IDNO);  // each later Open offers the rows the last one read: No
    }
    ASSERT_EQ(bytes, 48u + 160u * kRecords);
    ASSERT_EQ(PluList()->GetItemCount(), kRecords);
    EXPECT_EQ(PluList()->GetItemText(kRecords - 1, 0), "2000");
    bytesOnly /= kRounds;
    opened /= kRounds;
    std::printf("Opening %d PLU records: file bytes only %.3f ms, read and shown in the editor %.3f ms "
                "(%.1fx the byte read)\n",
                kRecords, bytesOnly, opened, bytesOnly > 0 ? opened / bytesOnly : 0.0);

    // The last rows on screen, drawn from the rows as the list scrolls to them.
    PluList()->EnsureVisible(kRecords - 1);
    PumpEvents(50);
    EXPECT_FALSE(SaveScreenshot(m_frame, "itemora_editor_2000_rows").empty());
}

// An upload asks a scale for all 2000 indices whatever it holds: from an empty scale and from
// a full one the requests are the same, and what differs is the 2000 rows taken into the list
// (and the longer replies). The wall time of an upload is mostly waiting for the scale, paced by
// the host; the work it adds is seen in the processor time of the thread that does it.
TEST_F(ItemoraOpenBench, TwoThousandRowsFromAnUpload)
{
    StartWithScales(2, "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=1000\n");
    const PluRows rows = BenchRows();
    for (int i = 0; i < kRecords; ++i) {
        const PluRecord record = RowToRecord(rows[static_cast<std::size_t>(i)], DecimalSettings{});
        const auto* b = reinterpret_cast<const std::uint8_t*>(&record);
        m_sim->SetPluRecord(1, i, std::vector<std::uint8_t>(b, b + sizeof record));
    }
    const double bytesOnly = ByteReadMs(rows);
    struct Times {
        double wall = 0;
        double cpu = 0;
    };
    const auto upload = [&](int scale) {
        ScaleList()->CheckItem(scale, true);
        ScaleList()->CheckItem(1 - scale, false);
        // The rows of the upload before are offered first (a question through the seam): No.
        m_boxes->Answer(IDNO);
        // The empty scale brings no record: the list keeps what it showed.
        const long before = PluList()->GetItemCount();
        Times t;
        const double cpu = ThreadCpuMs();
        t.wall = Milliseconds([&] { Command(ID_COMM_UPLOAD); });
        t.cpu = ThreadCpuMs() - cpu;
        EXPECT_EQ(Editor()->TransferState(), TRANSFER_UPLOAD_DONE);
        EXPECT_EQ(PluList()->GetItemCount(), scale == 1 ? kRecords : before);
        return t;
    };
    // The least of a few uploads from each scale, taken in turns, so that a busy moment of the
    // machine weighs on neither alone.
    constexpr int kRounds = 4;
    const RoundBudget budget(std::chrono::seconds(60));
    Times empty;
    Times full;
    int rounds = 0;
    for (int r = 0; r < kRounds && budget.Another(r); ++r, ++rounds) {
        const Times e = upload(0);
        const Times f = upload(1);
        empty.wall = r == 0 ? e.wall : std::min(empty.wall, e.wall);
        empty.cpu = r == 0 ? e.cpu : std::min(empty.cpu, e.cpu);
        full.wall = r == 0 ? f.wall : std::min(full.wall, f.wall);
        full.cpu = r == 0 ? f.cpu : std::min(full.cpu, f.cpu);
    }
    EXPECT_EQ(PluList()->GetItemText(kRecords - 1, 0), "2000");
    for (const std::string& text : m_boxes->Texts())
        EXPECT_TRUE(text == kAskSaveText || text == "The scale holds no PLU. The list is as it was.") << text;
    const double rowsPart = std::max(0.0, full.cpu - empty.cpu);
    std::printf("Upload of %d PLU records (least of %d rounds): from an empty scale %.1f ms (%.1f ms processor), "
                "from a full one %.1f ms (%.1f ms processor); the rows add %.1f ms of processor time against "
                "%.3f ms for the file bytes (%.1fx the byte read)\n",
                kRecords, rounds, empty.wall, empty.cpu, full.wall, full.cpu, rowsPart, bytesOnly,
                bytesOnly > 0 ? rowsPart / bytesOnly : 0.0);
}

}  // namespace
