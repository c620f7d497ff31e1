// Tunavo inside the real host: the editor's lists, edits and settings, the Input dialog, the
// entry points the host finds, and the tool bar's PRM button.
#include <wx/app.h>
#include <wx/uiaction.h>

#include "GuiTestSupport.h"
#include "TunavoTestSupport.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "platform/textconv.h"

namespace {

using namespace tunavo;

// Adds readers of the [Parameter] section of the settings file that the editor saves to.
class TunavoEditor : public TunavoFixture {
protected:
    // The default "<missing>" tells a key that is absent from the file apart from a key saved with
    // an empty value.
    std::string Setting(const char* key) const
    {
        char value[kValueBuffer] = {};
        GetPrivateProfileString("Parameter", key, "<missing>", value, sizeof value,
                                (m_dir / "Config" / "Morvane.ini").c_str());
        return value;
    }
    // Counts the lines of [Parameter] that hold an '=' before their own line end, up to the next
    // line that starts with '['. Example: "[Parameter]\nJan=x\n" counts 1, because the newline
    // after "x" ends the text. A file without the section counts 0.
    int ParameterKeys() const
    {
        const std::string text = ReadFileBytes(m_dir / "Config" / "Morvane.ini");
        const std::size_t section = text.find("[Parameter]");
        if (section == std::string::npos)
            return 0;
        // When [Parameter] is the last section, end is npos and the loop runs to the end of the
        // text.
        const std::size_t end = text.find("\n[", section);
        int keys = 0;
        for (std::size_t p = text.find('\n', section); p < end && p != std::string::npos; p = text.find('\n', p + 1))
            if (p + 1 < text.size() && text.find('=', p) < text.find('\n', p + 1))
                ++keys;
        return keys;
    }
};

// The texts the editor shows in both columns of each row when the file gives no words of its own.
const std::vector<std::string> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::vector<std::string> kDays = {"Sun", "Mon", "Tue", "Wen", "Thu", "Fri", "Sat"};

// Starts from a file that has only a [TIME] section.
TEST_F(TunavoEditor, WithoutParameterSectionShowsTheDefaults)
{
    StartTunavo("[TIME]\nTIME_RETRY= 700 \n");
    EXPECT_EQ(Column(IDC_MONTH_LIST, 0), kMonths);
    EXPECT_EQ(Column(IDC_MONTH_LIST, 1), kMonths);
    EXPECT_EQ(Column(IDC_WEEKDAY_LIST, 0), kDays);
    EXPECT_EQ(Column(IDC_WEEKDAY_LIST, 1), kDays);
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i)
        names.push_back("Symbol : " + std::to_string(i));
    EXPECT_EQ(Column(IDC_SYMBOL_LIST, 0), names);
    EXPECT_EQ(Column(IDC_SYMBOL_LIST, 1), std::vector<std::string>(10, ""));
    // Every value shown must equal DefaultParameterSettings, including the ten empty symbols.
    EXPECT_EQ(Shown(), DefaultParameterSettings());
    // The padded " 700 " under [TIME] must still read as 700.
    EXPECT_EQ(Dlg()->RetryTick(), 700);
    // Each list: two columns of half its width less 15, no header.
    for (int id : {IDC_SYMBOL_LIST, IDC_MONTH_LIST, IDC_WEEKDAY_LIST}) {
        wxListCtrl* list = List(id);
        ASSERT_EQ(list->GetColumnCount(), 2) << id;
        // The first column's width comes from the list's client width: for example, a 300-pixel
        // list gives 135.
        EXPECT_EQ(list->GetColumnWidth(0), list->GetClientSize().x / 2 - 15) << id;
        EXPECT_TRUE(list->HasFlag(wxLC_NO_HEADER)) << id;
    }
    // The head lines and edit 3009 are there but never shown; the shops are.
    for (int id : {IDC_HEAD1, IDC_HEAD2, IDC_HIDDEN_EDIT})
        EXPECT_FALSE(Control(id)->IsShown()) << id;
    for (int id : {IDC_SHOP1, IDC_SHOP2, IDC_SCALE_LIST, IDC_IP_GROUP})
        EXPECT_TRUE(Control(id)->IsShown()) << id;
    // The scale list as in every editor: the counter row cannot be checked.
    ASSERT_EQ(ScaleList()->GetItemCount(), 3);
    // Row 1 is the counter row: its third column reads "--", and it is the one row that refuses a
    // check.
    EXPECT_EQ(ScaleList()->GetItemText(1, 2).utf8_string(), "--");
    EXPECT_TRUE(ScaleList()->IsItemChecked(0));
    EXPECT_FALSE(ScaleList()->IsItemChecked(1));
    ScaleList()->CheckItem(1, true);
    EXPECT_FALSE(ScaleList()->IsItemChecked(1));
    // Opening the editor must raise no message box.
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// The file holds code page 949 bytes, while the controls hold Unicode, so the same words are
// compared in both forms.
TEST_F(TunavoEditor, ShowsKoreanSettingsAndSavesTheThirtyThreeKeys)
{
    const std::string shop = Cp949("배우리 정육점");
    const std::string month = Cp949("일월");
    const std::string day = Cp949("수요일");
    const std::string symbol = Cp949("개");
    StartTunavo("[Parameter]\nJan=" + month + "\nWen=" + day + "\nSymbol1=" + symbol + "\nShop 1=" + shop +
                "\nShop 2=Fresh meat\nHead 1=kept\n");
    EXPECT_EQ(Edit(IDC_SHOP1)->GetValue().utf8_string(), "배우리 정육점");
    EXPECT_EQ(Column(IDC_MONTH_LIST, 1)[0], "일월");
    EXPECT_EQ(Column(IDC_WEEKDAY_LIST, 1)[3], "수요일");
    EXPECT_EQ(Column(IDC_SYMBOL_LIST, 1)[0], "개");
    EXPECT_EQ(Edit(IDC_HEAD1)->GetValue().utf8_string(), "kept");
    // The state icon follows a moment later, with any others that came meanwhile.
    Entry<PFN_SetNetStatus>("SetNetStatus")(2, ScaleEntry{}, SCALE_CONNECT_ERROR);
    // Gives -2 when the row's image cannot be read, a value no state icon uses.
    const auto icon = [this](int row) {
        wxListItem item;
        item.SetId(row);
        item.SetColumn(2);
        item.SetMask(wxLIST_MASK_IMAGE);
        return ScaleList()->GetItem(item) ? item.GetImage() : -2;
    };
    // The icon change is deferred, so the test polls for up to 5 seconds instead of checking at
    // once.
    EXPECT_TRUE(PumpUntil([&] { return icon(2) == SCALE_CONNECT_ERROR; }, 5000));
    // Row 0 shows the closed state that it took in the meantime, not the error sent for row 2.
    EXPECT_EQ(icon(0), SCALE_CLOSED);
    PumpEvents(50);
    EXPECT_FALSE(SaveScreenshot(m_frame, "tunavo_editor").empty());

    Edit(IDC_SHOP2)->ChangeValue(wxString::FromUTF8("신선한 고기"));
    List(IDC_SYMBOL_LIST)->SetItem(9, 1, wxString::FromUTF8("봉"));
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_TRUE(m_boxes->Shown().empty());
    // 33 keys are 12 months, 7 weekdays, 10 symbols, and the four head and shop lines.
    EXPECT_EQ(ParameterKeys(), 33);
    EXPECT_EQ(Setting("Shop 1"), shop);
    EXPECT_EQ(Setting("Shop 2"), Cp949("신선한 고기"));
    EXPECT_EQ(Setting("Symbol10"), Cp949("봉"));
    EXPECT_EQ(Setting("Jan"), month);
    // An unchanged month is saved as the word it shows.
    EXPECT_EQ(Setting("Feb"), "Feb");
    EXPECT_EQ(Setting("Head 1"), "kept");
    // Head 2 was not in the file, yet it is saved as an empty key rather than left out.
    EXPECT_EQ(Setting("Head 2"), "");
    // Reading the saved file back must give exactly what the editor shows.
    EXPECT_EQ(LoadParameterSettings((m_dir / "Config" / "Morvane.ini").string()), Shown());
    // The host's own keys stay.
    EXPECT_EQ(HostFixture::Setting("STARTUP", "LASTID"), "9");
}

// Symbol3 starts at 12 bytes, longer than a symbol may be typed, to show that a value read from
// the file is not cut.
TEST_F(TunavoEditor, InputDialogEditsTheSelectedRowWithinItsLimit)
{
    StartTunavo("[Parameter]\nSymbol3=" + std::string(12, 'x') + "\n");
    const std::string symbolLimit = Cp949LimitMessage(kSymbolBytes);
    const std::string wordLimit = Cp949LimitMessage(kWordBytes);
    struct Case {
        const char* name;
        int list;
        long row;
        std::string answer;  // "" cancels
        std::string opened;  // the text the Input dialog opened with
        int taken;           // characters
        std::string value;   // the row's value afterwards
        std::vector<std::string> boxes;
    };
    // The limits are in code page 949 bytes, with Hangul at two each. "AB개봉팩병" is 2 + 4×2 = 10
    // bytes, one more than a symbol holds, so the fourth Hangul is dropped whole and 5 characters
    // stay.
    const Case cases[] = {
        {"a PCS value takes 9 bytes", IDC_SYMBOL_LIST, 1, "1234567890", "", 9, "123456789", {symbolLimit}},
        {"a month word takes 14", IDC_MONTH_LIST, 0, "January-is-long", "Jan", 14, "January-is-lon", {wordLimit}},
        {"a weekday word takes 14", IDC_WEEKDAY_LIST, 3, "Mittwoch", "Wen", 8, "Mittwoch", {}},
        {"Hangul takes two bytes", IDC_WEEKDAY_LIST, 0, "일요일", "Sun", 3, "일요일", {}},
        {"seven Hangul fill a word", IDC_MONTH_LIST, 1, "일이삼사오육칠", "Feb", 7, "일이삼사오육칠", {}},
        {"the eighth is one byte too many", IDC_MONTH_LIST, 2, "일이삼사오육칠팔", "Mar", 7, "일이삼사오육칠",
         {wordLimit}},
        {"no half character is kept", IDC_SYMBOL_LIST, 6, "AB개봉팩병", "", 5, "AB개봉팩", {symbolLimit}},
        {"a character the scale cannot hold is refused", IDC_SYMBOL_LIST, 7, "a\xE0\xB8\x81" "b", "", 2, "ab",
         {Cp949RefusedMessage(wxString::FromUTF8("\xE0\xB8\x81"))}},
        {"a longer value read stays as read", IDC_SYMBOL_LIST, 4, "", "", 0, "", {}},
        {"Cancel changes nothing", IDC_MONTH_LIST, 5, "", "Jun", 0, "Jun", {}},
    };
    // The 12-byte value read from the file is shown whole, even though typing stops at 9.
    EXPECT_EQ(Column(IDC_SYMBOL_LIST, 1)[2], std::string(12, 'x'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.clear();
        m_boxes->Clear();
        m_inputAnswer = c.answer;
        // Each double click must open exactly one Input dialog, which the script answers with
        // m_inputAnswer.
        DoubleClick(c.list, c.row);
        ASSERT_EQ(m_dialogs.size(), 1u);
        EXPECT_EQ(m_dialogs[0].id, IDD_INPUT);
        EXPECT_EQ(m_dialogs[0].title, "Input");
        EXPECT_EQ(m_dialogs[0].text, c.opened);
        EXPECT_EQ(m_dialogs[0].taken, c.taken);
        EXPECT_EQ(List(c.list)->GetItemText(c.row, 1).utf8_string(), c.value);
        EXPECT_EQ(m_boxes->Texts(), c.boxes);
    }
    // Without a selected row: an empty text, and nothing changes on OK.
    const ParameterSettings before = Shown();
    m_dialogs.clear();
    m_inputAnswer = "new";
    // Row -1 matches no row, so DoubleClick leaves every row unselected.
    DoubleClick(IDC_MONTH_LIST, -1);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].text, "");
    EXPECT_EQ(Shown(), before);
}

