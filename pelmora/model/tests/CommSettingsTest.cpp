#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pelmora/model/CommSettings.h"
#include "pelmora/model/PluFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmora;
using Bytes = std::vector<std::uint8_t>;

const Bytes kDefaultBytes = {0x01, 0x00, 0x00, 0x00, 0x80, 0x25, 0x00, 0x00,
                             0x34, 0x08, 0xB9, 0x0B, 0xFF, 0xFF, 0x00, 0x00};

class PelmoraCommConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/pelmora-cfgXXXXXX";
        m_dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    Bytes FileBytes()
    {
        Bytes b;
        EXPECT_TRUE(ReadWholeFile((m_dir / "Config" / "Pelmora.cfg").string(), b));
        return b;
    }
    fs::path m_dir;
};

TEST_F(PelmoraCommConfig, FirstStartWritesTheDefaults)
{
    ASSERT_FALSE(fs::exists(m_dir / "Config"));
    EXPECT_EQ(LoadCommConfig(m_dir.string()), CommSettings{});
    EXPECT_EQ(FileBytes(), kDefaultBytes);
}

TEST_F(PelmoraCommConfig, SavedSettingsAreReadBack)
{
    CommSettings s;
    s.portIndex = 2;
    s.baudRate = 38400;
    s.localPort = 4000;
    s.linkKind = 0;
    ASSERT_TRUE(SaveCommConfig(m_dir.string(), s).ok());
    EXPECT_EQ(FileBytes(), (Bytes{0x00, 0x02, 0x00, 0x00, 0x00, 0x96, 0x00, 0x00, 0xA0, 0x0F, 0xB9, 0x0B, 0xFF, 0xFF,
                                  0x00, 0x00}));
    EXPECT_EQ(LoadCommConfig(m_dir.string()), s);
}

TEST(PelmoraCommSettings, BadValuesFallBackToTheDefaults)
{
    struct Case {
        const char* what;
        Bytes bytes;
        CommSettings expected;
    };
    const CommSettings d;
    auto with = [&](auto change) {
        CommSettings s = d;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"defaults", kDefaultBytes, d},
        {"short", {0x00, 0x03, 0x00, 0x00, 0x00, 0x96}, d},
        {"empty", {}, d},
        {"all good",
         {0x00, 0x03, 0x00, 0x00, 0x00, 0xC2, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00},
         with([](CommSettings& s) {
             s.linkKind = 0, s.portIndex = 3, s.baudRate = 115200, s.localPort = 1, s.secondPort = 2, s.controlPort = 3;
         })},
        {"kind 7, COM5, 1234 baud, zero ports",
         {0x07, 0x04, 0x00, 0x00, 0xD2, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         d},
        {"port 255, speed of all ones",
         {0x01, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x08, 0xB9, 0x0B, 0xFF, 0xFF, 0x00, 0x00},
         d},
        {"one bad among good",
         {0x01, 0x01, 0x00, 0x00, 0x00, 0x4B, 0x00, 0x00, 0x34, 0x08, 0xB9, 0x0B, 0xFF, 0xFF, 0x00, 0x00},
         with([](CommSettings& s) { s.portIndex = 1, s.baudRate = 19200; })},
        {"reserved words ignored, longer file",
         {0x01, 0x01, 0xAA, 0xBB, 0x00, 0x96, 0x00, 0x00, 0x34, 0x08, 0xB9, 0x0B, 0xFF, 0xFF, 0xCC, 0xDD, 0xEE},
         with([](CommSettings& s) { s.portIndex = 1, s.baudRate = 38400; })},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeCommSettings(c.bytes.data(), c.bytes.size()), c.expected) << c.what;
}

TEST_F(PelmoraCommConfig, AnExistingFileIsReadNotRewritten)
{
    fs::create_directories(m_dir / "config");  // another case of the same folder
    std::ofstream(m_dir / "config" / "PELMORA.CFG", std::ios::binary) << std::string("\x01\x09", 2);
    EXPECT_EQ(LoadCommConfig(m_dir.string()), CommSettings{});
    EXPECT_EQ(fs::file_size(m_dir / "config" / "PELMORA.CFG"), 2u);
    EXPECT_FALSE(fs::exists(m_dir / "Config"));
}


TEST_F(PelmoraCommConfig, OnlyTheRecordsBytesAreRead)
{
    fs::create_directories(m_dir / "Config");
    const fs::path cfg = m_dir / "Config" / "Pelmora.cfg";
    {
        // A longer file: its first 16 bytes are the record, the rest is never looked at.
        std::ofstream out(cfg, std::ios::binary);
        const Bytes record = {0x01, 0x03, 0x00, 0x00, 0x00, 0xE1, 0x00, 0x00, 0xD2, 0x04, 0xB9, 0x0B, 0xFF, 0xFF, 0x00, 0x00};
        out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
        out << std::string(1 << 20, 'x');
    }
    const CommSettings s = LoadCommConfig(m_dir.string());
    EXPECT_EQ(s.portIndex, 3);
    EXPECT_EQ(s.baudRate, 57600u);
    EXPECT_EQ(s.localPort, 1234);

    // A name that leads to an endless source is read as 16 zero bytes, not to its end.
    if (fs::exists("/dev/zero")) {
        fs::remove(cfg);
        fs::create_symlink("/dev/zero", cfg);
        const CommSettings z = LoadCommConfig(m_dir.string());
        EXPECT_EQ(z.linkKind, 0);
        EXPECT_EQ(z.baudRate, CommSettings{}.baudRate);
        EXPECT_EQ(z.localPort, CommSettings{}.localPort);
    }
}

}  // namespace
