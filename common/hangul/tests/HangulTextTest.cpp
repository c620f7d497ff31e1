/*
 * Checks the scale text conversions against the C library's own CP949 and JOHAB converters instead
 * of the generated table, so an error in the table cannot hide itself. IconvEncoder turns one code
 * point into its two-byte code. Syllables builds the 11172 expected code pairs once, with maps
 * between both sides. ToScale and FromScale run the library on byte vectors. The tests then cover
 * every syllable, every other double-byte code, whole fields, stray bytes, bad arguments and
 * TrimBoth.
 */
#include "common/hangul/HangulText.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The expectation comes from the C library's converters, not from the library's table.
class IconvEncoder {
public:
    // iconv_open takes the target encoding first, so this converts UTF-32LE input into the named
    // encoding. A failed open is recorded as a test failure, and Code then returns 0 for every
    // code point.
    explicit IconvEncoder(const char* encoding) : cd_(iconv_open(encoding, "UTF-32LE"))
    {
        EXPECT_NE(cd_, reinterpret_cast<iconv_t>(-1)) << encoding;
    }
    ~IconvEncoder()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    IconvEncoder(const IconvEncoder&) = delete;
    IconvEncoder& operator=(const IconvEncoder&) = delete;

    // The two-byte code of the code point, high byte first; 0 when it is not two bytes.
    std::uint16_t Code(std::uint32_t codePoint)
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return 0;
        // UTF-32LE puts the lowest byte first: 0xAC00 becomes 00 AC 00 00. The fourth byte is 0
        // because Hangul code points fit in three bytes.
        unsigned char in[4] = {static_cast<unsigned char>(codePoint), static_cast<unsigned char>(codePoint >> 8),
                               static_cast<unsigned char>(codePoint >> 16), 0};
        unsigned char out[8] = {};
        char* inPtr = reinterpret_cast<char*>(in);
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = sizeof in, outLeft = sizeof out;
        // Resets the converter's state before each conversion, so one code point's result does not
        // depend on the code point converted before it.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        // Any result that is not exactly two bytes, such as a single ASCII byte, counts as no
        // code. The 0 it returns makes the first test's non-zero assertions fail.
        if (rc == static_cast<std::size_t>(-1) || sizeof out - outLeft != 2)
            return 0;
        return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
    }

private:
    iconv_t cd_;
};

struct SyllableCodes {
    std::vector<std::uint16_t> pc, scale;
    std::map<std::uint16_t, std::uint16_t> pcToScale, scaleToPc;
};

const SyllableCodes& Syllables()
{
    // A function-local static, built on the first call; every later test reuses the same codes.
    static const SyllableCodes codes = [] {
        SyllableCodes c;
        IconvEncoder cp949("CP949"), johab("JOHAB");
        for (std::uint32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
            c.pc.push_back(cp949.Code(cp));
            c.scale.push_back(johab.Code(cp));
            // The maps are keyed by code, so two syllables sharing one code would leave fewer than
            // 11172 entries, which the first test asserts against.
            c.pcToScale[c.pc.back()] = c.scale.back();
            c.scaleToPc[c.scale.back()] = c.pc.back();
        }
        return c;
    }();
    return codes;
}

Bytes ToScale(const Bytes& src)
{
    // The 0xEE filler differs from every expected result, so output the call never wrote cannot
    // pass as correct.
    Bytes dst(src.size(), 0xEE);
    ToScaleText(reinterpret_cast<char*>(dst.data()), reinterpret_cast<const char*>(src.data()),
                static_cast<int>(src.size()));
    return dst;
}

Bytes FromScale(const Bytes& src)
{
    Bytes dst(src.size(), 0xEE);
    FromScaleText(reinterpret_cast<const char*>(src.data()), reinterpret_cast<char*>(dst.data()),
                  static_cast<int>(src.size()));
    return dst;
}

// High byte first: 0xB0A1 becomes {0xB0, 0xA1}.
Bytes Hi(std::uint16_t code) { return {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)}; }

