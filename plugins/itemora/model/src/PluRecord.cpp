#include "itemora/model/PluRecord.h"

#include "common/hangul/HangulText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace itemora {

const std::array<PluFieldDef, kPluFieldCount> kPluFieldTable = {{
    {2, "품번", 1, 0, FIELD_NUMBER, 1, 2000, 0},
    {14, "Type", 0, kHiddenColumn, FIELD_NUMBER, 0, 1, 0},
    {8, "상품코드", 1, 6, FIELD_NUMBER, 0, 999999, 0},
    {3, "상품명 1", 1, 1, FIELD_TEXT, 0, 0, 30},
    {4, "상품명 2", 1, 2, FIELD_TEXT, 0, 0, 30},
    {15, "Unit Weight No.", 0, kHiddenColumn, FIELD_NUMBER, 0, 1, 0},
    {6, "단가", 1, 4, FIELD_NUMBER, 0, 999999, 0},
    {16, "Special Price", 0, kHiddenColumn, FIELD_NUMBER, 0, 999999, 0},
    {17, "PCS", 0, kHiddenColumn, FIELD_NUMBER, 0, 99, 0},
    {11, "단위문자", 1, 9, FIELD_NUMBER, 0, 9, 0},
    {18, "Fixed", 0, kHiddenColumn, FIELD_NUMBER, 0, 1, 0},
    {10, "원산지코드", 1, 8, FIELD_NUMBER, 0, 500, 0},
    {9, "부문코드", 1, 7, FIELD_NUMBER, 0, 99, 0},
    {19, "Tare", 0, kHiddenColumn, FIELD_NUMBER, 0, 5990, 0},
    {20, "% Tare", 0, kHiddenColumn, FIELD_NUMBER, 0, 99, 0},
    {12, "성분번호", 1, 10, FIELD_NUMBER, 0, 500, 0},
    {21, "pDate", 0, kHiddenColumn, FIELD_NUMBER, 0, 999, 0},
    {22, "pTime", 0, kHiddenColumn, FIELD_NUMBER, 0, 99, 0},
    {23, "Check Sell By", 0, kHiddenColumn, FIELD_NUMBER, 0, 1, 0},
    {7, "유효기간", 1, 5, FIELD_NUMBER, 0, 999, 0},
    {13, "유효시간", 1, 11, FIELD_NUMBER, 0, 99, 0},
    {24, "Check Cook By", 0, kHiddenColumn, FIELD_NUMBER, 0, 1, 0},
    {25, "cDate", 0, kHiddenColumn, FIELD_NUMBER, 0, 999, 0},
    {26, "Prefix", 0, kHiddenColumn, FIELD_TEXT, 0, 0, 3},
    {27, "Label No.", 0, kHiddenColumn, FIELD_NUMBER, 1, 9, 0},
    {28, "Bar No. 1", 0, kHiddenColumn, FIELD_NUMBER, 1, 9, 0},
    {29, "Bar No. 2", 0, kHiddenColumn, FIELD_NUMBER, 1, 9, 0},
    {5, "상품명 3", 1, 3, FIELD_TEXT, 0, 0, 30},
}};

