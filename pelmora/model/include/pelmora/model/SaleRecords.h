// Sale reports: the 84-byte frame the scale sends for each sale, and the 96-byte record
// appended for it to "Data\Pelmora_up.txt".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pelmora/model/PluFields.h"
#include "platform/files.h"

namespace pelmora {

inline constexpr std::size_t kSaleFrameSize = 84;
inline constexpr std::size_t kSaleRecordSize = 96;
using SaleRecord = std::array<std::uint8_t, kSaleRecordSize>;

// The report's 11 fields, in frame order from byte 1.
FieldTable GetReportFieldTable();

// One frame decoded by the report table.
struct DecodedSale {
    std::vector<std::string> cells;    // per field, as the report grid shows it
    std::vector<std::string> raw;      // per 'S' field: the bytes as received, 0x00 and 0xFF as spaces
    std::vector<std::uint32_t> value;  // per number field, unscaled
};

// Decodes a frame of `length` bytes (84 from the scale) from byte 1: numbers big-endian,
// shown with their decimals in integers only; names converted from the scale's code for
// showing, never trimmed. Nothing beyond length is read; what is missing reads as 0.
DecodedSale DecodeSaleFrame(const std::uint8_t* frame, std::size_t length, const FieldTable& table);

// The PLU numbers the older scale holds.
inline constexpr std::uint32_t kSalePluFirst = 1;
inline constexpr std::uint32_t kSalePluLast = 1000;

// Whether 84 bytes can be a sale frame: 0xA5 first, a PLU number the scale holds and every
// number within the digits of its report column. The frame has no checksum; this is what
// tells a frame from line noise or from one that begins inside another.
bool SaleFrameFits(const std::uint8_t* frame, std::size_t length, const FieldTable& table);

// The local time a record is stamped with.
struct SaleTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
SaleTime LocalSaleTime();

// The record of a decoded sale. Unit price and weight are shown, not recorded.
SaleRecord MakeSaleRecord(int scaleId, const DecodedSale& sale, const FieldTable& table, const SaleTime& time);

// folder + "\Data\Pelmora_up.txt" as a real path.
std::string SaleRecordPath(const std::string& folder);
// Makes the Data folder and appends the record.
FileWriteResult AppendSaleRecord(const std::string& folder, const SaleRecord& record);

}  // namespace pelmora
