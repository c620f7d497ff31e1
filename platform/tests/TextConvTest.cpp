#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/textctrl.h>

#include <cstring>
#include <sstream>

#include "PythonScript.h"
#include "platform/textconv.h"

namespace {

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

TEST(TextConv, Cp949RoundTrip)
{
    // "가나" in code page 949 and "ABC".
    const std::string cp949 = "\xB0\xA1\xB3\xAA" "ABC";
    wxString w = FromCp949(cp949);
    EXPECT_EQ(w.utf8_string(), "\xEA\xB0\x80\xEB\x82\x98" "ABC");
    EXPECT_EQ(ToCp949(w), cp949);
    EXPECT_EQ(FromCp949("").size(), 0u);
}

TEST(TextConv, BytesThatAreNotCp949ComeBackUnchanged)
{
    const std::string cases[] = {
        std::string("AB\xB0", 3),              // a lone lead byte at the end
        "\xff\xfe" "Bad",                      // bytes no character starts with
        std::string("\xB0\xA1\xB0\x20\xB3\xAA", 6),  // a lead byte before a blank, between syllables
        std::string("\x80\xC9\xA1\xFE\xFE", 5),      // unassigned pairs
        std::string("A\0B", 3),
    };
    for (const std::string& bytes : cases) {
        const wxString w = FromCp949(bytes);
        EXPECT_EQ(Hex(ToCp949(w)), Hex(bytes));
        std::string out;
        EXPECT_TRUE(TryToCp949(w, out));
        EXPECT_EQ(Hex(out), Hex(bytes));
    }
    // The good characters around a bad byte still show as themselves.
    const wxString w = FromCp949("\xB0\xA1\xFF" "A");
    ASSERT_EQ(w.length(), 3u);
    EXPECT_EQ(w[0].GetValue(), 0xAC00u);
    EXPECT_EQ(w[2].GetValue(), static_cast<unsigned>('A'));
}

TEST(TextConv, EveryByteSequenceSurvivesTheTrip)
{
    // Every pair of bytes, and every pair after a lead byte, the way fields are cut.
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned b = 0; b < 256; ++b) {
            const std::string bytes = {static_cast<char>(a), static_cast<char>(b), '\xB0'};
            ASSERT_EQ(Hex(ToCp949(FromCp949(bytes))), Hex(bytes));
        }
    }
}

TEST(TextConv, CharactersCp949CannotHoldAreFoundNotDropped)
{
    const wxString text = wxString::FromUTF8("가\xE0\xB8\x81" "b");  // Thai ko kai is not in code page 949
    EXPECT_EQ(FindNonCp949(text), 1u);
    std::string out;
    EXPECT_FALSE(TryToCp949(text, out));
    EXPECT_EQ(ToCp949(text), "\xB0\xA1?b");
    EXPECT_EQ(FindNonCp949(wxString::FromUTF8("가나 ABC \xE2\x82\xAC")), wxString::npos);  // the euro sign is
    EXPECT_EQ(FindNonCp949(wxString::FromUTF8("\xF0\x9F\x8D\x8E")), 0u);  // beyond the 16-bit plane
}

TEST(TextConv, AgreesWithPythonsCodec)
{
    // Python's cp949 codec decodes every pair on its own; ours must agree and encode back.
    const char* script =
        "import sys\n"
        "for l in range(0x81, 0xFF):\n"
        "    for t in range(0x41, 0xFF):\n"
        "        try:\n"
        "            c = bytes([l, t]).decode(\"cp949\")\n"
        "        except UnicodeDecodeError:\n"
        "            continue\n"
        "        if len(c) == 1:\n"
        "            print(\"%02X%02X %X\" % (l, t, ord(c)))\n";
    std::istringstream lines(RunPython(script, ""));
    std::string pair;
    unsigned long code = 0;
    int count = 0;
    while (lines >> pair >> std::hex >> code) {
        const std::string bytes = {static_cast<char>(std::stoi(pair.substr(0, 2), nullptr, 16)),
                                   static_cast<char>(std::stoi(pair.substr(2, 2), nullptr, 16))};
        const wxString w = FromCp949(bytes);
        ASSERT_EQ(w.length(), 1u) << pair;
        EXPECT_EQ(w[0].GetValue(), code) << pair;
        EXPECT_EQ(ToCp949(w), bytes) << pair;
        ++count;
    }
    EXPECT_GT(count, 17000);  // 8822 Hangul syllables and symbols of KS X 1001 and 8822 more
}

TEST(TextConv, ByteCutNeverSplitsACharacter)
{
    struct Case {
        std::string bytes;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"A\xB0\xA1\xB3\xAA", 30, "A\xB0\xA1\xB3\xAA"},
        {"A\xB0\xA1\xB3\xAA", 4, "A\xB0\xA1"},
        {"A\xB0\xA1\xB3\xAA", 3, "A\xB0\xA1"},
        {"A\xB0\xA1\xB3\xAA", 2, "A"},
        {"\xB0\xA1\xB3\xAA", 3, "\xB0\xA1"},
        {std::string("\xFF\xB0\xA1", 3), 2, "\xFF"},  // a stray byte is one character
        {"", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(cp949::Fit(c.bytes, c.limit)), Hex(c.expected)) << Hex(c.bytes) << " " << c.limit;
}
