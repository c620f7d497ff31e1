// The message catalog reader: catalogs laid out by hand in both byte orders, damaged ones, and
// the writer's catalogs as Python's gettext reads them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "PythonScript.h"
#include "platform/mocatalog.h"

namespace {

// A catalog laid out as the format's description has it: header, the originals' table, the
// translations' table, then the texts, each ended by a zero byte.
struct Layout {
    // Pairs of original and translation; their order is the order of both tables and of the texts.
    std::vector<std::pair<std::string, std::string>> entries;
    bool bigEndian = false;

    // Lays the catalog out as seven 4-byte header words, then two tables of 8 bytes per entry,
    // then the texts. With 4 entries the originals' table is at 28, the translations' table at 60
    // and the texts at 92.
    std::vector<unsigned char> Bytes() const
    {
        std::vector<unsigned char> out;
        // Writes v low byte first, or high byte first when bigEndian; in the big-endian order the
        // shifts are 24, 16, 8 and then 0.
        auto word = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<unsigned char>(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
        };
        const auto n = static_cast<std::uint32_t>(entries.size());
        // The same first word is written in either byte order, so the reader has to recognize it
        // both ways.
        word(0x950412de);
        word(0);
        word(n);
        word(28);
        word(28 + 8 * n);
        word(0);
        word(28 + 16 * n);
        std::string texts;
        const std::uint32_t start = 28 + 16 * n;
        // The first pass writes the originals and the second the translations. Each entry records
        // the text's length without its zero byte, and an offset equal to start plus the texts
        // already laid down.
        for (int t = 0; t < 2; ++t)
            for (const auto& e : entries) {
                const std::string& s = t == 0 ? e.first : e.second;
                word(static_cast<std::uint32_t>(s.size()));
                word(start + static_cast<std::uint32_t>(texts.size()));
                texts += s;
                texts += '\0';
            }
        out.insert(out.end(), texts.begin(), texts.end());
        return out;
    }
};

// Holds a header entry with an empty original, an entry whose context ends at \x04, and a plural
// entry. Using sizeof - 1 keeps the embedded zero bytes and drops only the literal's own
// terminator.
const Layout kSample{{{"", "Content-Type: text/plain; charset=UTF-8\n"},
                      {"Stock label\x04_Cancel", "취소(_C)"},
                      {"_OK", "확인(_O)"},
                      {std::string("%d file\0%d files", sizeof "%d file\0%d files" - 1), std::string("파일 %d개\0", sizeof "파일 %d개\0" - 1)}}};

// The plural entry is expected back as only the text before its first zero byte, on both sides.
const MoEntries kSampleEntries{{"", "Content-Type: text/plain; charset=UTF-8\n"},
                               {"Stock label\x04_Cancel", "취소(_C)"},
                               {"_OK", "확인(_O)"},
                               {"%d file", "파일 %d개"}};

// Always writes the word low byte first, which matches the little-endian good layout that the
// damage cases change.
void PutWord(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

TEST(MoCatalog, ReadsBothByteOrders)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        Layout layout = kSample;
        layout.bigEndian = big;
        const std::vector<unsigned char> bytes = layout.Bytes();
        MoEntries entries;
        std::string why;
        ASSERT_TRUE(ParseMoCatalog(bytes.data(), bytes.size(), entries, &why)) << why;
        EXPECT_EQ(entries, kSampleEntries);
    }
}

