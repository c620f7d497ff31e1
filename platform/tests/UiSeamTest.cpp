#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "../src/platformtexts.h"
#include "StringTableCheck.h"
#include "platform/keyevents.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/ui.h"

TEST(Seams, MessageBoxIsAnsweredByTheHook)
{
    std::vector<MessageBoxCall> shown;
    SetMessageBoxHook([&](const MessageBoxCall& c) {
        shown.push_back(c);
        return IDNO;
    });
    SetApplicationTitle("Pelmora");
    EXPECT_EQ(AfxMessageBox("Save?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "text", "cap", MB_OK), IDNO);
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Save?");
    EXPECT_EQ(shown[0].caption, "Pelmora");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(shown[1].caption, "cap");
}

TEST(Seams, BeepAndFileDialogHooks)
{
    std::vector<BeepCall> beeps;
    SetBeepHook([&](const BeepCall& b) { beeps.push_back(b); });
    Beep(1200, 100);
    MessageBeep(MB_ICONERROR);
    SetBeepHook(nullptr);
    ASSERT_EQ(beeps.size(), 2u);
    EXPECT_FALSE(beeps[0].system);
    EXPECT_EQ(beeps[0].frequency, 1200u);
    EXPECT_EQ(beeps[0].milliseconds, 100u);
    EXPECT_TRUE(beeps[1].system);

    FileDialogRequest seen;
    SetFileDialogHook([&](const FileDialogRequest& r, std::string& path) {
        seen = r;
        path = "/tmp/chosen.plu";
        return true;
    });
    FileDialogRequest req;
    req.open = false;
    req.defaultExt = "plu";
    req.filter = "PLU (*.plu)|*.plu||";
    std::string path;
    EXPECT_TRUE(RunFileDialog(req, path));
    SetFileDialogHook(nullptr);
    EXPECT_EQ(path, "/tmp/chosen.plu");
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.filter, "PLU (*.plu)|*.plu||");
}

TEST(Seams, StringTableLookup)
{
    static const ResString entries[] = {{104, "a"}, {129, "Morvane already running."}};
    StringTable t{entries, 2};
    EXPECT_STREQ(t.Find(129), "Morvane already running.");
    EXPECT_EQ(t.Find(5), nullptr);
}

// The toolkit's dialog (or the test's hook in its place) gives the name as typed; the default
// extension goes on afterwards, so the question about an existing file is asked of that name.
TEST(Seams, SaveDialogAsksBeforeReplacingTheNameFinallyChosen)
{
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/seamsXXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    std::ofstream(dir / "shop.plu") << "kept";
    std::ofstream(dir / "notes") << "kept";
    std::ofstream(dir / "keys.txt.plu") << "kept";
    std::ofstream(dir / "*.plu") << "kept";
    // Named with the extension in capitals, and by the older program in code page 949 bytes.
    std::ofstream(dir / "upper.PLU") << "kept";
    const std::string apple = "\xEC\x82\xAC\xEA\xB3\xBC";  // 사과
    std::ofstream(dir / (ToCp949(wxString::FromUTF8(apple)) + ".plu")) << "kept";

    struct Case {
        bool open;
        bool force;           // every name that does not end in the extension gets it
        std::string typed;
        int answer;           // to the question, if one is asked
        std::string asked;    // the file name the question names; "" when none
        std::string chosen;   // the path the seam hands back; "" when it reports no choice
    } cases[] = {
        {false, false, "shop", IDNO, "shop.plu", ""},
        {false, false, "shop", IDYES, "shop.plu", "shop.plu"},
        {false, false, "shop.plu", IDNO, "shop.plu", ""},
        {false, false, "new", IDYES, "", "new.plu"},
        // Another name only by case is another file.
        {false, false, "Shop", IDNO, "", "Shop.plu"},
        // A name with an extension of its own keeps it.
        {false, false, "notes.txt", IDNO, "", "notes.txt"},
        {true, false, "shop.plu", IDNO, "", "shop.plu"},
        {true, false, "notes", IDNO, "", "notes"},
        // Forced, the extension goes on unless the name ends in it, and the question names
        // the file that would be replaced.
        {false, true, "notes.txt", IDNO, "", "notes.txt.plu"},
        {false, true, "keys.txt", IDNO, "keys.txt.plu", ""},
        {false, true, "keys.txt", IDYES, "keys.txt.plu", "keys.txt.plu"},
        {false, true, "shop.plu", IDNO, "shop.plu", ""},
        {false, true, "SHOP.PLU", IDNO, "", "SHOP.PLU.plu"},
        {false, true, "new", IDNO, "", "new.plu"},
        // A wildcard names no file, whatever answers for the dialog: nothing is handed back to
        // be written, even where such a file exists.
        {false, false, "*.plu", IDYES, "", ""},
        {false, true, "*", IDYES, "", ""},
        {false, false, "shop?", IDYES, "", ""},
        // One name, one file: the extension the dialog adds is that of the file there in
        // whatever case, and a readable name is the file the older program named in code page
        // 949 bytes. An extension the user typed is the user's.
        {false, false, "upper", IDNO, "upper.PLU", ""},
        {false, false, "upper", IDYES, "upper.PLU", "upper.PLU"},
        {false, true, "upper", IDYES, "upper.PLU", "upper.PLU"},
        {false, false, "upper.plu", IDYES, "", "upper.plu"},
        {false, false, apple + ".plu", IDYES, apple + ".plu", ToCp949(wxString::FromUTF8(apple)) + ".plu"},
        {false, false, apple, IDYES, apple + ".plu", ToCp949(wxString::FromUTF8(apple)) + ".plu"},
        {false, false, apple, IDNO, apple + ".plu", ""},
        {true, false, apple + ".plu", IDYES, "", apple + ".plu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.open ? "open " : "save ") + c.typed);
        std::vector<MessageBoxCall> shown;
        SetMessageBoxHook([&](const MessageBoxCall& call) {
            shown.push_back(call);
            return c.answer;
        });
        SetFileDialogHook([&](const FileDialogRequest&, std::string& path) {
            path = (dir / c.typed).string();
            return true;
        });
        FileDialogRequest request;
        request.open = c.open;
        request.defaultExt = "plu";
        request.forceExt = c.force;
        std::string path;
        const bool chosen = RunFileDialog(request, path);
        SetFileDialogHook(nullptr);
        SetMessageBoxHook(nullptr);

        EXPECT_EQ(chosen, !c.chosen.empty());
        if (chosen) {
            EXPECT_EQ(path, (dir / c.chosen).string());
        }
        if (c.asked.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0].text.find(c.asked), std::string::npos) << shown[0].text;
            EXPECT_EQ(shown[0].type & 0xF, static_cast<UINT>(MB_YESNO));
        }
    }
    std::ifstream in(dir / "shop.plu");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");
    fs::remove_all(dir);
}