// Enter, sent through the X server, is OK in both of Tunavo's dialogs: the Input dialog keeps
// what was typed, and "Select download item" closes with the focused box left as it was.
TEST_F(TunavoEditor, EnterIsOkInBothDialogs)
{
    // Real key presses through the X server: the Input dialog is reached by a double click, and
    // the item dialog by the download command.
    StartTunavo();
    struct Seen {
        int id = 0;
        bool closed = false;
        int result = 0;
        bool shopChecked = false;
    };
    std::vector<Seen> seen;
    LetDialogsRun();
    // Runs on each dialog while it is really modal, instead of the scripted answers.
    LiveDialogs enter([&](wxDialog* dialog) {
        Seen s;
        s.id = dialog->GetId();
        // The download's progress, which follows the item dialog, is not this test's.
        if (s.id != IDD_INPUT && s.id != IDD_DOWNLOAD_ITEM) {
            dialog->EndModal(wxID_CANCEL);
            return;
        }
        // The Input dialog is focused on its edit, and the item dialog on the shop check box.
        wxWindow* focus = dialog->FindWindow(s.id == IDD_INPUT ? IDC_INPUT_EDIT : IDC_ITEM_SHOP);
        EXPECT_NE(focus, nullptr);
        // Only the edit gets text; the check box is left alone, so any change to it would come
        // from Enter.
        if (auto* edit = dynamic_cast<wxTextCtrl*>(focus))
            edit->ChangeValue("Janvier");
        EXPECT_TRUE(XInput::Focus(focus));
        EXPECT_TRUE(XInput::Key(WXK_RETURN));
        // Waits up to 5 seconds for the dialog to leave its modal loop; false means Enter did not
        // close it.
        s.closed = PumpUntil([&] { return !dialog->IsModal(); }, 5000);
        s.result = dialog->GetReturnCode();
        if (auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(IDC_ITEM_SHOP)))
            s.shopChecked = box->GetValue();
        seen.push_back(s);
    });
    DoubleClick(IDC_MONTH_LIST, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, IDD_INPUT);
    EXPECT_TRUE(seen[0].closed);
    EXPECT_EQ(seen[0].result, wxID_OK);
    EXPECT_EQ(Column(IDC_MONTH_LIST, 1)[0], "Janvier");

    Command(ID_COMM_DOWNLOAD);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].id, IDD_DOWNLOAD_ITEM);
    EXPECT_TRUE(seen[1].closed);
    EXPECT_EQ(seen[1].result, wxID_OK);
    // The shop box opens checked, so a toggle would show up here as false.
    EXPECT_TRUE(seen[1].shopChecked) << "Enter on the focused box is OK, not a toggle";
    // Every dialog that was opened must have been closed.
    EXPECT_EQ(enter.LeftOpen(), 0);
}

