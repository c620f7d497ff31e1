// The encoders as pure functions: (data, check setting) to element widths
// in modules and to the data text with its check characters, from published
// examples and hand-worked cases.
#include "barcode/Symbology.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace barcode;

// One row of the table below: the symbology, the input as typed, the check setting handed to the
// encoder, and what should come back.
struct Case {
    int type;
    const char* data;
    // Passed through unchanged as the encoder's check byte, and its meaning differs by type: for
    // Code 11, 2 appends both C and K and 1 only C; for MSI, 1, 2 and 3 give the three results
    // shown; 0 leaves the data as typed.
    int addCheck;
    const char* data_out;  // the data with check characters; nullptr = refused
    std::string elements;  // expected element widths; empty = not compared
};

// Routes a type to its encoder by enum range, so the tests can treat every symbology alike. Types
// from CODE128A up go to EncodeLinear whole; the EAN/UPC families are split at the first space
// into main digits and add-on, e.g. "400638133393 12" gives main "400638133393" and add-on "12".
bool EncodeAny(int type, const std::string& data, int addCheck, Encoded& out)
{
    // This relies on every EAN/UPC type having a lower enum value than CODE128A.
    if (type >= CODE128A)
        return EncodeLinear(type, data, static_cast<std::uint8_t>(addCheck), out);
    std::string main = data, addOn;
    // Only the first space splits, so any later space stays inside the add-on text.
    auto sp = data.find(' ');
    if (sp != std::string::npos) {
        main = data.substr(0, sp);
        addOn = data.substr(sp + 1);
    }
    auto ac = static_cast<std::uint8_t>(addCheck);
    // The range tests rely on each family's plain, P2 and P5 types being consecutive, and on the
    // families being ordered EAN-13, EAN-8, UPC-A, UPC-E.
    if (type <= EAN13P5)
        return EncodeEan13(main, addOn, ac, out);
    if (type <= EAN8P5)
        return EncodeEan8(main, addOn, ac, out);
    if (type <= UPCAP5)
        return EncodeUpcA(main, addOn, ac, out);
    // Both UPC-E types land here; only UPCE1 asks for number system 1.
    return EncodeUpcE(main, addOn, type == UPCE1 ? 1 : 0, ac, out);
}

// Joins pattern pieces so each expected symbol can be written with one literal per symbol
// character.
std::string Cat(std::initializer_list<const char*> parts)
{
    std::string s;
    for (const char* p : parts)
        s += p;
    return s;
}