// A name typed over the stem of the offered one keeps the offered extension behind it, as the
// toolkit's save dialog hands it back: an extension typed that the dialog offers stays alone;
// any other name is taken as handed back.
TEST(Seams, ASaveDialogKeepsAnOfferedExtensionTheUserTyped)
{
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/seamsXXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    struct Case {
        const char* offered;  // the name the dialog offers
        const char* filter;
        const char* given;    // the name the dialog hands back
        const char* chosen;
    };
    const Case cases[] = {
        // Itemora's export and Padrix's: a book in either form.
        {"expdata.xlsx", "PLUFile (*.xlsx)|*.xlsx|PLUFile.xls|*.xls||", "x.xls.xlsx", "x.xls"},
        {"expdata.xlsx", "*.xlsx|*.xlsx|*.xls|*.xls||", "x.XLS.xlsx", "x.XLS"},
        {"expdata.xlsx", "*.xlsx|*.xlsx|*.xls|*.xls||", "x.xlsx.xlsx", "x.xlsx"},
        {"expdata.xlsx", "*.xlsx|*.xlsx|*.xls|*.xls||", "x.xlsx", "x.xlsx"},
        {"expdata.xlsx", "*.xlsx|*.xlsx|*.xls|*.xls||", "x.txt.xlsx", "x.txt.xlsx"},
        {"expdata.xlsx", "*.xlsx|*.xlsx|*.xls|*.xls||", ".xls.xlsx", ".xls.xlsx"},
        {"expdata.xlsx", "*.xlsx|*.xlsx||", "x.xls.xlsx", "x.xls.xlsx"},
        // Nothing offered (Pelmora's export), or only a pattern: nothing to double.
        {"", "Excel (*.xlsx)|*.xlsx||", "x.xls.xlsx", "x.xls.xlsx"},
        {"*.xlsx", "*.xlsx|*.xlsx|*.xls|*.xls||", "x.xls.xlsx", "x.xls.xlsx"},
        {"", "Excel (*.xlsx)|*.xlsx||", "x.xls", "x.xls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offered) + " gives back " + c.given);
        SetFileDialogHook([&](const FileDialogRequest&, std::string& path) {
            path = (dir / c.given).string();
            return true;
        });
        FileDialogRequest request;
        request.open = false;
        request.defaultExt = "xlsx";
        request.fileName = c.offered;
        request.filter = c.filter;
        std::string path;
        const bool chosen = RunFileDialog(request, path);
        SetFileDialogHook(nullptr);
        EXPECT_TRUE(chosen);
        EXPECT_EQ(path, (dir / c.chosen).string());
    }
    fs::remove_all(dir);
}

// The layer's own texts follow the program's language: the question before a file is replaced,
// the field limits, the keyboard service's errors.
TEST(Seams, OwnTextsSpeakTheProgramsLanguage)
{
    tablecheck::ExpectBothLanguages(PlatformStringTable());

    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/seamsXXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    std::ofstream(dir / "shop.plu") << "kept";
    struct Case {
        UiLanguage language;
        const char* question;
        const char* limit;
        const char* keys;
    };
    const Case cases[] = {
        {UiLanguage::English, "shop.plu already exists.\nDo you want to replace it?",
         "This field holds at most 30 bytes (a Hangul character takes two); the text was cut to fit.",
         "The keyboard service has not been started."},
        {UiLanguage::Korean, "shop.plu 파일이 이미 있습니다.\n바꾸시겠습니까?",
         "이 칸에는 30바이트까지 넣을 수 있습니다(한글은 한 글자에 2바이트). 넘치는 글자는 잘라 냈습니다.",
         "키보드 서비스가 시작되지 않았습니다."},
    };
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    for (const Case& c : cases) {
        SetUiLanguage(c.language);
        std::vector<MessageBoxCall> shown;
        SetMessageBoxHook([&](const MessageBoxCall& call) {
            shown.push_back(call);
            return IDNO;
        });
        SetFileDialogHook([&](const FileDialogRequest&, std::string& path) {
            path = (dir / "shop.plu").string();
            return true;
        });
        FileDialogRequest request;
        request.open = false;
        request.defaultExt = "plu";
        std::string path;
        EXPECT_FALSE(RunFileDialog(request, path));
        SetFileDialogHook(nullptr);
        SetMessageBoxHook(nullptr);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.question);
        EXPECT_EQ(Cp949LimitMessage(30), c.limit);
        char text[256];
        const int n = KeyEventService::ErrorText(KeyEventService::ERROR_NOT_STARTED, text, 255);
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(n)), c.keys);
    }
    // A buffer too short for the text cuts it at a character's end.
    SetUiLanguage(UiLanguage::Korean);
    char cut[8];
    const int n = KeyEventService::ErrorText(KeyEventService::ERROR_NOT_STARTED, cut, 8);
    EXPECT_EQ(std::string(cut, static_cast<std::size_t>(n)), "키보");
    EXPECT_EQ(cut[n], '\0');
    fs::remove_all(dir);
}