// Changed values are not dropped without a word on any road out: No drops them, Cancel stays,
// Yes saves; unchanged values go without a question.
TEST_F(TunavoEditor, EveryRoadOutAsksBeforeChangedValuesAreDropped)
{
    // Three roads out times four answers make twelve runs, each on a fresh editor. Answer 0 stands
    // for nothing changed, and then no question may appear.
    const char* const asked = "The parameters have changed. Save them?";
    for (RoadOut road : {RoadOut::SwitchEditor, RoadOut::ExitCommand, RoadOut::WindowClose}) {
        for (int answer : std::initializer_list<int>{0, IDNO, IDCANCEL, IDYES}) {
            SCOPED_TRACE(testing::Message() << RoadName(road) << ", answer " << answer);
            StartTunavo();
            NewBoxes();
            if (answer != 0) {
                Edit(IDC_SHOP1)->SetValue("Corner Shop");
                m_boxes->Answer(answer);
            }
            const bool left = TakeRoadOut(road);
            // Only Cancel keeps the editor open; No and Yes both let it go.
            EXPECT_EQ(left, answer != IDCANCEL);
            ExpectAskedOnlyWhenChanged(answer, asked);
            // Only Yes writes Shop 1; with any other answer the key stays absent from the file.
            EXPECT_EQ(Setting("Shop 1"), answer == IDYES ? "Corner Shop" : "<missing>");
            if (!left) {
                ASSERT_NE(Dlg(), nullptr);
                EXPECT_EQ(Edit(IDC_SHOP1)->GetValue(), "Corner Shop") << "the editor stays as it was";
            }
            Stop();
        }
    }
    // A month word changed through the Input dialog counts as well.
    StartTunavo();
    NewBoxes();
    m_inputAnswer = "Janvier";
    DoubleClick(IDC_MONTH_LIST, 0);
    m_boxes->Answer(IDCANCEL);
    EXPECT_FALSE(TakeRoadOut(RoadOut::SwitchEditor));
    EXPECT_EQ(m_boxes->Shown().size(), 1u);
}

