#include <gtest/gtest.h>

#include <string>

#include "common/IpHelpers.h"

namespace {

struct IpCase {
    const char* text;
    std::uint32_t low;   // first octet in the lowest byte
    std::uint32_t high;  // first octet in the highest byte
};

TEST(IpHelpers, DottedQuads)
{
    const IpCase cases[] = {
        {"192.168.0.10", 0x0A00A8C0u, 0xC0A8000Au},
        {"10.1", 0x0000010Au, 0x0A010000u},
        {"", 0u, 0u},
        {"1.2.3.300", 0x2C030201u, 0x0102032Cu},  // 300 spills into the next byte
        {" 7.+8.-0.x", 0x00000807u, 0x07080000u},            // C conversion: blanks, signs, junk
        {"255.255.255.255", 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"1.2.3.4.5", 0x04030201u, 0x01020304u},             // a fifth field is ignored
        {"256", 0x00000100u, 0x00000000u},  // spills out of the 32 bits
    };
    for (const IpCase& c : cases) {
        EXPECT_EQ(ParseIpAddress(c.text), c.low) << c.text;
        EXPECT_EQ(ParseIpAddressHost(c.text), c.high) << c.text;
    }
    EXPECT_EQ(ParseIpAddress(nullptr), 0u);
}

TEST(IpHelpers, OverlongFieldsAreCutAtTheirBuffer)
{
    // Only 23 characters of a field count: "00...0" then "7" beyond them is dropped.
    std::string text = std::string(23, '0') + "7.2.3.4";
    EXPECT_EQ(ParseIpAddress(text.c_str()), 0x04030200u);
    text = std::string(22, '0') + "7.2.3.4";
    EXPECT_EQ(ParseIpAddress(text.c_str()), 0x04030207u);
}

struct EntryCase {
    const char* value;
    int port;
    std::uint32_t address;
    std::uint8_t kind;
};

TEST(IpHelpers, ScaleListValues)
{
    const EntryCase cases[] = {
        {"10.0.0.5:8000,Counter.left", 8000, 0x0500000Au, 1},
        {"10.0.0.5:8000", 8000, 0x0500000Au, 0},
        {"10.0.0.5", 0, 0x0500000Au, 0},
        {"0.0.0.0:8000,C", 0, 0u, 1},
        {"10.0.0.5:8000, Cx", 8000, 0x0500000Au, 1},       // blanks are left out of the kind word
        {"10.0.0.5:8000,scale.Counter", 8000, 0x0500000Au, 0},  // kind word ends at "."
        {"10.0.0.5:8000,\t\x01" "C", 8000, 0x0500000Au, 1},    // control bytes too
        {"10.0.0.5:8000,\xB0\xA1" "C", 8000, 0x0500000Au, 1},  // and bytes of 0x80 and above
        {"10.0.0.5:8000,", 8000, 0x0500000Au, 0},           // empty kind word
        {"127.0.0.1:70000,N", 70000, 0x0100007Fu, 0},       // the reader keeps the low 16 bits
        {"10.0.0.5:abc,C", 0, 0x0500000Au, 1},
    };
    for (const EntryCase& c : cases) {
        std::uint32_t address = 0xDEADBEEF;
        std::uint8_t kind = 7;
        EXPECT_EQ(ParseScaleEntry(c.value, &address, &kind), c.port) << c.value;
        EXPECT_EQ(address, c.address) << c.value;
        EXPECT_EQ(kind, c.kind) << c.value;
    }
}

TEST(IpHelpers, OverlongListValueIsBounded)
{
    std::string value = "10.0.0.5:" + std::string(200, '9') + "," + std::string(200, 'C');
    std::uint32_t address = 0;
    std::uint8_t kind = 0;
    ParseScaleEntry(value.c_str(), &address, &kind);
    EXPECT_EQ(address, 0x0500000Au);
    EXPECT_EQ(kind, 1);
}

}  // namespace
