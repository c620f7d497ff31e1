#include <gtest/gtest.h>

#include <cstring>

#include "platform/textconv.h"

TEST(TextConv, Cp949RoundTrip)
{
    // "가나" in code page 949 and "ABC".
    const std::string cp949 = "\xB0\xA1\xB3\xAA" "ABC";
    wxString w = FromCp949(cp949);
    EXPECT_EQ(w.utf8_string(), "\xEA\xB0\x80\xEB\x82\x98" "ABC");
    EXPECT_EQ(ToCp949(w), cp949);
    EXPECT_EQ(FromCp949("").size(), 0u);
}

TEST(TextConv, BadBytesStillShow)
{
    // A lone lead byte is not code page 949: the ASCII part still shows.
    wxString w = FromCp949(std::string("AB\xB0", 3));
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w[0], 'A');
}

TEST(TextConv, PlainAsciiAsIs)
{
    struct Case {
        std::string bytes;
        const char* utf8;
    } cases[] = {{"1250", "1250"}, {" Fuji ~\x7F", " Fuji ~\x7F"}, {std::string("A\0B", 3), "A"}};
    for (const Case& c : cases) {
        const wxString w = FromCp949(c.bytes);
        EXPECT_EQ(w.utf8_string().substr(0, std::strlen(c.utf8)), c.utf8);
        EXPECT_EQ(ToCp949(w).substr(0, std::strlen(c.utf8)), c.utf8);
    }
}
