// The label editor's settings and path rules: where labels live, which font file counts,
// and the folders made at start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EditorSettings.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder under the temp directory, named by process id and test name so
// that tests never share files, with a Config folder holding the Morvane.ini that Settings writes.
class EditorSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("glyphor-settings-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first drops whatever an earlier run of the same test left behind.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Config");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // This replaces the whole file with the text; the temporary stream closes at the end of the
    // statement, so the file is complete before ReadEditorSettings reads it.
    void Settings(const std::string& text) { std::ofstream(m_dir / "Config" / "Morvane.ini") << text; }
    std::string Dir() const { return m_dir.string(); }
    fs::path m_dir;
};

// Each case gives a setting value and the expected folder and font path under root "/p". A
// relative value gets a backslash before it in the folder ("Label" gives "/p\\Label") but none in
// the font path ("/pLabel"). "D:Labels" counts as absolute only for the font. An empty value gives
// the folder "Label" and the font the bare root.
TEST(EditorPaths, LabelFolderAndFontFile)
{
    struct Case { const char* value; const char* folder; const char* font; };
    const Case cases[] = {
        {"", "/p\\Label", "/p"},
        {"Label", "/p\\Label", "/pLabel"},
        {"\\Labels", "/p\\Labels", "/p\\Labels"},
        {"Shop\\Labels", "/p\\Shop\\Labels", "/pShop\\Labels"},
        {"D:\\Labels", "D:\\Labels", "D:\\Labels"},
        {"D:Labels", "/p\\D:Labels", "D:Labels"},
        {"/srv/labels", "/srv/labels", "/srv/labels"},
        {"\\Fonts\\Big.rom", "/p\\Fonts\\Big.rom", "/p\\Fonts\\Big.rom"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LabelFolderFrom("/p", c.value), c.folder) << c.value;
        EXPECT_EQ(FontPathFrom("/p", c.value), c.font) << c.value;
    }
}

TEST_F(EditorSettingsTest, ValuesAndDefaults)
{
    // An empty file yields every default.
    Settings("");
    EditorSettings s = ReadEditorSettings(Dir());
    EXPECT_EQ(s.labelFolder, Dir() + "\\Label");
    EXPECT_EQ(s.fontFilePath, Dir() + "\\Fonts\\DOD-FNT-00-ENG-01.rom");
    EXPECT_EQ(s.priceLength, 7);
    EXPECT_EQ(s.priceDecimals, 0);
    EXPECT_EQ(s.weightDecimals, 0);
    EXPECT_EQ(s.dateFormat, "YY-MM-DD");
    EXPECT_EQ(s.retryTick, 0);
    // The trailing spaces after 250 are expected to be ignored.
    Settings("[PATH]\nLABEL=\nFONT=\\Fonts\\x.rom\n[SCALE]\nPrice Length=6\nPrice Decimal Point=2\n"
             "Weight Decimal Point=3\nDATEFORMAT=DD/MM/YY\n[TIME]\nTIME_RETRY=250   \n");
    s = ReadEditorSettings(Dir());
    EXPECT_EQ(s.labelFolder, Dir() + "\\Label") << "an empty value gives the default";
    EXPECT_EQ(s.fontFilePath, Dir() + "\\Fonts\\x.rom");
    EXPECT_EQ(s.priceLength, 6);
    EXPECT_EQ(s.priceDecimals, 2);
    EXPECT_EQ(s.weightDecimals, 3);
    EXPECT_EQ(s.dateFormat, "DD/MM/YY");
    EXPECT_EQ(s.retryTick, 250);
}

// A folder named folder.rom fails although its extension matches, and both the extension and the
// folder names compare without regard to case.
TEST_F(EditorSettingsTest, ReadyOnlyWithTheFolderAndARomFile)
{
    fs::create_directories(m_dir / "Fonts" / "folder.rom");
    std::ofstream(m_dir / "Fonts" / "font.rom") << "x";
    std::ofstream(m_dir / "Fonts" / "FONT2.ROM") << "x";
    std::ofstream(m_dir / "Fonts" / "font.bin") << "x";
    struct Case { const char* font; bool ready; };
    for (const Case& c : {Case{"\\Fonts\\font.rom", true}, Case{"\\Fonts\\FONT2.ROM", true},
                          Case{"\\fonts\\FONT.rom", true}, Case{"\\Fonts\\font.bin", false},
                          Case{"\\Fonts\\missing.rom", false}, Case{"\\Fonts\\folder.rom", false}}) {
        EditorSettings s;
        s.labelFolder = Dir() + "\\Label";
        s.fontFilePath = Dir() + c.font;
        EXPECT_EQ(CheckLabelFolderAndFont(s), c.ready) << c.font;
    }
    EXPECT_TRUE(fs::is_directory(m_dir / "Label")) << "the missing label folder is made";
}

// With isFile set, the last part is a file name, so only the folders above it are made; a trailing
// separator makes no extra folder.
TEST_F(EditorSettingsTest, FoldersAreMadeFromTheRootDown)
{
    struct Case { const char* path; bool isFile; const char* made; };
    for (const Case& c : {Case{"\\a\\b\\c", false, "a/b/c"}, Case{"\\d\\e\\file.lfm", true, "d/e"},
                          Case{"\\f\\g\\", false, "f/g"}}) {
        EXPECT_TRUE(CreateFolderPath(Dir() + c.path, c.isFile)) << c.path;
        EXPECT_TRUE(fs::is_directory(m_dir / c.made)) << c.path;
    }
    // The file part is never created.
    EXPECT_FALSE(fs::exists(m_dir / "d" / "e" / "file.lfm"));
    // An existing folder matched without regard to case is used, not made twice.
    EXPECT_TRUE(CreateFolderPath(Dir() + "\\A\\B\\new", false));
    EXPECT_TRUE(fs::is_directory(m_dir / "a" / "b" / "new"));
    EXPECT_FALSE(fs::exists(m_dir / "A"));
}

}  // namespace
