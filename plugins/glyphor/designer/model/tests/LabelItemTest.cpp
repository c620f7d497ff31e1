// Items: the four property tables, lookups by name, the checked setters, the
// data-field groups, choices and preview texts.
#include "glyphor/model/LabelItem.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

TEST(LabelItemTables, ShapesOfTheFourTables)
{
    const CLabelItem item;
    struct Case {
        // The tables are members of every item, whatever its kind, so a default-built item shows
        // all four. Each table's rowCount must agree with the size of its rows vector; a row added
        // without its count, or the reverse, fails here.
        const PropertyTable& table;
        char letter;
        int rows;
    } cases[] = {
        {item.m_textTable, 'S', 31},
        {item.m_barcodeTable, 'B', 31},
        {item.m_graphicTable, 'G', 8},
        {item.m_lineTable, 'L', 8},
    };
    int total = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.table.letter, c.letter);
        EXPECT_EQ(c.table.introducer, 27);
        EXPECT_EQ(c.table.rowCount, c.rows);
        EXPECT_EQ(static_cast<int>(c.table.rows.size()), c.rows);
        total += c.table.rowCount;
    }
    // 31 + 31 + 8 + 8 = 78. This also catches two tables changing in step, which the per-table
    // counts would not show.
    EXPECT_EQ(total, 78);
}

// Rows as the tables give them: kind, row, name, letter, type, range, default.
struct RowCase {
    int kind, row;
    const char* name;
    char letter;
    int type, minimum, maximum, defaultValue, maxLength;
};

// Each entry picks a row by kind and index. String rows carry a -1 range in the text and barcode
// tables but 0 in the graphic table, and only string rows have a maxLength.
const RowCase kRows[] = {
    {2, 0, "FieldNumber", 0, PROP_BYTE, 0, 255, 0, 0},
    {2, 1, "Text", 'F', PROP_STRING, -1, -1, -1, 1023},
    {2, 2, "PosX", 'X', PROP_INT, 0, 480, 0, 0},
    {2, 5, "Height", 'H', PROP_INT, 0, 960, 16, 0},
    {2, 8, "WordWrap", 'S', PROP_BYTE, 0, 1, 1, 0},
    {2, 9, "PlainStyle", '@', PROP_BYTE, 0, 1, 1, 0},
    {2, 10, "Italic", '/', PROP_BYTE, 0, 1, 0, 0},
    {2, 17, "Outline", '!', PROP_BYTE, 0, 1, 0, 0},
    {2, 22, "LineSpacing", 'U', PROP_BYTE, 0, 10, 3, 0},
    {2, 24, "SingleByteFont", 'A', PROP_BYTE, 3, 6, 3, 0},
    {2, 25, "DoubleByteFont", 'B', PROP_BYTE, 3, 5, 3, 0},
    {2, 30, "CharRotation", 'O', PROP_BYTE, 0, 3, 0, 0},
    {1, 0, "FieldNumber", 0, PROP_BYTE, 0, 255, 1, 0},
    {1, 1, "BarcodeData", 'F', PROP_STRING, -1, -1, -1, 30},
    {1, 6, "Symbology", 'T', PROP_BYTE, 0, 255, 0, 0},
    {1, 7, "BarHeight", 'H', PROP_INT, 0, 960, 120, 0},
    {1, 8, "GuardBarHeight", 'H', PROP_INT, 0, 960, 112, 0},
    {1, 9, "HriHeight", 'H', PROP_INT, 0, 960, 16, 0},
    {1, 14, "BarWidth", 'W', PROP_BYTE, 0, 11, 1, 0},
    {1, 18, "AutoCheckDigit", 'K', PROP_BYTE, 0, 1, 1, 0},
    {1, 19, "MagnifyX", 'M', PROP_BYTE, 0, 5, 1, 0},
    {1, 23, "Justify", 'J', PROP_BYTE, 0, 2, 0, 0},
    {1, 30, "CharRotation", 'O', PROP_BYTE, 0, 3, 0, 0},
    {6, 0, "ImageFile", 0, PROP_STRING, 0, 0, 0, 1024},
    {6, 1, "ImageNumber", '{', PROP_BYTE, 0, 50, 0, 0},
    {6, 7, "Overwrite", 'Q', PROP_BYTE, 0, 1, 0, 0},
    {4, 3, "Shape", 0, PROP_INT, 0, 2, 0, 0},
    {4, 4, "Black", 0, PROP_BYTE, 0, 1, 1, 0},
    {5, 6, "Height", 0, PROP_INT, 0, 960, 10, 0},
    {5, 7, "Thickness", 0, PROP_BYTE, 1, 8, 1, 0},
};

