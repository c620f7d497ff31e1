// What Pelmora's network and setup dialogs show and store, free of windows: the record of the
// serial-to-LAN module, its baud codes, the ports of the settings file, the texts of the socket
// helpers' results and the list of datagram senders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pelmora/model/CommSettings.h"

namespace pelmora {

// ------------------------------------------------------------------ the module record

inline constexpr std::uint8_t kModuleDhcp = 0x01;
inline constexpr std::uint8_t kModuleClient = 0x02;  // clear: server mode

#pragma pack(push, 1)
// The serial-to-LAN module's settings, in the module's order. Addresses first octet first.
struct ModuleRecord {
    std::uint16_t registeredId = 0;
    std::uint8_t hardware[6] = {};
    std::uint8_t moduleIp[4] = {};
    std::uint8_t gateway[4] = {};
    std::uint8_t subnet[4] = {};
    std::uint16_t modulePort = 0;
    std::uint8_t remoteIp[4] = {};
    std::uint16_t modulePortAgain = 0;
    std::uint16_t controlPort = 0xFFFF;
    std::uint8_t flags = 0;
    std::uint8_t baudCode = 36;
    char location[128] = {};
};
#pragma pack(pop)
static_assert(sizeof(ModuleRecord) == 160);
static_assert(offsetof(ModuleRecord, modulePort) == 20);
static_assert(offsetof(ModuleRecord, flags) == 30);
static_assert(offsetof(ModuleRecord, location) == 32);

// The speeds the module offers, in the order of the dialogs' lists, and their codes.
inline constexpr std::uint32_t kSetupSpeeds[] = {9600, 14400, 19200, 38400, 57600};
inline constexpr int kSetupSpeedCount = 5;
// 0 for a speed the module does not offer.
int BaudCode(std::uint32_t baud);
// 0 for a code that names no speed.
std::uint32_t BaudOfCode(int code);
// Where a speed stands in the lists, or -1.
int SetupSpeedIndex(std::uint32_t baud);

// A network port as typed: 1 to 65535, anything else (0, negative, 65536 and more, no digits)
// is refused.
bool PortTextInRange(const std::string& text);

// The network setup dialog's fields as it shows them.
struct NetworkSetupForm {
    std::string registeredId;
    std::string hardware;  // "%02X.%02X.%02X-%02X.%02X.%02X"
    std::string moduleIp, gateway, subnet, remoteIp;
    std::string modulePort;
    std::string controlPort;  // always "FFFF"
    bool dhcp = false;
    bool client = false;
    int speedIndex = -1;   // into kSetupSpeeds; -1 for a code that names none
    std::string location;  // code page 949
};

// The error that refuses a module port out of range.
inline constexpr int kErrorPortRange = 101;

NetworkSetupForm ShowModuleRecord(const ModuleRecord& record);
// Stores every field into record and returns 0, or returns kErrorPortRange and leaves record
// as it was. Addresses are read as dotted quads, the hardware address as six hexadecimal pairs
// (missing ones 0); a location longer than 127 bytes is cut on a character boundary; a list
// choice that names no speed keeps the record's code.
int StoreModuleRecord(const NetworkSetupForm& form, ModuleRecord& record);

// ------------------------------------------------------------------ the settings file

// The serial setup dialog's choices: port 0 for COM1 (of four), an index into kSetupSpeeds.
// A choice outside its list keeps what the settings hold.
void StoreSerialSetup(CommSettings& settings, int portIndex, int speedIndex);

// The communication setup dialog: the module's local UDP port and its control port.
struct CommSetupForm {
    std::string localPort;
    std::string controlPort;
};
// The dialog always offers the control port 65535, and sets the settings to it.
CommSetupForm ShowCommSetup(CommSettings& settings);
// 0 with both ports stored, or kErrorPortRange with the settings untouched.
int StoreCommSetup(const CommSetupForm& form, CommSettings& settings);
// "%3d.%3d.%3d.%3d" of an address whose first octet is in the highest byte.
std::string LocalAddressText(std::uint32_t address);

// ------------------------------------------------------------------ the error list

// folder + "\Config\Pelmora_err.lst" as a real path.
std::string ErrorListPath(const std::string& folder);
// The list's key of an error number: "ERR%04d".
std::string ErrorKey(int number);

// ------------------------------------------------------------------ the socket helpers

enum SocketResult : int {
    kSocketOk = 0,
    kNeedUdpAddress = 1000,
    kBadUdpPort = 1001,
    kSocketFailed = 1002,
    kSetOptionFailed = 1003,
    kSendToFailed = 1004,
    kConnectFailed = 1005,
    kSendFailed = 1006,
    kBindFailed = 1007,
    kTcpUnreachable = 1009,  // the threaded client: a bad address or a failed connect
    kNeedTcpAddress = 2000,
    kBadTcpPort = 2001,
    kStartupFailed = 9000,
    kStartupVersion = 9001,
};
// The text shown for a result code; "Error Code : %d" for any other.
std::string SocketResultText(int code);

// The senders a datagram came from, as "%d.%d.%d.%d", each once, in the order they came. Only
// the first kMaxSenders are kept: any host on the network may send, and each new address
// would otherwise grow the list for as long as the endpoint runs.
class SenderList {
public:
    static constexpr std::size_t kMaxSenders = 256;
    explicit SenderList(std::size_t capacity = kMaxSenders) : m_capacity(capacity) {}
    // True when the text is new and there was room for it.
    bool Add(const std::string& text);
    bool Contains(const std::string& text) const;
    const std::vector<std::string>& Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }

private:
    std::size_t m_capacity;
    std::vector<std::string> m_texts;
};
// "%d.%d.%d.%d" of an address whose first octet is in the lowest byte.
std::string SenderText(std::uint32_t address);

}  // namespace pelmora
