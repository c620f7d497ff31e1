/*
 * Tests reading and writing .plu files, which hold a 48-byte header followed by 160-byte records
 * that are turned into list rows of text and back. Fixtures are built byte by byte at fixed
 * offsets, so the file layout is checked without relying on the library's structs. Each test works
 * in its own temporary folder, made in SetUp and removed in TearDown. The tests check
 * byte-for-byte round trips, sorting and dropping of repeated PLU numbers on write, and replacing
 * a file through links while keeping its mode. They also check the order of disk flushes, and that
 * a failed read or write leaves the held list, the header and the files as they were.
 */
#include "itemora/model/PluFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>

#include "FullRecords.h"
#include "SyncSpy.h"

namespace {

using namespace itemora;
namespace fs = std::filesystem;

// If the file cannot be opened, the stream's buffer gives end of file at once and the result is an
// empty string.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ASSERT_TRUE in a void helper returns only from this helper, not from the calling test.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Only file names are kept, in a set, so comparisons do not depend on the order in which the
// directory lists them.
std::set<std::string> Listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Fixture bytes are laid out here by offset, not through the library's structs.
void Put(std::string& bytes, std::size_t offset, std::size_t width, std::uint32_t value)
{
    // Little-endian: byte i takes bits 8i to 8i+7, and anything above width bytes is dropped. For
    // example, 1234 (0x04D2) at width 4 gives D2 04 00 00.
    for (std::size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

void PutText(std::string& bytes, std::size_t offset, const std::string& text)
{
    // Replacing text.size() bytes with text of the same length overwrites in place without
    // changing the string's size.
    bytes.replace(offset, text.size(), text);
}

// Builds a 48-byte header: bytes 0 and 1 are 0x11 0x01, the record count is at 8, and a
// NUL-terminated text starts at 14. Every other byte is 0xC0 plus its offset, so each one is
// distinct and one written back at the wrong place would show.
std::string FileHeader(std::uint16_t count)
{
    std::string h(48, '\0');
    h[0] = 0x11;
    h[1] = 0x01;
    // Bytes some other program left in the header: a write must carry them over.
    for (std::size_t i : {2, 3, 4, 5, 6, 7, 10, 11, 12, 13})
        h[i] = static_cast<char>(0xC0 + i);
    // The 15-character text and its NUL fill bytes 14 to 29, so the filler starts at 30.
    for (std::size_t i = 30; i < 48; ++i)
        h[i] = static_cast<char>(0xC0 + i);
    // The record count is 16 bits wide, at bytes 8 and 9.
    Put(h, 8, 2, count);
    PutText(h, 14, std::string("VK-1v17 English") + '\0');
    return h;
}

// The twelve fields the list shows, which Record puts at their offsets.
struct RecordFields {
    std::uint32_t pluNo, itemCode;
    std::string name1, name2, name3;
    std::uint32_t price, unitSymbol, origin, department, ingredient, sellByDays, sellByTime;
};

std::string Record(const RecordFields& f)
{
    // Every field not set below stays zero, and byte 0 is 1.
    std::string r(160, '\0');
    r[0] = 1;
    Put(r, 1, 4, f.pluNo);
    Put(r, 6, 4, f.itemCode);
    // Each name field is 31 bytes (10, 41 and 72), so a 30-byte name still ends in a NUL.
    PutText(r, 10, f.name1);
    PutText(r, 41, f.name2);
    PutText(r, 72, f.name3);
    Put(r, 104, 4, f.price);
    Put(r, 114, 1, f.unitSymbol);
    Put(r, 116, 2, f.origin);
    Put(r, 118, 1, f.department);
    Put(r, 125, 2, f.ingredient);
    Put(r, 131, 2, f.sellByDays);
    Put(r, 133, 1, f.sellByTime);
    return r;
}

const std::string kApple = "\xbb\xe7\xb0\xfa";  // "사과", code page 949
// Each syllable is two bytes, so 15 syllables give 30 bytes, the longest name a field holds.
std::string Syllables(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "\xc7\xd1";  // "한"
    return s;
}

// Three records in PLU order, as this program writes them.
std::string Fixture()
{
    // The second record has a full 30-byte name and a price of 5, which shows as 0.05. The third
    // has item code -7, stored as a 32-bit two's complement value.
    return FileHeader(3) +
           Record({1, 1001, kApple, "Fuji", "", 1234, 2, 410, 5, 7, 3, 12}) +
           Record({2, 0, std::string(30, 'A'), "", "\xb0\xa1", 5, 0, 0, 99, 500, 999, 99}) +
           Record({40, static_cast<std::uint32_t>(-7), Syllables(15), "x", "y", 0, 9, 500, 0, 0, 0, 0});
}

class PluFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces XXXXXX in the writable buffer, so pattern then names the created
        // folder.
        std::string pattern = (fs::temp_directory_path() / "itemora_model_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // Owner permissions are given back first, so a file whose mode a test changed cannot stop
        // the removal; errors are ignored through ec.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    // Two decimals for prices and three for weights, so a stored price of 1234 shows as "12.34".
    const DecimalSettings decimals_{2, 3};
};

TEST_F(PluFileTest, ReadThenWriteGivesTheSameBytes)
{
    const std::string fixture = Fixture();
    WriteBytes(dir_ / "in.plu", fixture);

    PluFileHeader header{};
    PluRows rows;
    ASSERT_TRUE(ReadPluFile((dir_ / "in.plu").string(), decimals_, header, rows).ok());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][1], kApple);
    EXPECT_EQ(rows[0][4], "12.34");
    EXPECT_EQ(rows[0][8], "410");
    EXPECT_EQ(rows[1][1], std::string(30, 'A'));
    EXPECT_EQ(rows[1][4], "0.05");
    EXPECT_EQ(rows[2][4], "0.00");
    EXPECT_EQ(rows[2][6], "-7");
    EXPECT_EQ(rows[2][1], Syllables(15));
    // The header is kept byte for byte, including the filler bytes, so the write can carry them
    // over.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&header), 48), fixture.substr(0, 48));

    ASSERT_TRUE(WritePluFile((dir_ / "out.plu").string(), decimals_, header, rows).ok());
    EXPECT_EQ(ReadBytes(dir_ / "out.plu"), fixture);
    // The write leaves no temporary file behind.
    EXPECT_EQ(Listing(dir_), (std::set<std::string>{"in.plu", "out.plu"}));
}

// A file written by another program, or from a scale's records, loses nothing the list does
// not show: every byte of every record comes back.
TEST_F(PluFileTest, EveryByteOfTheRecordsComesBack)
{
    // A fixed seed makes a failure repeat. PLU numbers 1, 8, 15, ... 204 ascend, so sorting on
    // write keeps the record order.
    std::mt19937 random(1234);
    std::string fixture = FileHeader(30);
    for (int i = 0; i < 30; ++i)
        fixture += Bytes(FullRecord(random, 1 + 7 * i, false));
    WriteBytes(dir_ / "in.plu", fixture);

    PluFileHeader header{};
    PluRows rows;
    ASSERT_TRUE(ReadPluFile((dir_ / "in.plu").string(), decimals_, header, rows).ok());
    ASSERT_TRUE(WritePluFile((dir_ / "out.plu").string(), decimals_, header, rows).ok());
    EXPECT_EQ(ReadBytes(dir_ / "out.plu"), fixture);

    // What follows a name's NUL is no part of the name: the field is written zero-filled.
    std::string record = Record({8, 1, "N", "", "", 100, 0, 0, 0, 0, 0, 0});
    const std::string expected = record;
    // Byte 20 lies inside name1 (10 to 40), after "N" and its NUL at 11.
    record[20] = 'z';
    WriteBytes(dir_ / "in.plu", FileHeader(1) + record);
    ASSERT_TRUE(ReadPluFile((dir_ / "in.plu").string(), decimals_, header, rows).ok());
    ASSERT_TRUE(WritePluFile((dir_ / "out.plu").string(), decimals_, header, rows).ok());
    EXPECT_EQ(ReadBytes(dir_ / "out.plu"), FileHeader(1) + expected);
}

TEST_F(PluFileTest, EmptyListWritesAHeaderOnly)
{
    PluFileHeader header{};  // nothing read yet: the carried-over bytes are 0
    PluRows rows;
    ASSERT_TRUE(WritePluFile((dir_ / "empty.plu").string(), decimals_, header, rows).ok());
    std::string expected(48, '\0');
    expected[0] = 0x11;
    expected[1] = 0x01;
    // With a zeroed header, the write fills in the fixed bytes, a count of 0 and the text.
    PutText(expected, 14, "VK-1v17 English");
    EXPECT_EQ(ReadBytes(dir_ / "empty.plu"), expected);

    // readBack starts with two rows, to show that a read replaces the list instead of adding to
    // it.
    PluRows readBack(2);
    ASSERT_TRUE(ReadPluFile((dir_ / "empty.plu").string(), decimals_, header, readBack).ok());
    EXPECT_TRUE(readBack.empty());
}

TEST_F(PluFileTest, WriteSortsTheListAndReplacesTheFile)
{
    const fs::path path = dir_ / "out.plu";
    WriteBytes(path, "an older file");
    // An unusual mode (0640), so the test can check that the replacement keeps it.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Someone else's file with the name we would try first is left alone.
    WriteBytes(dir_ / ".out.plu.0.tmp", "keep");

    PluRows rows(3);
    // The comma operator sets both cells in one statement.
    rows[0][0] = "5", rows[0][1] = "five";
    rows[1][0] = "3", rows[1][1] = "three";
    rows[2][0] = "3", rows[2][1] = "three again";
    PluFileHeader header{};
    ASSERT_TRUE(WritePluFile(path.string(), decimals_, header, rows).ok());
    // The write sorts the caller's rows in place and keeps only the first row of each repeated PLU
    // number.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "three");
    EXPECT_EQ(rows[1][1], "five");
    // Unary plus reads the packed header field as a value.
    EXPECT_EQ(+header.recordCount, 2);

    const std::string bytes = ReadBytes(path);
    // 48 + 2 × 160 = 368 bytes.
    ASSERT_EQ(bytes.size(), 48u + 2 * 160);
    // name1 starts at offset 10 in each record.
    EXPECT_EQ(bytes.substr(48 + 10, 6), std::string("three") + '\0');
    EXPECT_EQ(bytes.substr(48 + 160 + 10, 5), std::string("five") + '\0');
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadBytes(dir_ / ".out.plu.0.tmp"), "keep");
    // The taken temporary name still exists, and no second temporary file is left.
    EXPECT_EQ(Listing(dir_), (std::set<std::string>{"out.plu", ".out.plu.0.tmp"}));
}