TEST(HangulText, EverySyllableConvertsBothWaysAsIconvSays)
{
    const SyllableCodes& s = Syllables();
    ASSERT_EQ(s.pc.size(), 11172u);
    ASSERT_EQ(s.pcToScale.size(), 11172u);
    ASSERT_EQ(s.scaleToPc.size(), 11172u);
    for (std::size_t i = 0; i < s.pc.size(); ++i) {
        ASSERT_NE(s.pc[i], 0) << "iconv CP949 of U+" << std::hex << 0xAC00 + i;
        ASSERT_NE(s.scale[i], 0) << "iconv JOHAB of U+" << std::hex << 0xAC00 + i;
        EXPECT_EQ(ToScale(Hi(s.pc[i])), Hi(s.scale[i])) << "U+" << std::hex << 0xAC00 + i;
        EXPECT_EQ(FromScale(Hi(s.scale[i])), Hi(s.pc[i])) << "U+" << std::hex << 0xAC00 + i;
        // The index returned is i because table entry i is syllable U+AC00 + i.
        EXPECT_EQ(hangul::FindPcCode(s.pc[i]), static_cast<int>(i));
        EXPECT_EQ(hangul::FindScaleCode(s.scale[i]), static_cast<int>(i));
    }
}

TEST(HangulText, WholeSyllableRangeInOneField)
{
    const SyllableCodes& s = Syllables();
    Bytes pc, scale;
    for (std::size_t i = 0; i < s.pc.size(); ++i) {
        const Bytes p = Hi(s.pc[i]), j = Hi(s.scale[i]);
        pc.insert(pc.end(), p.begin(), p.end());
        scale.insert(scale.end(), j.begin(), j.end());
    }
    // Each syllable starts at an even offset, so the walk stays aligned across all 22344 bytes of
    // one field.
    EXPECT_EQ(ToScale(pc), scale);
    EXPECT_EQ(FromScale(scale), pc);
}

// Every double-byte code that is no syllable of the source side: "??", or "?" and the second
// byte on its own when that byte is below 0x41.
TEST(HangulText, EveryOtherDoubleByteCodeFollowsTheReplacementRule)
{
    const SyllableCodes& s = Syllables();
    struct Side {
        const char* name;
        const std::map<std::uint16_t, std::uint16_t>& map;
        Bytes (*convert)(const Bytes&);
    } sides[] = {{"to scale", s.pcToScale, ToScale}, {"from scale", s.scaleToPc, FromScale}};
    for (const Side& side : sides) {
        int mismatches = 0;
        for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
            for (unsigned trail = 0; trail <= 0xFF; ++trail) {
                const std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | trail);
                Bytes expected;
                // A trail below 0x41 marks the lead as stray: the lead becomes "?", and the trail,
                // being below 0x80, is then copied on its own.
                if (trail < 0x41)
                    expected = {'?', static_cast<unsigned char>(trail)};
                else if (auto it = side.map.find(code); it != side.map.end())
                    expected = Hi(it->second);
                else
                    expected = {'?', '?'};
                // Only the first five mismatches are reported one by one, but every code is still
                // counted in mismatches.
                if (side.convert(Hi(code)) != expected && ++mismatches <= 5)
                    ADD_FAILURE() << side.name << " code " << std::hex << code;
            }
        }
        EXPECT_EQ(mismatches, 0) << side.name;
    }
}

struct FieldCase {
    const char* what;
    Bytes pc;
    Bytes scale;
};

// Both directions hold for each of these.
TEST(HangulText, FieldCases)
{
    // "mixed text" puts a syllable at an odd offset, right after a single ASCII byte.
    const FieldCase cases[] = {
        {"ga", {0xB0, 0xA1}, {0x88, 0x61}},
        {"ascii, digits and NULs copied", {'A', 'b', '1', 0, 'z', 0, 0}, {'A', 'b', '1', 0, 'z', 0, 0}},
        {"mixed text", {'A', 0xB0, 0xA1, ' ', 0xC7, 0xD1, '1', 0}, {'A', 0x88, 0x61, ' ', 0xD0, 0x65, '1', 0}},
        {"lead byte in the last position is copied", {'A', 0xB0}, {'A', 0xB0}},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(ToScale(c.pc), c.scale) << c.what;
        EXPECT_EQ(FromScale(c.scale), c.pc) << c.what;
    }
}