TEST_F(TunavoEditor, ShopLinesTakeThirtyBytesAndLongerOnesAreRefused)
{
    // 16 Hangul, 32 bytes: two over the 30 a shop line may take.
    const std::string longShop = Cp949("가나다라마바사아자차카타파하가나");  // 32 bytes
    StartTunavo("[Parameter]\nShop 2=" + longShop + "\n");
    struct Case {
        const char* typed;  // one character at a time
        const char* shown;
        bool refused;
    } cases[] = {
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaabc", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", true},
        {"가나다라마바사아자차카타파하가", "가나다라마바사아자차카타파하가", false},  // 30 bytes
        {"가나다라마바사아자차카타파하가나", "가나다라마바사아자차카타파하가", true},
        {"A가나다라마바사아자차카타파하가", "A가나다라마바사아자차카타파하", true},  // 29 bytes, no half
    };
    wxTextCtrl* shop1 = Edit(IDC_SHOP1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes->Clear();
        shop1->ChangeValue(wxString());
        // One WriteText per character, so the limit is checked at each insertion as with typing.
        for (wxUniChar ch : wxString::FromUTF8(c.typed))
            shop1->WriteText(wxString(ch));
        EXPECT_EQ(shop1->GetValue().utf8_string(), c.shown);
        EXPECT_EQ(m_boxes->Texts(), c.refused ? std::vector<std::string>{Cp949LimitMessage(kLineBytes)}
                                              : std::vector<std::string>{});
    }
    // A whole text pasted in is cut at a character's end too.
    m_boxes->Clear();
    shop1->ChangeValue(wxString());
    // A plus 17 Hangul is 35 bytes. Adding the fifteenth Hangul would reach 31, so the line stops
    // at A plus 14, 29 bytes, with one box.
    shop1->WriteText(wxString::FromUTF8("A가나다라마바사아자차카타파하가나다"));
    EXPECT_EQ(ToCp949(shop1->GetValue()), Cp949("A가나다라마바사아자차카타파하"));
    EXPECT_EQ(m_boxes->Texts().size(), 1u);
    // The longer value read from the file is shown whole, and saving refuses it.
    m_boxes->Clear();
    // The 32-byte value read from the file is shown whole; the limit is enforced only when saving.
    EXPECT_EQ(ToCp949(Edit(IDC_SHOP2)->GetValue()), longShop);
    const std::string before = ReadFileBytes(m_dir / "Config" / "Morvane.ini");
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_EQ(m_boxes->Texts(),
              std::vector<std::string>{"Please enter no more than 30 bytes (a Hangul character takes two)."});
    // The refused save leaves the file byte for byte as it was.
    EXPECT_EQ(ReadFileBytes(m_dir / "Config" / "Morvane.ini"), before);
}

