/*
 * Builds the setup dialogs and the check-box list with wxWidgets sizers. Each dialog fills its
 * fields from the model (ShowModuleRecord, ShowCommSetup, GetPluFieldTable). On OK it writes them
 * back through the matching Store function. A nonzero error number from a Store function opens
 * CErrorMessageDlg, which looks the number up in a key-text list file under the dialog's folder.
 * The dialogs keep a copy of the record or settings and change that copy only once the store or
 * file write has succeeded, so Record() and Settings() show what was accepted. The buttons close
 * every dialog through FinishDialog, so each works shown modally or modelessly.
 */
#include "SetupDialogs.h"

#include <cstring>

#include <wx/button.h>
#include <wx/sizer.h>

#include "Resources.h"
#include "Sockets.h"
#include "common/KeyTextFile.h"
#include "platform/textconv.h"
#include "platform/ui.h"

namespace pelmora {

namespace {

// Looks the id up with PelmoraText and turns the UTF-8 result into a wxString for a label.
wxString Label(unsigned id) { return FromUtf8(PelmoraText(id)); }

// Adds one row to a two-column grid: a label in the left column and an edit in the right. The edit
// grows with the column (proportion 1, wxEXPAND) from a 160-pixel start.
wxTextCtrl* AddField(wxWindow* parent, wxFlexGridSizer* grid, const wxString& label, int id, const std::string& value,
                     wxStaticText** labelOut = nullptr)
{
    auto* text = new wxStaticText(parent, wxID_ANY, label);
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    auto* edit = new wxTextCtrl(parent, id, wxString::FromUTF8(value), wxDefaultPosition, wxSize(160, -1));
    grid->Add(edit, 1, wxEXPAND);
    // The label is made with wxID_ANY; a caller that needs it later, such as the network dialog's
    // port label that ShowMode renames, gets it here.
    if (labelOut != nullptr)
        *labelOut = text;
    return edit;
}

wxChoice* SpeedChoice(wxWindow* parent, int id, int selection)
{
    auto* choice = new wxChoice(parent, id);
    // One entry per kSetupSpeeds value, so an index into the choice is also an index into that
    // array.
    for (std::uint32_t speed : kSetupSpeeds)
        choice->Append(wxString::Format("%u", static_cast<unsigned>(speed)));
    // Out-of-range indexes show no selection instead of failing. For example, -1 or
    // kSetupSpeedCount both give wxNOT_FOUND.
    choice->SetSelection(selection >= 0 && selection < kSetupSpeedCount ? selection : wxNOT_FOUND);
    return choice;
}

// Reverses AddField's conversion, giving the edit's text back as UTF-8 for the model's form.
std::string Utf8(const wxTextCtrl* edit) { return edit->GetValue().utf8_string(); }

// Multi-line values come as CR LF; the edit wants a line feed alone.
wxString ShownText(const std::string& cp949)
{
    // The stored text is CP949 bytes. With the replace below, "a\r\nb" is shown as "a\nb".
    wxString text = FromCp949(cp949);
    text.Replace("\r\n", "\n");
    return text;
}

}  // namespace

void FinishDialog(wxDialog* dialog, int code)
{
    // A modal run needs EndModal to return from ShowModal. A dialog shown with Show has no such
    // run, so it stores the code for GetReturnCode and is only hidden, not destroyed.
    if (dialog->IsModal()) {
        dialog->EndModal(code);
    } else {
        dialog->SetReturnCode(code);
        dialog->Hide();
    }
}

// ------------------------------------------------------------------ CErrorMessageDlg

CErrorMessageDlg::CErrorMessageDlg(wxWindow* parent, const std::string& folder, int error)
    : wxDialog(parent, IDD_ERROR_MESSAGE, "Message")
{
    // The message is found when the dialog is built: the list file under folder is loaded, and the
    // text kept under ErrorKey(error) is shown read-only.
    CKeyTextFile list;
    list.Load(ErrorListPath(folder));
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_text = new wxTextCtrl(this, IDC_ERROR_TEXT, ShownText(list.Find(ErrorKey(error))), wxDefaultPosition,
                            wxSize(320, 90), wxTE_MULTILINE | wxTE_READONLY);
    top->Add(m_text, 1, wxEXPAND | wxALL, 10);
    auto* ok = new wxButton(this, IDC_ERROR_OK, "OK");
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FinishDialog(this, wxID_OK); });
    top->Add(ok, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    // Enter maps to the OK button. With the escape id set to none, Esc does not close the box, so
    // OK is the only way out.
    SetAffirmativeId(IDC_ERROR_OK);
    SetEscapeId(wxID_NONE);
}

