#include "itemora/model/PluRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <set>

#include "FullRecords.h"

namespace {

using namespace itemora;

// Packed fields are compared as values (+field): gtest would bind a misaligned reference.

// Little-endian value of width bytes at offset, read from the raw record.
std::int64_t RawNumber(const PluRecord& record, std::size_t offset, std::size_t width)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < width; ++i)
        bits |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return width == 4 ? static_cast<std::int32_t>(bits) : static_cast<std::int64_t>(bits);
}

std::string RawBytes(const PluRecord& record, std::size_t offset, std::size_t width)
{
    return std::string(reinterpret_cast<const char*>(&record) + offset, width);
}

// "사과" and "가" in code page 949 and in Johab.
const std::string kApple = "\xbb\xe7\xb0\xfa";
const std::string kAppleScale = "\xac\x61\x89\xc1";
const std::string kGaPc = "\xb0\xa1";
const std::string kGaScale = "\x88\x61";

TEST(PluFieldTable, ColumnsAreTheTwelveVisibleFieldsInListOrder)
{
    // List column -> field number.
    const int expected[kPluColumnCount] = {FIELD_PLU_NO,        FIELD_NAME1,         FIELD_NAME2,
                                           FIELD_NAME3,         FIELD_PRICE,         FIELD_SELL_BY_DAYS,
                                           FIELD_ITEM_CODE,     FIELD_DEPARTMENT,    FIELD_ORIGIN,
                                           FIELD_UNIT_SYMBOL,   FIELD_INGREDIENT,    FIELD_SELL_BY_TIME};
    int visible = 0;
    std::set<unsigned> nameIds;
    for (int k = 0; k < kPluFieldCount; ++k) {
        const PluFieldDef& def = kPluFieldTable[k];
        nameIds.insert(def.nameId);
        EXPECT_NE(def.name, nullptr);
        if (!def.visible) {
            EXPECT_EQ(def.column, kHiddenColumn) << k;
            continue;
        }
        ++visible;
        ASSERT_GE(def.column, 0);
        ASSERT_LT(def.column, kPluColumnCount);
        EXPECT_EQ(expected[def.column], k) << "column " << def.column;
    }
    EXPECT_EQ(visible, kPluColumnCount);
    EXPECT_EQ(nameIds.size(), 28u);
    EXPECT_EQ(*nameIds.begin(), 2u);
    EXPECT_EQ(*nameIds.rbegin(), 29u);
    EXPECT_STREQ(kPluFieldTable[FIELD_PRICE].name, "단가");
    EXPECT_EQ(kPluFieldTable[FIELD_PLU_NO].maximum, 2000);
    EXPECT_EQ(kPluFieldTable[FIELD_LABEL_NO].minimum, 1);
    EXPECT_EQ(kPluFieldTable[FIELD_NAME3].maxLength, 30);
}

TEST(PluFieldTable, FieldsLieWhereTheRecordLayoutSays)
{
    const struct {
        int field;
        std::size_t offset, size;
    } cases[] = {
        {FIELD_PLU_NO, 1, 4},          {FIELD_TYPE, 5, 1},          {FIELD_ITEM_CODE, 6, 4},
        {FIELD_NAME1, 10, 31},         {FIELD_NAME2, 41, 31},       {FIELD_NAME3, 72, 31},
        {FIELD_UNIT_WEIGHT_NO, 103, 1}, {FIELD_PRICE, 104, 4},      {FIELD_SPECIAL_PRICE, 108, 4},
        {FIELD_PCS, 112, 2},           {FIELD_UNIT_SYMBOL, 114, 1}, {FIELD_FIXED, 115, 1},
        {FIELD_ORIGIN, 116, 2},        {FIELD_DEPARTMENT, 118, 1},  {FIELD_TARE, 119, 4},
        {FIELD_PERCENT_TARE, 123, 2},  {FIELD_INGREDIENT, 125, 2},  {FIELD_PDATE, 127, 2},
        {FIELD_PTIME, 129, 1},         {FIELD_CHECK_SELL_BY, 130, 1}, {FIELD_SELL_BY_DAYS, 131, 2},
        {FIELD_SELL_BY_TIME, 133, 1},  {FIELD_CHECK_COOK_BY, 134, 1}, {FIELD_CDATE, 135, 2},
        {FIELD_PREFIX, 137, 11},       {FIELD_LABEL_NO, 148, 1},    {FIELD_BAR_NO1, 149, 1},
        {FIELD_BAR_NO2, 150, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PluFieldOffset(c.field), c.offset) << c.field;
        EXPECT_EQ(PluFieldSize(c.field), c.size) << c.field;
    }
}

