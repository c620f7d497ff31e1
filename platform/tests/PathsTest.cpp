#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
