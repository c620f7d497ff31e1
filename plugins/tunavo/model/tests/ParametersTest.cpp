#include "tunavo/model/Parameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

#include "platform/profile.h"

namespace {

using namespace tunavo;
namespace fs = std::filesystem;

class ParameterFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("tunavo_model_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "config");
        m_ini = (m_dir / "config" / "Morvane.ini").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void Write(const std::string& text) const
    {
        std::ofstream out(m_ini, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string Read() const
    {
        std::ifstream in(m_ini, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
    std::string m_ini;
};

// "EUC-KR" bytes of a few Hangul words, written out so that no converter is involved.
const std::string kShopKo = "\xB9\xE8\xBF\xEC\xB8\xAE \xC1\xA4\xC0\xA1";  // 배우리 정육
const std::string kJanKo = "\xC0\xCF\xBF\xF9";                             // 일월

TEST_F(ParameterFiles, MissingSectionOrFileGivesTheDefaults)
{
    const ParameterSettings defaults = DefaultParameterSettings();
    EXPECT_EQ(defaults.months[0], "Jan");
    EXPECT_EQ(defaults.months[11], "Dec");
    EXPECT_EQ(defaults.weekdays[0], "Sun");
    EXPECT_EQ(defaults.weekdays[3], "Wen");
    EXPECT_EQ(defaults.weekdays[6], "Sat");
    for (const std::string& s : defaults.symbols)
        EXPECT_EQ(s, "");
    EXPECT_EQ(defaults.head1 + defaults.head2 + defaults.shop1 + defaults.shop2, "");

    EXPECT_EQ(LoadParameterSettings(m_ini), defaults);  // no file
    Write("[TIME]\nTIME_RETRY=300\n");
    EXPECT_EQ(LoadParameterSettings(m_ini), defaults);  // no section
}

TEST_F(ParameterFiles, ReadsEveryKeyAsBytes)
{
    Write("[parameter]\njan=" + kJanKo + "\nWen=Mitt\nSymbol10=pcs\nSymbol1=EA\nHead 2=h2\nShop 1=" + kShopKo +
          "\nShop 2=" + std::string(300, 'x') + "\n");
    const ParameterSettings s = LoadParameterSettings(m_ini);
    EXPECT_EQ(s.months[0], kJanKo);
    EXPECT_EQ(s.months[1], "Feb");
    EXPECT_EQ(s.weekdays[3], "Mitt");
    EXPECT_EQ(s.symbols[0], "EA");
    EXPECT_EQ(s.symbols[9], "pcs");
    EXPECT_EQ(s.symbols[1], "");
    EXPECT_EQ(s.head1, "");
    EXPECT_EQ(s.head2, "h2");
    EXPECT_EQ(s.shop1, kShopKo);
    // Read through a 256-byte buffer.
    EXPECT_EQ(s.shop2, std::string(255, 'x'));
}

TEST_F(ParameterFiles, SaveWritesTheThirtyThreeKeysInOrderAndReadsBack)
{
    Write("[TIME]\nTIME_RETRY=300\n[Parameter]\nJan=old\n");
    ParameterSettings s = DefaultParameterSettings();
    s.months[0] = kJanKo;
    s.symbols[4] = "kg";
    s.head1 = "Head";
    s.shop1 = kShopKo;
    ASSERT_TRUE(SaveParameterSettings(s, m_ini));
    EXPECT_EQ(LoadParameterSettings(m_ini), s);

    const std::string text = Read();
    EXPECT_NE(text.find("[TIME]\nTIME_RETRY=300\n"), std::string::npos);  // other lines kept
    std::vector<std::string> keys;
    const std::size_t section = text.find("[Parameter]");
    ASSERT_NE(section, std::string::npos);
    std::size_t line = text.find('\n', section) + 1;
    while (line < text.size() && text[line] != '[') {
        const std::size_t end = text.find('\n', line);
        const std::string entry = text.substr(line, end - line);
        if (!entry.empty())
            keys.push_back(entry.substr(0, entry.find('=')));
        line = end + 1;
    }
    std::vector<std::string> expected;
    for (const char* k : kMonthKeys)
        expected.push_back(k);
    for (const char* k : kWeekdayKeys)
        expected.push_back(k);
    for (int i = 1; i <= 10; ++i)
        expected.push_back("Symbol" + std::to_string(i));
    for (const char* k : {"Head 1", "Head 2", "Shop 1", "Shop 2"})
        expected.push_back(k);
    EXPECT_EQ(keys, expected);
}

TEST_F(ParameterFiles, SaveThatCannotWriteSaysSo)
{
    fs::remove_all(m_dir / "config");
    fs::create_directories(m_ini);  // a folder where the file should be
    EXPECT_FALSE(SaveParameterSettings(DefaultParameterSettings(), m_ini));
}

TEST_F(ParameterFiles, RetryTick)
{
    const struct {
        const char* text;
        int tick;
    } cases[] = {
        {"", 0}, {"[TIME]\nTIME_RETRY=\n", 0}, {"[TIME]\nTIME_RETRY=  250  \n", 250}, {"[time]\ntime_retry=40\n", 40},
    };
    for (const auto& c : cases) {
        Write(c.text);
        EXPECT_EQ(ReadRetryTick(m_ini), c.tick) << c.text;
    }
}

// The image laid out by hand from the offsets: field by field, each text zero-filled.
TEST(ParameterImage, FieldsLieAtTheirOffsets)
{
    ParameterSettings s = DefaultParameterSettings();
    for (int i = 0; i < kSymbolCount; ++i)
        s.symbols[static_cast<std::size_t>(i)] = "S" + std::to_string(i);
    s.head1 = "H1";
    s.head2 = "H2";
    s.shop1 = kShopKo;
    s.shop2 = std::string(30, 'B');       // fills its field: no NUL
    s.months[11] = std::string(20, 'D');  // cut to 15
    s.weekdays[6] = "Saturday-long-x";    // exactly 15: bytes 500 to 514
    const ParameterImage image = BuildParameterImage(s);
    ASSERT_EQ(image.size(), 515u);

    std::string expected(515, '\0');
    const auto put = [&](std::size_t offset, const std::string& text) { expected.replace(offset, text.size(), text); };
    for (std::size_t i = 0; i < 10; ++i)
        put(i * 10, "S" + std::to_string(i));
    put(100, "H1");
    put(130, "H2");
    put(160, kShopKo);  // the bytes as they are: no code conversion
    put(190, std::string(30, 'B'));
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov"};
    for (std::size_t i = 0; i < 11; ++i)
        put(230 + i * 15, months[i]);
    put(230 + 11 * 15, std::string(15, 'D'));
    const char* days[] = {"Sun", "Mon", "Tue", "Wen", "Thu", "Fri"};
    for (std::size_t i = 0; i < 6; ++i)
        put(410 + i * 15, days[i]);
    put(500, "Saturday-long-x");
    EXPECT_EQ(std::string(image.begin(), image.end()), expected);
    EXPECT_EQ(std::string(image.begin() + 220, image.begin() + 230), std::string(10, '\0'));
    EXPECT_EQ(std::string(image.begin() + 512, image.end()), "g-x");
}

std::uint8_t Sum(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to)
{
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin() + static_cast<long>(from),
                                                     bytes.begin() + static_cast<long>(to), 0u));
}

TEST(ParameterBlocks, WriteAndReadFramesByteForByte)
{
    struct Case {
        int block;
        std::uint8_t address[4];
        int length;
        std::size_t offset;
        int progress;
        std::size_t frameLength;
    };
    const Case cases[] = {
        {BLOCK_HEADS, {0x00, 0x16, 0x3F, 0x62}, 60, 100, 20, 73},
        {BLOCK_SHOPS, {0x00, 0x16, 0x3F, 0x9E}, 60, 160, 40, 73},
        {BLOCK_SYMBOLS, {0x00, 0x16, 0x3E, 0xFE}, 100, 0, 60, 113},
        {BLOCK_MONTHS, {0x00, 0x16, 0x3F, 0xE4}, 180, 230, 80, 193},
        {BLOCK_WEEKDAYS, {0x00, 0x16, 0x40, 0x98}, 105, 410, 90, 118},
    };
    ParameterImage image;
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(kBlocks[c.block].progress, c.progress);
        // Each block is the image's bytes at the scale's address 0x163EFE + offset.
        EXPECT_EQ(kBlocks[c.block].address, 0x163EFEu + c.offset);

        std::vector<std::uint8_t> write = {'W', 'F', c.address[0], c.address[1], c.address[2], c.address[3], ',',
                                           0, static_cast<std::uint8_t>(c.length), ':'};
        write.insert(write.end(), image.begin() + static_cast<long>(c.offset),
                     image.begin() + static_cast<long>(c.offset) + c.length);
        write.push_back(':');
        write.push_back(Sum(write, 2, write.size()));
        write.push_back('\r');
        ASSERT_EQ(write.size(), c.frameLength);
        const std::vector<std::uint8_t> frame = BlockWriteFrame(image, c.block);
        ASSERT_EQ(FrameLength(frame), static_cast<int>(c.frameLength));
        EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + FrameLength(frame)), write);

        std::vector<std::uint8_t> read = {'R', 'F', c.address[0], c.address[1], c.address[2], c.address[3], ',',
                                          0, static_cast<std::uint8_t>(c.length), ':'};
        read.push_back(Sum(read, 2, read.size()));
        read.push_back('\r');
        const std::vector<std::uint8_t> request = BlockReadFrame(c.block);
        ASSERT_EQ(FrameLength(request), 12);
        EXPECT_EQ(std::vector<std::uint8_t>(request.begin(), request.begin() + 12), read);
    }
    EXPECT_TRUE(BlockWriteFrame(image, -1).empty());
    EXPECT_TRUE(BlockReadFrame(kBlockCount).empty());
}

