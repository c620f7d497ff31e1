// Pelmora's network and setup dialogs and the check list: the error message box with its list
// file, the serial-to-LAN module's setup, the serial and communication setups, and the PLU
// structure. Nothing in the program opens them yet; what they store is the model's
// (pelmora/model/NetSetup.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Controls.h"
#include "pelmora/model/CommSettings.h"
#include "pelmora/model/NetSetup.h"
#include "pelmora/model/PluFields.h"

namespace pelmora {

enum : int {
    IDD_SETUP_COMM = 130,
    IDD_PLU_STRUCTURE = 132,
    IDD_ERROR_MESSAGE = 137,
    IDD_NETWORK_SETUP = 141,
    IDD_SERIAL_SETUP = 143,

    // Error message
    IDC_ERROR_TEXT = 1004,
    IDC_ERROR_OK = 1022,

    // Network setup
    IDC_NET_ID = 1030,
    IDC_NET_HARDWARE = 1031,
    IDC_NET_IP = 1032,
    IDC_NET_GATEWAY = 1033,
    IDC_NET_SUBNET = 1034,
    IDC_NET_PORT = 1035,
    IDC_NET_PORT_LABEL = 1036,
    IDC_NET_REMOTE_IP = 1037,
    IDC_NET_CONTROL_PORT = 1038,
    IDC_NET_DHCP = 1039,
    IDC_NET_SERVER = 1040,
    IDC_NET_CLIENT = 1041,
    IDC_NET_BAUD = 1042,
    IDC_NET_LOCATION = 1043,
    IDC_NET_SETUP_EXIT = 1044,
    IDC_NET_CANCEL = 1025,

    // Serial setup
    IDC_SERIAL_PORT = 1050,
    IDC_SERIAL_SPEED = 1051,

    // Communication setup
    IDC_COMM_LOCAL_IP = 1060,
    IDC_COMM_LOCAL_PORT = 1061,
    IDC_COMM_CONTROL_PORT = 1062,
    IDC_COMM_CANCEL = 1006,
    IDC_COMM_OK = 1007,

    // PLU structure
    IDC_STRUCT_GRID = 1001,
    IDC_STRUCT_CANCEL = 1013,
    IDC_STRUCT_EXIT = 1015,
    IDC_STRUCT_COUNT = 1017,
    IDC_STRUCT_600 = 1070,
    IDC_STRUCT_1000 = 1071,
    IDC_STRUCT_UP = 1072,
    IDC_STRUCT_BAR = 1073,
    IDC_STRUCT_ADD = 1074,
    IDC_STRUCT_DEL = 1075,
    IDC_STRUCT_SAVE = 1076,
};

// Ends a modal run with the code, or hides a dialog shown without one.
void FinishDialog(wxDialog* dialog, int code);

// "Message": the text of one error number from Config\Pelmora_err.lst.
class CErrorMessageDlg : public wxDialog {
public:
    CErrorMessageDlg(wxWindow* parent, const std::string& folder, int error);
    wxString Text() const { return m_text->GetValue(); }

private:
    wxTextCtrl* m_text = nullptr;
};

// "Network Setup": the serial-to-LAN module's record.
class CNetworkSetupDlg : public wxDialog {
public:
    CNetworkSetupDlg(wxWindow* parent, const ModuleRecord& record, const std::string& folder);
    const ModuleRecord& Record() const { return m_record; }
    // What the fields hold now.
    NetworkSetupForm Form() const;

private:
    void ShowMode();
    void OnSetupExit();

    ModuleRecord m_record;
    std::string m_folder;
    wxTextCtrl* m_id = nullptr;
    wxTextCtrl* m_hardware = nullptr;
    wxTextCtrl* m_ip = nullptr;
    wxTextCtrl* m_gateway = nullptr;
    wxTextCtrl* m_subnet = nullptr;
    wxTextCtrl* m_port = nullptr;
    wxStaticText* m_portLabel = nullptr;
    wxTextCtrl* m_remoteIp = nullptr;
    wxTextCtrl* m_controlPort = nullptr;
    wxCheckBox* m_dhcp = nullptr;
    wxRadioButton* m_server = nullptr;
    wxRadioButton* m_client = nullptr;
    wxChoice* m_baud = nullptr;
    wxTextCtrl* m_location = nullptr;
};

// "Serial Setup": the port and speed of the settings file.
class CSerialSetupDlg : public wxDialog {
public:
    CSerialSetupDlg(wxWindow* parent, const CommSettings& settings, const std::string& folder);
    // The settings as last written.
    const CommSettings& Settings() const { return m_settings; }

private:
    void OnOk();

    CommSettings m_settings;
    std::string m_folder;
    wxChoice* m_port = nullptr;
    wxChoice* m_speed = nullptr;
};

// "Setup Communication": this machine's address and the module's two ports.
class CCommSetupDlg : public wxDialog {
public:
    using AddressSource = std::function<std::uint32_t()>;
    // The address comes from GetLocalIPAddress unless another source is given.
    CCommSetupDlg(wxWindow* parent, const CommSettings& settings, const std::string& folder,
                  AddressSource localAddress = {});
    const CommSettings& Settings() const { return m_settings; }
    CHoverColorButton* OkButton() const { return m_ok; }
    CHoverColorButton* CancelButton() const { return m_cancel; }

private:
    void OnOk();

    CommSettings m_settings;
    std::string m_folder;
    wxStaticText* m_localIp = nullptr;
    wxTextCtrl* m_localPort = nullptr;
    wxTextCtrl* m_controlPort = nullptr;
    CHoverColorButton* m_ok = nullptr;
    CHoverColorButton* m_cancel = nullptr;
};

// "PLU STRUCTURE": the PLU field table, one row an entry.
class CPluStructureDlg : public wxDialog {
public:
    explicit CPluStructureDlg(wxWindow* parent);
    wxGrid* Grid() const { return m_grid; }
    const FieldTable& Table() const { return m_table; }

private:
    void FreeAndClose(int code);

    FieldTable m_table;
    FieldTable m_uploadTable;
    wxGrid* m_grid = nullptr;
};

// A report list with check boxes that keeps the row of the last focus move and the column of
// the last click, and moves the kept row with the up and down keys.
class CCheckListCtrl : public wxListCtrl {
public:
    CCheckListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
    // Report view with a border, full-row selection, check boxes and grid lines.
    void SetUp();
    long KeptRow() const { return m_row; }
    int ClickedColumn() const { return m_column; }
    // The column under a point of the control's client area, or -1.
    int ColumnAt(int x) const;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocused(wxListEvent& event);

    long m_row = -1;
    int m_column = -1;
};

}  // namespace pelmora
