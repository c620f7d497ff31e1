#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pelmora/model/PluFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmora;

class PelmoraFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/pelmora-filesXXXXXX";
        m_dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::vector<std::uint8_t> Bytes(const fs::path& p)
    {
        std::vector<std::uint8_t> b;
        EXPECT_TRUE(ReadWholeFile(p.string(), b)) << p;
        return b;
    }
    fs::path m_dir;
};

TEST_F(PelmoraFiles, SaveReplacesAndLoadReadsBack)
{
    const FieldTable t = GetPluFieldTable();
    const std::vector<PluRow> rows = {{true, {"1", "ONE", "", "100", "1", "11", "1", "2", "3"}},
                                      {false, {"2", "TWO", "", "200", "2", "22", "1", "2", "300"}}};
    PluFileContents c;
    EXPECT_FALSE(LoadPluFile(m_dir.string(), t, c));  // no file yet: nothing
    EXPECT_TRUE(c.rows.empty());

    ASSERT_TRUE(SavePluFile(m_dir.string(), rows, t).ok());
    ASSERT_TRUE(SavePluFile(m_dir.string(), rows, t).ok());
    EXPECT_EQ(fs::file_size(m_dir / "Pelmora.txt"), 2 * 76u);  // twice in a row: not twice the bytes
    ASSERT_TRUE(LoadPluFile(m_dir.string(), t, c));
    ASSERT_EQ(c.rows.size(), 2u);
    EXPECT_EQ(c.rows[1], rows[1].cells);
    EXPECT_EQ(c.itemCodes, (std::vector<int>{11, 22}));
    EXPECT_EQ(c.groupIds, (std::vector<int>{2, 3, 2, 300}));
    // Nothing but the file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(PelmoraFiles, FolderIsMatchedWithoutCase)
{
    const FieldTable t = GetPluFieldTable();
    std::ofstream(m_dir / "PELMORA.TXT", std::ios::binary) << std::string("\x07\x00", 2);
    PluFileContents c;
    ASSERT_TRUE(LoadPluFile(m_dir.string(), t, c));
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0][0], "7");
}

TEST_F(PelmoraFiles, UploadLogGrowsByOneRecordAPlu)
{
    const FieldTable t = GetPluFieldTable2();
    std::uint8_t record[kScaleRecordSize] = {0x00, 0x05};
    const UploadedPlu plu = DecodeUploadedPlu(record, sizeof record, t);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(AppendUploadedPlu(m_dir.string(), plu, t).ok());
        EXPECT_EQ(fs::file_size(m_dir / "Pelmora_up.txt"), 76u * static_cast<unsigned>(i));
    }
    const std::vector<std::uint8_t> b = Bytes(m_dir / "Pelmora_up.txt");
    EXPECT_EQ(b[2 * 76 + 2], 5);
}

TEST_F(PelmoraFiles, AnAppendGoesAfterWhatIsThereAndAFifoIsNotWaitedOn)
{
    const std::string path = (m_dir / "log").string();
    const std::string old("\x01\x02\x03", 3);
    std::ofstream(path, std::ios::binary) << old;
    ASSERT_TRUE(AppendToFile(path, "\xA5\x00", 2).ok());
    EXPECT_EQ(Bytes(path), (std::vector<std::uint8_t>{1, 2, 3, 0xA5, 0x00}));

    // Nothing reads the FIFO: an open that waited for a reader would hang here.
    const std::string fifo = (m_dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(AppendToFile(fifo, "x", 1).ok());
}

TEST_F(PelmoraFiles, AFailedWriteIsReported)
{
    const FieldTable t = GetPluFieldTable();
    const std::string missing = (m_dir / "gone").string();
    EXPECT_FALSE(SavePluFile(missing, {{true, {"1"}}}, t).ok());
    EXPECT_FALSE(AppendUploadedPlu(missing, UploadedPlu{}, GetPluFieldTable2()).ok());
    EXPECT_FALSE(fs::exists(missing));

    // A folder in the way of either file.
    fs::create_directory(m_dir / "Pelmora.txt");
    fs::create_directory(m_dir / "Pelmora_up.txt");
    fs::create_directory(m_dir / "Pelmora_up.txt" / "kept");
    EXPECT_FALSE(SavePluFile(m_dir.string(), {{true, {"1"}}}, t).ok());
    // A log that cannot be read is never started anew over the old one.
    EXPECT_FALSE(AppendUploadedPlu(m_dir.string(), UploadedPlu{}, GetPluFieldTable2()).ok());
    EXPECT_TRUE(fs::exists(m_dir / "Pelmora_up.txt" / "kept"));
}

}  // namespace
