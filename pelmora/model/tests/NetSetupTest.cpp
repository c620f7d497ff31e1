#include <gtest/gtest.h>

#include <cstring>

#include "pelmora/model/NetSetup.h"

namespace {

using namespace pelmora;

ModuleRecord SampleRecord()
{
    ModuleRecord r;
    r.registeredId = 7;
    const std::uint8_t hw[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE};
    std::memcpy(r.hardware, hw, 6);
    const std::uint8_t ip[4] = {192, 168, 0, 10}, gw[4] = {192, 168, 0, 1}, mask[4] = {255, 255, 255, 0},
                       remote[4] = {10, 0, 0, 5};
    std::memcpy(r.moduleIp, ip, 4);
    std::memcpy(r.gateway, gw, 4);
    std::memcpy(r.subnet, mask, 4);
    std::memcpy(r.remoteIp, remote, 4);
    r.modulePort = 2100;
    r.modulePortAgain = 2100;
    r.flags = kModuleDhcp | kModuleClient;
    r.baudCode = 18;
    std::strcpy(r.location, "Counter 2");
    return r;
}

TEST(PelmoraNetSetup, BaudCodes)
{
    const struct {
        std::uint32_t baud;
        int code;
        int index;
    } cases[] = {{9600, 36, 0}, {14400, 24, 1}, {19200, 18, 2}, {38400, 9, 3}, {57600, 6, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(BaudCode(c.baud), c.code) << c.baud;
        EXPECT_EQ(BaudOfCode(c.code), c.baud) << c.code;
        EXPECT_EQ(SetupSpeedIndex(c.baud), c.index) << c.baud;
    }
    // Speeds and codes outside the table.
    EXPECT_EQ(BaudCode(115200), 0);
    EXPECT_EQ(BaudCode(0), 0);
    EXPECT_EQ(BaudOfCode(0), 0u);
    EXPECT_EQ(BaudOfCode(12), 0u);
    EXPECT_EQ(SetupSpeedIndex(115200), -1);
}

TEST(PelmoraNetSetup, PortsAreCheckedAtBothEndsOfTheirRange)
{
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"1", true},      {"2100", true},  {"65535", true}, {" 80", true},
        {"0", false},     {"-1", false},   {"65536", false}, {"99999999999", false},
        {"", false},      {"port", false}, {"-65535", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortTextInRange(c.text), c.ok) << '"' << c.text << '"';
}

TEST(PelmoraNetSetup, TheModuleRecordAsTheDialogShowsIt)
{
    const NetworkSetupForm form = ShowModuleRecord(SampleRecord());
    EXPECT_EQ(form.registeredId, "7");
    EXPECT_EQ(form.hardware, "00.1A.2B-3C.4D.FE");
    EXPECT_EQ(form.moduleIp, "192.168.0.10");
    EXPECT_EQ(form.gateway, "192.168.0.1");
    EXPECT_EQ(form.subnet, "255.255.255.0");
    EXPECT_EQ(form.remoteIp, "10.0.0.5");
    EXPECT_EQ(form.modulePort, "2100");
    EXPECT_EQ(form.controlPort, "FFFF");
    EXPECT_TRUE(form.dhcp);
    EXPECT_TRUE(form.client);
    EXPECT_EQ(form.speedIndex, 2);
    EXPECT_EQ(form.location, "Counter 2");

    ModuleRecord r = SampleRecord();
    r.flags = 0;
    r.baudCode = 5;  // names no speed: nothing is chosen
    const NetworkSetupForm server = ShowModuleRecord(r);
    EXPECT_FALSE(server.dhcp);
    EXPECT_FALSE(server.client);
    EXPECT_EQ(server.speedIndex, -1);
}

TEST(PelmoraNetSetup, StoringTheModuleRecord)
{
    NetworkSetupForm form = ShowModuleRecord(SampleRecord());
    form.registeredId = "70000";  // kept in 16 bits
    form.hardware = "a0.b1.c2-d3.e4.f5";
    form.moduleIp = "172.16.5.4";
    form.gateway = "172.16.5.1";
    form.subnet = "255.255.0.0";
    form.remoteIp = "10.1";  // missing octets are 0
    form.modulePort = "65535";
    form.dhcp = false;
    form.client = true;
    form.speedIndex = 4;
    form.location = std::string(200, 'L');
    ModuleRecord r = SampleRecord();
    ASSERT_EQ(StoreModuleRecord(form, r), 0);
    EXPECT_EQ(r.registeredId, 70000 & 0xFFFF);
    EXPECT_EQ(std::vector<std::uint8_t>(r.hardware, r.hardware + 6),
              (std::vector<std::uint8_t>{0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5}));
    EXPECT_EQ(std::vector<std::uint8_t>(r.moduleIp, r.moduleIp + 4), (std::vector<std::uint8_t>{172, 16, 5, 4}));
    EXPECT_EQ(std::vector<std::uint8_t>(r.gateway, r.gateway + 4), (std::vector<std::uint8_t>{172, 16, 5, 1}));
    EXPECT_EQ(std::vector<std::uint8_t>(r.subnet, r.subnet + 4), (std::vector<std::uint8_t>{255, 255, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(r.remoteIp, r.remoteIp + 4), (std::vector<std::uint8_t>{10, 1, 0, 0}));
    EXPECT_EQ(r.modulePort, 65535);
    EXPECT_EQ(r.modulePortAgain, 65535);
    EXPECT_EQ(r.controlPort, 0xFFFF);
    EXPECT_EQ(r.flags, kModuleClient);
    EXPECT_EQ(r.baudCode, 6);
    EXPECT_EQ(std::strlen(r.location), 127u);
    // What is stored shows again as it was typed (the hardware address in upper case).
    const NetworkSetupForm again = ShowModuleRecord(r);
    EXPECT_EQ(again.hardware, "A0.B1.C2-D3.E4.F5");
    EXPECT_EQ(again.moduleIp, "172.16.5.4");
}

TEST(PelmoraNetSetup, AModulePortOutOfRangeIsRefusedAndStoresNothing)
{
    for (const char* port : {"65536", "70000", "0", "-5", ""}) {
        NetworkSetupForm form = ShowModuleRecord(SampleRecord());
        form.modulePort = port;
        form.moduleIp = "1.2.3.4";
        const ModuleRecord before = SampleRecord();
        ModuleRecord r = before;
        EXPECT_EQ(StoreModuleRecord(form, r), kErrorPortRange) << port;
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << port;
    }
}

TEST(PelmoraNetSetup, ALocationIsCutOnACharacterBoundary)
{
    // 126 bytes and a syllable would end at byte 128, past the 127 that fit before the NUL.
    NetworkSetupForm form = ShowModuleRecord(SampleRecord());
    form.location = std::string(126, 'a') + "\xB0\xA1";
    ModuleRecord r;
    ASSERT_EQ(StoreModuleRecord(form, r), 0);
    EXPECT_EQ(std::string(r.location), std::string(126, 'a'));
}

TEST(PelmoraNetSetup, SerialSetupStoringRules)
{
    const struct {
        const char* what;
        int port;
        int speed;
        std::uint8_t portIndex;
        std::uint32_t baud;
    } cases[] = {
        {"COM3 at 14400", 2, 1, 2, 14400},
        {"COM1 at 57600", 0, 4, 0, 57600},
        {"nothing chosen keeps both", -1, -1, 1, 19200},
        {"a port past COM4 is kept out", 4, 0, 1, 9600},
        {"a speed past the list is kept out", 3, 5, 3, 19200},
    };
    for (const auto& c : cases) {
        CommSettings s;
        s.portIndex = 1;
        s.baudRate = 19200;
        StoreSerialSetup(s, c.port, c.speed);
        EXPECT_EQ(s.portIndex, c.portIndex) << c.what;
        EXPECT_EQ(s.baudRate, c.baud) << c.what;
        EXPECT_EQ(s.localPort, CommSettings{}.localPort) << c.what;
    }
}

TEST(PelmoraNetSetup, CommSetupStoringRules)
{
    CommSettings s;
    s.localPort = 4100;
    s.controlPort = 7;
    const CommSetupForm shown = ShowCommSetup(s);
    EXPECT_EQ(shown.localPort, "4100");
    EXPECT_EQ(shown.controlPort, "65535");
    EXPECT_EQ(s.controlPort, 0xFFFF);  // showing the dialog sets it

    const struct {
        const char* local;
        const char* control;
        int result;
        std::uint16_t localPort;
        std::uint16_t controlPort;
    } cases[] = {
        {"2200", "65535", 0, 2200, 0xFFFF},
        {"1", "3000", 0, 1, 3000},
        {"0", "65535", kErrorPortRange, 4100, 0xFFFF},
        {"65536", "65535", kErrorPortRange, 4100, 0xFFFF},
        {"2200", "65536", kErrorPortRange, 4100, 0xFFFF},
        {"2200", "", kErrorPortRange, 4100, 0xFFFF},
    };
    for (const auto& c : cases) {
        CommSettings t = s;
        EXPECT_EQ(StoreCommSetup({c.local, c.control}, t), c.result) << c.local << " " << c.control;
        EXPECT_EQ(t.localPort, c.localPort) << c.local;
        EXPECT_EQ(t.controlPort, c.controlPort) << c.control;
        EXPECT_EQ(t.baudRate, s.baudRate);
    }
}

TEST(PelmoraNetSetup, AddressTexts)
{
    EXPECT_EQ(LocalAddressText(0xC0A8000A), "192.168.  0. 10");
    EXPECT_EQ(LocalAddressText(0x7F000001), "127.  0.  0.  1");
    EXPECT_EQ(LocalAddressText(0), "  0.  0.  0.  0");
    EXPECT_EQ(SenderText(0x0100007F), "127.0.0.1");
    EXPECT_EQ(SenderText(0x0A00A8C0), "192.168.0.10");
}

TEST(PelmoraNetSetup, ErrorKeys)
{
    const struct {
        int number;
        const char* key;
    } cases[] = {{101, "ERR0101"}, {0, "ERR0000"}, {9999, "ERR9999"}, {12345, "ERR12345"}, {-7, "ERR-007"}};
    for (const auto& c : cases)
        EXPECT_EQ(ErrorKey(c.number), c.key);
    EXPECT_EQ(ErrorListPath("/no/such/folder"), "/no/such/folder/Config/Pelmora_err.lst");
}

TEST(PelmoraNetSetup, SocketResultTexts)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {1000, "Please enter a UDP destination IP address"},
        {1001, "Please enter a valid UDP destination port"},
        {1002, "Error:  socket() failed."},
        {1003, "Error:  setsockopt() failed."},
        {1004, "Error:  sendto() failed."},
        {1005, "Error:  connect() failed."},
        {1006, "Error:  send() failed."},
        {1007, "Error:  bind() failed."},
        {2000, "Please enter a TCP destination IP address"},
        {2001, "Please enter a valid TCP destination port"},
        {9000, "WSAStartup()"},
        {9001, "Confirm that the Windows Sockets DLL supports 1.1."},
        {1009, "Error Code : 1009"},
        {0, "Error Code : 0"},
        {-1, "Error Code : -1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SocketResultText(c.code), c.text) << c.code;
}

TEST(PelmoraNetSetup, TheSenderListIsBounded)
{
    SenderList list;
    EXPECT_TRUE(list.Add("10.0.0.1"));
    EXPECT_FALSE(list.Add("10.0.0.1"));  // each sender once
    for (std::uint32_t i = 0; i < 5000; ++i)
        list.Add(SenderText(0x0A000000u + i));
    EXPECT_EQ(list.Texts().size(), SenderList::kMaxSenders);
    EXPECT_EQ(list.Texts().front(), "10.0.0.1");
    EXPECT_FALSE(list.Add("192.168.1.1"));
    EXPECT_FALSE(list.Contains("192.168.1.1"));
    list.Clear();
    EXPECT_TRUE(list.Add("192.168.1.1"));
}

}  // namespace