TEST(LabelItemTables, RowsAsGiven)
{
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.name);
        const CLabelItem item(c.kind);
        // rows.at throws if a table has shrunk below the index. Table() must be non-null for every
        // kind listed here.
        const ItemProperty& p = item.Table()->rows.at(c.row);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.letter, c.letter);
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.minimum, c.minimum);
        EXPECT_EQ(p.maximum, c.maximum);
        EXPECT_EQ(p.defaultValue, c.defaultValue);
        EXPECT_EQ(p.maxLength, c.maxLength);
        // This compares pointers, so FindProperty must resolve the name to this very row and not
        // to a copy or to another row of the same name.
        EXPECT_EQ(item.FindProperty(c.name), &p);
    }
}

// String rows are skipped because their values are not numbers. Barcode Justify is the one numeric
// row that does not start at its default: it starts at 2, though kRows gives a default of 0. The
// string starts are checked after the loop.
TEST(LabelItemTables, InitialValuesAreTheDefaultsSaveThreeRows)
{
    for (int kind : {1, 2, 4, 6}) {
        const CLabelItem item(kind);
        for (const ItemProperty& p : item.Table()->rows) {
            if (p.type == PROP_STRING)
                continue;
            SCOPED_TRACE(p.name);
            if (kind == 1 && p.name == "Justify")
                EXPECT_EQ(p.Value(), 2);  // barcode text starts centred
            else
                EXPECT_EQ(p.Value(), p.defaultValue);
        }
    }
    EXPECT_EQ(CLabelItem(1).GetPropertyString("BarcodeData"), "012345678912");
    EXPECT_FALSE(CLabelItem(2).GetPropertyString("Text").empty());
    EXPECT_TRUE(CLabelItem(6).GetPropertyString("ImageFile").empty());
}

// Rows 19 to 30 of the barcode table must match the text table field by field, so a change to one
// of these text rows has to be made in both tables. Only the barcode copies are required to have
// no choice list.
TEST(LabelItemTables, BarcodeTextRowsAreCopiesOfTheTextRows)
{
    const CLabelItem item;
    for (int r = 19; r <= 30; ++r) {
        const ItemProperty& s = item.m_textTable.rows[r];
        const ItemProperty& b = item.m_barcodeTable.rows[r];
        EXPECT_EQ(b.name, s.name);
        EXPECT_EQ(b.letter, s.letter);
        EXPECT_EQ(b.minimum, s.minimum);
        EXPECT_EQ(b.maximum, s.maximum);
        EXPECT_EQ(b.defaultValue, s.defaultValue);
        EXPECT_TRUE(b.choices.empty());
    }
    EXPECT_EQ(item.m_textTable.rows[0].choices.size(), 58u);
}

enum Setter { BYTE, INT, STRING };

// value goes through uint8_t for the byte setter, so every byte case here is kept within 0..255.
// after is read back with GetProperty, whether the set was refused or not.
struct SetCase {
    int kind;
    Setter setter;
    const char* name;
    std::int32_t value;   // byte and int setters
    std::size_t length;   // string setter: a text of this many 'a'
    int result;
    double after;         // GetProperty afterwards (numeric rows)
};

// Worked cases. Rotation 4 is refused and stays 0, while 3 is stored. SingleByteFont has the range
// 3..6, so 2 is refused and the default 3 remains. PosX takes 2000 although its maximum is 480.
// BarcodeData takes at most 30 characters and Text at most 1023. ImageFile refuses 1024 even
// though its maxLength is 1024. Kinds 0 and 7 refuse everything.
const SetCase kSets[] = {
    {2, BYTE, "Rotation", 4, 0, 0, 0},
    {2, BYTE, "Rotation", 3, 0, 1, 3},
    {2, BYTE, "Justify", 2, 0, 1, 2},
    {2, BYTE, "SingleByteFont", 2, 0, 0, 3},
    {2, BYTE, "SingleByteFont", 6, 0, 1, 6},
    {5, BYTE, "Thickness", 0, 0, 0, 1},
    {5, BYTE, "Thickness", 9, 0, 0, 1},
    {2, INT, "PosX", 2000, 0, 1, 2000},   // int rows are not range-checked
    {4, INT, "Shape", 3, 0, 1, 3},
    {2, INT, "Symbology", 5, 0, 0, 0},    // not a text row
    {2, BYTE, "rotation", 1, 0, 0, 0},    // names are case-sensitive
    {0, BYTE, "Rotation", 1, 0, 0, 0},
    {7, INT, "PosX", 1, 0, 0, 0},
    {1, STRING, "BarcodeData", 0, 31, 0, 0},
    {1, STRING, "BarcodeData", 0, 30, 1, 0},
    {2, STRING, "Text", 0, 1023, 1, 0},
    {2, STRING, "Text", 0, 1024, 0, 0},
    {2, STRING, "Text", 0, 0, 1, 0},
    {6, STRING, "ImageFile", 0, 1023, 1, 0},
    {6, STRING, "ImageFile", 0, 1024, 0, 0},  // the slot keeps its zero
    {2, STRING, "PosX", 0, 1, 0, 0},          // numeric rows take only ""
    {2, STRING, "PosX", 0, 0, 1, 0},
};

