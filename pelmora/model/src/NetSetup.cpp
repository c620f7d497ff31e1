#include "pelmora/model/NetSetup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/IpHelpers.h"
#include "common/TextNumbers.h"
#include "platform/paths.h"

namespace pelmora {

namespace {

struct BaudCodeRow {
    std::uint32_t baud;
    int code;
};
constexpr BaudCodeRow kBaudCodes[] = {{9600, 36}, {14400, 24}, {19200, 18}, {38400, 9}, {57600, 6}};

constexpr int kPortCount = 4;

std::string Format(const char* format, int a, int b, int c, int d)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

std::string Quad(const std::uint8_t octets[4])
{
    return Format("%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
}

// Dotted quad as the dialog reads it: the first octet first.
void StoreQuad(const std::string& text, std::uint8_t octets[4])
{
    const std::uint32_t v = ParseIpAddressHost(text.c_str());
    for (int i = 0; i < 4; ++i)
        octets[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Six pairs of hexadecimal digits, whatever stands between them; missing pairs are 0.
void StoreHardware(const std::string& text, std::uint8_t hardware[6])
{
    std::size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        while (pos < text.size() && HexValue(text[pos]) < 0)
            ++pos;
        int value = 0;
        for (int digits = 0; digits < 2 && pos < text.size() && HexValue(text[pos]) >= 0; ++digits, ++pos)
            value = value * 16 + HexValue(text[pos]);
        hardware[i] = static_cast<std::uint8_t>(value);
    }
}

}  // namespace

int BaudCode(std::uint32_t baud)
{
    for (const BaudCodeRow& row : kBaudCodes)
        if (row.baud == baud)
            return row.code;
    return 0;
}

std::uint32_t BaudOfCode(int code)
{
    for (const BaudCodeRow& row : kBaudCodes)
        if (row.code == code)
            return row.baud;
    return 0;
}

int SetupSpeedIndex(std::uint32_t baud)
{
    for (int i = 0; i < kSetupSpeedCount; ++i)
        if (kSetupSpeeds[i] == baud)
            return i;
    return -1;
}

bool PortTextInRange(const std::string& text)
{
    const std::int32_t port = TextToInt(text);
    return port >= 1 && port <= 65535;
}

NetworkSetupForm ShowModuleRecord(const ModuleRecord& record)
{
    NetworkSetupForm form;
    form.registeredId = std::to_string(record.registeredId);
    const std::uint8_t* h = record.hardware;
    char hardware[32];
    std::snprintf(hardware, sizeof hardware, "%02X.%02X.%02X-%02X.%02X.%02X", h[0], h[1], h[2], h[3], h[4], h[5]);
    form.hardware = hardware;
    form.moduleIp = Quad(record.moduleIp);
    form.gateway = Quad(record.gateway);
    form.subnet = Quad(record.subnet);
    form.remoteIp = Quad(record.remoteIp);
    form.modulePort = std::to_string(record.modulePort);
    form.controlPort = "FFFF";
    form.dhcp = (record.flags & kModuleDhcp) != 0;
    form.client = (record.flags & kModuleClient) != 0;
    form.speedIndex = SetupSpeedIndex(BaudOfCode(record.baudCode));
    form.location.assign(record.location, strnlen(record.location, sizeof record.location));
    return form;
}

int StoreModuleRecord(const NetworkSetupForm& form, ModuleRecord& record)
{
    if (!PortTextInRange(form.modulePort))
        return kErrorPortRange;
    ModuleRecord r = record;
    r.registeredId = static_cast<std::uint16_t>(TextToInt(form.registeredId));
    StoreHardware(form.hardware, r.hardware);
    StoreQuad(form.moduleIp, r.moduleIp);
    StoreQuad(form.gateway, r.gateway);
    StoreQuad(form.subnet, r.subnet);
    StoreQuad(form.remoteIp, r.remoteIp);
    r.modulePort = static_cast<std::uint16_t>(TextToInt(form.modulePort));
    r.modulePortAgain = r.modulePort;
    r.controlPort = 0xFFFF;
    r.flags = static_cast<std::uint8_t>((form.dhcp ? kModuleDhcp : 0) | (form.client ? kModuleClient : 0));
    if (form.speedIndex >= 0 && form.speedIndex < kSetupSpeedCount)
        r.baudCode = static_cast<std::uint8_t>(BaudCode(kSetupSpeeds[form.speedIndex]));
    std::memset(r.location, 0, sizeof r.location);
    const std::string_view location = CutText(form.location, sizeof r.location - 1);
    std::memcpy(r.location, location.data(), location.size());
    record = r;
    return 0;
}

void StoreSerialSetup(CommSettings& settings, int portIndex, int speedIndex)
{
    if (portIndex >= 0 && portIndex < kPortCount)
        settings.portIndex = static_cast<std::uint8_t>(portIndex);
    if (speedIndex >= 0 && speedIndex < kSetupSpeedCount)
        settings.baudRate = kSetupSpeeds[speedIndex];
}

CommSetupForm ShowCommSetup(CommSettings& settings)
{
    settings.controlPort = 0xFFFF;
    return {std::to_string(settings.localPort), std::to_string(settings.controlPort)};
}

int StoreCommSetup(const CommSetupForm& form, CommSettings& settings)
{
    if (!PortTextInRange(form.localPort) || !PortTextInRange(form.controlPort))
        return kErrorPortRange;
    settings.localPort = static_cast<std::uint16_t>(TextToInt(form.localPort));
    settings.controlPort = static_cast<std::uint16_t>(TextToInt(form.controlPort));
    return 0;
}

std::string LocalAddressText(std::uint32_t address)
{
    return Format("%3d.%3d.%3d.%3d", static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
                  static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF));
}

std::string ErrorListPath(const std::string& folder) { return ResolvePath(folder + "\\Config\\Pelmora_err.lst"); }

std::string ErrorKey(int number)
{
    char key[24];
    std::snprintf(key, sizeof key, "ERR%04d", number);
    return key;
}

std::string SocketResultText(int code)
{
    switch (code) {
    case kNeedUdpAddress: return "Please enter a UDP destination IP address";
    case kBadUdpPort: return "Please enter a valid UDP destination port";
    case kSocketFailed: return "Error:  socket() failed.";
    case kSetOptionFailed: return "Error:  setsockopt() failed.";
    case kSendToFailed: return "Error:  sendto() failed.";
    case kConnectFailed: return "Error:  connect() failed.";
    case kSendFailed: return "Error:  send() failed.";
    case kBindFailed: return "Error:  bind() failed.";
    case kNeedTcpAddress: return "Please enter a TCP destination IP address";
    case kBadTcpPort: return "Please enter a valid TCP destination port";
    case kStartupFailed: return "WSAStartup()";
    case kStartupVersion: return "Confirm that the Windows Sockets DLL supports 1.1.";
    default: break;
    }
    char text[40];
    std::snprintf(text, sizeof text, "Error Code : %d", code);
    return text;
}

bool SenderList::Add(const std::string& text)
{
    if (m_texts.size() >= m_capacity || Contains(text))
        return false;
    m_texts.push_back(text);
    return true;
}

bool SenderList::Contains(const std::string& text) const
{
    return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end();
}

std::string SenderText(std::uint32_t address)
{
    return Format("%d.%d.%d.%d", static_cast<int>(address & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                  static_cast<int>((address >> 16) & 0xFF), static_cast<int>(address >> 24));
}

}  // namespace pelmora
