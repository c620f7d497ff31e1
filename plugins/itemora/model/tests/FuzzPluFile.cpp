// A .plu file and a scale's record are outside input: parse and convert whatever comes.
#include "itemora/model/PluFile.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace itemora;
    PluFileHeader header{};
    std::vector<PluRecord> records;
    if (ParsePluFile(data, size, header, records).ok()) {
        for (const PluRecord& record : records) {
            const PluRow row = FileRecordToRow(record, {2, 3});
            RowToRecord(row, {2, 3});
        }
    }
    if (size >= sizeof(PluRecord)) {
        PluRecord record;
        std::memcpy(&record, data, sizeof record);
        RowToFileRecord(RecordToRow(record), {});
    }
    return 0;
}
