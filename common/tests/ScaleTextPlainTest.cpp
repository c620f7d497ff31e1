#include <gtest/gtest.h>

#include <cstring>

#include "common/ScaleText.h"

TEST(ScaleTextPlain, CopiesIntoZeroedField)
{
    struct Case {
        const char* src;
        int length;
        const char* expected;  // length bytes, followed by a guard byte that must stay
    } cases[] = {
        {"AB", 4, "AB\0\0"},
        {"ABCD", 4, "ABCD"},      // no terminating NUL left
        {"ABCDEF", 4, "ABCD"},
        {"", 3, "\0\0\0"},
        {"\xB0\xA1", 3, "\xB0\xA1\0"},  // no conversion in the plain pair
    };
    for (const Case& c : cases) {
        char dst[8];
        std::memset(dst, 'x', sizeof dst);
        ToScaleText(dst, c.src, c.length);
        EXPECT_EQ(std::memcmp(dst, c.expected, static_cast<size_t>(c.length)), 0) << c.src;
        EXPECT_EQ(dst[c.length], 'x');
        std::memset(dst, 'x', sizeof dst);
        FromScaleText(c.src, dst, c.length);
        EXPECT_EQ(std::memcmp(dst, c.expected, static_cast<size_t>(c.length)), 0) << c.src;
        EXPECT_EQ(dst[c.length], 'x');
    }
}