// The Korean edition says in Korean what the editor adds of its own: the byte limit when typing
// and when saving, and the question before changed values are dropped.
TEST_F(TunavoEditor, TheKoreanEditionSaysItsOwnMessagesInKorean)
{
    // Korean stays chosen for the rest of the test, as long as this object lives.
    const KoreanEdition korean;
    StartTunavo("[Parameter]\nShop 2=" + Cp949("가나다라마바사아자차카타파하가나") + "\n");
    m_boxes->Clear();
    // Typing over the limit raises a message of its own, different from the one a refused save
    // shows.
    Edit(IDC_SHOP1)->WriteText(wxString::FromUTF8("가나다라마바사아자차카타파하가나"));
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"이 칸에는 30바이트까지 넣을 수 있습니다(한글은 한 글자에 "
                                                         "2바이트). 넘치는 글자는 잘라 냈습니다."});
    m_boxes->Clear();
    Command(ID_FILE_SAVE_PLUGIN);
    ASSERT_EQ(m_boxes->Texts(), std::vector<std::string>{"30바이트 이하로 입력하십시오(한글은 한 글자에 2바이트)."});
    // The box has one button, labelled in Korean.
    EXPECT_EQ(MessageBoxButtonTexts(Dlg(), m_boxes->Shown()[0]), std::vector<std::string>{"확인"});
    EXPECT_FALSE(SaveMessageBoxScreenshot(Dlg(), m_boxes->Shown()[0], "tunavo-korean-byte-limit").empty());

    m_boxes->Clear();
    Edit(IDC_SHOP2)->SetValue("Corner Shop");
    m_boxes->Answer(IDNO);
    EXPECT_TRUE(TakeRoadOut(RoadOut::SwitchEditor));
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"기본정보가 변경되었습니다. 저장하시겠습니까?"});
}

