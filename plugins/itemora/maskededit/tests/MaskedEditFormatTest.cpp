// The masked edit's forms and typing rules, as tables.
#include <gtest/gtest.h>

#include <string>

#include "itemora/maskededit/MaskedEditFormat.h"

namespace {

MaskedEditFormat Make(int kind, double minimum = 0, double maximum = 999999, int decimals = 0, int maxLength = 0)
{
    MaskedEditFormat f;
    f.kind = kind;
    f.minimum = minimum;
    f.maximum = maximum;
    f.decimals = decimals;
    f.maxLength = maxLength;
    return f;
}

TEST(MaskedEditFormat, FormsByKind)
{
    struct Case {
        MaskedEditFormat format;
        const char* text;
        bool toRaw;
        const char* expected;
    };
    const Case cases[] = {
        {Make(MEK_TEXT, 0, 0, 0, 3), "abc", false, "abc"},
        {Make(MEK_TEXT, 0, 0, 0, 3), "abcd", false, ""},
        {Make(MEK_WHOLE, 0, 100), "42", false, "42"},
        {Make(MEK_WHOLE, 0, 100), "101", true, ""},
        {Make(MEK_DECIMAL_2, 0, 999999, 2), "1234", false, "12.34"},
        {Make(MEK_DECIMAL_2, 0, 999999, 2), "5", false, "0.05"},
        {Make(MEK_DECIMAL_2, 0, 999999, 2), "12", false, "0.12"},
        {Make(MEK_DECIMAL_2, 0, 999999, 0), "77", false, "77"},
        {Make(MEK_DECIMAL_2, 0, 999999, 2), "12.34", true, "1234"},
        {Make(MEK_DECIMAL_2, 0, 999, 2), "12.34", true, ""},
        {Make(MEK_DATE), "240131", false, "24-01-31"},
        {Make(MEK_DATE), "24-01-31", true, "240131"},
        {Make(MEK_DATE), "2401", false, ""},
        {Make(MEK_TIME), "235959", false, "23:59:59"},
        {Make(MEK_TIME), "23:59:59", true, "235959"},
        {Make(9), "anything", false, "anything"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format.FormatText(c.text, c.toRaw), c.expected) << c.format.kind << " " << c.text;
}

TEST(MaskedEditFormat, DisplayFillsEmptyValuesAndTogglesDates)
{
    struct Case {
        MaskedEditFormat format;
        const char* text;
        bool toRaw, inPlace, enabled;
        const char* expected;
    };
    const Case cases[] = {
        {Make(MEK_WHOLE), "", false, false, true, "0"},
        {Make(MEK_DECIMAL_3, 0, 999999, 2), "", false, false, true, "0.00"},
        {Make(MEK_DATE), "", false, false, true, "00-00-00"},
        {Make(MEK_TEXT, 0, 0, 0, 5), "", false, false, true, ""},
        {Make(MEK_DATE), "240131", true, false, true, "24-01-31"},   // 6 digits: through the mask
        {Make(MEK_DATE), "24-01-31", false, false, true, "240131"},  // 8 characters: without separators
        {Make(MEK_TIME), "12:30:00", false, false, true, "123000"},
        {Make(MEK_DATE), "2401311", false, false, true, ""},
        {Make(MEK_DECIMAL_2, 0, 999999, 2), "1234", false, true, true, "12.34"},  // in place, enabled: display
        {Make(MEK_DECIMAL_2, 0, 999999, 2), "12.34", false, true, false, "1234"}, // in place, disabled: raw
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format.DisplayText(c.text, c.toRaw, c.inPlace, c.enabled), c.expected)
            << c.format.kind << " " << c.text;
}

TEST(MaskedEditFormat, MaskMustHaveItsPlaces)
{
    MaskedEditFormat f = Make(MEK_DATE);
    EXPECT_TRUE(f.SetMask("DD.MM.YY"));
    EXPECT_EQ(f.FormatText("240131", false), "31.01.24");
    EXPECT_EQ(f.FormatText("31.01.24", true), "240131");
    for (const char* bad : {"", "YY-MM", "YYMM-XX", "YY-YY-DD", "YMMDD", "MMYY"}) {
        EXPECT_FALSE(f.SetMask(bad)) << bad;
        EXPECT_EQ(f.Mask(), "DD.MM.YY") << "a refused mask leaves the one in force";
    }
}

TEST(MaskedEditFormat, Typing)
{
    struct Case {
        MaskedEditFormat format;
        std::string text;
        int caret;
        bool editing;
        char typed;
        bool taken;
        std::string after;
        int caretAfter;
    };
    const Case cases[] = {
        // Numbers: a digit overwrites at the caret while the value stays in range.
        {Make(MEK_DECIMAL_2, 0, 999999, 2), "1234", 0, true, '9', true, "9234", 1},
        {Make(MEK_DECIMAL_2, 0, 999999, 2), "1234", 4, true, '5', true, "12345", 5},
        {Make(MEK_WHOLE, 0, 500), "123", 0, true, '9', false, "123", 0},
        {Make(MEK_WHOLE, 0, 500), "123", 1, true, 'x', false, "123", 1},
        // Backspace while typing puts a zero before the caret.
        {Make(MEK_WHOLE, 0, 999), "123", 2, true, '\b', true, "103", 1},
        {Make(MEK_WHOLE, 0, 999), "123", 0, true, '\b', false, "123", 0},
        {Make(MEK_WHOLE, 0, 999), "123", 3, false, '\b', true, "12", 2},
        // Text: refused at the maximum length, backspace still works.
        {Make(MEK_TEXT, 0, 0, 0, 3), "abc", 3, false, 'd', false, "abc", 3},
        {Make(MEK_TEXT, 0, 0, 0, 3), "abc", 3, false, '\b', true, "ab", 2},
        {Make(MEK_TEXT, 0, 0, 0, 3), "ab", 1, false, 'x', true, "axb", 2},
        // Dates take digits within their range.
        {Make(MEK_DATE, 0, 999999), "240131", 5, true, '0', true, "240130", 6},
    };
    for (const Case& c : cases) {
        MaskedEditFormat::Typing t;
        t.text = c.text;
        t.caret = t.selStart = t.selEnd = c.caret;
        t.editing = c.editing;
        EXPECT_EQ(c.format.Type(t, c.typed), c.taken) << c.text << " + " << c.typed;
        EXPECT_EQ(t.text, c.after) << c.text << " + " << c.typed;
        EXPECT_EQ(t.caret, c.caretAfter) << c.text << " + " << c.typed;
    }
}

TEST(MaskedEditFormat, DeleteAndFocus)
{
    MaskedEditFormat money = Make(MEK_DECIMAL_2, 0, 999999, 2);
    MaskedEditFormat::Typing t;
    t.text = "1234";
    t.caret = t.selStart = t.selEnd = 1;
    t.editing = true;
    EXPECT_TRUE(money.Delete(t));
    EXPECT_EQ(t.text, "1340");
    EXPECT_EQ(t.caret, 1);
    t.caret = t.selStart = t.selEnd = 4;
    EXPECT_FALSE(money.Delete(t)) << "at the end";

    // Focus: shown 12.34 is typed as 1234, and shown again as 12.34.
    MaskedEditFormat::Typing f;
    f.text = "12.34";
    money.Begin(f);
    EXPECT_EQ(f.text, "1234");
    EXPECT_TRUE(f.editing);
    money.End(f);
    EXPECT_EQ(f.text, "12.34");

    MaskedEditFormat date = Make(MEK_DATE);
    MaskedEditFormat::Typing d;
    d.text = "2401";
    d.editing = true;
    date.End(d);
    EXPECT_EQ(d.text, "24-01-00");
    EXPECT_EQ(date.RawValue(d.text), 240100);
    EXPECT_EQ(date.ValueText("24-01-00"), "240100");
    EXPECT_EQ(money.ValueText("12.34"), "1234");
    EXPECT_EQ(money.RawValue(""), 0);
}

}  // namespace