// ------------------------------------------------------------------ CNetworkSetupDlg

CNetworkSetupDlg::CNetworkSetupDlg(wxWindow* parent, const ModuleRecord& record, const std::string& folder)
    : wxDialog(parent, IDD_NETWORK_SETUP, "Network Setup"), m_record(record), m_folder(folder)
{
    // The record is turned into a form of strings and flags once. The fields below start from it,
    // and Form() rebuilds the same structure from what is shown.
    const NetworkSetupForm form = ShowModuleRecord(record);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 10);
    grid->AddGrowableCol(1);
    m_id = AddField(this, grid, Label(IDS_LABEL_REGISTERED_ID), IDC_NET_ID, form.registeredId);
    m_hardware = AddField(this, grid, Label(IDS_LABEL_MAC), IDC_NET_HARDWARE, form.hardware);
    m_ip = AddField(this, grid, Label(IDS_LABEL_IP), IDC_NET_IP, form.moduleIp);
    m_gateway = AddField(this, grid, Label(IDS_LABEL_GATEWAY), IDC_NET_GATEWAY, form.gateway);
    m_subnet = AddField(this, grid, Label(IDS_LABEL_SUBNET), IDC_NET_SUBNET, form.subnet);

    grid->Add(new wxStaticText(this, wxID_ANY, Label(IDS_LABEL_MODE)), 0, wxALIGN_CENTER_VERTICAL);
    auto* mode = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP on the server button starts the group, and the client button joins it, so exactly
    // one of the two is on. The form's client flag picks which.
    m_server = new wxRadioButton(this, IDC_NET_SERVER, "Server", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_client = new wxRadioButton(this, IDC_NET_CLIENT, "Client");
    (form.client ? m_client : m_server)->SetValue(true);
    mode->Add(m_server, 0, wxRIGHT, 12);
    mode->Add(m_client, 0);
    grid->Add(mode, 0);

    m_remoteIp = AddField(this, grid, Label(IDS_LABEL_REMOTE_IP), IDC_NET_REMOTE_IP, form.remoteIp);
    m_port = AddField(this, grid, "Server Port", IDC_NET_PORT, form.modulePort, &m_portLabel);
    // AddField made the label with wxID_ANY; this gives it its own resource id after the fact.
    m_portLabel->SetId(IDC_NET_PORT_LABEL);
    m_controlPort = AddField(this, grid, Label(IDS_LABEL_CONTROL_PORT), IDC_NET_CONTROL_PORT, form.controlPort);
    // The control port is shown but cannot be typed in; Form() still reads it back unchanged.
    m_controlPort->SetEditable(false);

    grid->Add(new wxStaticText(this, wxID_ANY, Label(IDS_LABEL_BAUD)), 0, wxALIGN_CENTER_VERTICAL);
    // A speedIndex outside the speed list leaves the baud choice empty.
    m_baud = SpeedChoice(this, IDC_NET_BAUD, form.speedIndex);
    grid->Add(m_baud, 1, wxEXPAND);
    // An empty cell fills the label column so the DHCP box lands in the value column of the next
    // row.
    grid->AddSpacer(0);
    m_dhcp = new wxCheckBox(this, IDC_NET_DHCP, "DHCP");
    m_dhcp->SetValue(form.dhcp);
    grid->Add(m_dhcp, 0);
    m_location = new wxTextCtrl(this, IDC_NET_LOCATION, FromCp949(form.location));
    // The record keeps the location in its bytes, with a closing NUL.
    LimitCp949(m_location, sizeof(ModuleRecord{}.location) - 1);
    grid->Add(new wxStaticText(this, wxID_ANY, Label(IDS_LABEL_LOCATION)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_location, 1, wxEXPAND);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* setup = new wxButton(this, IDC_NET_SETUP_EXIT, "SetUp && Exit");
    auto* cancel = new wxButton(this, IDC_NET_CANCEL, "Cancel");
    buttons->Add(setup, 0, wxRIGHT, 8);
    buttons->Add(cancel, 0);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    // Esc does nothing here; only "SetUp & Exit" and "Cancel" end the dialog.
    SetEscapeId(wxID_NONE);

    setup->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetupExit(); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FinishDialog(this, wxID_CANCEL); });
    m_server->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ShowMode(); });
    m_client->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ShowMode(); });
    // Called once before any click so the remote-IP field and the port label already match the
    // mode the record was in.
    ShowMode();
}