// A link stays a link: the file it leads to (through another link, by a relative path) takes
// the new contents and keeps its mode.
TEST_F(PluFileTest, SaveThroughALinkReplacesTheFileItLeadsTo)
{
    fs::create_directory(dir_ / "real");
    const fs::path real = dir_ / "real" / "shop.plu";
    WriteBytes(real, Fixture());
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("real/shop.plu", dir_ / "shop.plu");
    // again.plu leads to shop.plu through an absolute path, and shop.plu leads to the real file
    // through a relative one.
    fs::create_symlink(dir_ / "shop.plu", dir_ / "again.plu");

    PluFileHeader header{};
    PluRows rows;
    ASSERT_TRUE(ReadPluFile((dir_ / "again.plu").string(), decimals_, header, rows).ok());
    ASSERT_EQ(rows.size(), 3u);
    rows[0][1] = "Changed";
    // One record fewer, so the real file must shrink.
    rows.pop_back();
    ASSERT_TRUE(WritePluFile((dir_ / "again.plu").string(), decimals_, header, rows).ok());

    EXPECT_TRUE(fs::is_symlink(dir_ / "again.plu"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "shop.plu"));
    // The real folder holds only the target, so no temporary file was left there.
    EXPECT_EQ(Listing(dir_ / "real"), (std::set<std::string>{"shop.plu"}));
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    PluRows readBack;
    ASSERT_TRUE(ReadPluFile(real.string(), decimals_, header, readBack).ok());
    EXPECT_EQ(readBack, rows);
}

