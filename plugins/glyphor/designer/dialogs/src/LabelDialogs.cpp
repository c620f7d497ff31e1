#include "glyphor/dialogs/LabelDialogs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "glyphor/dialogs/GlyphorStrings.h"
#include "glyphor/sortlist/SortListCtrl.h"
#include "glyphor/model/ScaleLabelMemory.h"
#include "platform/dialogkeys.h"
#include "platform/paths.h"
#include "platform/textconv.h"
#include "platform/ui.h"

namespace fs = std::filesystem;

namespace {

wxString Ui(unsigned id) { return FromUtf8(GlyphorText(id)); }

// A name that would not fit the label's name slot, or whose file would be no plain file of
// the label folder: one leaving it (a separator), a name that is a dots entry, or one that
// file dialogs take as a pattern. Dots inside a name ("v1..2") make a plain file name.
// A code page 949 trail byte is never one of these ASCII bytes.
bool NameIsBad(const std::string& name)
{
    const auto notPlain = [](unsigned char c) { return c < 0x20 || c == 0x7F || c == '/' || c == '\\'; };
    return name.empty() || name.size() > static_cast<std::size_t>(kMaxLabelNameLength) || name == "." ||
           name == ".." || IsFileNamePattern(name) || std::any_of(name.begin(), name.end(), notPlain);
}

}  // namespace

// ---------------------------------------------------------------------------
// Label name

CLabelNameDlg::CLabelNameDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    auto add = [&](int id, unsigned caption) {
        grid->Add(new wxStaticText(this, wxID_ANY, Ui(caption)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, id, wxString(), wxDefaultPosition, wxSize(id == IDC_LABEL_NAME ? 180 : 80, -1)));
    };
    add(IDC_LABEL_NAME, IDS_DLG_NAME);
    add(IDC_LABEL_NUMBER, IDS_DLG_NUMBER);
    add(IDC_LABEL_WIDTH, IDS_DLG_WIDTH_MM);
    add(IDC_LABEL_HEIGHT, IDS_DLG_HEIGHT_MM);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
    // The name becomes a file name in code page 949: a character it cannot hold is refused.
    LimitCp949(Edit(IDC_LABEL_NAME), std::numeric_limits<std::size_t>::max());
    // Only what the user types reaches this: values set by the program use ChangeValue.
    Edit(IDC_LABEL_NUMBER)->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnNumberChanged(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    EnterActsAsOk(this);
}

void CLabelNameDlg::SetValues(const std::string& name, const std::string& number, const std::string& width,
                              const std::string& height)
{
    m_name = name;
    m_number = number;
    m_width = width;
    m_height = height;
}

void CLabelNameDlg::ToControls()
{
    Edit(IDC_LABEL_NAME)->ChangeValue(FromCp949(m_name));
    Edit(IDC_LABEL_NUMBER)->ChangeValue(FromCp949(m_number));
    Edit(IDC_LABEL_WIDTH)->ChangeValue(FromCp949(m_width));
    Edit(IDC_LABEL_HEIGHT)->ChangeValue(FromCp949(m_height));
}

void CLabelNameDlg::FromControls()
{
    m_name = ToCp949(Edit(IDC_LABEL_NAME)->GetValue());
    m_number = ToCp949(Edit(IDC_LABEL_NUMBER)->GetValue());
    m_width = ToCp949(Edit(IDC_LABEL_WIDTH)->GetValue());
    m_height = ToCp949(Edit(IDC_LABEL_HEIGHT)->GetValue());
}

bool CLabelNameDlg::OnInitDialog()
{
    SetTitle(Ui(m_newLabel ? IDS_TITLE_NEW_LABEL : IDS_TITLE_LABEL_PROPERTIES));
    Edit(IDC_LABEL_WIDTH)->Enable();
    Edit(IDC_LABEL_HEIGHT)->Enable();
    m_openedName = m_name;
    ToControls();
    return true;
}

int CLabelNameDlg::ShowModal()
{
    OnInitDialog();
    return wxDialog::ShowModal();
}

void CLabelNameDlg::OnNumberChanged()
{
    FromControls();
    const long n = std::atol(m_number.c_str());
    std::string clamped;
    if (n > ScaleLabelMemory::kLastLabelNumber)
        clamped = std::to_string(ScaleLabelMemory::kLastLabelNumber);
    else if (n < ScaleLabelMemory::kFirstLabelNumber)
        clamped = std::to_string(ScaleLabelMemory::kFirstLabelNumber);
    if (clamped.empty())
        return;
    m_number = clamped;
    wxTextCtrl* edit = Edit(IDC_LABEL_NUMBER);
    edit->ChangeValue(FromCp949(m_number));
    edit->SetInsertionPointEnd();
}

std::string LabelFileName(const std::string& name)
{
    return FromCp949(name).utf8_string() + ".lfm";
}

