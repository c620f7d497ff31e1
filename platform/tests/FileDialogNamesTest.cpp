// The toolkit's own file dialog, driven through the X server, gives back paths that open the
// very file picked: names in code page 949 bytes (labels saved by the older program) as well
// as UTF-8 ones.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filedlg.h>

#include "ChooserSupport.h"
#include "GuiTestSupport.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/ui.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 20000;  // a bound for a failure, not a pause

// Run from inside the dialog's modal loop: once the chooser has listed the folder and selected
// the file it was opened on, the user presses Return.
void PickWithReturn(const std::string& expected, std::string& failure)
{
    GtkWidget* dlg = Chooser::WaitShown(kWaitMs);
    if (dlg == nullptr) {
        failure = "no file dialog came up";
        return;
    }
    const auto fail = [&](const std::string& why) {
        failure = why;
        Chooser::Cancel(dlg);
    };
    if (!PumpUntil([&] { return Chooser::Selected(dlg) == expected; }, kWaitMs))
        return fail("the chooser never selected the file; it has \"" + Chooser::Selected(dlg) + "\"");
    if (!Chooser::TakeKeyboard(dlg))
        return fail("the file dialog never got the keyboard");
    if (!Chooser::ReturnUntilHidden(dlg))
        fail("Return did not close the file dialog");
}

// Whether the desktop's recent files (the test's sandbox's) name the file.
bool InRecentFiles(const std::string& path)
{
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    const bool found = uri != nullptr && gtk_recent_manager_has_item(gtk_recent_manager_get_default(), uri);
    g_free(uri);
    return found;
}

}  // namespace

class FileDialogNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/dialognamesXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string m_dir;
};