TEST_F(PluFileTest, SaveIsOnDiskBeforeItReplacesTheFile)
{
    // The canonical path is used so the paths the spy reports compare equal to these, even when
    // the temporary folder is reached through a link.
    const fs::path folder = fs::canonical(dir_);
    const fs::path path = folder / "out.plu";
    WriteBytes(path, Fixture());
    PluFileHeader header{};
    PluRows rows;
    ASSERT_TRUE(ReadPluFile(path.string(), decimals_, header, rows).ok());
    // The old file is 48 + 3 × 160 = 528 bytes; the new one will be 368.
    rows.pop_back();
    // What each flush saw: the new file beside the old one, then the folder once it was renamed.
    std::vector<std::string> flushes;
    // The spy is called with the path of each file or folder that is flushed.
    SetSyncSpy([&](const std::string& flushed) {
        const auto size = [](const fs::path& p) { return std::to_string(ReadBytes(p).size()); };
        if (flushed == folder.string())
            flushes.push_back("folder, file " + size(path));
        else if (fs::path(flushed).parent_path() == folder && flushed != path.string())
            flushes.push_back("new file " + size(flushed) + ", file " + size(path));
        else
            flushes.push_back("other " + flushed);
    });
    const PluFileResult result = WritePluFile(path.string(), decimals_, header, rows);
    // The spy is cleared before the asserts, so a failing ASSERT cannot leave it set while it
    // still refers to this test's locals.
    SetSyncSpy(nullptr);
    ASSERT_TRUE(result.ok()) << result.reason;
    // The new file was flushed complete while the target still had its old 528 bytes; the folder
    // was flushed after the rename, when the target held 368.
    EXPECT_EQ(flushes, (std::vector<std::string>{"new file 368, file 528", "folder, file 368"}));
}