TEST(HangulText, ThirtyOneByteFieldWithNameEndingAtByte29)
{
    // 15 syllables "가" fill bytes 0..29; byte 30 and whatever the source has there is NUL.
    Bytes pc(31, 0), scale(31, 0);
    for (int i = 0; i < 30; i += 2) {
        pc[i] = 0xB0, pc[i + 1] = 0xA1;
        scale[i] = 0x88, scale[i + 1] = 0x61;
    }
    // The 15 syllables fill bytes 0 to 29 in pairs; byte 30 is the field's last position and holds
    // NUL, which is copied.
    EXPECT_EQ(ToScale(pc), scale);
    EXPECT_EQ(FromScale(scale), pc);
}

TEST(HangulText, ConvertsExactlyLengthBytes)
{
    const char src[8] = {'A', 'B', 0, 'x', 'y', 'z', 'w', 'v'};
    char dst[8];
    std::memset(dst, 0x55, sizeof dst);
    // Bytes after the NUL are walked and copied too: the field is converted whole.
    EXPECT_EQ(ToScaleText(dst, src, 4), 4);
    // Only four bytes are written: 'x' at index 3 is copied, and indices 4 to 7 keep their 0x55.
    EXPECT_EQ(Bytes(dst, dst + 8), (Bytes{'A', 'B', 0, 'x', 0x55, 0x55, 0x55, 0x55}));
}

struct ReplacementCase {
    const char* what;
    Bytes (*convert)(const Bytes&);
    Bytes in;
    Bytes out;
};

TEST(HangulText, NonSyllablesAreReplaced)
{
    // In the stray-byte cases, 0xB0 or 0x88 followed by a byte below 0x41 gives "?" and leaves the
    // next byte to be copied alone.
    const ReplacementCase cases[] = {
        // "※" and the jamo "ㄱ" are no syllables, in either code.
        {"symbol, code page 949", ToScale, {0xA1, 0xD8, 'a'}, {'?', '?', 'a'}},
        {"symbol, Johab", FromScale, {0xD9, 0x68, 'a'}, {'?', '?', 'a'}},
        {"jamo, code page 949", ToScale, {0xA4, 0xA1, 0}, {'?', '?', 0}},
        {"jamo, Johab", FromScale, {0x88, 0x41, 0}, {'?', '?', 0}},
        // A stray high byte before the text's NUL must not swallow it.
        {"stray byte before NUL", ToScale, {0xB0, 0, 'x', 0}, {'?', 0, 'x', 0}},
        {"stray byte before NUL, Johab", FromScale, {0x88, 0, 'x', 0}, {'?', 0, 'x', 0}},
        {"stray byte before a digit", ToScale, {0xB0, '1', 0}, {'?', '1', 0}},
    };
    for (const ReplacementCase& c : cases)
        EXPECT_EQ(c.convert(c.in), c.out) << c.what;
}

TEST(HangulText, EmptyOrBadArgumentsTouchNothing)
{
    char dst[2] = {'x', 'y'};
    // Zero and negative lengths and null pointers all return 0 before the zero-fill, so dst keeps
    // 'x' and 'y'.
    EXPECT_EQ(ToScaleText(dst, "ab", 0), 0);
    EXPECT_EQ(FromScaleText("ab", dst, -3), 0);
    EXPECT_EQ(ToScaleText(nullptr, "ab", 2), 0);
    EXPECT_EQ(FromScaleText(nullptr, dst, 2), 0);
    EXPECT_EQ(dst[0], 'x');
    EXPECT_EQ(dst[1], 'y');
}

TEST(HangulText, TrimBoth)
{
    // Only bytes 0x01 to 0x20 are trimmed, so 0xA0 stays as text at both ends.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"     ", ""},
        {"  a b\t", "a b"},
        {"", ""},
        {"abc", "abc"},
        {"\x01\x1f x \r\n", "x"},
        {" \xb0\xa1 ", "\xb0\xa1"},  // bytes of 0x80 and above are text
        {"\xa0x\xa0", "\xa0x\xa0"},
    };
    for (const auto& c : cases) {
        std::vector<char> buffer(c.in.begin(), c.in.end());
        buffer.push_back('\0');
        TrimBoth(buffer.data());
        EXPECT_EQ(std::string(buffer.data()), c.out) << '"' << c.in << '"';
    }
    // A null argument returns at once; this call only checks that nothing fails.
    TrimBoth(nullptr);
}

}  // namespace