namespace {

struct FieldLayout {
    std::size_t offset;
    std::size_t size;
};

#define PLU_FIELD(member) FieldLayout{offsetof(PluRecord, member), sizeof(PluRecord::member)}
// By field number, as the field table.
constexpr FieldLayout kFieldLayout[kPluFieldCount] = {
    PLU_FIELD(pluNo),       PLU_FIELD(pluType),    PLU_FIELD(itemCode),    PLU_FIELD(name1),
    PLU_FIELD(name2),       PLU_FIELD(unitWeightNo), PLU_FIELD(price),     PLU_FIELD(specialPrice),
    PLU_FIELD(pcs),         PLU_FIELD(unitSymbol), PLU_FIELD(fixed),       PLU_FIELD(origin),
    PLU_FIELD(department),  PLU_FIELD(tare),       PLU_FIELD(percentTare), PLU_FIELD(ingredient),
    PLU_FIELD(pDate),       PLU_FIELD(pTime),      PLU_FIELD(checkSellBy), PLU_FIELD(sellByDays),
    PLU_FIELD(sellByTime),  PLU_FIELD(checkCookBy), PLU_FIELD(cDate),      PLU_FIELD(prefix),
    PLU_FIELD(labelNo),     PLU_FIELD(barNo1),     PLU_FIELD(barNo2),      PLU_FIELD(name3),
};
#undef PLU_FIELD

// More decimals than a 32-bit value has digits mean a broken setting.
constexpr int kMaxDecimals = 10;

unsigned char* FieldBytes(PluRecord& record, int field)
{
    return reinterpret_cast<unsigned char*>(&record) + kFieldLayout[field].offset;
}

const unsigned char* FieldBytes(const PluRecord& record, int field)
{
    return reinterpret_cast<const unsigned char*>(&record) + kFieldLayout[field].offset;
}

// Stored in the field's width, little-endian: u8 and u16 keep the low bytes.
void SetNumber(PluRecord& record, int field, std::int32_t value)
{
    unsigned char* bytes = FieldBytes(record, field);
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < kFieldLayout[field].size; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

// u8 and u16 unsigned, u32 signed.
std::int64_t GetNumber(const PluRecord& record, int field)
{
    const unsigned char* bytes = FieldBytes(record, field);
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kFieldLayout[field].size; ++i)
        bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    if (kFieldLayout[field].size == 4)
        return static_cast<std::int32_t>(bits);
    return bits;
}

// Text of a zero-filled text field, up to its NUL and never past the field.
std::string GetText(const char* field, std::size_t size)
{
    const void* nul = std::memchr(field, 0, size);
    return std::string(field, nul ? static_cast<const char*>(nul) - field : size);
}

void SetText(PluRecord& record, int field, std::string_view text, bool toScale)
{
    const std::size_t size = kFieldLayout[field].size;
    const std::string_view cut = CutText(text, size - 1);
    char* dst = reinterpret_cast<char*>(FieldBytes(record, field));
    std::memset(dst, 0, size);
    if (!toScale) {
        std::memcpy(dst, cut.data(), cut.size());
        return;
    }
    char pc[32] = {};
    std::memcpy(pc, cut.data(), cut.size());
    ToScaleText(dst, pc, static_cast<int>(size));
}

std::string FieldText(const PluRecord& record, int field, bool fromScale)
{
    const std::size_t size = kFieldLayout[field].size;
    const char* src = reinterpret_cast<const char*>(FieldBytes(record, field));
    // The list keeps what the field can give back: a field filled to its last byte has no
    // room for its NUL, and a cut never keeps half a character.
    if (!fromScale)
        return std::string(CutText(GetText(src, size), size - 1));
    char pc[32] = {};
    FromScaleText(src, pc, static_cast<int>(size));
    return std::string(CutText(GetText(pc, size), size - 1));
}

int DecimalKindOf(int field)
{
    if (field == FIELD_PRICE || field == FIELD_SPECIAL_PRICE)
        return DECIMAL_PRICE;
    if (field == FIELD_TARE)
        return DECIMAL_WEIGHT;
    return -1;
}

// The file and the scale get the same record; only the names' code and the flag differ.
PluRecord BuildRecord(const PluRow& row, const DecimalSettings& decimals, bool toScale)
{
    PluRecord record = row.kept;
    if (toScale)
        record.recordFlag = 1;
    for (int k = 0; k < kPluFieldCount; ++k) {
        const PluFieldDef& def = kPluFieldTable[k];
        if (def.visible == 0)
            continue;
        const std::string& text = ColumnText(row, def.column);
        if (def.type == FIELD_TEXT) {
            SetText(record, k, text, toScale);
            continue;
        }
        const std::string_view number = std::string_view(text).substr(0, kNumberTextBytes);
        const int kind = DecimalKindOf(k);
        SetNumber(record, k, kind < 0 ? TextToInt(number) : TextToInt(FormatDecimal(number, kind, true, decimals)));
    }
    return record;
}

// decimals null: numbers as plain integers.
PluRow BuildRow(const PluRecord& record, const DecimalSettings* decimals, bool fromScale)
{
    PluRow row;
    row.kept = record;
    for (int k = 0; k < kPluFieldCount; ++k) {
        const PluFieldDef& def = kPluFieldTable[k];
        if (!def.visible || def.column < 0 || def.column >= kPluColumnCount)
            continue;
        // The row's column holds the field from now on.
        std::memset(FieldBytes(row.kept, k), 0, kFieldLayout[k].size);
        std::string& text = row[static_cast<std::size_t>(def.column)];
        if (def.type == FIELD_TEXT) {
            text = FieldText(record, k, fromScale);
            continue;
        }
        text = std::to_string(GetNumber(record, k));
        const int kind = DecimalKindOf(k);
        if (decimals && kind >= 0)
            text = FormatDecimal(text, kind, false, *decimals);
    }
    return row;
}

}  // namespace

