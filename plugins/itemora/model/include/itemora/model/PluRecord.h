// The PLU record, its field table and the conversions between a PLU list row (the column
// texts the list shows) and a record, for the .plu file and for the scale.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextNumbers.h"

namespace itemora {

// Records are read and written as they lie in memory.
static_assert(std::endian::native == std::endian::little, "PluRecord is little-endian");

#pragma pack(push, 1)
// One PLU, the same 160 bytes in a .plu file and in the scale (names in code page 949 in
// the file, in Johab in the scale). The 32-bit fields hold signed values.
struct PluRecord {
    std::uint8_t recordFlag;
    std::int32_t pluNo;
    std::uint8_t pluType;
    std::int32_t itemCode;
    char name1[31];
    char name2[31];
    char name3[31];
    std::uint8_t unitWeightNo;
    std::int32_t price;
    std::int32_t specialPrice;
    std::uint16_t pcs;
    std::uint8_t unitSymbol;
    std::uint8_t fixed;
    std::uint16_t origin;
    std::uint8_t department;
    std::int32_t tare;
    std::uint16_t percentTare;
    std::uint16_t ingredient;
    std::uint16_t pDate;
    std::uint8_t pTime;
    std::uint8_t checkSellBy;
    std::uint16_t sellByDays;
    std::uint8_t sellByTime;
    std::uint8_t checkCookBy;
    std::uint16_t cDate;
    char prefix[11];
    std::uint8_t labelNo;
    std::uint8_t barNo1;
    std::uint8_t barNo2;
    std::uint8_t reserved[9];
};

// The first 48 bytes of a .plu file. The bytes we do not set are carried over from the
// header last read.
struct PluFileHeader {
    std::uint8_t tag[2];           // 0x11 0x01
    std::uint8_t carried1[6];
    std::uint16_t recordCount;
    std::uint8_t carried2[4];
    char model[16];                // "VK-1v17 English"
    std::uint8_t carried3[18];
};
#pragma pack(pop)

static_assert(sizeof(PluRecord) == 160);
static_assert(offsetof(PluRecord, pluNo) == 1);
static_assert(offsetof(PluRecord, pluType) == 5);
static_assert(offsetof(PluRecord, itemCode) == 6);
static_assert(offsetof(PluRecord, name1) == 10);
static_assert(offsetof(PluRecord, name2) == 41);
static_assert(offsetof(PluRecord, name3) == 72);
static_assert(offsetof(PluRecord, unitWeightNo) == 103);
static_assert(offsetof(PluRecord, price) == 104);
static_assert(offsetof(PluRecord, specialPrice) == 108);
static_assert(offsetof(PluRecord, pcs) == 112);
static_assert(offsetof(PluRecord, unitSymbol) == 114);
static_assert(offsetof(PluRecord, fixed) == 115);
static_assert(offsetof(PluRecord, origin) == 116);
static_assert(offsetof(PluRecord, department) == 118);
static_assert(offsetof(PluRecord, tare) == 119);
static_assert(offsetof(PluRecord, percentTare) == 123);
static_assert(offsetof(PluRecord, ingredient) == 125);
static_assert(offsetof(PluRecord, pDate) == 127);
static_assert(offsetof(PluRecord, pTime) == 129);
static_assert(offsetof(PluRecord, checkSellBy) == 130);
static_assert(offsetof(PluRecord, sellByDays) == 131);
static_assert(offsetof(PluRecord, sellByTime) == 133);
static_assert(offsetof(PluRecord, checkCookBy) == 134);
static_assert(offsetof(PluRecord, cDate) == 135);
static_assert(offsetof(PluRecord, prefix) == 137);
static_assert(offsetof(PluRecord, labelNo) == 148);
static_assert(offsetof(PluRecord, barNo1) == 149);
static_assert(offsetof(PluRecord, barNo2) == 150);
static_assert(offsetof(PluRecord, reserved) == 151);

inline bool operator==(const PluRecord& a, const PluRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A record with its flag set and nothing else: what a new row starts from.
constexpr PluRecord BlankRecord()
{
    PluRecord record{};
    record.recordFlag = 1;
    return record;
}

static_assert(sizeof(PluFileHeader) == 48);
static_assert(offsetof(PluFileHeader, recordCount) == 8);
static_assert(offsetof(PluFileHeader, carried2) == 10);
static_assert(offsetof(PluFileHeader, model) == 14);
static_assert(offsetof(PluFileHeader, carried3) == 30);

// Field numbers: the index into the field table.
enum PluField : int {
    FIELD_PLU_NO = 0,
    FIELD_TYPE = 1,
    FIELD_ITEM_CODE = 2,
    FIELD_NAME1 = 3,
    FIELD_NAME2 = 4,
    FIELD_UNIT_WEIGHT_NO = 5,
    FIELD_PRICE = 6,
    FIELD_SPECIAL_PRICE = 7,
    FIELD_PCS = 8,
    FIELD_UNIT_SYMBOL = 9,
    FIELD_FIXED = 10,
    FIELD_ORIGIN = 11,
    FIELD_DEPARTMENT = 12,
    FIELD_TARE = 13,
    FIELD_PERCENT_TARE = 14,
    FIELD_INGREDIENT = 15,
    FIELD_PDATE = 16,
    FIELD_PTIME = 17,
    FIELD_CHECK_SELL_BY = 18,
    FIELD_SELL_BY_DAYS = 19,
    FIELD_SELL_BY_TIME = 20,
    FIELD_CHECK_COOK_BY = 21,
    FIELD_CDATE = 22,
    FIELD_PREFIX = 23,
    FIELD_LABEL_NO = 24,
    FIELD_BAR_NO1 = 25,
    FIELD_BAR_NO2 = 26,
    FIELD_NAME3 = 27,
};

enum PluFieldType : int { FIELD_NUMBER = 1, FIELD_TEXT = 2 };

inline constexpr int kPluFieldCount = 28;
inline constexpr int kPluColumnCount = 12;
// The column of a hidden field; the list has no such column, so its text is empty.
inline constexpr int kHiddenColumn = 23;
// A record takes at most this many bytes of a number's list text.
inline constexpr std::size_t kNumberTextBytes = 53;

struct PluFieldDef {
    unsigned nameId;   // string resource of the name
    const char* name;  // that name (UTF-8)
    int visible;       // 1: a column of the PLU list
    int column;        // its list column, kHiddenColumn when hidden
    int type;          // PluFieldType
    int minimum;
    int maximum;
    int maxLength;     // text fields only
};

// The field table, by field number; it never changes.
extern const std::array<PluFieldDef, kPluFieldCount> kPluFieldTable;

// Where field k lies in a PluRecord.
std::size_t PluFieldOffset(int field);
std::size_t PluFieldSize(int field);

// What the PLU list shows of a row: one text per column, numbers as decimal text, names as
// code page 949 bytes.
using PluColumns = std::array<std::string, kPluColumnCount>;

// A PLU list row: its column texts, and the bytes of its record that the list does not show
// (the hidden fields, the record flag, the reserved bytes; the shown fields are 0 there), so
// that a record read into a row goes back out as it came in. A new row keeps a blank record:
// the flag 1, everything else 0.
struct PluRow : PluColumns {
    PluRecord kept = BlankRecord();

    friend bool operator==(const PluRow& a, const PluRow& b)
    {
        return static_cast<const PluColumns&>(a) == static_cast<const PluColumns&>(b) && a.kept == b.kept;
    }
};
using PluRows = std::vector<PluRow>;

// The text of a column; empty for a column the list lacks (kHiddenColumn).
const std::string& ColumnText(const PluRow& row, int column);

// [SCALE] PRICE_DECIMAL_POINT and WEIGHT_DECIMAL_POINT.
struct DecimalSettings {
    int priceDecimals = 0;
    int weightDecimals = 0;
};

enum DecimalKind : int { DECIMAL_PRICE = 0, DECIMAL_WEIGHT = 1 };

using ::TextToInt;

// toInteger: a list text to an integer text (every "." removed, digits not scaled).
// Else an integer text to a list text with the kind's number of decimals.
std::string FormatDecimal(std::string_view text, int kind, bool toInteger, const DecimalSettings& decimals);

using ::CutText;

// A record from a row starts from the bytes the row kept and takes the shown fields from its
// columns; a row from a record keeps the record's other bytes.
// Row and .plu file record: names stay in code page 949; prices and tare in list form.
PluRecord RowToFileRecord(const PluRow& row, const DecimalSettings& decimals);
PluRow FileRecordToRow(const PluRecord& record, const DecimalSettings& decimals);

// Row and scale record: names in Johab; the scale's price shows as a plain integer; the record
// flag is always 1.
PluRecord RowToRecord(const PluRow& row, const DecimalSettings& decimals);
PluRow RecordToRow(const PluRecord& record);

// The record the PLU Edit dialog starts from: numbers outside their field's range (the PLU
// number aside) become the field's minimum. And what becomes of the row on OK: the shown
// fields from the record (numbers as plain integers, names as entered), the rest as the row
// kept it.
PluRecord RowToEditRecord(const PluRow& row, const DecimalSettings& decimals);
PluRow EditRecordToRow(const PluRecord& record, const PluRow& row);

// Orders the rows by PLU number, keeping of equal numbers only the first row in list order.
void SortRowsByPluNumber(PluRows& rows);

}  // namespace itemora