TEST(BarcodeEncoders, PublishedAndWorkedExamples)
{
    // Guard 111, six left digits, centre 11111, six right digits and guard 111; the leading 4 has
    // no pattern of its own and is carried by the parities of the left six.
    const std::string ean13 = Cat({"111", "3211", "1123", "1114", "1411", "3121", "1222", "11111", "1411", "1411",
                                   "1411", "3112", "1411", "2221", "111"});
    const std::string ean8 = Cat({"111", "3112", "1114", "1411", "1213", "11111", "1231", "3211", "1312", "1132", "111"});
    const std::string upca = Cat({"111", "3211", "1411", "1114", "3211", "3211", "3211", "11111", "2122", "3112",
                                  "2221", "1132", "1231", "2122", "111"});
    // UPC-E has no centre guard, and its end guard 111111 follows the six digits directly.
    const std::string upce = Cat({"111", "4111", "1231", "2311", "1411", "2212", "2221", "111111"});
    const std::string upce1 = Cat({"111", "2221", "2122", "1141", "2311", "1231", "4111", "111111"});
    // The leading 9 is the space between the main symbol, which ends on a bar, and the add-on's
    // start 112; its characters are separated by 11.
    const std::string add2 = Cat({"9", "112", "2221", "11", "2122"});
    const std::string add5 = Cat({"9", "112", "1321", "11", "2122", "11", "2311", "11", "3112", "11", "1231"});
    // Start C, the values 1, 23 and 45, check 81, and the seven-element stop.
    const std::string code128c = Cat({"211232", "222122", "312131", "113123", "121142", "2331112"});
    const std::string code93 = Cat({"111141", "211221", "221211", "211122", "211221", "141111", "111411", "113121",
                                    "121311", "111141", "1"});
    // Each character is nine elements, with a single narrow space between characters, and the same
    // start/stop pattern at both ends.
    const std::string code39 = Cat({"131131311", "1", "311113113", "1", "113113113", "1", "313113111", "1",
                                    "131131113", "1", "131131311"});
    // "12" plus check 3 gives "123", padded to "0123", so the pairs 01 and 23 each fill ten
    // interleaved elements between start 1212 and stop 3212.
    const std::string i2of5 = Cat({"1212", "1412323214", "1434121232", "3212"});
    const std::string i2of5b = Cat({"1212", "1412323214", "1434121232", "1432141232", "3212"});
    const Case cases[] = {
        // EAN-13 4006381333931, EAN-8 96385074, UPC-A 036000291452, UPC-E 0 654321 7 (published examples).
        {EAN13, "400638133393", 1, "4006381333931", ean13},
        {EAN13, "4006381333931", 0, "4006381333931", ean13},
        {EAN13, "012345678901", 1, "0123456789012", ""},
        {EAN13, "590123412345", 1, "5901234123457", ""},
        {EAN13, "40063813339", 1, nullptr, ""},
        {EAN13, "40063813339A", 1, nullptr, ""},
        {EAN13P2, "400638133393 12", 1, "4006381333931 12", (ean13 + add2)},
        {EAN13P5, "400638133393 52495", 1, "4006381333931 52495", (ean13 + add5)},
        {EAN13P5, "400638133393 5249", 1, nullptr, ""},
        {EAN8, "9638507", 1, "96385074", ean8},
        {EAN8P2, "9638507 12", 1, "96385074 12", (ean8 + add2)},
        {EAN8P5, "9638507 52495", 1, "96385074 52495", (ean8 + add5)},
        {UPCAP2, "03600029145 12", 1, "036000291452 12", (upca + add2)},
        {UPCAP5, "03600029145 52495", 1, "036000291452 52495", (upca + add5)},
        {UPCE0P2, "654321 12", 1, "6543217 12", (upce + add2)},
        {UPCE0P5, "654321 52495", 1, "6543217 52495", (upce + add5)},
        {UPCA, "03600029145", 1, "036000291452", upca},
        {UPCA, "036000291452", 0, "036000291452", upca},
        {UPCE0, "654321", 1, "6543217", upce},
        {UPCE0, "6543217", 0, "6543217", upce},
        {UPCE1, "123456", 1, "1234562", upce1},
        // Code 128: the values 105, 1, 23, 45 and the check 81.
        {CODE128C, "12345", 1, "12345", code128c},
        {CODE128C, "12a4", 1, nullptr, ""},
        // "AB" in set A: 103, 33, 34, check (103 + 33 + 68) mod 103 = 101; in set B the check is 102.
        {CODE128A, "AB", 1, "AB", "211412" "111323" "131123" "311141" "2331112"},
        {CODE128B, "AB", 1, "AB", "211214" "111323" "131123" "411131" "2331112"},
        // 105, 12, 34, CODE B, 33, 34; check 787 mod 103 = 66.
        {CODE128X, "^81234^;AB", 1, "^81234^;AB",
         "211232" "112232" "131123" "114131" "111323" "131123" "121421" "2331112"},
        {CODE128A, "^9", 1, nullptr, ""},
        {CODE128B, "ab\x7F", 1, nullptr, ""},
        {CODE128B, "^", 1, nullptr, ""},
        // Code 93 TEST93 with its checks "+" and "6" (published).
        {CODE93, "TEST93", 1, "TEST93", code93},
        {CODE93, "test", 1, nullptr, ""},
        {CODE93FULL, "^", 1, nullptr, ""},
        {CODE93FULL, "^1", 1, nullptr, ""},
        // Code 11 123-45 with C "5" and K "2" (published).
        {CODE11, "123-45", 2, "123-4552", ""},
        {CODE11, "123-45", 1, "123-455", ""},
        {CODE11, "1", 0, "1", "11331" "1" "31113" "1" "11331"},
        {CODE11, "12A", 1, nullptr, ""},
        // Code 39 ABC with its mod-43 check "X" (10 + 11 + 12 = 33).
        {CODE39, "ABC", 1, "ABCX", code39},
        {CODE39, "CODE39", 1, "CODE39W", ""},
        {CODE39, "abc", 1, nullptr, ""},
        {CODE39FULL, "a", 1, "a8",  // "+A": 41 + 10 = 51, 51 mod 43 = 8
         "131131311" "1" "131113131" "1" "311113113" "1" "311311311" "1" "131131311"},
        {CODE93FULL, "a", 0, "a", "111141" "122211" "211113" "111141" "1"},
        // I2OF5: "12" takes the check 3 and is encoded with a leading 0; "123" the check 6.
        {I2OF5, "12", 1, "123", i2of5},
        {I2OF5, "123", 1, "1236", ""},
        {I2OF5, "012325", 0, "012325", i2of5b},
        {I2OF5, "5", 2, "50", ""},  // 5x4 = 20
        {I2OF5, "5", 1, "55", ""},  // 5x3 = 15
        {I2OF5, "123", 3, "1234", ""},  // 3x3 + 2 + 1x3 = 14: the sum's digit
        {I2OF5, "1a", 0, nullptr, ""},
        {S2OF5, "1", 0, "1", "323212" "3212121232" "321232"},
        {S2OF5, "123", 1, "1234", ""},
        {M2OF5, "1", 0, "1", "311111" "311131" "311111"},
        {M2OF5, "123", 1, "1234", ""},
        {IATA2OF5, "1", 0, "1", "1212" "3212121232" "3212"},
        // Codabar A40156B takes "+" (sum 49); A78B sums to 48 and takes "0".
        {CODABAR, "A40156B", 1, "A40156+B", ""},
        {CODABAR, "A78B", 1, "A780B", ""},
        {CODABAR, "A1B", 0, "A1B", "1133131" "1" "1111331" "1" "1313113"},
        {CODABAR, "A1E", 0, nullptr, ""},
        // MSI 1234: Luhn 4, then 8 over 12344; mod 11 with weights 2..5 gives 3.
        {MSI, "1234", 1, "12344", ""},
        {MSI, "1234", 2, "12343", ""},
        {MSI, "1234", 3, "123448", ""},
        {MSI, "1", 0, "1", "31" "13131331" "131"},
        {MSI, "12-", 0, nullptr, ""},
        {PLESSEY, "1", 0, "1", "31311331" "31131313" "331311313"},
        {PLESSEY, "1G", 0, nullptr, ""},
        {POSTNET, "55555", 1, "555555", ""},
        {POSTNET, "11116", 1, "111160", ""},
        {POSTNET, "1-2", 1, nullptr, ""},
    };
    // Each failure is labelled with the type, input and check setting of its row.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(TypeName(c.type)) + " \"" + c.data + "\" check " + std::to_string(c.addCheck));
        Encoded out;
        bool ok = EncodeAny(c.type, c.data, c.addCheck, out);
        // For a refused row, only the return value matters; out is not inspected.
        if (c.data_out == nullptr) {
            EXPECT_FALSE(ok);
            continue;
        }
        // ASSERT ends the whole test here, so a wrongly refused row hides the rows after it.
        ASSERT_TRUE(ok);
        EXPECT_EQ(out.data, c.data_out);
        if (!c.elements.empty()) {
            EXPECT_EQ(out.elements, c.elements);
        }
    }
}

