/*
 * Pins down the key table's byte layout, frame bytes, reply check and file handling against
 * reference values built independently of the code under test. LittleEndian and the hand-assembled
 * frames give the expected bytes. The KeyFile fixture gives each file test a fresh temporary
 * folder, and Marked fills a table with -7 so a test can tell a table left alone from one decoded
 * or zeroed.
 */
#include "padrix/model/KeyTable.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;
using namespace padrix;

namespace {

// Values are 64-bit so a test can list negative PLUs; the cast to unsigned keeps the low four
// bytes of two's complement, so -1 becomes FF FF FF FF.
std::vector<std::uint8_t> LittleEndian(const std::vector<std::int64_t>& values)
{
    std::vector<std::uint8_t> bytes;
    for (std::int64_t v : values)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) >> (8 * b)) & 0xFF));
    return bytes;
}

// Reads the whole file, however long, so a test sees any bytes an old file left behind.
std::vector<std::uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class KeyFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named by process id and is emptied before and after each test, so each
        // test starts from an empty folder.
        m_dir = fs::temp_directory_path() / ("padrix_keys_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

// Every key is -7, which neither DefaultKeys nor zero-filling yields, so a mismatch shows whether
// a call changed the table.
KeyTable Marked()
{
    KeyTable table{};
    table.fill(-7);
    return table;
}

}  // namespace

TEST(KeyTable, DefaultKeysAndPositions)
{
    const KeyTable keys = DefaultKeys();
    for (int n = 1; n <= kKeyCount; ++n)
        EXPECT_EQ(keys[static_cast<std::size_t>(n - 1)], n);
    // Page 1 starts after 54 keys: position 1 of page 1 is 1 + 54 = 55, and position 54 of page 1
    // is 108, the last key.
    EXPECT_EQ(KeyNumber(1, 0), 1);
    EXPECT_EQ(KeyNumber(54, 0), 54);
    EXPECT_EQ(KeyNumber(1, 1), 55);
    EXPECT_EQ(KeyNumber(54, 1), 108);
}

TEST(KeyTable, BytesAreLittleEndianValuesKeyOneFirst)
{
    KeyTable table{};
    table[0] = 1;
    // 0x01020304 checks byte order (expected 04 03 02 01), -1 checks sign handling, and key 108
    // checks the far end of the table.
    table[1] = 0x01020304;
    table[2] = -1;
    table[107] = 9999;
    const KeyTableBytes bytes = EncodeKeyTable(table);
    std::vector<std::int64_t> values(kKeyCount, 0);
    values[0] = 1;
    values[1] = 0x01020304;
    values[2] = -1;
    values[107] = 9999;
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), LittleEndian(values));
    EXPECT_EQ(DecodeKeyTable(bytes.data(), bytes.size()), table);
}

TEST(KeyTable, DecodeTakesWholeValuesOnly)
{
    const KeyTableBytes full = EncodeKeyTable(DefaultKeys());
    // Sizes that are not a multiple of 4 drop the partial value: 3 bytes give no key, 103 give 25
    // and 431 give 107.
    const struct {
        std::size_t size;
        int keys;  // keys taken from the bytes; the others are 0
    } cases[] = {{0, 0}, {3, 0}, {4, 1}, {100, 25}, {103, 25}, {431, 107}, {432, 108}};
    for (const auto& c : cases) {
        const KeyTable table = DecodeKeyTable(full.data(), c.size);
        for (int k = 0; k < kKeyCount; ++k)
            EXPECT_EQ(table[static_cast<std::size_t>(k)], k < c.keys ? k + 1 : 0) << c.size << " key " << k + 1;
    }
    // A null pointer yields an all-zero table even with a size given.
    EXPECT_EQ(DecodeKeyTable(nullptr, 432), KeyTable{});
}

// The frames written out from the numbers of the table's place in the scale: 432 bytes at
// 0x163A98, data kind "F", checksum over address to the ":" before it.
TEST(KeyTable, WriteFrameByteForByte)
{
    KeyTable table = DefaultKeys();
    table[53] = 0x7FFFFFFF;
    table[54] = -2;
    // The header is the command and kind letters, the address in big-endian order, a comma, the
    // data length 432 as 0x01B0, then a colon.
    std::vector<std::uint8_t> expected = {'W', 'F', 0x00, 0x16, 0x3A, 0x98, ',', 0x01, 0xB0, ':'};
    std::vector<std::int64_t> values(table.begin(), table.end());
    const std::vector<std::uint8_t> data = LittleEndian(values);
    expected.insert(expected.end(), data.begin(), data.end());
    expected.push_back(':');
    unsigned sum = 0;
    // The checksum is the low byte of the sum from the first address byte to the colon after the
    // data; 10 + 432 + colon + checksum + carriage return make 445.
    for (std::size_t i = 2; i < expected.size(); ++i)
        sum += expected[i];
    expected.push_back(static_cast<std::uint8_t>(sum));
    expected.push_back('\r');
    ASSERT_EQ(expected.size(), 445u);

    // The 0xEE filler shows that only the first 445 bytes are compared; the 4 extra bytes are room
    // for the tag.
    std::vector<std::uint8_t> frame(kKeyTableWriteSize + 4, 0xEE);
    ASSERT_EQ(BuildKeyTableWrite(table, frame.data(), frame.size()), 445);
    EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 445), expected);
    // Without room for the tag behind it the frame is not built.
    std::vector<std::uint8_t> tight(kKeyTableWriteSize, 0);
    EXPECT_EQ(BuildKeyTableWrite(table, tight.data(), tight.size()), -1);
}

