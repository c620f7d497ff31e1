/*
 * Turns the IPLIST section of a profile file into scale entries. ReadScaleListFile reads each of
 * the keys IP000, IP001 and so on. MakeScaleEntry keeps a value only when ParseScaleEntry finds a
 * nonzero address, the port lies in 1..65535 and every dotted field fits a byte.
 */
#include "common/ScaleList.h"

#include <cstdio>
#include <cstring>

#include "common/IpHelpers.h"
#include "platform/profile.h"

namespace {

// Every field of the dotted quad before the ":" fits its byte.
bool OctetsFit(const char* value)
{
    long field = 0;
    for (const char* p = value; *p != '\0' && *p != ':'; ++p) {
        if (*p == '.') {
            field = 0;
        } else if (*p >= '0' && *p <= '9') {
            field = field * 10 + (*p - '0');
            if (field > 255)
                return false;
        }
    }
    return true;
}

}  // namespace

bool MakeScaleEntry(const char* value, ScaleEntry& entry)
{
    std::uint32_t address = 0;
    std::uint8_t kind = 0;
    const int port = ParseScaleEntry(value, &address, &kind);
    if (address == 0 || port <= 0 || port > 0xFFFF || !OctetsFit(value))
        return false;
    std::memset(&entry, 0, sizeof entry);
    entry.address = address;
    entry.port = static_cast<std::uint16_t>(port);
    entry.kindFlag = kind;
    entry.state = SCALE_CLOSED;
    std::snprintf(entry.addressText, sizeof entry.addressText, "%u.%u.%u.%u", address & 0xFF,
                  (address >> 8) & 0xFF, (address >> 16) & 0xFF, (address >> 24) & 0xFF);
    return true;
}

std::vector<ScaleEntry> ReadScaleListFile(const std::string& path)
{
    std::vector<ScaleEntry> list;
    for (int i = 0; i < SCALE_LIST_KEYS; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "IP%03d", i);
        char value[128];
        // A missing key yields an empty value, which MakeScaleEntry rejects, so gaps in the
        // numbering are skipped.
        GetPrivateProfileString("IPLIST", key, "", value, sizeof value, path.c_str());
        ScaleEntry entry;
        if (MakeScaleEntry(value, entry))
            list.push_back(entry);
    }
    return list;
}