// Both check settings are tried for every type from 0 to kTypeCount - 1. Through EncodeAny an
// EAN/UPC type gets an empty main part and an empty add-on.
TEST(BarcodeEncoders, EmptyDataIsRefusedByEveryType)
{
    for (int type = 0; type < kTypeCount; ++type) {
        Encoded out;
        EXPECT_FALSE(EncodeAny(type, "", 1, out)) << TypeName(type);
        EXPECT_FALSE(EncodeAny(type, "", 0, out)) << TypeName(type);
    }
}

// Code128Values yields the start value followed by the data values, without the check. In CODE128X
// the data must begin with ^6, ^7 or ^8 (start A, B or C). The cases show ^; giving CODE B (100),
// ^= giving 98 with the next character in the other set, and a refusal for ^= in set C or at the
// end of the data.
TEST(BarcodeEncoders, Code128Values)
{
    struct V {
        int type;
        const char* data;
        std::vector<int> values;  // empty = refused
    };
    const V cases[] = {
        {CODE128B, "Wikipedia", {104, 55, 73, 75, 73, 80, 69, 68, 73, 65}},
        {CODE128C, "12345", {105, 1, 23, 45}},
        {CODE128A, "AB^0^1^2^3^@^_", {103, 33, 34, 62, 102, 97, 96, 64, 95}},
        {CODE128A, "^4", {103, 101}},
        {CODE128B, "^4^5", {104, 100, 95}},
        {CODE128A, "a", {}},
        {CODE128B, "^@", {}},
        {CODE128X, "^81234^;AB", {105, 12, 34, 100, 33, 34}},
        {CODE128X, "^812^=A", {}},
        {CODE128X, "^7a^=^@b", {104, 65, 98, 64, 66}},
        {CODE128X, "^7a^=", {}},
        {CODE128X, "^6A^:B", {103, 33, 34}},  // a switch to the current set emits nothing
        {CODE128X, "^8123^:A", {105, 1, 23, 101, 33}},
        {CODE128X, "^9AB", {}},
        {CODE128X, "AB", {}},
    };
    for (const V& c : cases) {
        std::string values;
        bool ok = Code128Values(c.data, c.type, values);
        SCOPED_TRACE(c.data);
        if (c.values.empty()) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok);
        std::vector<int> got;
        // The cast keeps each value non-negative whatever the signedness of char.
        for (char v : values)
            got.push_back(static_cast<unsigned char>(v));
        EXPECT_EQ(got, c.values);
    }
    // The published check of "Wikipedia" is 88: the symbol's last value.
    Encoded out;
    ASSERT_TRUE(EncodeCode128("Wikipedia", CODE128B, 1, out));
    // The last 13 elements are the stop, so the six just before it are the check character.
    EXPECT_EQ(out.elements.substr(out.elements.size() - 13, 6), "421211");  // value 88
    EXPECT_EQ(out.elements.substr(0, 6), "211214");                         // start B
    // Check value appended only for the setting 1.
    Encoded two;
    ASSERT_TRUE(EncodeCode128("Wikipedia", CODE128B, 2, two));
    // Setting 2 omits the check, so the symbol is six elements shorter.
    EXPECT_EQ(two.elements.size() + 6, out.elements.size());
    // Start, 48 values and the check make 50: the most the buffer holds.
    EXPECT_TRUE(EncodeCode128(std::string(48, 'A'), CODE128B, 1, out));
    EXPECT_FALSE(EncodeCode128(std::string(49, 'A'), CODE128B, 1, out));
    EXPECT_TRUE(EncodeCode128(std::string(49, 'A'), CODE128B, 0, out));
}

