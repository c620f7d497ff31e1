#include <gtest/gtest.h>

#include <string>

#include "common/TextNumbers.h"

namespace {

TEST(TextNumbers, CutTextNeverCutsACharacter)
{
    const struct {
        std::string text;
        std::size_t room;
        std::size_t fit;
    } cases[] = {
        {"abc", 5, 3},
        {"abc", 2, 2},
        {"ab\xb0\xa1", 3, 2},      // the syllable does not fit into the last byte
        {"ab\xb0\xa1", 4, 4},
        {"\xb0\xa1\xb0\xa1", 3, 2},
        {"\xb0\x41z", 1, 0},        // a trail byte in the letter range still belongs to its lead
        {"\xb0\x41z", 3, 3},
        {"a\xb0", 2, 2},            // a lead byte that ends the text stands alone
        {"a\xb0", 1, 1},
        {"\x80x", 1, 0},            // 0x80 starts a pair, as the code conversion reads it
        {"", 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutText(c.text, c.room).size(), c.fit) << '"' << c.text << "\" " << c.room;
}

}  // namespace
