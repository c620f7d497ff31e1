// The field tables that describe Pelmora's PLU records: every conversion of a PLU (grid
// columns, the record written into the scale, the record read back, the PLU file and the
// upload log) walks one of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelmora {

#pragma pack(push, 1)
// One 64-byte field descriptor.
struct PluFieldDesc {
    char caption[20];       // code page 949, NUL-terminated; the grid column's header
    char code;              // 'p' PLU number, 'N' name, 'P' price, 'w' valid days, 'i' item code,
                            // 'T' department, 'g' group byte; the sale report adds 'U' and 'W'
    char type;              // 'S' text, 'l' 32-bit number, 'w' 16-bit number
    std::uint8_t length;    // 'S': bytes; numbers: most digits a cell takes
    std::uint8_t decimals;  // places shown for a number read from the scale
    char key[40];
};
#pragma pack(pop)
static_assert(sizeof(PluFieldDesc) == 64);
static_assert(offsetof(PluFieldDesc, code) == 20);
static_assert(offsetof(PluFieldDesc, key) == 24);

inline constexpr int kMaxFieldEntries = 40;

// A table of 40 entries, zero-filled, of which the first `count` are used.
struct FieldTable {
    std::array<PluFieldDesc, kMaxFieldEntries> entries{};
    std::uint16_t count = 0;

    const PluFieldDesc& operator[](int k) const { return entries[static_cast<std::size_t>(k)]; }
};

// The PLU grid's table (download and PLU file) and the upload table (records read back from
// the scale and the upload log); 9 entries each.
FieldTable GetPluFieldTable();
FieldTable GetPluFieldTable2();

// Bytes of one record of the table: 'S' its length, 'l' 4, 'w' 2, other types nothing.
int GetRecordSize(const FieldTable& table);

// The grid column of field k: column 0 is the row label, column 1 the check box.
constexpr int FieldColumn(int field) { return field + 2; }

// The largest value a number field holds: what its bytes hold ('w' 65535, 'l' 2147483647, the
// C library's long). The digits a cell takes are the cell editor's limit, not the record's: a
// value read from the scale must go back as it came.
std::uint32_t FieldMaximum(const PluFieldDesc& field);

// The decimal digits of a cell, in order (signs, points, separators dropped), as a value; a
// digit string beyond maximum gives maximum. No digits give 0.
std::uint32_t DigitsValue(std::string_view text, std::uint32_t maximum);

// The scale keeps the container code in one byte: a larger one is refused wherever it enters.
inline constexpr std::uint32_t kContainerMaximum = 255;
bool IsContainerField(const PluFieldDesc& field);
// Whether a cell text is a code the field can go to the scale with: always for other fields.
bool ContainerCodeFits(const PluFieldDesc& field, std::string_view text);

// A raw number from the scale shown with that many decimals, in integers only: 1234 with 3
// is "1.234", 7 with 2 "0.07".
std::string FormatScaled(std::uint32_t value, int decimals);

// Helper for building tables: fills one entry.
PluFieldDesc MakeField(const char* caption, char code, char type, int length, int decimals, const char* key);

}  // namespace pelmora
