/*
 * Turns dotted-quad text into 32-bit addresses and reads scale-list values of the form
 * address:port,word. SplitQuad cuts the text at dots into four fields through Gather, which bounds
 * each field by its buffer, and converts each field with atol. ParseIpAddress packs the first
 * field into the lowest byte, while ParseIpAddressHost packs it into the highest. ParseScaleEntry
 * builds on ParseIpAddress, then gathers the port after the colon and a kind word after the comma.
 */
#include "common/IpHelpers.h"

#include <cstdlib>
#include <cstring>

namespace {

// Gathers up to cap - 1 bytes of text starting at p until one of the stop
// bytes or the end; returns where gathering stopped (at the stop byte).
const char* Gather(const char* p, const char* stops, char* out, std::size_t cap)
{
    std::size_t n = 0;
    while (*p != '\0' && std::strchr(stops, *p) == nullptr) {
        // Bytes past cap - 1 are passed over rather than stored, so p still reaches the stop byte
        // and the next field starts in the right place.
        if (n + 1 < cap)
            out[n++] = *p;
        ++p;
    }
    out[n] = '\0';
    return p;
}

void SplitQuad(const char* text, long fields[4])
{
    const char* p = text != nullptr ? text : "";
    for (int i = 0; i < 4; ++i) {
        char buf[24];
        p = Gather(p, ".", buf, sizeof buf);
        // atol skips leading blanks, takes a sign and stops at the first non-digit. An empty
        // field, or one missing because the text ended early, gives 0.
        fields[i] = std::atol(buf);
        if (*p == '.')
            ++p;
    }
}

}  // namespace

extern "C" std::uint32_t ParseIpAddress(const char* text)
{
    long f[4];
    SplitQuad(text, f);
    std::uint32_t r = static_cast<std::uint32_t>(f[3]);
    r = (r * 256u) | static_cast<std::uint32_t>(f[2]);
    r = (r * 256u) | static_cast<std::uint32_t>(f[1]);
    r = (r * 256u) | static_cast<std::uint32_t>(f[0]);
    return r;
}

extern "C" std::uint32_t ParseIpAddressHost(const char* text)
{
    long f[4];
    SplitQuad(text, f);
    std::uint32_t r = static_cast<std::uint32_t>(f[0]);
    r = (r * 256u) | static_cast<std::uint32_t>(f[1]);
    r = (r * 256u) | static_cast<std::uint32_t>(f[2]);
    r = (r * 256u) | static_cast<std::uint32_t>(f[3]);
    return r;
}

extern "C" int ParseScaleEntry(const char* value, std::uint32_t* address, std::uint8_t* kindFlag)
{
    std::uint32_t addr = 0;
    std::uint8_t kind = 1;
    const char* p = value != nullptr ? value : "";

    char addrText[64];
    p = Gather(p, ":", addrText, sizeof addrText);
    addr = ParseIpAddress(addrText);
    if (address != nullptr)
        *address = addr;
    if (kindFlag != nullptr)
        *kindFlag = kind;
    if (addr == 0)
        return 0;

    char portText[64] = "";
    bool hasComma = false;
    if (*p == ':') {
        p = Gather(p + 1, ",", portText, sizeof portText);
        hasComma = *p == ',';
    }
    // With no colon, portText stays empty and the port is 0.
    int port = std::atoi(portText);

    char word[64];
    std::size_t n = 0;
    if (hasComma) {
        for (++p; *p != '\0' && *p != '.'; ++p) {
            // Blanks, control bytes and bytes of 0x80 and above are left out.
            if (static_cast<signed char>(*p) <= 0x20)
                continue;
            if (n + 1 < sizeof word)
                word[n++] = *p;
        }
    }
    word[n] = '\0';
    // Kind is 1 only when the first kept byte is 'C'. "Counter.left" keeps "Counter" and gives 1,
    // while an empty word gives 0.
    kind = word[0] == 'C' ? 1 : 0;
    if (kindFlag != nullptr)
        *kindFlag = kind;
    return port;
}