// Every symbol character of the module-based tables has its fixed module
// count, and no two characters share a pattern.
TEST(BarcodeEncoders, TablesHaveTheirShape)
{
    auto sum = [](const std::string& s) {
        int n = 0;
        for (char c : s)
            n += c - '0';
        return n;
    };
    std::set<std::string> seen;
    // Visits every value 0 to 105. Two Code C digits give value v in the first data character, at
    // elements 6 to 11. "^4" in set B gives 100 and in set A gives 101, "^1" in set A gives 102,
    // and 103 to 105 are the start characters read from elements 0 to 5.
    for (int v = 0; v < 106; ++v) {
        Encoded out;
        std::string p;
        if (v < 100) {
            std::string data{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
            ASSERT_TRUE(EncodeCode128(data, CODE128C, 0, out));
            p = out.elements.substr(6, 6);
        } else if (v <= 102) {
            ASSERT_TRUE(EncodeCode128(v == 102 ? "^1" : "^4", v == 100 ? CODE128B : CODE128A, 0, out));
            p = out.elements.substr(6, 6);
        } else {
            ASSERT_TRUE(EncodeCode128("12", v == 103 ? CODE128A : v == 104 ? CODE128B : CODE128C, 0, out));
            p = out.elements.substr(0, 6);
        }
        EXPECT_EQ(sum(p), 11) << v;
        // Elements 0, 2 and 4 are the bars, whose widths must add up to an even number of modules.
        EXPECT_EQ(((p[0] - '0') + (p[2] - '0') + (p[4] - '0')) % 2, 0) << v << ": bars are an even count of modules";
        EXPECT_TRUE(seen.insert(p).second) << v;
    }
    const char* set39 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    std::set<std::string> seen39;
    for (const char* c = set39; *c; ++c) {
        Encoded out;
        // One character sits after the nine-element start and its one-element gap, hence offset
        // 10.
        ASSERT_TRUE(EncodeCode39(std::string(1, *c), false, 0, out));
        std::string p = out.elements.substr(10, 9);
        int wide = 0;
        for (char e : p)
            wide += e == '3';
        // Each Code 39 character has exactly three wide elements of the nine.
        EXPECT_EQ(wide, 3) << *c;
        EXPECT_TRUE(seen39.insert(p).second) << *c;
    }
    const char* set93 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    std::set<std::string> seen93;
    for (const char* c = set93; *c; ++c) {
        Encoded out;
        ASSERT_TRUE(EncodeCode93(std::string(1, *c), false, 0, out));
        // A Code 93 character follows the six-element start and spans nine modules in six
        // elements.
        std::string p = out.elements.substr(6, 6);
        EXPECT_EQ(sum(p), 9) << *c;
        EXPECT_TRUE(seen93.insert(p).second) << *c;
    }
}

// Each row encodes the text in full-ASCII mode and compares the result with its expanded pair
// encoded plainly; shown must keep the original text, not the expansion.
TEST(BarcodeEncoders, FullAsciiExpansion)
{
    struct F {
        const char* data;
        const char* expanded;  // Code 39 text before the check
    };
    const F cases[] = {
        {"a", "+A"}, {"^@", "%U"}, {"^A", "$A"}, {"^[", "%A"}, {"!", "/A"}, {":", "/Z"}, {";", "%F"}, {"@", "%V"},
        {"[", "%K"}, {"`", "%W"}, {"{", "%P"}, {"~", "%S"}, {"^5", "%T"}, {"^0", "%N"}, {"A-1 .", "A-1 ."},
        {"$", "/D"}, {"/", "/O"},
    };
    for (const F& c : cases) {
        Encoded out, ref;
        ASSERT_TRUE(EncodeCode39(c.data, true, 0, out)) << c.data;
        ASSERT_TRUE(EncodeCode39(c.expanded, false, 0, ref)) << c.expanded;
        EXPECT_EQ(out.elements, ref.elements) << c.data;
        EXPECT_EQ(out.shown, c.data);
    }
    Encoded out;
    // A lone caret, "^9" and a byte above 127 have no expansion and are refused.
    EXPECT_FALSE(EncodeCode39("^", true, 0, out));
    EXPECT_FALSE(EncodeCode39("^9", true, 0, out));
    EXPECT_FALSE(EncodeCode39("\x80", true, 0, out));
    // Code 93 full ASCII: "a" is the shift (+) and A.
    Encoded a;
    // Start, shift, A, stop and the final bar, with no check because the setting is 0.
    ASSERT_TRUE(EncodeCode93("a", true, 0, a));
    EXPECT_EQ(a.elements, std::string("111141") + "122211" + "211113" + "111141" + "1");
    // The characters of the Code 93 set, "$", "%", "/" and "+" among them,
    // are taken directly: the same symbol as Code 93's.
    for (const char* data : {"$", "%", "/", "+", "A$B%C/D+E", "-. 09AZ"}) {
        Encoded full, basic;
        ASSERT_TRUE(EncodeCode93(data, true, 1, full)) << data;
        ASSERT_TRUE(EncodeCode93(data, false, 1, basic)) << data;
        EXPECT_EQ(full.elements, basic.elements) << data;
    }
}

// Code 128 C and I2OF5 show the digits as encoded: with the leading "0" of an
// odd count (and I2OF5's check), one character longer than the data.
TEST(BarcodeEncoders, DigitsAsEncodedAreShown)
{
    // An odd and an even length near the 50-value limit that the Code 128 test shows.
    const std::string d49(49, '7'), d48(48, '7');
    struct S {
        int type;
        std::string data;
        int addCheck;
        std::string dataOut, shown;
    };
    const S cases[] = {
        {CODE128C, "12345", 1, "12345", "012345"},
        {CODE128C, "1234", 1, "1234", "1234"},
        {CODE128C, d49, 1, d49, "0" + d49},
        {I2OF5, "12", 1, "123", "0123"},
        {I2OF5, "123", 1, "1236", "1236"},
        {I2OF5, "12345", 0, "12345", "012345"},
        {I2OF5, d49, 0, d49, "0" + d49},
        // 48 sevens weigh 24 x 7 x 4 = 672: check 8.
        {I2OF5, d48, 1, d48 + "8", "0" + d48 + "8"},
    };
    for (const S& c : cases) {
        SCOPED_TRACE(std::string(TypeName(c.type)) + " " + c.data);
        Encoded out;
        // Called directly, not through EncodeAny, since all these types are linear.
        ASSERT_TRUE(EncodeLinear(c.type, c.data, static_cast<std::uint8_t>(c.addCheck), out));
        EXPECT_EQ(out.data, c.dataOut);
        EXPECT_EQ(out.shown, c.shown);
    }
}

// The Plessey check makes the whole bit string divisible by the generator.
TEST(BarcodeEncoders, PlesseyCheckDividesByTheGenerator)
{
    // Each case must yield two check characters, eight bits, which make the data's bit string an
    // exact multiple of the generator.
    for (const char* data : {"1", "12345", "ABCDEF", "0", "FFFF0000", "9A3C"}) {
        Encoded out;
        ASSERT_TRUE(EncodePlessey(data, 1, out));
        ASSERT_EQ(out.data.size(), std::string(data).size() + 2);
        // Read the bits back from the elements: "31" = 1, "13" = 0.
        std::string body = out.elements.substr(8, out.elements.size() - 8 - 9);
        std::vector<int> bits;
        for (std::size_t i = 0; i + 1 < body.size(); i += 2)
            bits.push_back(body[i] == '3' ? 1 : 0);
        ASSERT_EQ(bits.size(), 4 * out.data.size());
        // The generator's nine coefficients, highest first, used as in long division over GF(2).
        static const int g[9] = {1, 1, 1, 1, 0, 1, 0, 0, 1};
        // XOR runs only across the data bits, so that whatever remains in the last eight positions
        // is the remainder, which must be all zeros.
        std::size_t n = bits.size() - 8;
        for (std::size_t i = 0; i < n; ++i)
            if (bits[i])
                for (int j = 0; j < 9; ++j)
                    bits[i + j] ^= g[j];
        for (std::size_t i = n; i < bits.size(); ++i)
            EXPECT_EQ(bits[i], 0) << data;
    }
}

TEST(BarcodeEncoders, PostnetBits)
{
    Encoded out;
    ASSERT_TRUE(EncodePostnet("55555", 1, out));
    // One frame bit at each end and five bits a digit; the check 5 brings the digit sum 25 to 30.
    EXPECT_EQ(out.bits, "1" "01010" "01010" "01010" "01010" "01010" "01010" "1");
    ASSERT_TRUE(EncodePostnet("0", 0, out));
    EXPECT_EQ(out.bits, "1" "11000" "1");
}

TEST(BarcodeEncoders, UpcEExpansion)
{
    // The last digit picks the layout: 654321 ends in 1, giving 65, then 1, four zeros, then 432,
    // after number system 0.
    EXPECT_EQ(ExpandUpcE("654321", 0), "06510000432");
    // Ending in 3 keeps three digits, adds five zeros, then 45.
    EXPECT_EQ(ExpandUpcE("123453", 0), "01230000045");
    EXPECT_EQ(ExpandUpcE("123454", 0), "01234000005");
    EXPECT_EQ(ExpandUpcE("123456", 1), "11234500006");
    // Data that is not six digits long yields an empty string.
    EXPECT_EQ(ExpandUpcE("12345", 0), "");
}

}  // namespace
