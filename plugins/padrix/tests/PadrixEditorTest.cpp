// Padrix inside the real host: the keypad, the PLU select dialog, Default and Clear, the
// .key file and the captions, driven through the editor's windows and the host's commands.
#include <cstdint>
#include <fstream>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "ChooserSupport.h"
#include "PadrixTestSupport.h"
#include "platform/profile.h"

namespace {

using namespace padrix;

class PadrixEditor : public PadrixFixture {
protected:
    // Padrix loaded with more scales than its list has rows for: the widest left panel.
    void StartWithTwelveScales()
    {
        WriteSettings("[STARTUP]\nLASTID=0\n[COMMUNICATION]\nNetwork Type=1\n");
        std::string list = "[IPLIST]\n";
        for (int i = 0; i < 12; ++i)
            list += "IP0" + std::to_string(10 + i) + "=192.168.100." + std::to_string(200 + i) + ":15001,Scale\n";
        WriteScaleList(list);
        ASSERT_NE(Start(), nullptr);
        Command(ID_TOOL_PADRIX);
    }
    void WriteCaptions(const std::string& bytes)
    {
        std::ofstream(m_dir / "Config" / "VKkey.cfg", std::ios::binary) << bytes;
    }
    // The scale list's columns and captions show whole in it, and the keypad lies right of its panel.
    void ExpectScaleListWholeBesideTheKeypad()
    {
        wxListCtrl* scales = ScaleList();
        EXPECT_TRUE(CutListTexts(scales, {2}).empty()) << ::testing::PrintToString(CutListTexts(scales, {2}));
        int columns = 0;
        for (int c = 0; c < scales->GetColumnCount(); ++c)
            columns += scales->GetColumnWidth(c);
        EXPECT_LE(columns, scales->GetClientSize().x);
        EXPECT_GE(Control(IDC_KEY_BUTTON)->GetScreenRect().GetLeft(), scales->GetParent()->GetScreenRect().GetRight());
    }
    // What of the keypad the window shows, on the screen: the keypad's own view, within the
    // editor and the host window's client area.
    wxRect VisibleKeypad() const
    {
        wxWindow* pad = Control(IDC_KEY_BUTTON)->GetParent();
        wxRect shown(pad->ClientToScreen(wxPoint(0, 0)), pad->GetClientSize());
        shown.Intersect(Dlg()->GetScreenRect());
        return shown.Intersect(wxRect(m_frame->ClientToScreen(wxPoint(0, 0)), m_frame->GetClientSize()));
    }
    // The keys (with their labels and titles) that lie outside what the window shows.
    std::vector<int> KeysNotShown() const
    {
        const wxRect shown = VisibleKeypad();
        std::vector<int> outside;
        for (int p = 1; p <= kKeysPerPage; ++p) {
            const bool inside = shown.Contains(Control(IDC_KEY_BUTTON + p - 1)->GetScreenRect()) &&
                                shown.Contains(Control(IDC_KEY_LABEL + p - 1)->GetScreenRect()) &&
                                (p > kKeyColumns || shown.Contains(Control(IDC_COLUMN_TITLE + p - 1)->GetScreenRect()));
            if (!inside)
                outside.push_back(p);
        }
        return outside;
    }
    // A click through the X server on each key of the last column opens the PLU select of
    // that key.
    void ExpectLastColumnOpensByClicks()
    {
        for (int p = kKeyColumns; p <= kKeysPerPage; p += kKeyColumns) {
            std::string shownKey;
            DialogScript script([&](wxDialog* dlg) {
                shownKey = dlg->FindWindow(IDC_SELECT_KEY)->GetLabel().utf8_string();
                return wxID_CANCEL;
            });
            wxWindow* key = Control(IDC_KEY_BUTTON + p - 1);
            EXPECT_TRUE(XInput::Click(key, wxPoint(key->GetSize().x / 2, key->GetSize().y / 2))) << p;
            EXPECT_EQ(script.Entered(), 1) << p;
            EXPECT_EQ(shownKey, std::to_string(p));
        }
    }
    std::string StoredKeyPath() const { return Setting("DATAFILE", "PRESET_KEY"); }
    fs::path KeyFile(const std::string& name) const { return m_dir / "PreSet" / name; }
    // Saves the keys, which clears the change flag.
    void ForgetChange()
    {
        fs::create_directories(m_dir / "PreSet");
        if (Editor()->KeyPath().empty())
            AnswerFileDialogs({KeyFile("saved.key").string()});
        Command(ID_FILE_SAVE_PLUGIN);
        ASSERT_FALSE(Editor()->IsChanged());
    }
};

TEST_F(PadrixEditor, TheToolbarKeyButtonLoadsPadrix)
{
    WriteSettings("[STARTUP]\nLASTID=0\n[COMMUNICATION]\nNetwork Type=1\n");
    WriteScaleList("[IPLIST]\nIP000=127.0.0.1:15001,Scale.One\n");
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(Dlg(), nullptr);
    Command(ID_TOOL_PADRIX);
    EXPECT_EQ(View()->CurrentEditor(), 2);
    ASSERT_NE(Dlg(), nullptr);
    EXPECT_EQ(Setting("STARTUP", "LASTID"), "2");
    EXPECT_EQ(ScaleList()->GetItemCount(), 1);
    // Padrix has no Excel exchange of its own yet and no deletion.
    EXPECT_TRUE(Enabled(ID_FILE_OPEN_PLUGIN));
    EXPECT_TRUE(Enabled(ID_FILE_SAVE_PLUGIN));
}

// More scales than the list has rows for: beside its scroll bar the list still shows every
// column and caption whole, and the keypad moves over for the wider panel.
TEST_F(PadrixEditor, AScaleListLongerThanItsPanelShowsItsColumnsWhole)
{
    StartWithTwelveScales();
    ASSERT_NE(Dlg(), nullptr);
    ASSERT_EQ(ScaleList()->GetItemCount(), 12);
    ASSERT_TRUE(WaitForWindowSize(ScaleList(), 5000));
    ExpectScaleListWholeBesideTheKeypad();
}

// The keypad at the host's default 800 x 640, beside the widest left panel (a scale list that
// widens it): every key, its label and its column's title lie inside what the window shows,
// and a click on each key of the last column opens that key. In a window too small for the
// least keys the text of the toolkit's font needs, the keypad scrolls to each key it is given.
TEST_F(PadrixEditor, EveryKeyLiesInsideTheWindow)
{
    StartWithTwelveScales();
    ASSERT_NE(Dlg(), nullptr);
    ASSERT_EQ(m_frame->GetSize(), wxSize(800, 640));
    ASSERT_TRUE(WaitForWindowSize(Dlg(), 5000));
    ASSERT_TRUE(XInput::Activate(m_frame));
    const struct {
        const char* window;
        wxSize size;
        bool scrolls;
    } cases[] = {{"default", wxSize(800, 640), false}, {"small", wxSize(520, 360), true}, {"default again", wxSize(800, 640), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        m_frame->SetSize(c.size);
        ASSERT_TRUE(WaitForWindowSize(Dlg(), 5000));
        ASSERT_TRUE(PumpUntil([&] { return Dlg()->GetSize() == Dlg()->GetParent()->GetClientSize(); }, 5000));
        ExpectScaleListWholeBesideTheKeypad();
        // The keys take at least what the toolkit's font needs for their texts.
        for (int i = 0; i < kKeysPerPage; ++i) {
            wxWindow* key = Control(IDC_KEY_BUTTON + i);
            EXPECT_GE(key->GetSize().x, key->GetTextExtent(key->GetLabel()).x) << i + 1;
            EXPECT_GE(key->GetSize().y, key->GetCharHeight()) << i + 1;
        }
        if (!c.scrolls) {
            EXPECT_EQ(KeysNotShown(), std::vector<int>{});
            ExpectLastColumnOpensByClicks();
            continue;
        }
        ASSERT_FALSE(KeysNotShown().empty()) << "the small window shows every key";
        // Each key the keyboard reaches is scrolled into view.
        for (int p : {1, 9, 46, 54, 27}) {
            ASSERT_TRUE(XInput::Focus(Control(IDC_KEY_BUTTON + p - 1))) << p;
            PumpEvents(20);
            EXPECT_TRUE(VisibleKeypad().Contains(Control(IDC_KEY_BUTTON + p - 1)->GetScreenRect())) << p;
        }
    }
    EXPECT_FALSE(SaveScreenshot(m_frame, "padrix_editor_twelve_scales").empty());
}

TEST_F(PadrixEditor, StartsWithAnEmptyKeypadAndTheCaptionTitles)
{
    WriteCaptions("; keypad titles\r\nkey1 = " + Cp949("과일") + "\r\n.Sale\r\nKEY1=" + Cp949("정육") +
                  "\r\n  Key2  =  Fish\r\nKEY9=" + Cp949("채소") + "\r\nKEY10=ten\r\n");
    StartPadrix();
    const std::vector<std::string> titles = {"정육", "Fish", "", "", "", "", "", "", "채소"};
    for (int k = 0; k < kKeyColumns; ++k)
        EXPECT_EQ(Label(IDC_COLUMN_TITLE + k), titles[static_cast<std::size_t>(k)]) << k;
    for (int i = 0; i < kKeysPerPage; ++i)
        EXPECT_EQ(Label(IDC_KEY_BUTTON + i), "<" + std::to_string(i + 1) + ">");
    EXPECT_EQ(KeyLabels(), std::vector<std::string>(kKeysPerPage, "[no]"));
    EXPECT_EQ(Label(IDC_STATUS), "0");
    EXPECT_EQ(Label(IDC_TITLE), "단축키");
    for (int id : {IDC_SHIFT, IDC_FUNCTION, IDC_SPEED, IDC_MODE_GROUP})
        EXPECT_FALSE(Control(id)->IsShown()) << id;
    EXPECT_TRUE(Control(IDC_DEFAULT)->IsShown());
    EXPECT_EQ(Editor()->Keys(), KeyTable{});
    EXPECT_FALSE(Editor()->IsChanged());
    EXPECT_EQ(Editor()->KeyPath(), "");
    // Scales start checked, except the counter.
    ASSERT_EQ(ScaleList()->GetItemCount(), 3);
    EXPECT_TRUE(ScaleList()->IsItemChecked(0));
    EXPECT_FALSE(ScaleList()->IsItemChecked(1));
    EXPECT_EQ(ScaleList()->GetItemText(1, 2), "--");
    ExpectScaleListWholeBesideTheKeypad();
    EXPECT_GE(Control(IDC_COLUMN_TITLE)->GetScreenRect().GetLeft(), ScaleList()->GetParent()->GetScreenRect().GetRight());
}

TEST_F(PadrixEditor, AMissingCaptionFileLeavesTheTitlesEmpty)
{
    StartPadrix();
    for (int k = 0; k < kKeyColumns; ++k)
        EXPECT_EQ(Label(IDC_COLUMN_TITLE + k), "") << k;
}

TEST_F(PadrixEditor, PluSelectSetsTheKeyOfThePosition)
{
    StartPadrix();
    const struct {
        const char* name;
        int position;
        const char* typed;  // nullptr: the dialog is cancelled
        std::int32_t before;
        std::int32_t after;
        const char* label;
        bool changed;
    } cases[] = {
        {"a number", 1, "123", 0, 123, "123", true},
        {"the last position", 54, "9999", 0, 9999, "9999", true},
        {"an empty edit is no PLU", 1, "", 123, 0, "[no]", true},
        {"cancel keeps the key", 10, nullptr, 0, 0, "[no]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Click(IDC_CLEAR);
        if (c.before != 0) {
            DialogScript seed([&](wxDialog* dlg) {
                SetEdit(dlg, IDC_SELECT_PLU, std::to_string(c.before));
                return wxID_OK;
            });
            Click(IDC_KEY_BUTTON + c.position - 1);
        }
        // Clear set the flag; the case's own edit decides whether it is set below.
        ForgetChange();
        std::string shownKey;
        std::string shownPlu;
        std::string title;
        DialogScript script([&](wxDialog* dlg) {
            shownKey = dlg->FindWindow(IDC_SELECT_KEY)->GetLabel().utf8_string();
            shownPlu = EditText(dlg, IDC_SELECT_PLU);
            title = dlg->GetTitle().utf8_string();
            if (c.typed == nullptr)
                return wxID_CANCEL;
            SetEdit(dlg, IDC_SELECT_PLU, c.typed);
            return wxID_OK;
        });
        Click(IDC_KEY_BUTTON + c.position - 1);
        EXPECT_EQ(script.Entered(), 1);
        EXPECT_EQ(title, "PLU 선택");
        EXPECT_EQ(shownKey, std::to_string(c.position));
        EXPECT_EQ(shownPlu, std::to_string(c.before));
        EXPECT_EQ(Editor()->Keys()[static_cast<std::size_t>(c.position - 1)], c.after);
        EXPECT_EQ(Label(IDC_KEY_LABEL + c.position - 1), c.label);
        EXPECT_EQ(Editor()->IsChanged(), c.changed);
    }
}

// The key button clicked and the PLU select dialog answered through the X server, as a mouse
// and a keyboard send them: Enter acts as OK, Esc as Cancel.
TEST_F(PadrixEditor, PluSelectTakesEnterAndEscFromTheKeyboard)
{
    StartPadrix();
    const struct {
        int key;
        std::int32_t after;
    } cases[] = {{WXK_RETURN, 42}, {WXK_ESCAPE, 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        bool closed = false;
        LiveDialogs script([&](wxDialog* dlg) {
            wxWindow* edit = dlg->FindWindow(IDC_SELECT_PLU);
            EXPECT_TRUE(XInput::Focus(edit));
            dynamic_cast<wxTextCtrl*>(edit)->SelectAll();
            EXPECT_TRUE(XInput::Key('4'));
            EXPECT_TRUE(XInput::Key('2'));
            EXPECT_TRUE(XInput::Key(c.key));
            closed = PumpUntil([&] { return !dlg->IsModal(); }, 5000);
        });
        ASSERT_TRUE(XInput::Click(Control(IDC_KEY_BUTTON)));
        EXPECT_EQ(script.Entered(), 1);
        EXPECT_TRUE(closed);
        EXPECT_EQ(script.LeftOpen(), 0);
        EXPECT_EQ(Editor()->Keys()[0], c.after);
        EXPECT_EQ(Label(IDC_KEY_LABEL), std::to_string(c.after));
    }
}

TEST_F(PadrixEditor, PluSelectTakesTheLeadingDigits)
{
    StartPadrix();
    const struct {
        const char* typed;
        std::int32_t plu;
    } cases[] = {{"9999", 9999}, {"0042", 42}, {"12ab", 12}, {"x1", 0}};
    for (const auto& c : cases) {
        DialogScript script([&](wxDialog* dlg) {
            SetEdit(dlg, IDC_SELECT_PLU, c.typed);
            return wxID_OK;
        });
        Click(IDC_KEY_BUTTON + 4);
        EXPECT_EQ(Editor()->Keys()[4], c.plu) << c.typed;
    }
}

// A key from a file that the edit's four digits could not hold is shown whole, and OK without
// an edit keeps it.
TEST_F(PadrixEditor, PluSelectShowsTheKeyWholeAndOkWithoutAnEditKeepsIt)
{
    StartPadrix();
    fs::create_directories(m_dir / "PreSet");
    const struct {
        std::int32_t stored;
        const char* typed;  // nullptr: OK as shown
        std::int32_t after;
    } cases[] = {
        {99999999, nullptr, 99999999},
        {-5, nullptr, -5},
        {12345, nullptr, 12345},
        {99999999, "123", 123},
        {-5, "7", 7},
        {12345, "99999", 99999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        KeyTable keys{};
        keys[4] = c.stored;
        const auto bytes = EncodeKeyTable(keys);
        const fs::path file = KeyFile("wide.key");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        AnswerFileDialogs({file.string()});
        Command(ID_FILE_OPEN_PLUGIN);
        ASSERT_EQ(Editor()->Keys()[4], c.stored);
        m_boxes->Clear();
        std::string shown;
        bool valid = false;
        DialogScript script([&](wxDialog* dlg) {
            shown = EditText(dlg, IDC_SELECT_PLU);
            if (c.typed != nullptr)
                SetEdit(dlg, IDC_SELECT_PLU, c.typed);
            valid = dlg->Validate() && dlg->TransferDataFromWindow();  // what OK does first
            return wxID_OK;
        });
        Click(IDC_KEY_BUTTON + 4);
        EXPECT_EQ(shown, std::to_string(c.stored));
        EXPECT_TRUE(valid);
        EXPECT_TRUE(m_boxes->Shown().empty());
        EXPECT_EQ(Editor()->Keys()[4], c.after);
    }
}

// Keys typed into the PLU number: digits go in, letters and signs do not.
TEST_F(PadrixEditor, PluSelectTakesDigitsFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as padrix_tests_keys";
    StartPadrix();
    std::string typed;
    DialogScript script([&](wxDialog* dlg) {
        dlg->Show();
        auto* edit = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(IDC_SELECT_PLU));
        edit->SetFocus();
        edit->SelectAll();
        PumpUntil([&] { return edit->HasFocus(); }, 5000);
        wxUIActionSimulator keys;
        keys.Text("a-5x7");
        PumpUntil([&] { return edit->GetValue() == "57"; }, 5000);
        typed = edit->GetValue().utf8_string();
        dlg->Hide();
        return wxID_OK;
    });
    Click(IDC_KEY_BUTTON + 2);
    EXPECT_EQ(typed, "57");
    EXPECT_EQ(Editor()->Keys()[2], 57);
}

// Save As through the toolkit's own dialog, as a user answers it: it opens in the PreSet
// folder, made for it, with the key files' filter and no name; a typed wildcard only filters
// the list; the name typed is written, with the extension.
TEST_F(PadrixEditor, SaveAsOpensInThePresetFolderThroughTheChooser)
{
    StartPadrix();
    ASSERT_FALSE(fs::exists(m_dir / "PreSet"));
    Click(IDC_DEFAULT);
    SetFileDialogHook(nullptr);
    Chooser::SaveSeen seen;
    const CallLater drive([&] { Chooser::SaveThroughChooser("*.txt", "shop1", seen); });
    Command(ID_FILE_SAVE_AS_PLUGIN);
    Chooser::ExpectSaveRoad(seen, (m_dir / "PreSet").string());
    EXPECT_EQ(seen.filter, "PresetKey Files (*.key)");
    EXPECT_EQ(Editor()->KeyPath(), KeyFile("shop1.key").string());
    const auto bytes = EncodeKeyTable(DefaultKeys());
    EXPECT_EQ(ReadFileBytes(KeyFile("shop1.key")), std::string(bytes.begin(), bytes.end()));
}

TEST_F(PadrixEditor, DefaultThenSaveWritesOneToOneHundredEight)
{
    StartPadrix();
    fs::create_directories(m_dir / "PreSet");
    Click(IDC_DEFAULT);
    EXPECT_EQ(Editor()->Keys(), DefaultKeys());
    EXPECT_EQ(KeyLabels(), ExpectedLabels(DefaultKeys()));
    EXPECT_TRUE(Editor()->IsChanged());
    // No file yet: Save asks for one, in the PreSet folder.
    const std::string path = KeyFile("shop.key").string();
    AnswerFileDialogs({path});
    Command(ID_FILE_SAVE_PLUGIN);
    ASSERT_EQ(m_fileRequests.size(), 1u);
    EXPECT_FALSE(m_fileRequests[0].open);
    EXPECT_EQ(m_fileRequests[0].filter, "PresetKey Files (*.key)|*.key||");
    EXPECT_EQ(m_fileRequests[0].folder, (m_dir / "PreSet").string());
    EXPECT_EQ(m_fileRequests[0].fileName, "");
    const auto bytes = EncodeKeyTable(DefaultKeys());
    EXPECT_EQ(ReadFileBytes(path), std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(Editor()->IsChanged());
    EXPECT_EQ(Editor()->KeyPath(), path);
    EXPECT_EQ(StoredKeyPath(), path);
    // Clear and Save again: the same file, asked for no more.
    Click(IDC_CLEAR);
    EXPECT_EQ(KeyLabels(), std::vector<std::string>(kKeysPerPage, "[no]"));
    EXPECT_TRUE(Editor()->IsChanged());
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_EQ(m_fileRequests.size(), 1u);
    EXPECT_EQ(ReadFileBytes(path), std::string(432, '\0'));
    EXPECT_FALSE(Editor()->IsChanged());
    EXPECT_TRUE(m_boxes->Shown().empty());
}

TEST_F(PadrixEditor, SaveAsEndsEveryNameInKey)
{
    StartPadrix();
    fs::create_directories(m_dir / "PreSet");
    Click(IDC_DEFAULT);
    const struct {
        std::string typed;
        std::string written;
    } cases[] = {
        {"plain", "plain.key"},
        {"shop.key", "shop.key"},
        {"keys.KEY", "keys.KEY.key"},
        {"keys.bak", "keys.bak.key"},
    };
    for (const auto& c : cases) {
        AnswerFileDialogs({KeyFile(c.typed).string()});
        Command(ID_FILE_SAVE_AS_PLUGIN);
        EXPECT_TRUE(fs::exists(KeyFile(c.written))) << c.typed;
        EXPECT_FALSE(fs::exists(KeyFile(c.typed)) && c.typed != c.written) << c.typed;
        EXPECT_EQ(Editor()->KeyPath(), KeyFile(c.written).string());
    }
    // An existing file is replaced only when the user says so, and the question names the
    // file that would be replaced, not the name typed.
    Click(IDC_CLEAR);
    m_boxes->Answer(IDNO);
    AnswerFileDialogs({KeyFile("keys.bak").string()});
    Command(ID_FILE_SAVE_AS_PLUGIN);
    ASSERT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_NE(m_boxes->Shown()[0].text.find("keys.bak.key"), std::string::npos) << m_boxes->Shown()[0].text;
    const auto bytes = EncodeKeyTable(DefaultKeys());
    EXPECT_EQ(ReadFileBytes(KeyFile("keys.bak.key")), std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(Editor()->IsChanged());
    EXPECT_EQ(Editor()->KeyPath(), KeyFile("keys.bak.key").string());
}

// Changed keys are not dropped without a word on any road out: No drops them, Cancel stays,
// Yes saves (through Save As while the keys have no file yet); unchanged keys go unasked.
TEST_F(PadrixEditor, EveryRoadOutAsksBeforeChangedKeysAreDropped)
{
    const char* const asked = "단축키가 변경되었습니다. 저장하시겠습니까?";
    for (RoadOut road : {RoadOut::SwitchEditor, RoadOut::ExitCommand, RoadOut::WindowClose}) {
        for (int answer : std::initializer_list<int>{0, IDNO, IDCANCEL, IDYES}) {
            SCOPED_TRACE(testing::Message() << RoadName(road) << ", answer " << answer);
            StartPadrix();
            fs::create_directories(m_dir / "PreSet");
            fs::remove(KeyFile("left.key"));
            NewBoxes();
            if (answer != 0) {
                Click(IDC_DEFAULT);
                m_boxes->Answer(answer);
                AnswerFileDialogs({KeyFile("left.key").string()});
            }
            const bool left = TakeRoadOut(road);
            EXPECT_EQ(left, answer != IDCANCEL);
            ExpectAskedOnlyWhenChanged(answer, asked);
            const auto bytes = EncodeKeyTable(DefaultKeys());
            EXPECT_EQ(ReadFileBytes(KeyFile("left.key")),
                      answer == IDYES ? std::string(bytes.begin(), bytes.end()) : std::string());
            if (!left) {
                ASSERT_NE(Dlg(), nullptr);
                EXPECT_TRUE(Editor()->IsChanged());
                EXPECT_EQ(Editor()->Keys(), DefaultKeys());
            }
            AnswerFileDialogs({});
            Stop();
        }
    }
    // Yes, then Save As cancelled: the editor stays with its keys.
    StartPadrix();
    Click(IDC_CLEAR);
    m_boxes->Answer(IDYES);
    AnswerFileDialogs({""});
    EXPECT_FALSE(TakeRoadOut(RoadOut::SwitchEditor));
    EXPECT_TRUE(Editor()->IsChanged());
}

TEST_F(PadrixEditor, AFailedSaveKeepsTheChangeAndSaysSo)
{
    StartPadrix();
    fs::create_directories(m_dir / "PreSet");
    const std::string good = KeyFile("good.key").string();
    Click(IDC_DEFAULT);
    AnswerFileDialogs({good});
    Command(ID_FILE_SAVE_AS_PLUGIN);
    ASSERT_FALSE(Editor()->IsChanged()) << ::testing::PrintToString(m_boxes->Texts()) << m_fileRequests.size();
    Click(IDC_CLEAR);
    fs::create_directories(KeyFile("folder.key"));
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing folder", (m_dir / "nowhere" / "a.key").string()},
        {"a folder in the way", KeyFile("folder.key").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewBoxes();
        AnswerFileDialogs({c.path});
        m_boxes->Answer(IDYES);  // a folder in the way: "replace it?" first
        m_boxes->Answer(IDOK);
        Command(ID_FILE_SAVE_AS_PLUGIN);
        ASSERT_FALSE(m_boxes->Texts().empty());
        EXPECT_NE(m_boxes->Texts().back().find(c.path), std::string::npos) << m_boxes->Texts().back();
        EXPECT_TRUE(Editor()->IsChanged());
        EXPECT_EQ(Editor()->KeyPath(), good);
        EXPECT_EQ(StoredKeyPath(), good);
    }
    // The current file is still the saved one, untouched by the failures.
    const auto bytes = EncodeKeyTable(DefaultKeys());
    EXPECT_EQ(ReadFileBytes(good), std::string(bytes.begin(), bytes.end()));
}

TEST_F(PadrixEditor, OpenReadsWholeValuesAndAnUnreadableFileChangesNothing)
{
    StartPadrix();
    fs::create_directories(m_dir / "PreSet");
    const auto full = EncodeKeyTable(SampleKeys(1000));
    const fs::path shortFile = KeyFile("short.key");
    std::ofstream(shortFile, std::ios::binary).write(reinterpret_cast<const char*>(full.data()), 100);
    AnswerFileDialogs({shortFile.string()});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(m_fileRequests.size(), 1u);
    EXPECT_TRUE(m_fileRequests[0].open);
    KeyTable expected{};
    for (int k = 0; k < 25; ++k)
        expected[static_cast<std::size_t>(k)] = SampleKeys(1000)[static_cast<std::size_t>(k)];
    EXPECT_EQ(Editor()->Keys(), expected);
    EXPECT_EQ(KeyLabels(), ExpectedLabels(expected));
    EXPECT_EQ(Editor()->KeyPath(), shortFile.string());
    EXPECT_EQ(StoredKeyPath(), shortFile.string());
    EXPECT_FALSE(Editor()->IsChanged());  // opening does not change the flag

    Click(IDC_DEFAULT);
    fs::create_directories(KeyFile("folder.key"));
    for (const fs::path& bad : {KeyFile("folder.key"), KeyFile("gone.key")}) {
        NewBoxes();
        AnswerFileDialogs({bad.string()});
        Command(ID_FILE_OPEN_PLUGIN);
        ASSERT_EQ(m_boxes->Texts().size(), 1u) << bad;
        EXPECT_NE(m_boxes->Texts()[0].find(bad.string()), std::string::npos);
        EXPECT_EQ(Editor()->Keys(), DefaultKeys()) << bad;
        EXPECT_EQ(KeyLabels(), ExpectedLabels(DefaultKeys()));
        EXPECT_EQ(Editor()->KeyPath(), shortFile.string());
        EXPECT_EQ(StoredKeyPath(), shortFile.string());
        EXPECT_TRUE(Editor()->IsChanged());
    }
    // Cancel changes nothing either.
    AnswerFileDialogs({""});
    Command(ID_FILE_OPEN_PLUGIN);
    EXPECT_EQ(Editor()->Keys(), DefaultKeys());
}

TEST_F(PadrixEditor, UploadWantsExactlyOneScaleAndDownloadAtLeastOne)
{
    StartPadrix();
    // Two scales checked (the first and the third).
    Command(ID_COMM_UPLOAD);
    ASSERT_EQ(m_boxes->Texts().size(), 1u);
    EXPECT_EQ(m_boxes->Texts()[0], "IP 리스트를 확인하세요. \r\n한개의 IP만 선택되어야합니다!!");
    EXPECT_EQ(Editor()->TransferMode(), TRANSFER_IDLE);
    // None checked: neither transfer starts, and no dialog opens.
    ScaleList()->CheckItem(0, false);
    ScaleList()->CheckItem(2, false);
    NewBoxes();
    Command(ID_COMM_UPLOAD);
    EXPECT_EQ(m_boxes->Texts().size(), 1u);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Editor()->TargetCount(), 0);
    EXPECT_FALSE(Editor()->IsDownloading());
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_NE(w->GetId(), 17009) << "a progress dialog opened";
}

TEST_F(PadrixEditor, KoreanKeypadOnScreen)
{
    WriteCaptions("KEY1=" + Cp949("과일") + "\nKEY2=" + Cp949("채소") + "\nKEY3=" + Cp949("정육") + "\nKEY4=" +
                  Cp949("생선") + "\nKEY5=" + Cp949("빵") + "\nKEY6=" + Cp949("음료") + "\nKEY7=" + Cp949("과자") +
                  "\nKEY8=" + Cp949("유제품") + "\nKEY9=" + Cp949("기타") + "\n");
    StartPadrix();
    Click(IDC_DEFAULT);
    Entry<PFN_SetNetStatus>("SetNetStatus")(2, ScaleEntry{}, SCALE_CONNECT_ERROR);
    PumpEvents(100);
    EXPECT_EQ(Label(IDC_COLUMN_TITLE + 7), "유제품");
    ASSERT_TRUE(WaitForWindowSize(Dlg(), 5000));
    EXPECT_EQ(KeysNotShown(), std::vector<int>{});
    EXPECT_FALSE(SaveScreenshot(m_frame, "padrix_editor").empty());
}

}  // namespace
