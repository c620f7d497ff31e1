// Opening a 2000-record .plu file in the editor (read and shown in the PLU list) against
// reading the file's bytes alone, measured in this run. Prints; never judges a time.
#include <chrono>
#include <cstdio>

#include "ItemoraTestSupport.h"

namespace {

using namespace itemora;

class ItemoraOpenBench : public ItemoraFixture {};

template <typename Work>
double Milliseconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

TEST_F(ItemoraOpenBench, TwoThousandRows)
{
    StartItemora("[SCALE]\nPRICE_DECIMAL_POINT=2\n");
    PluRows rows;
    for (int i = 1; i <= 2000; ++i) {
        PluRow row = MakeRow(i, Cp949("사과 ") + std::to_string(i), i % 100, std::to_string(i * 10));
        row[2] = "Item " + std::to_string(i);
        row[6] = std::to_string(100000 + i);
        rows.push_back(row);
    }
    const std::string path = WriteRows("bench.plu", rows);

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
        m_boxes->Answer(IDNO);  // a later Open asks nothing, but keep any question answered
    }
    ASSERT_EQ(bytes, 48u + 160u * 2000u);
    ASSERT_EQ(PluList()->GetItemCount(), 2000);
    EXPECT_EQ(PluList()->GetItemText(1999, 0), "2000");
    bytesOnly /= kRounds;
    opened /= kRounds;
    std::printf("Opening %d PLU records: file bytes only %.3f ms, read and shown in the editor %.3f ms "
                "(%.1fx the byte read)\n",
                2000, bytesOnly, opened, bytesOnly > 0 ? opened / bytesOnly : 0.0);
}

}  // namespace
