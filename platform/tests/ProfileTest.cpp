/*
 * Checks the profile functions on files written into a fresh temporary folder.
 * GetPrivateProfileString and GetPrivateProfileInt must read hand-edited files the way the tests
 * expect. WritePrivateProfileString must change one line and keep the rest, add and delete keys
 * and sections, turn line breaks into spaces, and fail without touching a file it cannot keep.
 * TempDir, WriteFile and ReadFile set files up and read them back, and Get reads through a
 * 512-byte buffer. The last test installs a callback with SetSyncSpy to record each flush of the
 * write, and clears it before it asserts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/profile.h"
#include "SyncSpy.h"

namespace fs = std::filesystem;

namespace {

// canonical resolves any link in the mkdtemp path, so dir.path is the folder's resolved form; the
// destructor takes an error_code so that a failed removal does not throw.
struct TempDir {
    fs::path path;
    TempDir()
    {
        char tmpl[] = "/tmp/profileXXXXXX";
        path = fs::canonical(mkdtemp(tmpl));
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Written in binary mode, so CR and LF bytes reach the file exactly as given.
void WriteFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The result is read up to the first zero byte, so a list of several zero-ended names would come
// back as only its first.
std::string Get(const char* section, const char* key, const char* def, const std::string& file)
{
    char buf[512];
    GetPrivateProfileString(section, key, def, buf, sizeof buf, file.c_str());
    return buf;
}

// A settings file as people edit them by hand: CRLF, blanks around "=",
// mixed case, a duplicate key and section, quotes, no final newline.
const char kOdd[] =
    "; written by hand\r\n"
    "[startup]\r\n"
    "  LastId =  3  \r\n"
    "LASTID=7\r\n"
    "\r\n"
    "[COMMUNICATION]\r\n"
    "Network Type=1\r\n"
    "Quoted = \"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "[Startup]\r\n"
    "Other=9\r\n"
    "[TIME]\r\n"
    "TIME_RETRY = 2500";

struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
};

class OddProfile : public ::testing::TestWithParam<Case> {};

// Every case writes kOdd into its own new folder, so no case can see another's file.
TEST_P(OddProfile, ReadsAsTheSystemDoes)
{
    TempDir dir;
    WriteFile(dir.path / "odd.ini", kOdd);
    const Case& c = GetParam();
    EXPECT_EQ(Get(c.section, c.key, c.def, (dir.path / "odd.ini").string()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddProfile,
    ::testing::Values(Case{"STARTUP", "LASTID", "-1", "3"},           // first of duplicate keys, blanks trimmed
                      Case{"Startup", "lastid", "-1", "3"},           // names match without case
                      Case{"communication", "network type", "0", "1"},
                      Case{"COMMUNICATION", "Quoted", "", "  spaced  "},  // one pair of quotes removed
                      Case{"COMMUNICATION", "Single", "", "x"},
                      Case{"COMMUNICATION", "Half", "", "\"open"},   // unmatched quote stays
                      Case{"COMMUNICATION", "Empty", "dflt", ""},    // present but empty is not the default
                      Case{"STARTUP", "Other", "none", "none"},      // only the first same-named section counts
                      Case{"TIME", "TIME_RETRY", "5000", "2500"},    // last line without a newline
                      Case{"TIME", "TIME_CHECK", "1500  ", "1500"},  // default loses trailing blanks
                      Case{"NOSECTION", "X", "d", "d"},
                      Case{"; written by hand", "x", "d", "d"}));

// The -1 default comes back converted to unsigned, so it compares equal only as the largest
// unsigned value.
TEST(Profile, MissingFileGivesDefaults)
{
    EXPECT_EQ(Get("A", "B", "def", "/nonexistent/dir/file.ini"), "def");
    EXPECT_EQ(GetPrivateProfileInt("A", "B", -1, "/nonexistent/x.ini"), static_cast<unsigned>(-1));
}

// A value is read up to its first non-digit, so "12abc" gives 12. A value with no digits gives 0,
// while an empty or missing value gives the default; for strings, an empty value is not replaced
// by the default.
TEST(Profile, IntegerReading)
{
    TempDir dir;
    const std::string f = (dir.path / "n.ini").string();
    WriteFile(f, "[N]\nA=12abc\nB=-4\nC=abc\nD=\n");
    EXPECT_EQ(GetPrivateProfileInt("N", "A", 5, f.c_str()), 12u);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("N", "B", 5, f.c_str())), -4);
    EXPECT_EQ(GetPrivateProfileInt("N", "C", 5, f.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("N", "D", 5, f.c_str()), 5u);
    EXPECT_EQ(GetPrivateProfileInt("N", "E", 5, f.c_str()), 5u);
}

// A 4-byte buffer takes 3 characters and the terminator, and the return counts only the 3
// characters.
TEST(Profile, ShortBufferIsCutAndTerminated)
{
    TempDir dir;
    const std::string f = (dir.path / "s.ini").string();
    WriteFile(f, "[S]\nK=abcdefgh\n");
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", buf, sizeof buf, f.c_str()), 3u);
    EXPECT_STREQ(buf, "abc");
}

// A null section lists the section names and a null key lists one section's keys, each name ended
// by a zero byte. The count leaves out the zero that closes the list, found at buf[n]. The section
// "a" still finds [A].
TEST(Profile, ListsSectionsAndKeys)
{
    TempDir dir;
    const std::string f = (dir.path / "l.ini").string();
    WriteFile(f, "[A]\nx=1\ny=2\n[B]\n");
    char buf[64];
    unsigned n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, f.c_str());
    EXPECT_EQ(std::string(buf, n), std::string("A\0B\0", 4));
    n = GetPrivateProfileString("a", nullptr, "", buf, sizeof buf, f.c_str());
    EXPECT_EQ(std::string(buf, n), std::string("x\0y\0", 4));
    EXPECT_EQ(buf[n], '\0');
}

// Only the first LASTID line of the first [startup] is rewritten. It keeps the file's spelling
// "LastId" and loses the blanks, while the duplicate LASTID=7 and the second [Startup] stay as
// they are.
TEST(Profile, WriteKeepsEveryOtherLine)
{
    TempDir dir;
    const fs::path f = dir.path / "w.ini";
    WriteFile(f, kOdd);
    ASSERT_TRUE(WritePrivateProfileString("startup", "LASTID", "5", f.c_str()));
    std::string expected = kOdd;
    expected.replace(expected.find("  LastId =  3  "), std::string("  LastId =  3  ").size(), "LastId=5");
    expected += "\r\n";  // the rewritten file ends its last line
    EXPECT_EQ(ReadFile(f), expected);
    EXPECT_EQ(Get("STARTUP", "LASTID", "", f.string()), "5");
}

// A new key goes after the last key of its section and a new section goes at the end. A null value
// deletes the key; a null key deletes the section with all its keys, matched in any case.
TEST(Profile, WriteAddsKeysAndSectionsAndDeletes)
{
    TempDir dir;
    const fs::path f = dir.path / "n.ini";
    // A new file is created.
    ASSERT_TRUE(WritePrivateProfileString("STARTUP", "LASTID", "1", f.c_str()));
    EXPECT_EQ(ReadFile(f), "[STARTUP]\r\nLASTID=1\r\n");
    ASSERT_TRUE(WritePrivateProfileString("STARTUP", "Other", "x", f.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("TIME", "TIME_RETRY", "100", f.c_str()));
    EXPECT_EQ(ReadFile(f), "[STARTUP]\r\nLASTID=1\r\nOther=x\r\n[TIME]\r\nTIME_RETRY=100\r\n");
    ASSERT_TRUE(WritePrivateProfileString("startup", "lastid", nullptr, f.c_str()));
    EXPECT_EQ(ReadFile(f), "[STARTUP]\r\nOther=x\r\n[TIME]\r\nTIME_RETRY=100\r\n");
    ASSERT_TRUE(WritePrivateProfileString("Startup", nullptr, nullptr, f.c_str()));
    EXPECT_EQ(ReadFile(f), "[TIME]\r\nTIME_RETRY=100\r\n");
}

// Each CR and each LF becomes one space, so CRLF gives two. Neither a value nor a name can then
// start a line of its own.
TEST(Profile, LineBreaksNeverStartNewLines)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* file;
    } cases[] = {
        {"IMPORT", "Header", "PLU\r\n[COMM]\r\nPORT=COM9", "[IMPORT]\r\nHeader=PLU  [COMM]  PORT=COM9\r\n"},
        {"Parameter", "Shop 1", "A\nB\rC", "[Parameter]\r\nShop 1=A B C\r\n"},
        {"A]\r\n[B", "K\nX=1", "v", "[A]  [B]\r\nK X=1=v\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path f = dir.path / "i.ini";
        ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, f.c_str()));
        EXPECT_EQ(ReadFile(f), c.file) << c.value;
    }
    TempDir dir;
    const fs::path f = dir.path / "i.ini";
    ASSERT_TRUE(WritePrivateProfileString("IMPORT", "Header", "PLU\r\n[COMM]\r\nPORT=COM9", f.c_str()));
    char names[64];
    // 7 is "IMPORT" and its zero byte, so the value made no [COMM] section and PORT is not found.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", names, sizeof names, f.c_str()), 7u);
    EXPECT_EQ(std::string(names), "IMPORT");
    EXPECT_EQ(Get("COMM", "PORT", "none", f.string()), "none");
}

TEST(Profile, WriteIntoAMissingFolderFails)
{
    EXPECT_FALSE(WritePrivateProfileString("A", "B", "C", "/nonexistent-folder/x.ini"));
}

// In a file with LF line ends, the added line uses LF too and goes after the section's last key,
// before the blank line.
TEST(Profile, WritesKeepLfFiles)
{
    TempDir dir;
    const fs::path f = dir.path / "lf.ini";
    WriteFile(f, "[A]\nx=1\n\n[B]\ny=2\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "z", "3", f.c_str()));
    EXPECT_EQ(ReadFile(f), "[A]\nx=1\nz=3\n\n[B]\ny=2\n");
}

// lstat gives a link's own mode rather than its target's; the result keeps only the permission
// bits, and is 0 when lstat fails.
mode_t Mode(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A write that could not keep the file's other lines, or would go over a read-only file,
// fails and leaves the file as it was.
TEST(Profile, WriteThatCannotKeepTheFileFails)
{
    // Each case checks that the write fails and that the file keeps its kind, mode and contents.
    // The folder must also hold nothing but that one entry afterwards.
    const std::string kept = "[A]\r\nx=1\r\n[B]\r\ny=2\r\n";
    const struct {
        const char* what;
        void (*make)(const fs::path& file, const std::string& bytes);
    } cases[] = {
        // The file cannot be opened at all, for any user.
        {"a link that leads to itself",
         [](const fs::path& f, const std::string&) { fs::create_symlink(f.filename(), f); }},
        // Read-only by its mode, which holds for every user.
        {"a read-only file",
         [](const fs::path& f, const std::string& bytes) {
             WriteFile(f, bytes);
             ::chmod(f.c_str(), 0444);
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path f = dir.path / "s.ini";
        c.make(f, kept);
        // Recorded before the write, so any change the write makes to the link or the mode shows.
        const bool link = fs::is_symlink(f);
        const mode_t mode = Mode(f);
        EXPECT_FALSE(WritePrivateProfileString("A", "x", "5", f.c_str())) << c.what;
        EXPECT_EQ(fs::is_symlink(f), link) << c.what;
        EXPECT_EQ(Mode(f), mode) << c.what;
        if (!link) {
            EXPECT_EQ(ReadFile(f), kept) << c.what;
        }
        // Nothing is left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << c.what;
    }
}

TEST(Profile, WriteToAFileThatCannotBeReadFails)
{
    // Run as root, the read would succeed and the write could not fail for this reason.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read permission; a link to itself covers the unreadable case";
    TempDir dir;
    const fs::path f = dir.path / "s.ini";
    WriteFile(f, "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    // Write-only for the owner, so the file cannot be read; the mode is set back to 0600
    // afterwards only so that the test can read the contents.
    ASSERT_EQ(::chmod(f.c_str(), 0200), 0);
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "5", f.c_str()));
    EXPECT_EQ(Mode(f), 0200u);
    ::chmod(f.c_str(), 0600);
    EXPECT_EQ(ReadFile(f), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
}

TEST(Profile, WriteKeepsTheModeAndIsOnDiskBeforeItReplacesTheFile)
{
    TempDir dir;
    const fs::path f = dir.path / "s.ini";
    const std::string before = "[A]\r\nx=1\r\n";
    const std::string after = "[A]\r\nx=1\r\ny=2\r\n";
    WriteFile(f, before);
    ASSERT_EQ(::chmod(f.c_str(), 0604), 0);
    // What each flush saw: the new file beside the old one, then the folder once it was renamed.
    std::vector<std::string> flushes;
    // Paths are sorted into three kinds: the folder itself, any other file in the folder (the new
    // file), and anything else. Anything else is recorded as "other", and that fails the
    // comparison.
    SetSyncSpy([&](const std::string& path) {
        if (path == dir.path.string())
            flushes.push_back("folder, file holds: " + ReadFile(f));
        else if (fs::path(path).parent_path() == dir.path && path != f.string())
            flushes.push_back("new file: " + ReadFile(path) + ", file holds: " + ReadFile(f));
        else
            flushes.push_back("other: " + path);
    });
    const bool written = WritePrivateProfileString("a", "y", "2", f.c_str());
    // Cleared before any assertion, so no early return leaves installed a callback that holds
    // references to this test's locals.
    SetSyncSpy(nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(ReadFile(f), after);
    EXPECT_EQ(Mode(f), 0604u);
    // The expected order: the new file is flushed while the old file still holds its old text,
    // then the folder is flushed after the rename; the replacement keeps mode 0604.
    EXPECT_EQ(flushes, (std::vector<std::string>{"new file: " + after + ", file holds: " + before,
                                                 "folder, file holds: " + after}));
}

}  // namespace