void CNetworkSetupDlg::ShowMode()
{
    // In client mode the one port field means the remote port and the remote IP can be edited. In
    // server mode the IP is disabled and the field means the module's own port.
    const bool client = m_client->GetValue();
    m_remoteIp->Enable(client);
    m_portLabel->SetLabel(client ? "Remote Port" : "Server Port");
}

NetworkSetupForm CNetworkSetupDlg::Form() const
{
    NetworkSetupForm form;
    form.registeredId = Utf8(m_id);
    form.hardware = Utf8(m_hardware);
    form.moduleIp = Utf8(m_ip);
    form.gateway = Utf8(m_gateway);
    form.subnet = Utf8(m_subnet);
    form.remoteIp = Utf8(m_remoteIp);
    form.modulePort = Utf8(m_port);
    form.controlPort = Utf8(m_controlPort);
    form.dhcp = m_dhcp->GetValue();
    form.client = m_client->GetValue();
    // wxChoice gives wxNOT_FOUND (-1) when nothing is selected, and that value goes into the form
    // as it is.
    form.speedIndex = m_baud->GetSelection();
    // Converted back to CP949, the encoding the location was shown from.
    form.location = ToCp949(m_location->GetValue());
    return form;
}

void CNetworkSetupDlg::OnSetupExit()
{
    // StoreModuleRecord checks the form and writes into m_record. A nonzero result is an error
    // number for the list file.
    const int error = StoreModuleRecord(Form(), m_record);
    if (error != 0) {
        CErrorMessageDlg box(this, m_folder, error);
        box.ShowModal();
        // After the error box the dialog stays open with its fields intact, so the user can
        // correct them and try again.
        return;
    }
    FinishDialog(this, wxID_OK);
}

// ------------------------------------------------------------------ CSerialSetupDlg

CSerialSetupDlg::CSerialSetupDlg(wxWindow* parent, const CommSettings& settings, const std::string& folder)
    : wxDialog(parent, IDD_SERIAL_SETUP, "Serial Setup"), m_settings(settings), m_folder(folder)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 10);
    grid->AddGrowableCol(1);
    m_port = new wxChoice(this, IDC_SERIAL_PORT);
    for (int i = 1; i <= 4; ++i)
        m_port->Append(wxString::Format("COM%d", i));
    // Only COM1 to COM4 are offered. A saved index of 4 or more shows no selection.
    m_port->SetSelection(settings.portIndex < 4 ? settings.portIndex : wxNOT_FOUND);
    // SetupSpeedIndex turns the saved baud rate into a list index. SpeedChoice clears the choice
    // when that index is out of range.
    m_speed = SpeedChoice(this, IDC_SERIAL_SPEED, SetupSpeedIndex(settings.baudRate));
    grid->Add(new wxStaticText(this, wxID_ANY, Label(IDS_LABEL_PORT)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_port, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, Label(IDS_LABEL_SPEED)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_speed, 1, wxEXPAND);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(cancel, 0);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FinishDialog(this, wxID_CANCEL); });
}

void CSerialSetupDlg::OnOk()
{
    // The new values go into a copy, so a failed write leaves m_settings, and so Settings(), as
    // they were.
    CommSettings next = m_settings;
    // Either selection may be wxNOT_FOUND (-1) when the user left a choice empty.
    StoreSerialSetup(next, m_port->GetSelection(), m_speed->GetSelection());
    if (!SaveCommConfig(m_folder, next).ok()) {
        AfxMessageBox(PelmoraText(IDS_CONFIG_WRITE_FAILED), MB_OK | MB_ICONWARNING);
        return;
    }
    // The copy becomes the dialog's settings only after SaveCommConfig has written it to the
    // folder's file.
    m_settings = next;
    FinishDialog(this, wxID_OK);
}

// ------------------------------------------------------------------ CCommSetupDlg