TEST(LabelItemSetters, RefuseOrStoreAsTheRowsSay)
{
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(::testing::Message() << c.name << " kind " << c.kind << " value " << c.value << " length "
                                          << c.length);
        CLabelItem item(c.kind);
        // Kept so that a refused string set can be shown to leave the earlier text unchanged.
        const std::string before = item.GetPropertyString(c.name);
        int r = 0;
        if (c.setter == BYTE)
            r = item.SetPropertyByte(c.name, static_cast<std::uint8_t>(c.value));
        else if (c.setter == INT)
            r = item.SetPropertyInt(c.name, c.value);
        else
            r = item.SetPropertyString(c.name, std::string(c.length, 'a'));
        EXPECT_EQ(r, c.result);
        // A refused numeric set must leave the old value, for example 1 for Thickness after 0 or
        // 9.
        if (c.setter != STRING) {
            EXPECT_EQ(item.GetProperty(c.name), c.after);
        } else if (c.result == 1) {
            EXPECT_EQ(item.GetPropertyString(c.name), std::string(c.length, 'a'));
        } else {
            EXPECT_EQ(item.GetPropertyString(c.name), before);
        }
    }
}

TEST(LabelItemLookups, KindChoosesTheTable)
{
    // Symbology is not a text-table name, so the lookup finds nothing and gives 0.
    EXPECT_EQ(CLabelItem(2).GetProperty("Symbology"), 0);
    // Kinds 0, 7 and -1 have no table, and every lookup on them returns 0 instead of failing.
    for (int kind : {0, 7, -1}) {
        const CLabelItem item(kind);
        EXPECT_EQ(item.Table(), nullptr);
        for (const char* name : {"PosX", "Text", "Width", "FieldNumber"})
            EXPECT_EQ(item.GetProperty(name), 0) << name;
    }
    // The same name means the same in every table, but each kind reads its own.
    CLabelItem item(4);
    item.SetPropertyInt("Width", 300);
    EXPECT_EQ(item.GetProperty("Width"), 300);
    // Changing m_kind directly switches the table that is read. The 300 stored under kind 4 is
    // then unseen, and kind 2 gives its own Width of 100.
    item.m_kind = 2;
    EXPECT_EQ(item.GetProperty("Width"), 100);
}

TEST(LabelItemFields, GroupsOfDataFields)
{
    // Worked mapping: fields 0, 1, 4 and 35 give group 20; 17 and 66 give 11; 24 and 72 give 10;
    // 36, 37 and 74 give 9; 2, 41, 60 and 255 give 3.
    const struct {
        int field, group;
    } cases[] = {{0, 20}, {1, 20}, {4, 20}, {35, 20}, {17, 11}, {66, 11}, {24, 10}, {72, 10},
                 {36, 9}, {37, 9}, {74, 9}, {2, 3}, {41, 3}, {60, 3}, {255, 3}};
    for (const auto& c : cases) {
        CLabelItem item(3);
        ASSERT_EQ(item.SetPropertyByte("FieldNumber", static_cast<std::uint8_t>(c.field)), 1);
        // An argument of -1 makes GetFieldGroup use the item's own FieldNumber. An explicit number
        // is used in its place, so both calls must agree.
        EXPECT_EQ(item.GetFieldGroup(-1), c.group) << c.field;
        EXPECT_EQ(CLabelItem(3).GetFieldGroup(c.field), c.group) << c.field;
    }
    // Kinds 1 and 2 give groups 1 and 2 whatever the field number.
    EXPECT_EQ(CLabelItem(1).GetFieldGroup(-1), 1);
    EXPECT_EQ(CLabelItem(2).GetFieldGroup(36), 2);
}

