// Pelmora's network and setup dialogs in-process, against a program folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "BuildPaths.h"
#include "GuiTestSupport.h"
#include "SetupDialogs.h"
#include "platform/strings.h"
#include "platform/textconv.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmora;

// The exact text the error list gives for number 101. The port tests compare the UTF-8 text of
// each recorded error dialog with it, so it must match the list entry after conversion.
const char kPortError[] = "포트 번호가 범위를 벗어났습니다.\n1부터 65535까지의 번호를 넣어 주십시오.";

// Each test gets a fresh temporary program folder holding Config/Pelmora_err.lst, a shown parent
// frame and a message-box recorder. TearDown takes them down in the reverse order.
class PelmoraSetupDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable char
        // array and not a string literal.
        char tmpl[] = "/tmp/pelmora-setupXXXXXX";
        m_dir = mkdtemp(tmpl);
        fs::create_directories(m_dir / "Config");
        // CErrorMessageDlg looks up its text by number in this copied list. The first test deletes
        // it later to cover a folder without a list.
        fs::copy_file(fs::path(PELMORA_CONFIG_DIR) / "Pelmora_err.lst", m_dir / "Config" / "Pelmora_err.lst");
        m_frame = new wxFrame(nullptr, wxID_ANY, "Pelmora");
        // The frame is shown so that dialogs have an on-screen parent and ShowAndShoot can wait
        // for IsShownOnScreen.
        m_frame->Show();
        // The tests read back each message box shown during a test through Shown, Texts and Clear
        // on this recorder.
        m_boxes = std::make_unique<MessageBoxRecorder>();
    }
    void TearDown() override
    {
        // Destroy on a top-level window is deferred to idle time. The pump lets the frame really
        // go before the recorder is dropped and the folder is removed.
        m_frame->Destroy();
        PumpEvents(20);
        m_boxes.reset();
        fs::remove_all(m_dir);
    }
    // The dialogs take the program folder as a string, so the temporary path is handed over in
    // that form.
    std::string Folder() const { return m_dir.string(); }
    // Shows a dialog without a modal loop, as the user would see it, and saves its picture.
    void ShowAndShoot(wxDialog* dialog, const std::string& name)
    {
        // Show is used instead of ShowModal so that the test keeps control. Because this helper
        // returns void, a failed ASSERT_TRUE leaves only the helper and not the test.
        dialog->Show();
        ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }, 5000));
        // After the window is mapped, further pumping gives it time to paint before its picture is
        // saved.
        PumpEvents(50);
        EXPECT_FALSE(SaveScreenshot(dialog, name).empty()) << name;
    }
    template <class T>
    static T* Control(wxWindow* dialog, int id)
    {
        // The cast gives null both for a missing id and for a control of another type. EXPECT_NE
        // reports the id but still returns the null.
        auto* control = dynamic_cast<T*>(dialog->FindWindow(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static void Choose(wxWindow* dialog, int id, int selection)
    {
        auto* choice = Control<wxChoice>(dialog, id);
        // wxChoice::SetSelection sends no selection event, so the dialogs must read the choice
        // when their button is pressed, as the tests at 196 and 248 rely on.
        choice->SetSelection(selection);
    }

    fs::path m_dir;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

// The dialog is built on the stack and never shown; only its looked-up text and the form of its
// edit control are checked.
TEST_F(PelmoraSetupDialogs, TheErrorMessageShowsItsNumbersTextFromTheList)
{
    const struct {
        int error;
        const char* text;
    } cases[] = {{101, kPortError}, {102, ""}, {0, ""}};
    for (const auto& c : cases) {
        CErrorMessageDlg dlg(m_frame, Folder(), c.error);
        EXPECT_EQ(dlg.GetId(), IDD_ERROR_MESSAGE);
        EXPECT_EQ(dlg.GetTitle(), "Message");
        EXPECT_EQ(dlg.Text().utf8_string(), c.text) << c.error;
        auto* edit = Control<wxTextCtrl>(&dlg, IDC_ERROR_TEXT);
        EXPECT_TRUE(edit->IsMultiLine());
        EXPECT_FALSE(edit->IsEditable());
    }
    // Without a list there is no text, and no failure either.
    fs::remove(m_dir / "Config" / "Pelmora_err.lst");
    // With the list file gone, construction still succeeds and the text is simply empty.
    CErrorMessageDlg none(m_frame, Folder(), 101);
    EXPECT_EQ(none.Text(), "");
}

TEST_F(PelmoraSetupDialogs, TheErrorMessageIgnoresEscapeAndClosesWithOk)
{
    // The dialog is allocated with new because it is shown non-modally; it is closed with Destroy,
    // not delete.
    auto* dlg = new CErrorMessageDlg(m_frame, Folder(), 101);
    ShowAndShoot(dlg, "pelmora_error_message");
    // Escape is sent to the dialog itself and it stays shown, so only the OK button closes it,
    // with wxID_OK.
    PressKey(dlg, WXK_ESCAPE, dlg);
    PumpEvents(20);
    EXPECT_TRUE(dlg->IsShown());
    PressButton(dlg->FindWindow(IDC_ERROR_OK));
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    dlg->Destroy();
}

// Every call builds the same record, and the tests compare a dialog's stored record with a second
// call's using memcmp.
ModuleRecord SampleModule()
{
    ModuleRecord r;
    r.registeredId = 12;
    // The dialog shows these six bytes as "00.0E.C6-01.02.AB": hex pairs with dots inside each
    // half and a dash between the third and fourth byte.
    const std::uint8_t hw[6] = {0x00, 0x0E, 0xC6, 0x01, 0x02, 0xAB};
    const std::uint8_t ip[4] = {192, 168, 1, 50}, gw[4] = {192, 168, 1, 1}, mask[4] = {255, 255, 255, 0};
    std::memcpy(r.hardware, hw, 6);
    std::memcpy(r.moduleIp, ip, 4);
    std::memcpy(r.gateway, gw, 4);
    std::memcpy(r.subnet, mask, 4);
    r.modulePort = 2100;
    r.modulePortAgain = 2100;
    // Code 18 is expected to show as the "19200" choice at 140.
    r.baudCode = 18;
    std::strcpy(r.location, "\xB8\xC5\xC0\xE5 1");  // 매장 1
    return r;
}

TEST_F(PelmoraSetupDialogs, TheNetworkSetupShowsTheModuleAndItsMode)
{
    auto* dlg = new CNetworkSetupDlg(m_frame, SampleModule(), Folder());
    EXPECT_EQ(dlg->GetId(), IDD_NETWORK_SETUP);
    EXPECT_EQ(dlg->GetTitle(), "Network Setup");
    const struct {
        int id;
        const char* text;
    } fields[] = {
        {IDC_NET_ID, "12"},          {IDC_NET_HARDWARE, "00.0E.C6-01.02.AB"}, {IDC_NET_IP, "192.168.1.50"},
        {IDC_NET_GATEWAY, "192.168.1.1"}, {IDC_NET_SUBNET, "255.255.255.0"},   {IDC_NET_PORT, "2100"},
        {IDC_NET_REMOTE_IP, "0.0.0.0"}, {IDC_NET_CONTROL_PORT, "FFFF"},        {IDC_NET_LOCATION, "매장 1"},
    };
    for (const auto& f : fields)
        EXPECT_EQ(EditText(dlg, f.id), f.text) << f.id;
    EXPECT_EQ(Control<wxChoice>(dlg, IDC_NET_BAUD)->GetStringSelection(), "19200");
    // The baud choice offers exactly five speeds.
    EXPECT_EQ(Control<wxChoice>(dlg, IDC_NET_BAUD)->GetCount(), 5u);
    EXPECT_FALSE(Control<wxCheckBox>(dlg, IDC_NET_DHCP)->GetValue());

    // Server at first: no remote address, the port is the server's.
    auto* label = Control<wxStaticText>(dlg, IDC_NET_PORT_LABEL);
    auto* remote = Control<wxTextCtrl>(dlg, IDC_NET_REMOTE_IP);
    // Server mode is selected at first, so the remote IP edit is disabled and the port label reads
    // "Server Port".
    EXPECT_TRUE(Control<wxRadioButton>(dlg, IDC_NET_SERVER)->GetValue());
    EXPECT_EQ(label->GetLabel(), "Server Port");
    EXPECT_FALSE(remote->IsEnabled());

    auto* client = Control<wxRadioButton>(dlg, IDC_NET_CLIENT);
    client->SetValue(true);
    // SetValue on a radio button emits no event, so the test sends wxEVT_RADIOBUTTON by hand to
    // reach the handler that relabels the port and enables the remote IP edit.
    wxCommandEvent pick(wxEVT_RADIOBUTTON, IDC_NET_CLIENT);
    pick.SetEventObject(client);
    client->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(label->GetLabel(), "Remote Port");
    EXPECT_TRUE(remote->IsEnabled());
    ShowAndShoot(dlg, "pelmora_network_setup");

    PressKey(dlg, WXK_ESCAPE, dlg);
    PumpEvents(20);
    EXPECT_TRUE(dlg->IsShown());
    // Escape is ignored here as well. Cancel returns wxID_CANCEL, and the memcmp at 167 shows
    // nothing typed was stored.
    PressButton(dlg->FindWindow(IDC_NET_CANCEL));
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(dlg->GetReturnCode(), wxID_CANCEL);
    const ModuleRecord sample = SampleModule();
    EXPECT_EQ(std::memcmp(&dlg->Record(), &sample, sizeof sample), 0);
    dlg->Destroy();
}

TEST_F(PelmoraSetupDialogs, SetUpAndExitRefusesAPortOutOfRangeWithErrorMessage101)
{
    auto* dlg = new CNetworkSetupDlg(m_frame, SampleModule(), Folder());
    dlg->Show();
    std::vector<std::string> shown;
    // Each modal dialog is answered with wxID_OK and its text recorded. A dialog other than an
    // error message is recorded as "<other dialog>", so the equality at 189 fails if one appears.
    DialogScript script([&](wxDialog* box) {
        auto* message = dynamic_cast<CErrorMessageDlg*>(box);
        shown.push_back(message != nullptr ? message->Text().utf8_string() : "<other dialog>");
        return wxID_OK;
    });
    const ModuleRecord before = SampleModule();
    // The four ports cover above range, zero, negative and non-numeric input. The IP edit changes
    // too, but the record stays equal to the sample, so the port check comes before any field is
    // stored.
    for (const char* port : {"65536", "0", "-1", "abc"}) {
        SetEdit(dlg, IDC_NET_PORT, port);
        SetEdit(dlg, IDC_NET_IP, "10.0.0.9");
        PressButton(dlg->FindWindow(IDC_NET_SETUP_EXIT));
        EXPECT_TRUE(dlg->IsShown()) << port;
        EXPECT_EQ(std::memcmp(&dlg->Record(), &before, sizeof before), 0) << port;
    }
    EXPECT_EQ(shown, std::vector<std::string>(4, kPortError));

    // A good port: every field is stored and the dialog closes.
    SetEdit(dlg, IDC_NET_PORT, "65535");
    // Stored hardware[5] is 0x60 from the last segment, so each segment is read as hex.
    SetEdit(dlg, IDC_NET_HARDWARE, "10.20.30-40.50.60");
    SetEdit(dlg, IDC_NET_LOCATION, "창고");
    Control<wxCheckBox>(dlg, IDC_NET_DHCP)->SetValue(true);
    Choose(dlg, IDC_NET_BAUD, 4);
    PressButton(dlg->FindWindow(IDC_NET_SETUP_EXIT));
    // Still four boxes, so the good port raised no new message.
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    const ModuleRecord& r = dlg->Record();
    EXPECT_EQ(r.modulePort, 65535);
    // Both port fields receive 65535, and the DHCP check sets flags to kModuleDhcp alone.
    EXPECT_EQ(r.modulePortAgain, 65535);
    EXPECT_EQ(r.moduleIp[0], 10);
    EXPECT_EQ(r.moduleIp[3], 9);
    EXPECT_EQ(r.hardware[5], 0x60);
    EXPECT_EQ(r.flags, kModuleDhcp);
    EXPECT_EQ(r.baudCode, 6);
    // The typed location is stored as its code page 949 bytes.
    EXPECT_EQ(std::string(r.location), Cp949("창고"));
    dlg->Destroy();
}

TEST_F(PelmoraSetupDialogs, TheSerialSetupStoresPortAndSpeedInTheSettingsFile)
{
    CommSettings settings;
    settings.portIndex = 1;
    settings.baudRate = 38400;
    settings.localPort = 4321;
    // The initial portIndex of 1 shows as "COM2", so port indices count from zero among the four
    // choices.
    auto* dlg = new CSerialSetupDlg(m_frame, settings, Folder());
    EXPECT_EQ(dlg->GetId(), IDD_SERIAL_SETUP);
    EXPECT_EQ(dlg->GetTitle(), "Serial Setup");
    auto* port = Control<wxChoice>(dlg, IDC_SERIAL_PORT);
    auto* speed = Control<wxChoice>(dlg, IDC_SERIAL_SPEED);
    EXPECT_EQ(port->GetCount(), 4u);
    EXPECT_EQ(port->GetStringSelection(), "COM2");
    EXPECT_EQ(speed->GetStringSelection(), "38400");
    ShowAndShoot(dlg, "pelmora_serial_setup");

    // Choosing index 3 and speed index 1 is expected to give portIndex 3 and baudRate 14400. These
    // values appear in both Settings() and the file read back by LoadCommConfig.
    port->SetSelection(3);
    speed->SetSelection(1);
    PressButton(dlg->FindWindow(wxID_OK));
    EXPECT_FALSE(dlg->IsShown());
    CommSettings expected = settings;
    expected.portIndex = 3;
    expected.baudRate = 14400;
    EXPECT_EQ(dlg->Settings(), expected);
    EXPECT_EQ(LoadCommConfig(Folder()), expected);
    EXPECT_TRUE(m_boxes->Shown().empty());
    dlg->Destroy();
}

TEST_F(PelmoraSetupDialogs, ASettingsFileThatCannotBeWrittenKeepsTheDialogOpen)
{
    // A folder where the file should be: nothing can replace it.
    fs::create_directories(m_dir / "Config" / "Pelmora.cfg");
    // A folder named Pelmora.cfg makes the write fail. OK then leaves the dialog open, shows one
    // box naming the file, and keeps Settings() at the values passed in.
    auto* dlg = new CSerialSetupDlg(m_frame, CommSettings{}, Folder());
    dlg->Show();
    Choose(dlg, IDC_SERIAL_PORT, 2);
    PressButton(dlg->FindWindow(wxID_OK));
    EXPECT_TRUE(dlg->IsShown());
    ASSERT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_NE(m_boxes->Shown()[0].text.find("Pelmora.cfg"), std::string::npos);
    EXPECT_EQ(dlg->Settings(), CommSettings{});
    dlg->Destroy();
}

// The labels and the box are ours: in the program's language, Korean as Pelmora runs.
TEST_F(PelmoraSetupDialogs, TheSetupDialogsSpeakTheProgramsLanguage)
{
    // The destructor restores English when the test body ends, so later tests start in English
    // whatever happens here.
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    // This blocking folder makes every OK in the loop fail, which shows the write-failure box in
    // the current language.
    fs::create_directories(m_dir / "Config" / "Pelmora.cfg");
    struct Case {
        UiLanguage language;
        const char* label;
        const char* box;
    };
    const Case cases[] = {
        {UiLanguage::English, "Registered ID", "The settings file (Pelmora.cfg) could not be written."},
        {UiLanguage::Korean, "등록 ID", "설정 파일(Pelmora.cfg)을 쓸 수 없습니다."},
    };
    for (const Case& c : cases) {
        SetUiLanguage(c.language);
        auto* network = new CNetworkSetupDlg(m_frame, SampleModule(), Folder());
        bool labelled = false;
        for (wxWindow* child : network->GetChildren())
            if (dynamic_cast<wxStaticText*>(child) != nullptr && child->GetLabel() == wxString::FromUTF8(c.label))
                labelled = true;
        EXPECT_TRUE(labelled) << c.label;
        network->Destroy();

        // The recorder is cleared first so Texts holds only the box from this language's OK.
        m_boxes->Clear();
        auto* serial = new CSerialSetupDlg(m_frame, CommSettings{}, Folder());
        serial->Show();
        PressButton(serial->FindWindow(wxID_OK));
        EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{c.box});
        serial->Destroy();
    }
}

TEST_F(PelmoraSetupDialogs, TheCommunicationSetupShowsTheAddressAndStoresBothPorts)
{
    CommSettings settings;
    settings.localPort = 2100;
    settings.controlPort = 1234;
    // The callback supplies the local address. 0xC0A8000A shows as "192.168.  0. 10", each octet
    // right-aligned in three places.
    auto* dlg = new CCommSetupDlg(m_frame, settings, Folder(), [] { return 0xC0A8000Au; });
    EXPECT_EQ(dlg->GetId(), IDD_SETUP_COMM);
    EXPECT_EQ(dlg->GetTitle(), "Setup Communication");
    EXPECT_EQ(Control<wxStaticText>(dlg, IDC_COMM_LOCAL_IP)->GetLabel(), "192.168.  0. 10");
    EXPECT_EQ(EditText(dlg, IDC_COMM_LOCAL_PORT), "2100");
    // The control port passed in is 1234, but the dialog shows 65535 and its Settings() holds
    // 0xFFFF, so it replaces that value when built.
    EXPECT_EQ(EditText(dlg, IDC_COMM_CONTROL_PORT), "65535");
    EXPECT_EQ(dlg->Settings().controlPort, 0xFFFF);
    // OK and Cancel light up like the filter panel's Find button.
    EXPECT_EQ(dlg->OkButton()->GetId(), IDC_COMM_OK);
    EXPECT_EQ(dlg->CancelButton()->GetId(), IDC_COMM_CANCEL);
    EXPECT_EQ(dlg->OkButton()->CurrentFace(), wxColour(0xF0, 0xF0, 0xF0));
    dlg->OkButton()->EnterHot();
    EXPECT_EQ(dlg->OkButton()->CurrentFace(), wxColour(0x80, 0x80, 0x80));
    EXPECT_EQ(dlg->OkButton()->CurrentText(), wxColour(0, 0, 0xFF));
    // A point far off-screen takes the button out of its hot colours before the picture is taken.
    dlg->OkButton()->CheckHover(wxPoint(-1000, -1000));
    ShowAndShoot(dlg, "pelmora_comm_setup");

    PressKey(dlg, WXK_ESCAPE, dlg);
    PumpEvents(20);
    EXPECT_TRUE(dlg->IsShown());

    std::vector<std::string> errors;
    DialogScript script([&](wxDialog* box) {
        auto* message = dynamic_cast<CErrorMessageDlg*>(box);
        errors.push_back(message != nullptr ? message->Text().utf8_string() : "<other dialog>");
        return wxID_OK;
    });
    const struct {
        const char* local;
        const char* control;
    } refused[] = {{"0", "65535"}, {"65536", "65535"}, {"2200", "0"}, {"2200", "70000"}};
    for (const auto& c : refused) {
        SetEdit(dlg, IDC_COMM_LOCAL_PORT, c.local);
        SetEdit(dlg, IDC_COMM_CONTROL_PORT, c.control);
        PressButton(dlg->OkButton());
        EXPECT_TRUE(dlg->IsShown()) << c.local << " " << c.control;
    }
    EXPECT_EQ(errors, std::vector<std::string>(4, kPortError));
    EXPECT_FALSE(fs::exists(m_dir / "Config" / "Pelmora.cfg"));

    SetEdit(dlg, IDC_COMM_LOCAL_PORT, "2200");
    SetEdit(dlg, IDC_COMM_CONTROL_PORT, "65535");
    PressButton(dlg->OkButton());
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    const CommSettings stored = LoadCommConfig(Folder());
    EXPECT_EQ(stored.localPort, 2200);
    EXPECT_EQ(stored.controlPort, 0xFFFF);
    // Only the two edited ports change; secondPort keeps the value passed in.
    EXPECT_EQ(stored.secondPort, settings.secondPort);
    dlg->Destroy();
}

TEST_F(PelmoraSetupDialogs, CancelLeavesTheSettingsFileAlone)
{
    // An address of zero shows as "  0.  0.  0.  0". Cancel after an edit writes no settings file.
    auto* dlg = new CCommSetupDlg(m_frame, CommSettings{}, Folder(), [] { return 0u; });
    dlg->Show();
    EXPECT_EQ(Control<wxStaticText>(dlg, IDC_COMM_LOCAL_IP)->GetLabel(), "  0.  0.  0.  0");
    SetEdit(dlg, IDC_COMM_LOCAL_PORT, "3000");
    PressButton(dlg->CancelButton());
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(dlg->GetReturnCode(), wxID_CANCEL);
    EXPECT_FALSE(fs::exists(m_dir / "Config" / "Pelmora.cfg"));
    dlg->Destroy();
}

TEST_F(PelmoraSetupDialogs, ThePluStructureListsThePluFieldTable)
{
    // The grid has nine field rows, labelled from 1, in four columns; every digit cell reads "0"
    // and the count label reads "9".
    auto* dlg = new CPluStructureDlg(m_frame);
    EXPECT_EQ(dlg->GetId(), IDD_PLU_STRUCTURE);
    EXPECT_EQ(dlg->GetTitle(), "PLU STRUCTURE");
    wxGrid* grid = dlg->Grid();
    ASSERT_EQ(grid->GetId(), IDC_STRUCT_GRID);
    EXPECT_EQ(grid->GetNumberRows(), 9);
    EXPECT_EQ(grid->GetNumberCols(), 4);
    const char* headers[] = {"Item", "Type", "Length", "digit"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(grid->GetColLabelValue(c), headers[c]);
    const struct {
        int row;
        const char* caption;
        const char* code;
        const char* length;
    } rows[] = {
        {0, "PLU 번호", "p", "4"}, {1, "이름 1", "N", "28"},    {3, "단가", "P", "8"},
        {5, "아이템 코드", "i", "5"}, {8, "메시지 번호", "g", "4"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(grid->GetRowLabelValue(r.row), wxString::Format("%d", r.row + 1));
        EXPECT_EQ(grid->GetCellValue(r.row, 0).utf8_string(), r.caption);
        EXPECT_EQ(grid->GetCellValue(r.row, 1), r.code);
        EXPECT_EQ(grid->GetCellValue(r.row, 2), r.length);
        EXPECT_EQ(grid->GetCellValue(r.row, 3), "0");
    }
    EXPECT_EQ(Control<wxStaticText>(dlg, IDC_STRUCT_COUNT)->GetLabel(), "9");
    ShowAndShoot(dlg, "pelmora_plu_structure");

    // The buttons without handlers change nothing.
    for (int id : {IDC_STRUCT_600, IDC_STRUCT_1000, IDC_STRUCT_UP, IDC_STRUCT_BAR, IDC_STRUCT_ADD, IDC_STRUCT_DEL,
                   IDC_STRUCT_SAVE})
        PressButton(dlg->FindWindow(id));
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_EQ(dlg->Table().count, 9);

    PressButton(dlg->FindWindow(IDC_STRUCT_EXIT));
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(dlg->Table().count, 0);
    dlg->Destroy();
}

TEST_F(PelmoraSetupDialogs, TheCheckListKeepsItsRowAndColumn)
{
    auto* list = new CCheckListCtrl(m_frame, wxID_ANY, wxDefaultPosition, wxSize(300, 160));
    // SetUp must follow construction; it gives report view, check boxes and both rules. The kept
    // row and clicked column start at -1.
    list->SetUp();
    EXPECT_TRUE(list->InReportView());
    EXPECT_TRUE(list->HasCheckBoxes());
    EXPECT_TRUE(list->HasFlag(wxLC_HRULES));
    EXPECT_TRUE(list->HasFlag(wxLC_VRULES));
    EXPECT_EQ(list->KeptRow(), -1);
    EXPECT_EQ(list->ClickedColumn(), -1);
    const int widths[] = {60, 80, 100};
    const char* titles[] = {"A", "ID", "Status"};
    for (int c = 0; c < 3; ++c)
        list->AppendColumn(titles[c], wxLIST_FORMAT_LEFT, widths[c]);
    for (int r = 0; r < 4; ++r) {
        list->InsertItem(r, wxString::Format("%d", r));
        list->SetItem(r, 1, wxString::Format("10.0.0.%d", r + 1));
        list->SetItem(r, 2, "OK");
    }
    list->CheckItem(1, true);
    // Sizing and laying out the frame before pumping gives the list its final size for the
    // picture.
    m_frame->SetClientSize(320, 180);
    m_frame->Layout();
    PumpEvents(50);
    EXPECT_FALSE(SaveScreenshot(m_frame, "pelmora_check_list").empty());

    const struct {
        int x;
        int column;
    } clicks[] = {{10, 0}, {59, 0}, {60, 1}, {150, 2}, {239, 2}, {240, -1}};
    for (const auto& c : clicks) {
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.m_x = c.x;
        click.m_y = 40;
        click.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(list->ClickedColumn(), c.column) << c.x;
    }

    const auto key = [&](int code) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
        return list->KeptRow();
    };
    const struct {
        int code;
        long row;
    } keys[] = {{WXK_DOWN, 0}, {WXK_DOWN, 1}, {WXK_DOWN, 2}, {WXK_DOWN, 3}, {WXK_DOWN, 3},
                {WXK_UP, 2},   {WXK_UP, 1},   {WXK_UP, 0},   {WXK_UP, 0},   {'A', 0}};
    for (const auto& k : keys)
        EXPECT_EQ(key(k.code), k.row) << k.code;

    // A focus move sets the kept row.
    wxListEvent focused(wxEVT_LIST_ITEM_FOCUSED, list->GetId());
    focused.m_itemIndex = 2;
    focused.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(focused);
    EXPECT_EQ(list->KeptRow(), 2);
}

}  // namespace
