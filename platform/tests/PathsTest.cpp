#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace fs = std::filesystem;

TEST(Paths, SystemTailsResolveWithoutRegardToCase)
{
    char tmpl[] = "/tmp/pathsXXXXXX";
    fs::path root = mkdtemp(tmpl);
    fs::create_directories(root / "Config");
    std::ofstream(root / "Config" / "Morvane.ini") << "[STARTUP]\nLASTID=3\n";

    struct Case {
        std::string tail;
        fs::path expected;
    } cases[] = {
        {"\\Config\\Morvane.ini", root / "Config" / "Morvane.ini"},
        {"\\config\\MORVANE.INI", root / "Config" / "Morvane.ini"},
        {"/CONFIG/morvane.ini", root / "Config" / "Morvane.ini"},
        // A missing file keeps its own spelling in the folder that exists.
        {"\\config\\New.ini", root / "Config" / "New.ini"},
        {"\\Missing\\Sub\\x.ini", root / "Missing" / "Sub" / "x.ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(root.string() + c.tail), c.expected.string()) << c.tail;

    // The profile functions take such paths as they are.
    EXPECT_EQ(GetPrivateProfileInt("STARTUP", "LASTID", -1, (root.string() + "\\CONFIG\\morvane.ini").c_str()), 3u);
    fs::remove_all(root);
}

TEST(Paths, FileNameAndExecutableDirectory)
{
    EXPECT_EQ(PathFileName("C:\\a\\b.plu"), "b.plu");
    EXPECT_EQ(PathFileName("/x/y/z"), "z");
    EXPECT_EQ(PathFileName("plain"), "plain");
    std::string dir = ExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    EXPECT_TRUE(fs::exists(fs::path(dir) / "platform_tests"));
}

// The bounded read of an outside file: never more than asked, whatever the file holds or
// claims, and a failure named in words.
TEST(Files, ReadFileStartReadsNoMoreThanAskedAndSaysWhyNot)
{
    char tmpl[] = "/tmp/readXXXXXX";
    const fs::path root = mkdtemp(tmpl);
    std::ofstream(root / "ten", std::ios::binary) << "0123456789";
    std::ofstream(root / "empty", std::ios::binary);
    fs::create_directories(root / "folder");

    struct Case {
        const char* what;
        fs::path path;
        std::size_t most, refuseAbove;
        FileReadError error;
        std::string bytes, text;
    } cases[] = {
        {"whole file", root / "ten", 100, SIZE_MAX, FileReadError::None, "0123456789", ""},
        {"cut at most", root / "ten", 4, SIZE_MAX, FileReadError::None, "0123", ""},
        {"at its limit", root / "ten", 11, 10, FileReadError::None, "0123456789", ""},
        {"empty", root / "empty", 4, SIZE_MAX, FileReadError::None, "", ""},
        {"claims too much", root / "ten", 100, 9, FileReadError::TooLong, "", "The key file is longer than it can be"},
        {"missing", root / "none", 4, SIZE_MAX, FileReadError::NotFound, "", "The key file does not exist"},
        {"a folder", root / "folder", 4, SIZE_MAX, FileReadError::NotAFile, "",
         "This is not a key file that can be opened"},
        {"a device", "/dev/null", 4, SIZE_MAX, FileReadError::NotAFile, "", "This is not a key file that can be opened"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> data{'x'};
        const FileReadResult r = ReadFileStart(c.path.string(), c.most, data, c.refuseAbove);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(std::string(data.begin(), data.end()), c.bytes) << c.what;
        EXPECT_EQ(ReadFailureText(r, "key file"), c.text) << c.what;
    }
    // An open that fails names the system's reason.
    EXPECT_EQ(ReadFailureText({FileReadError::CannotOpen, EACCES}, "PLU file"),
              "Cannot open the PLU file (" + SystemErrorText(EACCES) + ")");
    EXPECT_EQ(ReadFailureText({FileReadError::NotFound, ENOENT}, "PLU file"),
              "Cannot open the PLU file (" + SystemErrorText(ENOENT) + ")");
    EXPECT_EQ(ReadFailureText({FileReadError::ReadFailed, 0}, "PLU file"), "Cannot read the PLU file");
    fs::remove_all(root);
}