std::size_t PluFieldOffset(int field)
{
    return field >= 0 && field < kPluFieldCount ? kFieldLayout[field].offset : 0;
}

std::size_t PluFieldSize(int field)
{
    return field >= 0 && field < kPluFieldCount ? kFieldLayout[field].size : 0;
}

const std::string& ColumnText(const PluRow& row, int column)
{
    static const std::string empty;
    return column >= 0 && column < kPluColumnCount ? row[static_cast<std::size_t>(column)] : empty;
}

std::string FormatDecimal(std::string_view text, int kind, bool toInteger, const DecimalSettings& decimals)
{
    if (toInteger) {
        std::string digits;
        for (char c : text)
            if (c != '.')
                digits += c;
        return std::to_string(TextToInt(digits));
    }
    const int d = std::min(kind == DECIMAL_WEIGHT ? decimals.weightDecimals : decimals.priceDecimals, kMaxDecimals);
    if (d <= 0)
        return std::string(text);
    // The sign stays in front of the zeros: -5 with two decimals is -0.05.
    std::string sign;
    if (!text.empty() && text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    std::string out(text);
    const auto places = static_cast<std::size_t>(d);
    if (out.size() <= places)
        out.insert(0, places - out.size() + 1, '0');
    out.insert(out.size() - places, ".");
    return sign + out;
}


PluRecord RowToFileRecord(const PluRow& row, const DecimalSettings& decimals)
{
    return BuildRecord(row, decimals, false);
}

PluRow FileRecordToRow(const PluRecord& record, const DecimalSettings& decimals)
{
    return BuildRow(record, &decimals, false);
}

PluRecord RowToRecord(const PluRow& row, const DecimalSettings& decimals)
{
    return BuildRecord(row, decimals, true);
}

PluRow RecordToRow(const PluRecord& record)
{
    return BuildRow(record, nullptr, true);
}

PluRecord RowToEditRecord(const PluRow& row, const DecimalSettings& decimals)
{
    PluRecord record = RowToFileRecord(row, decimals);
    for (int k = 0; k < kPluFieldCount; ++k) {
        const PluFieldDef& def = kPluFieldTable[k];
        if (k == FIELD_PLU_NO || def.type != FIELD_NUMBER)
            continue;
        const std::int64_t value = GetNumber(record, k);
        if (value < def.minimum || value > def.maximum)
            SetNumber(record, k, def.minimum);
    }
    return record;
}

PluRow EditRecordToRow(const PluRecord& record, const PluRow& row)
{
    // The dialog edits shown fields only; the hidden ones it was given were held to their
    // ranges for it and must not come back.
    PluRow edited = BuildRow(record, nullptr, false);
    edited.kept = row.kept;
    return edited;
}

void SortRowsByPluNumber(PluRows& rows)
{
    std::vector<std::pair<std::int32_t, std::size_t>> order;
    order.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        order.emplace_back(TextToInt(rows[i][0]), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    PluRows sorted;
    sorted.reserve(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        if (i == 0 || order[i].first != order[i - 1].first)
            sorted.push_back(std::move(rows[order[i].second]));
    rows = std::move(sorted);
}

}  // namespace itemora