CCommSetupDlg::CCommSetupDlg(wxWindow* parent, const CommSettings& settings, const std::string& folder,
                             AddressSource localAddress)
    : wxDialog(parent, IDD_SETUP_COMM, "Setup Communication"), m_settings(settings), m_folder(folder)
{
    // An injected source is used in place of GetLocalIPAddress, which resolves this machine's host
    // name when the dialog is built.
    const std::uint32_t address = localAddress ? localAddress() : GetLocalIPAddress();
    const CommSetupForm form = ShowCommSetup(m_settings);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 10);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, Label(IDS_LABEL_LOCAL_IP)), 0, wxALIGN_CENTER_VERTICAL);
    m_localIp = new wxStaticText(this, IDC_COMM_LOCAL_IP, LocalAddressText(address));
    // A fixed-width font for the address.
    m_localIp->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
    grid->Add(m_localIp, 0, wxALIGN_CENTER_VERTICAL);
    m_localPort = AddField(this, grid, Label(IDS_LABEL_LOCAL_PORT), IDC_COMM_LOCAL_PORT, form.localPort);
    m_controlPort = AddField(this, grid, Label(IDS_LABEL_CONTROL_PORT), IDC_COMM_CONTROL_PORT, form.controlPort);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Both buttons get the same size and the same four colours in the loop below.
    m_ok = new CHoverColorButton(this, IDC_COMM_OK, "OK", wxDefaultPosition, wxSize(80, 28));
    m_cancel = new CHoverColorButton(this, IDC_COMM_CANCEL, "Cancel", wxDefaultPosition, wxSize(80, 28));
    for (CHoverColorButton* b : {m_ok, m_cancel}) {
        // The filter panel's Find button's colours.
        b->SetColors(*wxBLACK, wxColour(0xF0, 0xF0, 0xF0), wxColour(0, 0, 0xFF), wxColour(0x80, 0x80, 0x80));
        buttons->Add(b, 0, wxLEFT, 8);
    }
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    // Esc does nothing; only the two buttons close the dialog.
    SetEscapeId(wxID_NONE);
    m_ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); });
    m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FinishDialog(this, wxID_CANCEL); });
}

void CCommSetupDlg::OnOk()
{
    CommSettings next = m_settings;
    // Two steps with separate error paths. StoreCommSetup checks the two port texts and puts them
    // into the copy, and its error number goes to the list file's message box. Only then is the
    // file written, and a write failure gives the config-write warning.
    const int error = StoreCommSetup({Utf8(m_localPort), Utf8(m_controlPort)}, next);
    if (error != 0) {
        CErrorMessageDlg box(this, m_folder, error);
        box.ShowModal();
        return;
    }
    if (!SaveCommConfig(m_folder, next).ok()) {
        AfxMessageBox(PelmoraText(IDS_CONFIG_WRITE_FAILED), MB_OK | MB_ICONWARNING);
        return;
    }
    // Committed only after both the check and the write succeed; any failure keeps the dialog open
    // with the old settings.
    m_settings = next;
    FinishDialog(this, wxID_OK);
}

// ------------------------------------------------------------------ CPluStructureDlg

CPluStructureDlg::CPluStructureDlg(wxWindow* parent)
    : wxDialog(parent, IDD_PLU_STRUCTURE, "PLU STRUCTURE"), m_table(GetPluFieldTable()),
      m_uploadTable(GetPluFieldTable2())
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_grid = new wxGrid(this, IDC_STRUCT_GRID, wxDefaultPosition, wxSize(380, 270));
    // The template's grid has room for eight entries below its header; the table decides.
    m_grid->CreateGrid(8, 4);
    const char* headers[] = {"Item", "Type", "Length", "digit"};
    for (int c = 0; c < 4; ++c)
        m_grid->SetColLabelValue(c, headers[c]);
    m_grid->SetRowLabelSize(40);
    m_grid->EnableEditing(false);
    const int count = m_table.count;
    if (count > m_grid->GetNumberRows())
        m_grid->AppendRows(count - m_grid->GetNumberRows());
    for (int k = 0; k < count; ++k) {
        const PluFieldDesc& field = m_table[k];
        // Row labels count from 1, while k counts from 0.
        m_grid->SetRowLabelValue(k, wxString::Format("%d", k + 1));
        // The caption is a fixed-size CP949 array. strnlen stops at its size, so a caption that
        // fills the whole array without a NUL is still read within bounds.
        m_grid->SetCellValue(k, 0, FromCp949(std::string(field.caption, strnlen(field.caption, sizeof field.caption))));
        // The one-byte type code is shown as a single character. The cast to unsigned char keeps a
        // byte such as 0xC1 from turning into a negative code point.
        m_grid->SetCellValue(k, 1, wxString(wxUniChar(static_cast<unsigned char>(field.code))));
        m_grid->SetCellValue(k, 2, wxString::Format("%d", field.length));
        m_grid->SetCellValue(k, 3, wxString::Format("%d", field.decimals));
    }
    const int widths[] = {130, 60, 70, 60};
    for (int c = 0; c < 4; ++c)
        m_grid->SetColSize(c, widths[c]);
    top->Add(m_grid, 1, wxEXPAND | wxALL, 10);

    auto* side = new wxBoxSizer(wxVERTICAL);
    // Shows the number of table entries above the buttons.
    side->Add(new wxStaticText(this, IDC_STRUCT_COUNT, wxString::Format("%d", count)), 0, wxBOTTOM, 10);
    // These have no handlers: the structure can be looked at, not changed.
    const struct {
        int id;
        const char* label;
    } idle[] = {{IDC_STRUCT_600, "600 PLU"}, {IDC_STRUCT_1000, "1000 PLU"}, {IDC_STRUCT_UP, "^"}, {IDC_STRUCT_BAR, "|"},
                {IDC_STRUCT_ADD, "ADD"},     {IDC_STRUCT_DEL, "DEL"},       {IDC_STRUCT_SAVE, "Save"}};
    for (const auto& b : idle)
        side->Add(new wxButton(this, b.id, b.label), 0, wxEXPAND | wxBOTTOM, 4);
    side->AddStretchSpacer();
    auto* exitButton = new wxButton(this, IDC_STRUCT_EXIT, "Exit");
    auto* cancel = new wxButton(this, IDC_STRUCT_CANCEL, "Cancel");
    side->Add(exitButton, 0, wxEXPAND | wxBOTTOM, 4);
    side->Add(cancel, 0, wxEXPAND);
    top->Add(side, 0, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    // Esc acts as the Cancel button, which goes through FreeAndClose like Exit.
    SetEscapeId(IDC_STRUCT_CANCEL);
    exitButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FreeAndClose(wxID_OK); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FreeAndClose(wxID_CANCEL); });
}

