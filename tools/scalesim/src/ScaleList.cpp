// Reads the scale list file the way the host does, for the scales this machine plays.
#include "scalesim/ScaleSim.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace scalesim {

namespace {

constexpr std::size_t MAX_LIST_FILE = 1 << 20;
constexpr std::size_t MAX_VALUE = 127;
constexpr std::size_t MAX_ADDRESS_FIELD = 23;
constexpr std::size_t MAX_LIST_FIELD = 63;
constexpr std::uint32_t LOOPBACK = 0x0100007F;  // 127.0.0.1, first octet in the lowest byte

std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Dotted quad, first octet in the lowest byte; a field above 255 spills into the next byte.
std::uint32_t ParseAddress(const std::string& text)
{
    std::uint32_t f[4] = {0, 0, 0, 0};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = text.find('.', pos);
        const std::string field = text.substr(pos, std::min(MAX_ADDRESS_FIELD, (dot == std::string::npos ? text.size() : dot) - pos));
        f[i] = static_cast<std::uint32_t>(std::atoi(field.c_str()));
        if (dot == std::string::npos)
            break;
        pos = dot + 1;
    }
    return ((f[3] * 256 | f[2]) * 256 | f[1]) * 256 | f[0];
}

}  // namespace

std::vector<std::uint16_t> LocalScalePorts(const std::string& listPath)
{
    std::ifstream in(listPath, std::ios::binary);
    if (!in)
        return {};
    std::string text(MAX_LIST_FILE, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));

    // The first value of each key in [IPLIST], names matched without regard to case.
    std::vector<std::string> values(200);
    std::vector<bool> seen(200, false);
    bool inList = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (!line.empty() && line[0] == '[') {
            const std::size_t close = line.find(']');
            inList = close != std::string::npos && SameName(Trim(line.substr(1, close - 1)), "IPLIST");
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inList || eq == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, eq));
        for (int i = 0; i < 200; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "IP%03d", i);
            if (!seen[static_cast<std::size_t>(i)] && SameName(key, name)) {
                seen[static_cast<std::size_t>(i)] = true;
                values[static_cast<std::size_t>(i)] = Trim(line.substr(eq + 1)).substr(0, MAX_VALUE);
            }
        }
    }

    std::vector<std::uint16_t> ports;
    for (const std::string& v : values) {
        const std::size_t colon = v.find(':');
        if (colon == std::string::npos)
            continue;
        if (ParseAddress(v.substr(0, std::min(colon, MAX_LIST_FIELD))) != LOOPBACK)
            continue;
        const std::size_t comma = v.find(',', colon + 1);
        const std::string portText =
            v.substr(colon + 1, std::min(MAX_LIST_FIELD, (comma == std::string::npos ? v.size() : comma) - colon - 1));
        const auto port = static_cast<std::uint16_t>(std::atoi(portText.c_str()));
        if (port != 0)
            ports.push_back(port);
    }
    return ports;
}

}  // namespace scalesim