std::string FindLabelFile(const std::string& folder, const std::string& name)
{
    const std::string named = ResolvePath(folder + "\\" + LabelFileName(name));
    std::error_code ec;
    if (fs::exists(named, ec))
        return named;
    const std::string earlier = ResolvePath(folder + "\\" + name + ".lfm");
    return earlier != named && fs::exists(earlier, ec) ? earlier : named;
}

std::string CLabelNameDlg::LabelPath(const std::string& name) const
{
    return FindLabelFile(m_folder, name);
}

bool CLabelNameDlg::FileExists(const std::string& path)
{
    if (path.empty())
        return false;
    const std::string leaf = fs::path(path).filename().string();
    if (leaf == "." || leaf == "..")
        return false;
    std::error_code ec;
    return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

bool CLabelNameDlg::OnOk()
{
    FromControls();
    const int width = std::atoi(m_width.c_str());
    if (width <= 29 || width > 60) {
        AfxMessageBox(GlyphorText(IDS_LABEL_WIDTH_RANGE), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    wxTextCtrl* name = Edit(IDC_LABEL_NAME);
    if (NameIsBad(m_name)) {
        AfxMessageBox(GlyphorText(IDS_LABEL_NAME_BAD), MB_OK | MB_ICONEXCLAMATION);
        name->SetFocus();
        name->SelectAll();
        return false;
    }
    // A label keeps its own name; a new name must not be a label file of the folder.
    const bool renamed = m_newLabel || m_name != m_openedName;
    if (renamed && FileExists(LabelPath(m_name))) {
        AfxMessageBox(GlyphorText(IDS_LABEL_EXISTS), MB_OK | MB_ICONEXCLAMATION);
        name->SetFocus();
        name->SelectAll();
        name->ShowPosition(name->GetLastPosition());
        return false;
    }
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
    return true;
}

// ---------------------------------------------------------------------------
// Scale list panel

CLabelListDlg::CLabelListDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(170, 240), wxBORDER_SIMPLE)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_list = new wxListCtrl(this, IDC_SCALE_LIST, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    m_list->EnableCheckBoxes(true);
    top->Add(m_list, 1, wxEXPAND);
    SetSizer(top);
    m_list->Bind(wxEVT_LIST_ITEM_CHECKED, &CLabelListDlg::OnItemChecked, this);
    m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) { OnColumnClick(event.GetColumn()); });
    m_rows = ListRowsWindow(m_list);
    m_rows->Bind(wxEVT_KEY_DOWN, &CLabelListDlg::OnRowsKey, this);
    m_rows->Bind(wxEVT_CHAR, &CLabelListDlg::OnRowsKey, this);
}

CLabelListDlg::~CLabelListDlg()
{
    m_rows->Unbind(wxEVT_KEY_DOWN, &CLabelListDlg::OnRowsKey, this);
    m_rows->Unbind(wxEVT_CHAR, &CLabelListDlg::OnRowsKey, this);
}

bool CLabelListDlg::TakesNoTransfers(long row) const
{
    return row >= 0 && row < m_list->GetItemCount() && m_list->GetColumnCount() > 2 &&
           m_list->GetItemText(row, 2) == "--";
}

void CLabelListDlg::OnItemChecked(wxListEvent& event)
{
    // However the box was set (click, double click, key), a "--" scale stays unchecked.
    if (TakesNoTransfers(event.GetIndex()))
        m_list->CheckItem(event.GetIndex(), false);
}

void CLabelListDlg::OnColumnClick(int column)
{
    if (column != 0)
        return;
    m_checkAll = m_checkAll ? 0 : 1;
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        if (!TakesNoTransfers(row))
            m_list->CheckItem(row, m_checkAll != 0);
}

void CLabelListDlg::OnSpace()
{
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    if (TakesNoTransfers(row))
        m_list->CheckItem(row, false);
    else
        m_list->CheckItem(row, !m_list->IsItemChecked(row));
}

void CLabelListDlg::OnRowsKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_SPACE) {
        event.Skip();
        return;
    }
    if (event.GetEventType() == wxEVT_KEY_DOWN)
        OnSpace();
}

// ---------------------------------------------------------------------------
// Info

CInfoDlg::CInfoDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, Ui(IDS_INFO_TAB), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxTextCtrl(this, IDC_INFO_FIRST, wxString(), wxDefaultPosition, wxSize(200, -1)), 0, wxALL, 6);
    top->Add(new wxTextCtrl(this, IDC_INFO_SECOND, wxString(), wxDefaultPosition, wxSize(200, -1)), 0, wxALL, 6);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
    EnterActsAsOk(this);
}

bool CInfoDlg::OnInitDialog()
{
    wxDynamicCast(FindWindow(IDC_INFO_FIRST), wxTextCtrl)->ChangeValue(m_first);
    wxDynamicCast(FindWindow(IDC_INFO_SECOND), wxTextCtrl)->ChangeValue(m_second);
    FindWindow(IDC_INFO_SECOND)->SetFocus();
    return true;
}