TEST(KeyTable, ReadFrameByteForByte)
{
    std::vector<std::uint8_t> expected = {'R', 'F', 0x00, 0x16, 0x3A, 0x98, ',', 0x01, 0xB0, ':'};
    const unsigned sum = 0x00 + 0x16 + 0x3A + 0x98 + ',' + 0x01 + 0xB0 + ':';
    expected.push_back(static_cast<std::uint8_t>(sum));
    expected.push_back('\r');
    std::uint8_t frame[16];
    ASSERT_EQ(BuildKeyTableRead(frame, sizeof frame), 12);
    EXPECT_EQ(std::vector<std::uint8_t>(frame, frame + 12), expected);
    // 12 bytes leave no room for the tag, so the read frame is refused as well.
    EXPECT_EQ(BuildKeyTableRead(frame, 12), -1);
}

TEST(KeyTable, OnlyAWholeTableReplyIsTaken)
{
    const KeyTableBytes bytes = EncodeKeyTable(DefaultKeys());
    std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
    // Bytes from 432 on are 0x55, so 433 and 512 bytes start with a valid table and are still
    // rejected on length alone.
    longer.resize(512, 0x55);
    const struct {
        const void* data;
        int length;
        bool taken;
    } cases[] = {
        {bytes.data(), 432, true}, {bytes.data(), 431, false}, {longer.data(), 433, false},
        {longer.data(), 512, false}, {bytes.data(), 0, false},  {nullptr, 432, false},
    };
    for (const auto& c : cases) {
        KeyTable table = Marked();
        EXPECT_EQ(TakeKeyTableReply(c.data, c.length, table), c.taken) << c.length;
        // A refused reply must leave every key at -7.
        EXPECT_EQ(table, c.taken ? DefaultKeys() : Marked()) << c.length;
    }
}

TEST_F(KeyFile, ReadsWholeValuesAndLeavesTheRestZero)
{
    const KeyTableBytes full = EncodeKeyTable(DefaultKeys());
    const struct {
        std::size_t size;
        int keys;
    } cases[] = {{100, 25}, {432, 108}, {0, 0}, {102, 25}};
    for (const auto& c : cases) {
        WriteBytes(m_dir / "a.key", std::vector<std::uint8_t>(full.begin(), full.begin() + c.size));
        KeyTable table = Marked();
        const KeyFileResult r = ReadKeyFile((m_dir / "a.key").string(), table);
        ASSERT_TRUE(r.ok()) << r.message;
        for (int k = 0; k < kKeyCount; ++k)
            EXPECT_EQ(table[static_cast<std::size_t>(k)], k < c.keys ? k + 1 : 0) << c.size << " key " << k + 1;
    }
    // Bytes past the table are not read.
    std::vector<std::uint8_t> longer(full.begin(), full.end());
    longer.resize(5000, 0xAB);
    WriteBytes(m_dir / "b.key", longer);
    KeyTable table{};
    ASSERT_TRUE(ReadKeyFile((m_dir / "b.key").string(), table).ok());
    EXPECT_EQ(table, DefaultKeys());
}

TEST_F(KeyFile, AFileThatCannotBeReadLeavesTheTableAsItWas)
{
    // A folder with a .key name reads as CannotRead rather than NotFound, while a missing parent
    // folder still counts as NotFound.
    fs::create_directories(m_dir / "folder.key");
    const struct {
        fs::path path;
        KeyFileError error;
    } cases[] = {
        {m_dir / "missing.key", KeyFileError::NotFound},
        {m_dir / "folder.key", KeyFileError::CannotRead},
        {m_dir / "no" / "such.key", KeyFileError::NotFound},
    };
    for (const auto& c : cases) {
        KeyTable table = Marked();
        const KeyFileResult r = ReadKeyFile(c.path.string(), table);
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_NE(r.message.find(c.path.string()), std::string::npos) << r.message;
        EXPECT_EQ(table, Marked()) << c.path;
    }
}

TEST_F(KeyFile, DefaultTableWritesOneToOneHundredEight)
{
    const fs::path path = m_dir / "default.key";
    // 999 bytes is longer than the table: the file must end up exactly 432 bytes, so none of the
    // old content may survive.
    WriteBytes(path, std::vector<std::uint8_t>(999, 0x11));  // replaced, not written over in place
    ASSERT_TRUE(WriteKeyFile(path.string(), DefaultKeys()).ok());
    std::vector<std::int64_t> values;
    for (int n = 1; n <= 108; ++n)
        values.push_back(n);
    EXPECT_EQ(FileBytes(path), LittleEndian(values));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(KeyFile, AFailedWriteSaysWhyAndLeavesTheOldFile)
{
    // Neither a missing parent folder nor a folder in the file's place can be written, and both
    // report CannotCreate.
    fs::create_directories(m_dir / "folder.key");
    const struct {
        fs::path path;
        KeyFileError error;
    } cases[] = {
        {m_dir / "no" / "such.key", KeyFileError::CannotCreate},
        {m_dir / "folder.key", KeyFileError::CannotCreate},
    };
    for (const auto& c : cases) {
        const KeyFileResult r = WriteKeyFile(c.path.string(), DefaultKeys());
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_FALSE(r.message.empty());
        EXPECT_NE(r.message.find(c.path.string()), std::string::npos) << r.message;
    }
    // The failed writes neither remove the folder nor create the missing parent.
    EXPECT_TRUE(fs::is_directory(m_dir / "folder.key"));
    EXPECT_FALSE(fs::exists(m_dir / "no"));
}
