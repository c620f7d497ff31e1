/*
 * Exercises path handling and bounded file reads: ResolvePath matches existing folders and files
 * in any letter case and accepts either kind of separator, PathFileName and ExecutableDirectory
 * split paths, and ReadFileStart reads at most a given number of bytes and reports why it could
 * not. The failure-text functions are checked in English and Korean. Tests that touch files make
 * their own folder under /tmp with mkdtemp and remove it at the end. The language test sets the
 * shared UI language and puts English back when it leaves.
 */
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
#include "platform/strings.h"

namespace fs = std::filesystem;

// Existing parts take the spelling they have on disk, whatever case the tail gives them; a part
// that does not exist keeps the spelling given, as do any parts below it.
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

// PathFileName keeps what follows the last backslash or slash, or the whole text when there is
// neither. ExecutableDirectory has no trailing slash and holds the test binary.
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
        // most caps how many bytes are read; refuseAbove is the file size above which the file is
        // refused outright.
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
        // Starts holding one byte, so each case shows that the result replaces it; failures leave
        // the vector empty.
        std::vector<unsigned char> data{'x'};
        // The "at its limit" case reads a 10-byte file with refuseAbove 10 without error, so only
        // a larger size is refused. With refuseAbove 9, the "claims too much" case gives TooLong
        // and no bytes.
        const FileReadResult r = ReadFileStart(c.path.string(), c.most, data, c.refuseAbove);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(std::string(data.begin(), data.end()), c.bytes) << c.what;
        EXPECT_EQ(ReadFailureText(r, FileKind::KeyFile), c.text) << c.what;
    }
    // An open that fails names the system's reason.
    EXPECT_EQ(ReadFailureText({FileReadError::CannotOpen, EACCES}, FileKind::PluFile),
              "Cannot open the PLU file (" + SystemErrorText(EACCES) + ")");
    EXPECT_EQ(ReadFailureText({FileReadError::NotFound, ENOENT}, FileKind::PluFile),
              "Cannot open the PLU file (" + SystemErrorText(ENOENT) + ")");
    // With a code of 0, ReadFailed gets no parenthesized reason.
    EXPECT_EQ(ReadFailureText({FileReadError::ReadFailed, 0}, FileKind::PluFile), "Cannot read the PLU file");
    fs::remove_all(root);
}

TEST(Files, FailureTextsSpeakTheProgramsLanguage)
{
    struct Case {
        const char* what;
        std::string english, korean;
    };
    // Used unchanged in both languages' expectations, so the system's error text does not follow
    // SetUiLanguage.
    const std::string denied = SystemErrorText(EACCES);
    // Its destructor sets English again, even when the ASSERT_EQ below returns early.
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    // Both languages use the same calls in the same order as cases.
    const auto texts = [&] {
        return std::vector<std::string>{
            WriteFailureText({FileWriteError::ReadOnly, 0}, FileKind::PluFile),
            WriteFailureText({FileWriteError::WriteFailed, EACCES}, FileKind::KeyFile),
            WriteFailureText({FileWriteError::CannotReplace, 0}, FileKind::File),
            WriteFailureText({FileWriteError::CannotCreate, EACCES}, FileKind::File),
            WriteFailureText({FileWriteError::NoFolder, 0}, FileKind::File),
            WriteFailureText({FileWriteError::NotAFile, 0}, FileKind::File),
            ReadFailureText({FileReadError::NotFound, 0}, FileKind::KeyFile),
            ReadFailureText({FileReadError::NotAFile, 0}, FileKind::PluFile),
            ReadFailureText({FileReadError::TooLong, 0}, FileKind::File),
            ReadFailureText({FileReadError::ReadFailed, 0}, FileKind::KeyFile),
            ReadFailureText({FileReadError::CannotOpen, EACCES}, FileKind::PluFile),
        };
    };
    // CannotReplace with code 0 gets "(unknown error)" added, while NoFolder and NotAFile with
    // code 0 get nothing added.
    const Case cases[] = {
        {"read-only", "The PLU file is read-only", "PLU 파일은 읽기 전용입니다"},
        {"write failed", "Cannot write the key file (" + denied + ")", "키 파일을 쓸 수 없습니다 (" + denied + ")"},
        {"not replaced", "Cannot replace the file (unknown error)", "파일을 바꿀 수 없습니다 (알 수 없는 오류)"},
        {"not created", "Cannot create a file in the folder (" + denied + ")",
         "폴더에 파일을 만들 수 없습니다 (" + denied + ")"},
        {"no folder", "The folder does not exist", "폴더가 없습니다"},
        {"not a file to write", "Cannot save over something that is not a file", "파일이 아닌 것 위에는 저장할 수 없습니다"},
        {"missing", "The key file does not exist", "키 파일이 없습니다"},
        {"not a file to read", "This is not a PLU file that can be opened", "열 수 있는 PLU 파일이 아닙니다"},
        {"too long", "The file is longer than it can be", "파일이 너무 깁니다"},
        {"read failed", "Cannot read the key file", "키 파일을 읽을 수 없습니다"},
        {"not opened", "Cannot open the PLU file (" + denied + ")", "PLU 파일을 열 수 없습니다 (" + denied + ")"},
    };
    SetUiLanguage(UiLanguage::English);
    const std::vector<std::string> english = texts();
    SetUiLanguage(UiLanguage::Korean);
    const std::vector<std::string> korean = texts();
    ASSERT_EQ(english.size(), std::size(cases));
    for (std::size_t i = 0; i < english.size(); ++i) {
        EXPECT_EQ(english[i], cases[i].english) << cases[i].what;
        EXPECT_EQ(korean[i], cases[i].korean) << cases[i].what;
    }
}