TEST(ParameterBlocks, LowestSetBitTravelsFirst)
{
    const struct {
        unsigned mask;
        int block;
    } cases[] = {{0, -1}, {31, BLOCK_HEADS}, {0x1E, BLOCK_SHOPS}, {0x14, BLOCK_SYMBOLS}, {0x10, BLOCK_WEEKDAYS},
                 {0x20, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(LowestBlock(c.mask), c.block) << c.mask;
}

TEST(ParameterBlocks, TakeBlockFillsItsFieldsAndRefusesOtherLengths)
{
    ParameterSettings s = DefaultParameterSettings();
    ParameterSettings written = s;
    written.head1 = std::string(30, 'h');  // no NUL in the field
    written.head2 = "two";
    written.shop1 = kShopKo;
    written.shop2 = "";
    for (int i = 0; i < kSymbolCount; ++i)
        written.symbols[static_cast<std::size_t>(i)] = std::string(static_cast<std::size_t>(i), 'a' + i);
    written.months[4] = kJanKo;
    written.weekdays[6] = std::string(15, 'w');
    const ParameterImage image = BuildParameterImage(written);
    for (int b = 0; b < kBlockCount; ++b) {
        const ParameterBlock& block = kBlocks[b];
        ParameterSettings unchanged = s;
        EXPECT_FALSE(TakeBlock(unchanged, b, image.data() + block.offset, block.length - 1));
        EXPECT_FALSE(TakeBlock(unchanged, b, image.data() + block.offset, block.length + 1));
        EXPECT_FALSE(TakeBlock(unchanged, b, nullptr, block.length));
        EXPECT_EQ(unchanged, s) << b;
        EXPECT_TRUE(TakeBlock(s, b, image.data() + block.offset, block.length));
    }
    EXPECT_FALSE(TakeBlock(s, kBlockCount, image.data(), 60));
    EXPECT_EQ(s, written);
}

}  // namespace