TEST(PluText, TextToIntIsTheCLibraryConversion)
{
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"", 0},           {"42", 42},       {"  42abc", 42},  {"\t-7", -7},  {"+3", 3},
        {"x1", 0},         {"1.5", 1},       {"99999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(PluText, FormatDecimal)
{
    const struct {
        const char* text;
        int kind;
        bool toInteger;
        int price, weight;
        const char* expected;
    } cases[] = {
        {"12.34", DECIMAL_PRICE, true, 2, 0, "1234"},
        {"1.5", DECIMAL_PRICE, true, 2, 0, "15"},  // the point goes, the digits are not scaled
        {"1234", DECIMAL_PRICE, true, 2, 0, "1234"},
        {"0.05", DECIMAL_PRICE, true, 2, 0, "5"},
        {"", DECIMAL_PRICE, true, 2, 0, "0"},
        {"abc", DECIMAL_WEIGHT, true, 0, 3, "0"},
        {"1234", DECIMAL_PRICE, false, 2, 0, "12.34"},
        {"12", DECIMAL_PRICE, false, 2, 0, "0.12"},
        {"5", DECIMAL_PRICE, false, 2, 0, "0.05"},
        {"0", DECIMAL_PRICE, false, 2, 0, "0.00"},
        {"123", DECIMAL_PRICE, false, 2, 0, "1.23"},
        {"1234", DECIMAL_PRICE, false, 0, 3, "1234"},
        {"1500", DECIMAL_WEIGHT, false, 2, 3, "1.500"},
        {"1500", DECIMAL_WEIGHT, false, 2, 0, "1500"},
        {"-5", DECIMAL_PRICE, false, 2, 0, "-0.05"},
        {"-0.05", DECIMAL_PRICE, true, 2, 0, "-5"},
        {"77", DECIMAL_PRICE, false, -1, 0, "77"},
        {"5", DECIMAL_PRICE, false, 1000000, 0, "0.0000000005"},  // a broken setting is held to 10
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDecimal(c.text, c.kind, c.toInteger, DecimalSettings{c.price, c.weight}), c.expected)
            << c.text << " kind " << c.kind << " toInteger " << c.toInteger;
}

TEST(PluText, CutTextNeverSplitsADoubleByteCharacter)
{
    const std::string a29(29, 'A');
    const struct {
        std::string text;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {"short", 30, "short"},
        {a29 + kGaPc, 30, a29},                    // the character in bytes 30 and 31 goes whole
        {a29 + "B" + kGaPc, 30, a29 + "B"},
        {"A" + kGaPc + kGaPc, 4, "A" + kGaPc},
        {kGaPc + kGaPc + kGaPc, 5, kGaPc + kGaPc},
        {std::string(40, 'x'), 30, std::string(30, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CutText(c.text, c.max)), c.expected) << c.text;
}

PluRow FullRow()
{
    PluRow row;
    row[0] = "17";        // PLU number
    row[1] = kApple;      // names
    row[2] = "Fuji";
    row[3] = kGaPc;
    row[4] = "12.34";     // unit price
    row[5] = "7";         // sell-by period
    row[6] = "123456";    // item code
    row[7] = "42";        // department
    row[8] = "410";       // origin
    row[9] = "3";         // unit symbol
    row[10] = "250";      // ingredient
    row[11] = "12";       // sell-by time
    return row;
}

struct ExpectedNumber {
    std::size_t offset, width;
    std::int64_t value;
};

// Where every column of FullRow lands, and every hidden field is 0.
const ExpectedNumber kFullRowNumbers[] = {
    {0, 1, 1},      {1, 4, 17},     {5, 1, 0},     {6, 4, 123456}, {103, 1, 0},  {104, 4, 1234},
    {108, 4, 0},    {112, 2, 0},    {114, 1, 3},   {115, 1, 0},    {116, 2, 410}, {118, 1, 42},
    {119, 4, 0},    {123, 2, 0},    {125, 2, 250}, {127, 2, 0},    {129, 1, 0},   {130, 1, 0},
    {131, 2, 7},    {133, 1, 12},   {134, 1, 0},   {135, 2, 0},    {148, 1, 0},   {149, 1, 0},
    {150, 1, 0},
};

TEST(PluConversion, RowToFileAndWireRecordPutEveryColumnInItsField)
{
    const DecimalSettings decimals{2, 3};
    const PluRow row = FullRow();
    const PluRecord file = RowToFileRecord(row, decimals);
    const PluRecord wire = RowToRecord(row, decimals);
    for (const ExpectedNumber& n : kFullRowNumbers) {
        EXPECT_EQ(RawNumber(file, n.offset, n.width), n.value) << "file offset " << n.offset;
        EXPECT_EQ(RawNumber(wire, n.offset, n.width), n.value) << "wire offset " << n.offset;
    }
    EXPECT_EQ(+wire.pluNo, 17);
    // The file keeps the PC code; the scale gets Johab ("Fuji" is the same in both).
    EXPECT_EQ(RawBytes(file, 10, 31), kApple + std::string(27, '\0'));
    EXPECT_EQ(RawBytes(file, 41, 31), "Fuji" + std::string(27, '\0'));
    EXPECT_EQ(RawBytes(file, 72, 31), kGaPc + std::string(29, '\0'));
    EXPECT_EQ(RawBytes(wire, 41, 31), "Fuji" + std::string(27, '\0'));
    EXPECT_EQ(RawBytes(wire, 72, 31), kGaScale + std::string(29, '\0'));
    EXPECT_EQ(RawBytes(wire, 10, 31), kAppleScale + std::string(27, '\0'));
    for (const PluRecord* r : {&file, &wire}) {
        EXPECT_EQ(RawBytes(*r, 137, 11), std::string(11, '\0'));  // prefix
        EXPECT_EQ(RawBytes(*r, 151, 9), std::string(9, '\0'));    // reserved
    }
}

TEST(PluConversion, RecordsBackToRows)
{
    const DecimalSettings decimals{2, 3};
    const PluRow row = FullRow();
    // The file gives the list form back; the scale's price shows as a plain integer.
    EXPECT_EQ(FileRecordToRow(RowToFileRecord(row, decimals), decimals), row);
    PluRow fromScale = row;
    fromScale[4] = "1234";
    EXPECT_EQ(RecordToRow(RowToRecord(row, decimals)), fromScale);
}

TEST(PluConversion, PriceForms)
{
    const struct {
        std::int32_t stored;
        int priceDecimals;
        const char* fileRow;   // what a .plu record shows
        const char* scaleRow;  // what an uploaded record shows
    } cases[] = {
        {1234, 2, "12.34", "1234"},
        {5, 2, "0.05", "5"},
        {0, 2, "0.00", "0"},
        {1234, 0, "1234", "1234"},
        {999999, 3, "999.999", "999999"},
    };
    for (const auto& c : cases) {
        PluRecord record{};
        record.price = c.stored;
        const DecimalSettings decimals{c.priceDecimals, 0};
        const PluRow fileRow = FileRecordToRow(record, decimals);
        EXPECT_EQ(fileRow[4], c.fileRow);
        EXPECT_EQ(RecordToRow(record)[4], c.scaleRow);
        // Either form goes back to the same record value.
        EXPECT_EQ(+RowToFileRecord(fileRow, decimals).price, c.stored);
        EXPECT_EQ(+RowToRecord(RecordToRow(record), decimals).price, c.stored);
    }
}

TEST(PluConversion, OddListTexts)
{
    const struct {
        int column;
        std::string text;
        std::size_t offset, width;
        std::int64_t value;
    } cases[] = {
        {7, "abc", 118, 1, 0},      // not a number
        {7, "300", 118, 1, 44},     // kept in the field's width
        {8, "70000", 116, 2, 4464},
        {6, "-5", 6, 4, -5},        // 32-bit fields are signed
        {0, "12abc", 1, 4, 12},
        {0, std::string(60, ' ') + "9", 1, 4, 0},  // only 53 bytes of a number are read
        {4, "1.5", 104, 4, 15},
    };
    for (const auto& c : cases) {
        PluRow row;
        row[static_cast<std::size_t>(c.column)] = c.text;
        EXPECT_EQ(RawNumber(RowToFileRecord(row, {2, 0}), c.offset, c.width), c.value) << c.text;
        EXPECT_EQ(RawNumber(RowToRecord(row, {2, 0}), c.offset, c.width), c.value) << c.text;
    }
    // Narrow fields read back unsigned.
    PluRow row;
    row[7] = "-1";
    EXPECT_EQ(FileRecordToRow(RowToFileRecord(row, {}), {})[7], "255");
}

TEST(PluConversion, LongNamesAreCutAt30BytesWithoutSplittingACharacter)
{
    const std::string a29(29, 'A');
    const struct {
        std::string name;
        std::string fileBytes;   // the 31-byte field in a .plu record
        std::string wireBytes;   // the same field for the scale
    } cases[] = {
        {std::string(35, 'N'), std::string(30, 'N') + '\0', std::string(30, 'N') + '\0'},
        {a29 + kGaPc, a29 + std::string(2, '\0'), a29 + std::string(2, '\0')},
        {std::string(14, 'A') + kGaPc + kGaPc + kGaPc + kGaPc + kGaPc + kGaPc + kGaPc + kGaPc,
         std::string(14, 'A') + kGaPc + kGaPc + kGaPc + kGaPc + kGaPc + kGaPc + kGaPc + kGaPc + '\0',
         std::string(14, 'A') + kGaScale + kGaScale + kGaScale + kGaScale + kGaScale + kGaScale + kGaScale +
             kGaScale + '\0'},
    };
    for (const auto& c : cases) {
        PluRow row;
        row[1] = c.name;
        EXPECT_EQ(RawBytes(RowToFileRecord(row, {}), 10, 31), c.fileBytes);
        EXPECT_EQ(RawBytes(RowToRecord(row, {}), 10, 31), c.wireBytes);
    }
}

TEST(PluConversion, ScaleNamesAreReadInsideTheirField)
{
    PluRecord record{};
    // A full field without a NUL, and Johab text in the next one. The list keeps the 30 bytes
    // a name can go back out with.
    std::memset(record.name1, 'Z', sizeof record.name1);
    std::memcpy(record.name2, "\x88\x61" "B", 3);
    std::memset(record.name3, 'Q', sizeof record.name3);
    const PluRow row = RecordToRow(record);
    EXPECT_EQ(row[1], std::string(30, 'Z'));
    EXPECT_EQ(row[2], kGaPc + "B");
    EXPECT_EQ(row[3], std::string(30, 'Q'));
    EXPECT_EQ(FileRecordToRow(record, {})[1], std::string(30, 'Z'));
    // A double-byte character across the 30th and 31st bytes is left out whole.
    std::memset(record.name1, 'Z', 29);
    std::memcpy(record.name1 + 29, kGaPc.data(), 2);
    EXPECT_EQ(FileRecordToRow(record, {})[1], std::string(29, 'Z'));
}

// The fields the list does not show (tare, special price, label number, ...), the record flag
// and the reserved bytes stay with the row: a record goes back out as it came in.
TEST(PluConversion, HiddenBytesStayWithTheRow)
{
    std::mt19937 random(20240611);
    for (const DecimalSettings decimals : {DecimalSettings{0, 0}, DecimalSettings{2, 3}}) {
        for (int i = 0; i < 40; ++i) {
            PluRecord wire = FullRecord(random, 1 + i * 50, true);
            wire.recordFlag = 1;  // as every scale record has it
            EXPECT_EQ(Bytes(RowToRecord(RecordToRow(wire), decimals)), Bytes(wire)) << i;
            const PluRecord file = FullRecord(random, static_cast<std::int32_t>(random()), false);
            EXPECT_EQ(Bytes(RowToFileRecord(FileRecordToRow(file, decimals), decimals)), Bytes(file)) << i;
        }
    }
    // A record read from a file goes to the scale with its hidden fields, and flagged.
    PluRecord file = FullRecord(random, 9, false);
    file.recordFlag = 0;
    const PluRecord wire = RowToRecord(FileRecordToRow(file, {2, 3}), {2, 3});
    EXPECT_EQ(+wire.recordFlag, 1);
    for (int k = 0; k < kPluFieldCount; ++k) {
        if (kPluFieldTable[k].visible == 0) {
            EXPECT_EQ(RawBytes(wire, PluFieldOffset(k), PluFieldSize(k)),
                      RawBytes(file, PluFieldOffset(k), PluFieldSize(k)))
                << kPluFieldTable[k].name;
        }
    }
    EXPECT_EQ(RawBytes(wire, 151, 9), RawBytes(file, 151, 9));
}

TEST(PluConversion, EditRecordHoldsValuesToTheirRanges)
{
    PluRow row = FullRow();
    row[0] = "3000";   // the PLU number is left alone
    row[7] = "150";    // department 0..99
    row[9] = "12";     // unit symbol 0..9
    row[8] = "500";    // origin at its maximum stays
    const PluRecord record = RowToEditRecord(row, {2, 0});
    EXPECT_EQ(+record.pluNo, 3000);
    EXPECT_EQ(+record.department, 0);
    EXPECT_EQ(+record.unitSymbol, 0);
    EXPECT_EQ(+record.origin, 500);
    EXPECT_EQ(+record.price, 1234);
    EXPECT_EQ(+record.labelNo, 1);  // hidden, below its minimum of 1
    const PluRow back = EditRecordToRow(record, row);
    EXPECT_EQ(back[4], "1234");   // the price goes back without a point
    EXPECT_EQ(back[1], kApple);
    EXPECT_EQ(back[7], "0");
}

TEST(PluConversion, EditingShownFieldsKeepsTheHiddenBytes)
{
    std::mt19937 random(7);
    for (int i = 0; i < 20; ++i) {
        const PluRecord file = FullRecord(random, 12, false);
        const PluRow row = FileRecordToRow(file, {2, 0});
        // The dialog's record holds hidden fields to their ranges too; those must not come back.
        PluRecord edit = RowToEditRecord(row, {2, 0});
        edit.department = 42;
        const PluRow edited = EditRecordToRow(edit, row);
        EXPECT_EQ(edited[7], "42");
        EXPECT_EQ(HiddenBytes(RowToFileRecord(edited, {2, 0})), HiddenBytes(file)) << i;
    }
}

TEST(PluRows, SortByPluNumberKeepsTheFirstOfEqualNumbers)
{
    PluRows rows(4);
    rows[0][0] = "5", rows[0][1] = "five";
    rows[1][0] = "3", rows[1][1] = "first three";
    rows[2][0] = "3", rows[2][1] = "second three";
    rows[3][0] = "x", rows[3][1] = "not a number";
    SortRowsByPluNumber(rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], "not a number");
    EXPECT_EQ(rows[1][1], "first three");
    EXPECT_EQ(rows[2][1], "five");
}

}  // namespace