// Keys typed past a line's bytes are refused as a paste is.
TEST_F(TunavoEditor, ShopLineTakesKeysFromTheKeyboardUpToItsBytes)
{
    // Needs the display's keyboard to itself, so the test is skipped elsewhere.
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as tunavo_tests_keys";
    StartTunavo();
    wxTextCtrl* shop1 = Edit(IDC_SHOP1);
    // 29 bytes, so "b" fills the line to 30 and "c" must be refused.
    shop1->ChangeValue(wxString(std::string(29, 'a')));
    shop1->SetFocus();
    shop1->SetInsertionPointEnd();
    PumpUntil([&] { return shop1->HasFocus(); }, 5000);
    wxUIActionSimulator keys;
    keys.Text("bc");
    // The refusal box marks the point where both keys have been handled.
    PumpUntil([&] { return !m_boxes->Shown().empty(); }, 5000);
    PumpEvents(20);
    EXPECT_EQ(shop1->GetValue().utf8_string(), std::string(29, 'a') + "b");
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{Cp949LimitMessage(kLineBytes)});
}

TEST_F(TunavoEditor, BytesThatAreNotTextAndLineBreaksAreSavedSafely)
{
    // A value the scale gave that is not code page 949 is saved byte for byte; a line
    // break in a value never reaches the file as one.
    StartTunavo("[Parameter]\nShop 1=\xff\xfe" "Bad\nHead 1=x\n");
    // The bytes the editor shows must turn back into the same bytes.
    EXPECT_EQ(ToCp949(Edit(IDC_SHOP1)->GetValue()), "\xff\xfe" "Bad");
    // If the CR LF pairs reached the file as they are, they would start a [COMM] section of their
    // own.
    Edit(IDC_HEAD2)->ChangeValue("PLU\r\n[COMM]\r\nPORT=COM9");
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_EQ(Setting("Shop 1"), "\xff\xfe" "Bad");
    // Each CR and each LF becomes one space, so every "\r\n" turns into two.
    EXPECT_EQ(Setting("Head 2"), "PLU  [COMM]  PORT=COM9");
    char port[16] = {};
    // No COMM section may have come into being, so the default "none" is read.
    GetPrivateProfileString("COMM", "PORT", "none", port, sizeof port, (m_dir / "Config" / "Morvane.ini").c_str());
    EXPECT_STREQ(port, "none");
}