TEST_F(FileDialogNames, PickedPathNamesTheVeryFile)
{
    struct Case {
        const char* what;
        bool open;
        std::string name;    // bytes on disk
        std::string chosen;  // bytes of the name given back
        bool asked;          // whether the replace question comes, naming the file readably
    };
    const std::string hangul = "\xEC\x82\xAC\xEA\xB3\xBC";  // "사과" in UTF-8
    const std::string cp949 = "\xBB\xE7\xB0\xFA";
    const std::vector<Case> cases = {
        {"code page 949 name, open", true, cp949 + ".lfm", cp949 + ".lfm", false},
        {"UTF-8 name, open", true, hangul + ".lfm", hangul + ".lfm", false},
        {"UTF-8 name, save over it", false, hangul + ".lfm", hangul + ".lfm", true},
        // The name entry holds only UTF-8: Save As offers the readable name, which stands for
        // the file there, and asks before it is replaced; no second file of that name.
        {"code page 949 name, save as", false, cp949 + ".lfm", cp949 + ".lfm", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own holding only this file, with contents that tell the files apart.
        const std::string folder = m_dir + "/" + std::to_string(++n);
        fs::create_directory(folder);
        const std::string file = folder + "/" + c.name;
        const std::string contents = std::string("label ") + c.what;
        std::ofstream(file, std::ios::binary) << contents;
        ASSERT_EQ(ReadFileBytes(file), contents);

        std::vector<MessageBoxCall> asked;
        SetMessageBoxHook([&](const MessageBoxCall& call) {
            asked.push_back(call);
            return IDYES;
        });
        FileDialogRequest request;
        request.open = c.open;
        request.defaultExt = "LFM";
        request.fileName = file;
        request.filter = "LabelFormat (*.lfm)|*.lfm||";
        const std::string expected = folder + "/" + c.chosen;
        // What the chooser selects: for a save, the readable name its entry holds.
        const std::string selected = folder + "/" + (c.open ? c.chosen : PathForDisplay(c.chosen));
        std::string failure;
        const CallLater drive([&] { PickWithReturn(selected, failure); });
        std::string path;
        const bool chosen = RunFileDialog(request, path);
        SetMessageBoxHook(nullptr);
        ASSERT_EQ(failure, "");
        ASSERT_TRUE(chosen);
        EXPECT_EQ(path, expected);
        if (c.chosen == c.name) {
            EXPECT_EQ(ReadFileBytes(path), contents);
        } else {
            EXPECT_FALSE(fs::exists(path));
        }
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(asked[0].text, hangul + ".lfm already exists.\nDo you want to replace it?");
        }
        // The file picked is still there under its own name, the only one of the folder.
        EXPECT_EQ(ReadFileBytes(file), contents);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

// Every file dialog has a title: the one its road gives, else the system's "Open" or "Save As"
// in the program's language; the replace question of a save carries it too.
TEST_F(FileDialogNames, EveryDialogCarriesItsTitle)
{
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    struct Case {
        bool open;
        UiLanguage language;
        const char* road;  // the road's own title ("" for none)
        const char* shown;
    };
    const Case cases[] = {
        {true, UiLanguage::English, "", "Open"},
        {false, UiLanguage::English, "", "Save As"},
        {true, UiLanguage::Korean, "", "열기"},
        {false, UiLanguage::Korean, "", "다른 이름으로 저장"},
        {true, UiLanguage::Korean, "엑셀로 가져오기", "엑셀로 가져오기"},
        {false, UiLanguage::English, "Export To Excel", "Export To Excel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        SetUiLanguage(c.language);
        FileDialogRequest request;
        request.open = c.open;
        request.title = c.road;
        request.folder = m_dir;
        request.filter = "Text (*.txt)|*.txt||";
        std::string title, failure;
        const CallLater read([&] {
            GtkWidget* dlg = Chooser::WaitShown(kWaitMs);
            if (dlg == nullptr) {
                failure = "no file dialog came up";
                return;
            }
            const char* shown = gtk_window_get_title(GTK_WINDOW(dlg));
            title = shown != nullptr ? shown : "";
            Chooser::Cancel(dlg);
        });
        std::string path;
        EXPECT_FALSE(RunFileDialog(request, path));
        ASSERT_EQ(failure, "");
        EXPECT_EQ(title, c.shown);
    }
    // The question before a file is replaced has the dialog's title as its caption.
    const std::string file = m_dir + "/there.txt";
    std::ofstream(file) << "there";
    std::vector<MessageBoxCall> asked;
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        asked.push_back(call);
        return IDNO;
    });
    SetFileDialogHook([&](const FileDialogRequest&, std::string& path) {
        path = file;
        return true;
    });
    SetUiLanguage(UiLanguage::Korean);
    FileDialogRequest request;
    request.open = false;
    std::string path;
    EXPECT_FALSE(RunFileDialog(request, path));
    SetFileDialogHook(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "다른 이름으로 저장");
}

// What the dialog's widgets hold turns back into the bytes on disk, by the conversion the
// toolkit set up at its start, and a path shows readably in a message.
TEST(FileDialogPaths, ToolkitPathsKeepTheFileSystemBytes)
{
    struct Case {
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"/tmp/\xBB\xE7\xB0\xFA.lfm", "/tmp/\xEC\x82\xAC\xEA\xB3\xBC.lfm"},
        {"/tmp/\xEC\x82\xAC\xEA\xB3\xBC.lfm", "/tmp/\xEC\x82\xAC\xEA\xB3\xBC.lfm"},
        // A UTF-8 folder above a code page 949 name: each name is read on its own.
        {"/\xEC\x82\xAC/\xBB\xE7\xB0\xFA", "/\xEC\x82\xAC/\xEC\x82\xAC\xEA\xB3\xBC"},
        {"/tmp/plain.lfm", "/tmp/plain.lfm"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const wxString widget = ToolkitPath(c.bytes);
        EXPECT_EQ(widget.empty(), c.bytes.empty()) << c.shown;
        EXPECT_EQ(FileSystemPath(widget), c.bytes) << c.shown;
        EXPECT_EQ(PathForDisplay(c.bytes), c.shown);
    }
    // A stray byte that is not code page 949 either still gives a message text, not nothing.
    EXPECT_FALSE(wxString::FromUTF8(PathForDisplay("/tmp/\xFF.lfm")).empty());
}

// A wildcard for a name, given by the road or typed by the user, is the list's filter, as the
// system's dialogs took it: the dialog offers no name, stays open, and what it gives back in the
// end names a file. The folder a road gives is where the dialog opens, made when missing.
TEST_F(FileDialogNames, WildcardNamesFilterTheList)
{
    struct Case {
        const char* what;
        bool open;
        std::string fileName;
        std::string folder;  // under the test's folder; "" for none given
        std::string filter;
        std::string shownFilter;  // the filter the dialog opens with
        std::string typedName;
        std::string given;  // the name given back
    };
    const std::vector<Case> cases = {
        {"save, the filter's own pattern, a folder not made yet", false, "*.key", "PreSet",
         "PresetKey Files (*.key)|*.key||", "PresetKey Files (*.key)", "keys1", "keys1.key"},
        {"save, a pattern of no entry", false, "*.lfm", "Label", "All (*.*)|*.*||", "*.lfm", "shop", "shop.key"},
        {"save, a path whose name is a pattern", false, "Saved/*.KEY", "", "PresetKey Files (*.key)|*.key||",
         "PresetKey Files (*.key)", "k2", "k2.key"},
        {"open, one pattern of an entry of two", true, "*.xlsx", "Books", "Excel (*.xlsx;*.xls)|*.xlsx;*.xls||",
         "*.xlsx", "book.xls", "book.xls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = fs::path(m_dir) / std::to_string(&c - cases.data());
        fs::create_directory(base);
        const fs::path folder = base / (c.folder.empty() ? fs::path(c.fileName).parent_path() : fs::path(c.folder));
        if (!c.folder.empty())
            ASSERT_FALSE(fs::exists(folder));
        else
            fs::create_directories(folder);
        if (c.open) {
            fs::create_directories(folder);
            std::ofstream(folder / c.given) << "book";
        }
        FileDialogRequest request;
        request.open = c.open;
        request.defaultExt = "key";
        request.forceExt = true;
        request.fileName = c.folder.empty() ? (base / c.fileName).string() : c.fileName;
        request.folder = c.folder.empty() ? std::string() : folder.string();
        request.filter = c.filter;
        MessageBoxRecorder boxes;
        Chooser::SaveSeen seen;
        const CallLater drive([&] { Chooser::SaveThroughChooser("*.txt", c.typedName, seen); });
        std::string path;
        const bool chosen = RunFileDialog(request, path);
        ASSERT_EQ(seen.failure, "");
        EXPECT_EQ(seen.folder, folder.string());
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(seen.offered, "");
        EXPECT_EQ(seen.filter, c.shownFilter);
        EXPECT_TRUE(seen.openAfterPattern) << "a typed wildcard closed the dialog";
        EXPECT_EQ(seen.filterAfterPattern, "*.txt");
        EXPECT_EQ(seen.offeredAfterPattern, "");
        ASSERT_TRUE(chosen);
        EXPECT_EQ(path, (folder / c.given).string());
        EXPECT_TRUE(boxes.Shown().empty());
        // The recent files get the file once it is used (a save writes it after the dialog),
        // never the wildcard nor the name typed before its extension.
        if (!c.open)
            std::ofstream(path) << "keys";
        EXPECT_TRUE(PumpUntil([&] { return InRecentFiles(path); }, kWaitMs));
        EXPECT_FALSE(InRecentFiles((folder / "*.txt").string()));
        EXPECT_FALSE(InRecentFiles((folder / c.typedName).string()) && c.typedName != c.given);
    }
}

// An open dialog answered with a name no file has says so and stays open; a name typed
// readably finds the file named in its code page 949 bytes.
TEST_F(FileDialogNames, OpenNamesAMissingFileAndFindsCp949Names)
{
    const std::string cp949 = "\xBB\xE7\xB0\xFA.lfm";
    std::ofstream(m_dir + "/" + cp949) << "label";
    FileDialogRequest request;
    request.open = true;
    request.folder = m_dir;
    request.fileName = "*.LFM";
    request.filter = "LabelFormat (*.lfm)|*.lfm||";
    MessageBoxRecorder boxes;
    std::string failure;
    const CallLater drive([&] {
        GtkWidget* dlg = Chooser::WaitShown(kWaitMs);
        if (dlg == nullptr || !Chooser::TakeKeyboard(dlg) || !Chooser::TypeName(dlg, "nolabel.lfm")) {
            failure = "the dialog could not be driven";
        } else if (!Chooser::ReturnUntil(dlg, [&] { return !boxes.Shown().empty() || !gtk_widget_get_visible(dlg); }) ||
                   boxes.Shown().empty()) {
            failure = "no word of the missing file";
        } else if (!gtk_widget_get_visible(dlg)) {
            failure = "the dialog closed on a missing file";
        } else {
            // The name as the user reads it in the list, typed (set: the server types no Hangul).
            GtkWidget* entry = gtk_window_get_focus(GTK_WINDOW(dlg));
            if (entry == nullptr || !GTK_IS_ENTRY(entry)) {
                failure = "no entry to type in";
            } else {
                gtk_entry_set_text(GTK_ENTRY(entry), "\xEC\x82\xAC\xEA\xB3\xBC.lfm");
                if (!Chooser::ReturnUntilHidden(dlg))
                    failure = "the readable name did not open the file";
            }
        }
        if (!failure.empty() && Chooser::Shown() != nullptr)
            Chooser::Cancel(Chooser::Shown());
    });
    std::string path;
    const bool chosen = RunFileDialog(request, path);
    ASSERT_EQ(failure, "");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "nolabel.lfm\nFile not found.\nCheck the file name and try again.");
    EXPECT_EQ(boxes.Shown()[0].caption, "Open");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(path, m_dir + "/" + cp949);
    // The file opened is a recent file; the missing name and the readable one are not.
    EXPECT_TRUE(PumpUntil([&] { return InRecentFiles(path); }, kWaitMs));
    EXPECT_FALSE(InRecentFiles(m_dir + "/nolabel.lfm"));
    EXPECT_FALSE(InRecentFiles(m_dir + "/\xEC\x82\xAC\xEA\xB3\xBC.lfm"));
}