TEST(MoCatalog, RefusesDamagedCatalogs)
{
    const std::vector<unsigned char> good = kSample.Bytes();
    const std::size_t n = kSample.entries.size();
    // With 4 entries that is 60: entry 0's length sits at 60 and its offset at 64.
    const std::size_t firstText = 28 + 8 * n;  // the translations' table, entry 0
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    // The cases break one thing each. Truncating to 27 bytes leaves the header one byte short of
    // 28. The word at 8 is the entry count and the word at 16 the translations' table offset,
    // which is set to leave room for a single 8-byte entry.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"cut inside the header", [](auto& b) { b.resize(27); }},
        {"not a catalog", [](auto& b) { b[0] = 'P'; }},
        {"an unknown revision", [](auto& b) { PutWord(b, 4, 2u << 16); }},
        {"more entries than its tables hold", [](auto& b) { PutWord(b, 8, 0x10000000); }},
        {"a table past the end", [&](auto& b) { PutWord(b, 16, static_cast<std::uint32_t>(b.size() - 8)); }},
        {"a text past the end", [&](auto& b) { PutWord(b, firstText + 4, 0xFFFFFFF0u); }},
        {"a text longer than the file", [&](auto& b) { PutWord(b, firstText, 0xFFFFFFFFu); }},
        {"a text not ended", [&](auto& b) { b.pop_back(); }},
        {"texts that hold more than the file",
         [&](auto& b) {
             // Every entry's texts are the whole text area, over and over.
             for (std::size_t i = 0; i < 2 * n; ++i) {
                 // Each length is the whole text area minus the final zero byte, which stays in
                 // place as the only terminator.
                 PutWord(b, 28 + 8 * i, static_cast<std::uint32_t>(b.size() - 1 - (28 + 16 * n)));
                 PutWord(b, 28 + 8 * i + 4, static_cast<std::uint32_t>(28 + 16 * n));
             }
             // The area is filled with 'x' so that no text ends before the last byte; all 8 texts
             // together then exceed the file's size.
             std::fill(b.begin() + static_cast<std::ptrdiff_t>(28 + 16 * n), b.end() - 1, 'x');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        // Starts non-empty, so an emptied result shows that a refusal also clears what the vector
        // held.
        MoEntries entries{{"left", "over"}};
        std::string why;
        EXPECT_FALSE(ParseMoCatalog(bytes.data(), bytes.size(), entries, &why));
        EXPECT_TRUE(entries.empty());
        EXPECT_FALSE(why.empty());
    }
    // Larger than a catalog can be: refused before anything is read.
    std::vector<unsigned char> huge(kMoCatalogMaxBytes + 1);
    std::copy(good.begin(), good.end(), huge.begin());
    MoEntries entries;
    EXPECT_FALSE(ParseMoCatalog(huge.data(), huge.size(), entries));
}

TEST(MoCatalog, FilesMissingOrDamagedAreRefused)
{
    // The process id keeps the folder apart from those of other runs.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mocatalog-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    MoEntries entries;
    EXPECT_FALSE(ReadMoCatalogFile((dir / "missing.mo").string(), entries));
    // A folder is refused like a missing file.
    EXPECT_FALSE(ReadMoCatalogFile(dir.string(), entries));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // it is read.
    std::ofstream(dir / "text.mo") << "not a catalog at all, but long enough to have a header";
    EXPECT_FALSE(ReadMoCatalogFile((dir / "text.mo").string(), entries));
    const std::vector<unsigned char> good = kSample.Bytes();
    std::ofstream(dir / "good.mo", std::ios::binary).write(reinterpret_cast<const char*>(good.data()),
                                                           static_cast<std::streamsize>(good.size()));
    EXPECT_TRUE(ReadMoCatalogFile((dir / "good.mo").string(), entries));
    EXPECT_EQ(entries, kSampleEntries);
    std::filesystem::remove_all(dir);
}

// What the writer makes, Python's gettext reads as the same translations.
TEST(MoCatalog, WrittenCatalogsReadInPython)
{
    // The header entry names UTF-8, which Python's gettext uses to decode the translations.
    const MoEntries written{{"", "Content-Type: text/plain; charset=UTF-8\n"},
                            {"&Cancel", "취소(&C)"},
                            {"&Yes", "예(&Y)"},
                            {"Cancel", "취소"}};
    const std::vector<unsigned char> bytes = WriteMoCatalog(written);
    MoEntries read;
    ASSERT_TRUE(ParseMoCatalog(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, written);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("written-" + std::to_string(::getpid()) + ".mo");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    // The catalog's path is passed as sys.argv[1]; the script prints one translation per line for
    // the three keys.
    const std::string out = RunPython(
        "import sys, gettext\n"
        "t = gettext.GNUTranslations(open(sys.argv[1], \"rb\"))\n"
        "for k in (\"&Cancel\", \"&Yes\", \"Cancel\"): print(t.gettext(k))\n",
        path.string());
    std::filesystem::remove(path);
    EXPECT_EQ(out, "취소(&C)\n예(&Y)\n취소\n");
}

}  // namespace
