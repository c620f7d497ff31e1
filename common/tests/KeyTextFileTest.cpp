#include "common/KeyTextFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

CKeyTextFile Parsed(const std::string& text)
{
    CKeyTextFile file;
    file.Parse(text.data(), text.size());
    return file;
}

}  // namespace

TEST(KeyTextFile, LinesAndWhatTheyLeave)
{
    const struct {
        const char* name;
        std::string text;
        std::size_t count;
        Pairs found;  // name asked for, value expected
    } cases[] = {
        {"a later line replaces the value the continuation extended",
         "key1 = Fruit\r\n.Sale\r\nKEY2=Fish\r\nKEY1=Meat\r\n", 2, {{"KEY1", "Meat"}, {"KEY2", "Fish"}}},
        {"a continuation extends the last value, untrimmed", "key1 = Fruit\n. Sale \n", 1,
         {{"KEY1", "Fruit\r\n Sale "}}},
        {"a continuation extends the entry a repeated name set", "A=1\nB=2\na=3\n.x\n", 2,
         {{"A", "3\r\nx"}, {"B", "2"}}},
        {"blanks around name and value", "  Key2  =  Fish\n", 1, {{"KEY2", "Fish"}, {"Key2", ""}}},
        {"comments, lines without = and continuations before any value",
         ".early\n;KEY1=no\nno equals here\n\nKEY3=x=y\n", 1, {{"KEY1", ""}, {"KEY3", "x=y"}}},
        {"a control byte ends the line", "KEY4=ab\tcd\nKEY5\x01=z\n", 1, {{"KEY4", "ab"}, {"KEY5", ""}}},
        {"the last line needs no line feed", "KEY6=end", 1, {{"KEY6", "end"}}},
        {"an empty name is a name", "=v\n", 1, {{"", "v"}}},
        // Trimming takes ASCII blanks only; the bytes of a syllable stay.
        {"Hangul values keep their bytes", "KEY7= \xb0\xa1\xa0 \n", 1, {{"KEY7", "\xb0\xa1\xa0"}}},
        // Upper-casing touches ASCII letters only, never the second byte of a syllable
        // ("\xb0\x61" has a second byte in the range of "a").
        {"second bytes are not upper-cased", "k\xb0\x61y=1\n", 1, {{"K\xb0\x61Y", "1"}, {"K\xb0\x41Y", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CKeyTextFile file = Parsed(c.text);
        EXPECT_EQ(file.Count(), c.count);
        for (const auto& [name, value] : c.found)
            EXPECT_EQ(file.Find(name), value) << name;
    }
}

TEST(KeyTextFile, LongNamesAreCutToTheSlotOnACharacterBoundary)
{
    const struct {
        std::string name;
        std::string stored;
    } cases[] = {
        {std::string(39, 'A'), std::string(39, 'A')},
        {std::string(45, 'A'), std::string(39, 'A')},
        // 38 bytes and a syllable: the syllable would end at byte 40 and stays out whole.
        {std::string(38, 'A') + "\xb0\xa1", std::string(38, 'A')},
        {std::string(37, 'A') + "\xb0\xa1" + "B", std::string(37, 'A') + "\xb0\xa1"},
    };
    for (const auto& c : cases) {
        const CKeyTextFile file = Parsed(c.name + "=v\n");
        EXPECT_EQ(file.Count(), 1u);
        EXPECT_EQ(file.Find(c.stored), "v") << c.name;
    }
    // Two names that agree in their first 39 bytes are one entry.
    const CKeyTextFile file = Parsed(std::string(40, 'B') + "=1\n" + std::string(41, 'B') + "=2\n");
    EXPECT_EQ(file.Count(), 1u);
    EXPECT_EQ(file.Find(std::string(39, 'B')), "2");
}

TEST(KeyTextFile, ALongLineGoesOnAsTheNextLine)
{
    // The piece after the first 4047 bytes is a line of its own.
    const std::string text = "KEY1=" + std::string(4042, 'x') + "KEY2=tail\n";
    const CKeyTextFile file = Parsed(text);
    EXPECT_EQ(file.Find("KEY1"), std::string(4042, 'x'));
    EXPECT_EQ(file.Find("KEY2"), "tail");
}

TEST(KeyTextFile, LoadReadsTheFileAndAMissingOneLeavesTheListEmpty)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("padrix_vkkey_" + std::to_string(::getpid()) + ".cfg");
    {
        std::ofstream out(path, std::ios::binary);
        out << "; captions\r\nKEY1=\xc6\xc4\xc0\xcf\r\nkey9 = Meat\r\n";
    }
    CKeyTextFile file;
    EXPECT_TRUE(file.Load(path.string()));
    EXPECT_EQ(file.Find("KEY1"), "\xc6\xc4\xc0\xcf");
    EXPECT_EQ(file.Find("KEY9"), "Meat");
    std::filesystem::remove(path);
    EXPECT_FALSE(file.Load(path.string()));
    EXPECT_EQ(file.Count(), 0u);
    EXPECT_EQ(file.Find("KEY1"), "");
}

TEST(KeyTextFile, LoadReadsNoMoreThanItsBound)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("keytext_bound_" + std::to_string(::getpid()) + ".lst");
    {
        std::ofstream out(path, std::ios::binary);
        out << "ERR0001=first\n";
        const std::string comment = ";" + std::string(1000, '-') + "\n";
        for (std::size_t n = 14; n < CKeyTextFile::kMaxFileBytes; n += comment.size())
            out << comment;
        out << "ERR0002=beyond the bound\n";
    }
    CKeyTextFile file;
    EXPECT_TRUE(file.Load(path.string()));
    EXPECT_EQ(file.Find("ERR0001"), "first");
    EXPECT_EQ(file.Find("ERR0002"), "");
    std::filesystem::remove(path);

    // A name that leads to an endless source ends with the bound, not with the memory.
    if (std::filesystem::exists("/dev/zero")) {
        EXPECT_TRUE(file.Load("/dev/zero"));
        EXPECT_EQ(file.Count(), 0u);
    }
}