// The list and header the editor holds before a failed read or write.
struct Held {
    PluFileHeader header{};
    PluRows rows;
    Held()
    {
        // Header bytes 1 to 48 make any change visible to the memcmp in operator==.
        for (int i = 0; i < 48; ++i)
            reinterpret_cast<unsigned char*>(&header)[i] = static_cast<unsigned char>(i + 1);
        rows.resize(3);
        // The PLU numbers are unsorted and repeated, so a failed write that still sorted the list
        // in place would be caught.
        rows[0][0] = "5", rows[1][0] = "3", rows[2][0] = "3";
        rows[2][1] = kApple;
    }
    bool operator==(const Held& other) const
    {
        return std::memcmp(&header, &other.header, sizeof header) == 0 && rows == other.rows;
    }
};

TEST_F(PluFileTest, BadFilesAreRefusedAndTheListIsKept)
{
    const struct {
        const char* what;
        std::function<fs::path(const fs::path&)> make;
        PluFileError error;
    } cases[] = {
        {"missing file", [](const fs::path& d) { return d / "none.plu"; }, PluFileError::NotFound},
        {"empty file",
         [](const fs::path& d) {
             WriteBytes(d / "empty.plu", "");
             return d / "empty.plu";
         },
         PluFileError::TooShort},
        {"shorter than the header",
         [](const fs::path& d) {
             WriteBytes(d / "short.plu", Fixture().substr(0, 47));
             return d / "short.plu";
         },
         PluFileError::TooShort},
        {"three records and a broken one",
         [](const fs::path& d) {
             // The 100 bytes after three records are not a whole record.
             WriteBytes(d / "tail.plu", Fixture() + std::string(100, 'x'));
             return d / "tail.plu";
         },
         PluFileError::BadLength},
        {"more records than the header can count",
         [](const fs::path& d) {
             WriteBytes(d / "long.plu", Fixture());
             // resize_file pads with zeros to 65536 records, one more than the 16-bit count can
             // hold.
             fs::resize_file(d / "long.plu", 48 + 65536 * 160);
             return d / "long.plu";
         },
         PluFileError::TooLong},
        {"a folder",
         [](const fs::path& d) {
             fs::create_directory(d / "folder.plu");
             return d / "folder.plu";
         },
         PluFileError::CannotOpen},
    };
    for (const auto& c : cases) {
        const fs::path path = c.make(dir_);
        // before is a fixed copy to compare with; only held is passed to the read.
        const Held before;
        Held held;
        const PluFileResult result = ReadPluFile(path.string(), decimals_, held.header, held.rows);
        EXPECT_EQ(result.error, c.error) << c.what;
        // A failure reports the path it was given.
        EXPECT_EQ(result.path, path.string()) << c.what;
        EXPECT_TRUE(held == before) << c.what;
    }
}