TEST(LabelItemFields, ChoicesNameEveryFieldWithASample)
{
    std::set<std::string> names;
    for (int f = 0; f <= 74; ++f) {
        // Fields 42 to 59 are not covered by this loop. Field 50, which lies among them, is shown
        // below to have no choice.
        if (f >= 42 && f <= 59)
            continue;
        CLabelItem item(3);
        item.SetPropertyByte("FieldNumber", static_cast<std::uint8_t>(f));
        const int slot = item.FindFieldChoice();
        // Field 0 has no choice slot, and FindFieldChoice returns -1 for it.
        if (f == 0) {
            EXPECT_EQ(slot, -1);
            continue;
        }
        ASSERT_GT(slot, 0) << f;
        const std::string text = CLabelItem::FieldChoiceText(slot);
        // Choice texts read "name:number". If a text had no colon, find would return npos, npos +
        // 1 would wrap to 0, and stoi would then be given the whole text.
        EXPECT_EQ(std::stoi(text.substr(text.find(':') + 1)), f);
        EXPECT_FALSE(CLabelItem::FieldSampleText(text, -1, 6, 2, 3, "YY-MM-DD").empty()) << f;
        // Each choice names what its field shows, and no two read alike.
        const std::string name = text.substr(0, text.find(':'));
        EXPECT_FALSE(name.empty()) << f;
        // set::insert returns false for a repeat, so two choices sharing a name fail here.
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    // What the user picks by: the price, the weights, the dates and times, the names.
    const std::map<int, std::string> named = {{0, "Item name"},     {2, "PLU number"},   {17, "Packing date"},
                                              {18, "Packing time"}, {19, "Sell-by date"}, {24, "Weight"},
                                              {36, "Unit price"},   {37, "Total price"},  {41, "Origin"}};
    // Slot 0 is left out; slots 1 up to kFieldChoiceSlots - 1 are checked.
    for (int slot = 1; slot < CLabelItem::kFieldChoiceSlots; ++slot) {
        const std::string text = CLabelItem::FieldChoiceText(slot);
        const int f = std::stoi(text.substr(text.find(':') + 1));
        if (named.count(f) != 0) {
            EXPECT_EQ(text, named.at(f) + ":" + std::to_string(f));
        }
        // A text whose content no sample can foresee shows the field's name.
        if (text.rfind("Text ", 0) == 0) {
            EXPECT_EQ(CLabelItem::FieldSampleText(text, -1, 6, 2, 3, ""), text.substr(0, text.find(':')));
        }
    }
    CLabelItem none(3);
    none.SetPropertyByte("FieldNumber", 50);
    EXPECT_EQ(none.FindFieldChoice(), -1);
}

TEST(LabelItemFields, SampleTexts)
{
    // Worked cases. Price 1234 gives "12.34" with 2 decimals and "1234" with 0. With "Price:36"
    // the choice's number replaces field 0. Field 17 follows the date format, giving "10.11.04" or
    // "04-11-10". Field 24 applies the weight decimals ("01.234") while 23 shows the same digits
    // plain. Field 21 ignores the format. Fields 50 and 75 give no sample, and -5 counts as field
    // 0.
    const struct {
        const char* choice;
        int field, priceDecimals, weightDecimals;
        const char* format;
        const char* expected;
    } cases[] = {
        {"", 36, 2, 3, "YY-MM-DD", "12.34"},
        {"", 36, 0, 3, "YY-MM-DD", "1234"},
        {"Price:36", 0, 1, 0, "", "123.4"},   // the choice's number wins
        {"", 17, 2, 3, "DD.MM.YY", "10.11.04"},
        {"", 17, 2, 3, "YY-MM-DD", "04-11-10"},
        {"", 64, 2, 3, "MM/DD/YY", "11/10/04"},
        {"", 24, 2, 3, "", "01.234"},         // weight decimals
        {"", 23, 2, 3, "", "01234"},          // same string, plain
        {"", 21, 2, 3, "DD.MM.YY", "04-11-10"},  // date string, plain
        {"", 50, 2, 3, "", ""},               // no sample
        {"", 75, 2, 3, "", ""},
        {"", -5, 2, 3, "", "Item name"},      // negative counts as 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLabelItem::FieldSampleText(c.choice, c.field, 6, c.priceDecimals, c.weightDecimals, c.format),
                  c.expected)
            << c.choice << " " << c.field;
}

}  // namespace
