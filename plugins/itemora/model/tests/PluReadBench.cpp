// Reads a 2000-record .plu file into list rows and compares that with reading its bytes
// alone, measured in this run. (Filling the list control comes on top, in the editor.)
#include "itemora/model/PluFile.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using namespace itemora;

namespace {

// 2000 records, and each timing is averaged over 30 rounds.
constexpr int kRecords = 2000;
constexpr int kRounds = 30;

template <typename Work>
double MillisecondsPerRound(Work work)
{
    // steady_clock is used because it does not jump when the wall clock is set.
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r)
        work();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    // Total time over all rounds divided by the round count gives the average per round.
    return elapsed.count() / kRounds;
}

int Run(const fs::path& path)
{
    const DecimalSettings decimals{2, 3};
    // Each row gets a number, a double-byte name with its index, a price such as "12.50", an item
    // code, and a department from 0 to 99.
    PluRows rows(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        PluRow& row = rows[static_cast<std::size_t>(i)];
        row[0] = std::to_string(i + 1);
        row[1] = "\xbb\xe7\xb0\xfa " + std::to_string(i);  // "사과 n"
        row[2] = "Item " + std::to_string(i);
        row[4] = std::to_string(i % 1000) + ".50";
        row[6] = std::to_string(100000 + i);
        row[7] = std::to_string(i % 100);
    }
    PluFileHeader header{};
    // The library writes the file, so it is read back in its real format.
    const PluFileResult written = WritePluFile(path.string(), decimals, header, rows);
    if (!written.ok()) {
        std::printf("cannot write the test file: %s\n", written.reason.c_str());
        return 1;
    }

    std::size_t bytesRead = 0;
    // Only the last round's byte count is kept, for the check below.
    const double bytesOnly = MillisecondsPerRound([&] {
        std::vector<unsigned char> data(fs::file_size(path));
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            bytesRead = std::fread(data.data(), 1, data.size(), f);
            std::fclose(f);
        }
    });
    std::size_t rowsRead = 0;
    bool ok = true;
    const double intoRows = MillisecondsPerRound([&] {
        PluRows read;
        // ok stays false from the first failed round on; the read runs before the && so it is
        // never skipped.
        ok = ReadPluFile(path.string(), decimals, header, read).ok() && ok;
        rowsRead = read.size();
    });
    // The file must hold 48 + 160 × 2000 = 320048 bytes.
    if (!ok || rowsRead != kRecords || bytesRead != 48 + 160 * kRecords) {
        std::printf("the test file did not read back whole\n");
        return 1;
    }
    std::printf("Reading %d PLU records: file bytes only %.3f ms, into list rows %.3f ms (%.1fx the byte read)\n",
                kRecords, bytesOnly, intoRows, bytesOnly > 0 ? intoRows / bytesOnly : 0.0);
    return 0;
}

}  // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "plu_read_bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::printf("cannot make a temporary folder\n");
        return 1;
    }
    const int rc = Run(fs::path(pattern) / "bench.plu");
    std::error_code ec;
    // The folder is removed whatever Run returned; errors are ignored.
    fs::remove_all(pattern, ec);
    return rc;
}