TEST_F(PluFileTest, FailedWritesKeepTheListAndTheFile)
{
    const struct {
        const char* what;
        std::function<fs::path(const fs::path&)> make;
        PluFileError error;
    } cases[] = {
        {"missing folder", [](const fs::path& d) { return d / "no such folder" / "x.plu"; },
         PluFileError::CannotCreate},
        {"read-only file",
         [](const fs::path& d) {
             WriteBytes(d / "ro.plu", "old contents");
             // The file is read-only for everyone, so it cannot be opened for writing.
             fs::permissions(d / "ro.plu", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return d / "ro.plu";
         },
         PluFileError::ReadOnly},
        {"a folder in the way",
         [](const fs::path& d) {
             fs::create_directory(d / "taken.plu");
             return d / "taken.plu";
         },
         PluFileError::CannotCreate},
    };
    for (const auto& c : cases) {
        const fs::path path = c.make(dir_);
        // The listing and contents are taken before the write, to show that a failure leaves no
        // temporary file and does not touch the target.
        const std::set<std::string> listing = Listing(dir_);
        const std::string contents = fs::is_regular_file(path) ? ReadBytes(path) : "";
        const Held before;
        Held held;
        const PluFileResult result = WritePluFile(path.string(), decimals_, held.header, held.rows);
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_EQ(result.path, path.string()) << c.what;
        EXPECT_TRUE(held == before) << c.what << ": the list was changed";
        EXPECT_EQ(Listing(dir_), listing) << c.what;
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(ReadBytes(path), contents) << c.what;
        }
    }
    // The write does not create a missing folder.
    EXPECT_FALSE(fs::exists(dir_ / "no such folder"));
}

TEST_F(PluFileTest, MoreRowsThanTheHeaderCanCountAreNotWritten)
{
    // 65536 rows are one more than the 16-bit record count can hold.
    PluRows rows(65536);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i][0] = std::to_string(i + 1);
    PluFileHeader header{};
    const PluFileResult result = WritePluFile((dir_ / "big.plu").string(), decimals_, header, rows);
    EXPECT_EQ(result.error, PluFileError::TooManyRows);
    // count reports how many rows were refused.
    EXPECT_EQ(result.count, 65536u);
    EXPECT_FALSE(fs::exists(dir_ / "big.plu"));
    // A refused write does not drop or merge rows.
    EXPECT_EQ(rows.size(), 65536u);
}

TEST_F(PluFileTest, ParserTakesOnlyHeaderAndWholeRecords)
{
    const std::string fixture = Fixture();
    const struct {
        std::size_t size;
        PluFileError error;
        std::size_t records;
    } cases[] = {
        {0, PluFileError::TooShort, 0},
        {47, PluFileError::TooShort, 0},
        {48, PluFileError::None, 0},
        {48 + 159, PluFileError::BadLength, 0},
        {48 + 160, PluFileError::None, 1},
        {48 + 3 * 160, PluFileError::None, 3},
    };
    for (const auto& c : cases) {
        PluFileHeader header{};
        std::vector<PluRecord> records;
        const PluFileResult result =
            ParsePluFile(reinterpret_cast<const unsigned char*>(fixture.data()), c.size, header, records);
        EXPECT_EQ(result.error, c.error) << c.size;
        // On failure, count carries the byte size it was given; on success it is 0.
        EXPECT_EQ(result.count, result.ok() ? 0u : c.size) << c.size;
        EXPECT_EQ(records.size(), c.records) << c.size;
    }
}

}  // namespace
