// The list's order: the rule chosen per pair of cell texts, and the quicksort over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "glyphor/sortlist/SortRows.h"

using glyphor::CompareCellTexts;
using glyphor::ReadHexCell;
using glyphor::SortRowIndexes;

TEST(CellCompare, RuleIsChosenForEachPair)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"9", "A", -1},        // hexadecimal: 9 < 10
        {"A", "10", -1},       // 10 < 16
        {"10", "20", -1},      // 16 < 32
        {"10", "2.5", 1},      // 2.5 is no hex integer: both read as numbers
        {"20%", "3", 1},       // a single per cent sign after a number: 20 > 3
        {"20%%", "3", -1},     // two are not: bytes, '2' < '3'
        {"0x1F", "1f", 0},     // the same integer
        {" 7", "7", 0},        // leading blanks are allowed
        {"-1", "FFFFFFFF", 0}, // the unsigned conversion wraps a minus
        {"100000000", "FFFFFFFF", 0},  // too large saturates at 32 bits
        {"", "0", -1},         // an empty text is no number: bytes
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"\xB0\xA1", "z", 1},  // bytes compare unsigned
        {"1e3", "999.5", 1},   // 1e3 is hex 0x1E3 = 483, 999.5 no hex: both numbers, 1000 > 999.5
        {"G1", "G1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareCellTexts(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(CompareCellTexts(c.b, c.a), -c.expected) << '"' << c.b << "\" vs \"" << c.a << '"';
    }
}

TEST(CellCompare, DatesBeforeBytes)
{
    // A reader that knows "day N" texts only.
    const glyphor::DateReader reader = [](const std::string& text, double& when) {
        if (text.rfind("day ", 0) != 0)
            return false;
        when = std::stod(text.substr(4));
        return true;
    };
    EXPECT_EQ(CompareCellTexts("day 9", "day 10", reader), -1);
    EXPECT_EQ(CompareCellTexts("day 9", "day 10"), 1);  // without dates: bytes
    EXPECT_EQ(CompareCellTexts("day 9", "zzz", reader), -1);
}

TEST(CellCompare, HexReading)
{
    unsigned v = 0;
    EXPECT_TRUE(ReadHexCell("+ff", v));
    EXPECT_EQ(v, 0xFFu);
    EXPECT_TRUE(ReadHexCell("-2", v));
    EXPECT_EQ(v, 0xFFFFFFFEu);
    for (const char* bad : {"", " ", "0x", "- 5", "+-5", "5 ", "12g", "2.5"})
        EXPECT_FALSE(ReadHexCell(bad, v)) << '"' << bad << '"';
}

TEST(RowSort, OrdersByTheComparisonBothWays)
{
    std::mt19937 rng(7);
    for (int n : {0, 1, 2, 3, 10, 257}) {
        std::vector<int> keys(static_cast<size_t>(n));
        for (int& k : keys)
            k = static_cast<int>(rng() % 20);
        for (bool ascending : {true, false}) {
            std::vector<long> rows(keys.size());
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i] = static_cast<long>(i);
            SortRowIndexes(rows, 0, n - 1, ascending, [&](long a, long b) {
                return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)] ? -1
                       : keys[static_cast<size_t>(a)] > keys[static_cast<size_t>(b)] ? 1 : 0;
            });
            std::vector<int> got;
            for (long r : rows)
                got.push_back(keys[static_cast<size_t>(r)]);
            std::vector<int> want = keys;
            if (ascending)
                std::sort(want.begin(), want.end());
            else
                std::sort(want.begin(), want.end(), std::greater<int>());
            EXPECT_EQ(got, want) << n << (ascending ? " up" : " down");
        }
    }
}

TEST(RowSort, MixedRulesAndInconsistentAnswersStayInBounds)
{
    // Cell texts whose per-pair rules form cycles, then a comparison that answers at random.
    const std::vector<std::string> texts = {"10", "2.5", "A", "20%", "3", "x", "", "0x10", "1e1", "9"};
    std::vector<long> rows;
    for (int i = 0; i < 400; ++i)
        rows.push_back(i % static_cast<long>(texts.size()));
    std::vector<long> sorted = rows;
    SortRowIndexes(sorted, 0, static_cast<long>(sorted.size()) - 1, true, [&](long a, long b) {
        return CompareCellTexts(texts[static_cast<size_t>(a)], texts[static_cast<size_t>(b)]);
    });
    std::vector<long> a = rows, b = sorted;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << "the sort must only permute";

    std::mt19937 rng(11);
    std::vector<long> chaos = rows;
    SortRowIndexes(chaos, 0, static_cast<long>(chaos.size()) - 1, false,
                   [&](long, long) { return static_cast<int>(rng() % 3) - 1; });
    std::sort(chaos.begin(), chaos.end());
    EXPECT_EQ(chaos, a);

    // A range outside the array is refused, not read.
    std::vector<long> small = {3, 1, 2};
    SortRowIndexes(small, 0, 5, true, [](long x, long y) { return x < y ? -1 : x > y ? 1 : 0; });
    EXPECT_EQ(small, (std::vector<long>{3, 1, 2}));
}