TEST_F(TunavoEditor, SaveThatCannotWriteSaysSo)
{
    StartTunavo();
    // The settings file becomes a folder: no profile write can replace it.
    fs::remove(m_dir / "Config" / "Morvane.ini");
    // A folder at the file's path makes the write fail.
    fs::create_directories(m_dir / "Config" / "Morvane.ini");
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"The parameters could not be saved in the settings file."});
}

TEST_F(TunavoEditor, ExportsTheEditorsEntryPointsOnly)
{
    StartTunavo();
    // Every entry point the host binds by name must be found.
    for (const char* name : {"SetRoot", "SetWindow", "SetCommandEvent", "SetLocalEvent", "CodeInit", "CodeSize",
                             "CodeExit", "CodeShow", "CodeHide", "CodeSetStart", "CodeSetData", "CodeGetData",
                             "CodeGetCommand", "DataNew", "DataOpen", "DataSave", "DataSaveAs", "DataCheckSave",
                             "DataConfirmSave", "Download", "Upload", "CodeSetResult", "CodeWrite", "GetLocalIP",
                             "GetCheckedScales", "GetFailedScales", "SetFailedScales", "SetNetList",
                             "SetNetStatus"})
        EXPECT_NE(Entry<void*>(name), nullptr) << name;
    // Helper names must not be exported.
    for (const char* name : {"PLUImport", "PLUImport_Vk1000", "PLUExport", "Delete", "LocalParameter",
                             "LoadParameterSettings", "ToScaleText", "BuildWritePacket"})
        EXPECT_EQ(Entry<void*>(name), nullptr) << name;
    // Nothing has changed yet, so there is nothing to confirm.
    EXPECT_EQ(Entry<PFN_IntVoid>("DataCheckSave")(), 0);
    EXPECT_EQ(Entry<PFN_IntVoid>("DataConfirmSave")(), 1);
    EXPECT_EQ(Entry<PFN_IntVoid>("DataSaveAs")(), 1);
    // Without a buffer, GetLocalIP gives 0.
    EXPECT_EQ(Entry<PFN_GetLocalIP>("GetLocalIP")(nullptr), 0);
    std::uint32_t addresses[MAX_CHECKED_SCALES] = {};
    // With a buffer, GetLocalIP fills it and gives the count of addresses, 2 here.
    ASSERT_EQ(Entry<PFN_GetLocalIP>("GetLocalIP")(addresses), 2);
    EXPECT_EQ(addresses[0], 0x0100007Fu);
    EXPECT_EQ(addresses[1], 0x0300000Au);
}

// The tool bar's PRM button loads Tunavo.so by its base name.
TEST_F(TunavoEditor, ParametersButtonLoadsTunavo)
{
    WriteSettings("[STARTUP]\nLASTID=0\n[COMMUNICATION]\nNetwork Type=1\n");
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(Dlg(), nullptr);
    Command(ID_TOOL_PARAMETERS);
    // The PRM button makes Tunavo editor 9, and the host records that 9 as LASTID.
    EXPECT_EQ(View()->CurrentEditor(), 9);
    ASSERT_NE(Dlg(), nullptr);
    EXPECT_EQ(Column(IDC_MONTH_LIST, 1), kMonths);
    EXPECT_EQ(HostFixture::Setting("STARTUP", "LASTID"), "9");
}

}  // namespace