void CPluStructureDlg::FreeAndClose(int code)
{
    // Both tables are emptied before the dialog ends, so Table() read after closing is an empty
    // FieldTable; a caller must read it while the dialog is still open.
    m_table = FieldTable{};
    m_uploadTable = FieldTable{};
    FinishDialog(this, code);
}

// ------------------------------------------------------------------ CCheckListCtrl

CCheckListCtrl::CCheckListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT)
{
    // The three handlers keep the last clicked column and the last focused row; each one calls
    // Skip, so the list's own selection, focus and check-box handling still runs.
    Bind(wxEVT_LEFT_DOWN, &CCheckListCtrl::OnLeftDown, this);
    Bind(wxEVT_KEY_DOWN, &CCheckListCtrl::OnKeyDown, this);
    Bind(wxEVT_LIST_ITEM_FOCUSED, &CCheckListCtrl::OnFocused, this);
}

void CCheckListCtrl::SetUp()
{
    // Replaces the style the constructor gave, adding the border and the grid lines, then turns on
    // a check box in each row.
    SetWindowStyleFlag(wxLC_REPORT | wxBORDER_SUNKEN | wxLC_HRULES | wxLC_VRULES);
    EnableCheckBoxes(true);
}

int CCheckListCtrl::ColumnAt(int x) const
{
    // Columns are laid out from the left edge shifted by the horizontal scroll. With no scroll and
    // widths 100 and 80, x = 120 falls in column 1 (100 to 179), and x = 180 is past both, giving
    // -1.
    int left = -GetScrollPos(wxHORIZONTAL);
    for (int c = 0; c < GetColumnCount(); ++c) {
        const int width = GetColumnWidth(c);
        if (x >= left && x < left + width)
            return c;
        left += width;
    }
    return -1;
}

void CCheckListCtrl::OnLeftDown(wxMouseEvent& event)
{
    m_column = ColumnAt(event.GetX());
    event.Skip();
}

void CCheckListCtrl::OnKeyDown(wxKeyEvent& event)
{
    // The kept row moves before the control handles the key and is held between 0 and the last
    // item. From -1, Down gives 0; in an empty list, where last is -1, neither key changes it.
    const long last = GetItemCount() - 1;
    if (event.GetKeyCode() == WXK_DOWN && m_row < last)
        ++m_row;
    else if (event.GetKeyCode() == WXK_UP && m_row > 0)
        --m_row;
    event.Skip();
}

void CCheckListCtrl::OnFocused(wxListEvent& event)
{
    // A focus change from any source, such as a click, a key or code, replaces the row counted by
    // OnKeyDown with the real index.
    m_row = event.GetIndex();
    event.Skip();
}

}  // namespace pelmora
