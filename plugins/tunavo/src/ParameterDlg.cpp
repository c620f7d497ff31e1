/*
 * Builds the plugin's windows: a small text-input dialog, the download-item chooser, and the
 * parameter panel that fills the host's view. The panel shows the settings in edits and two-column
 * lists; CollectSettings reads them back through ToCp949 and ShowSettings writes them through
 * FromCp949. m_saved holds the copy last loaded or saved, so IsChanged, CheckSave and SaveToIni
 * all compare against it. InitEditor must run first, since it sets the root that SettingsPath
 * builds on. The scale-list methods pass through to CScaleListCtrl, except that ShowScaleState
 * first records stall causes in m_causes.
 */
#include "ParameterDlg.h"

#include <algorithm>
#include <typeinfo>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "TunavoIds.h"
#include "TunavoStrings.h"
#include "common/scaleview/ScaleListCtrl.h"
#include "platform/dialogkeys.h"
#include "platform/textconv.h"
#include "platform/ui.h"

using namespace tunavo;

namespace {

// Geometry, in pixels. The "IP Info" panel is kIpPanelWidth wide; in serial mode the dialog
// moves left by that much so that the panel lies outside the view.
constexpr int kIpPanelWidth = 225;
constexpr int kScaleListLeft = 12;
constexpr int kScaleListTop = 24;
constexpr int kScaleListWidth = 196;
// Right-hand controls start 5 pixels past the IP panel, at 230; the edits start 100 further, at
// 330.
constexpr int kRight = kIpPanelWidth + 5;
constexpr int kEditLeft = kRight + 100;
constexpr int kEditWidth = 300;
// The scale states that the host reports come together this long after the first.
constexpr int kStateInterval = 50;

// Turns the UTF-8 text that TunavoText returns into a wxString for the controls.
wxString U(const std::string& utf8) { return wxString::FromUTF8(utf8); }

wxListCtrl* MakeValueList(wxWindow* parent, int id, const wxPoint& position, const wxSize& size)
{
    // No header and single selection: column 0 holds the row's name, column 1 its value, and
    // EditListRow only ever finds one selected row.
    return new wxListCtrl(parent, id, position, size,
                          wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME);
}

void SetRows(wxListCtrl* list, const std::vector<wxString>& names)
{
    // ClearAll drops the columns as well as the rows, so calling SetupLists on every load does not
    // stack up columns.
    list->ClearAll();
    // Each column takes half the client width less 15, but never less than 10; a 300-pixel client
    // width gives two columns of 135.
    const int half = std::max(10, list->GetClientSize().x / 2 - 15);
    list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, half);
    list->InsertColumn(1, wxString(), wxLIST_FORMAT_LEFT, half);
    // Only the name is set here; column 1 stays empty until SetValue fills it.
    for (std::size_t i = 0; i < names.size(); ++i)
        list->InsertItem(static_cast<long>(i), names[i]);
}

std::string ValueOf(const wxListCtrl* list, int row)
{
    // A row past the end reads as an empty string rather than failing.
    return row < list->GetItemCount() ? ToCp949(list->GetItemText(row, 1)) : std::string();
}

void SetValue(wxListCtrl* list, int row, const std::string& bytes)
{
    // Rows the list does not hold are skipped without notice.
    if (row < list->GetItemCount())
        list->SetItem(row, 1, FromCp949(bytes));
}

}  // namespace

CInputDlg::CInputDlg(wxWindow* parent, const wxString& text, int limit)
    : wxDialog(parent, IDD_INPUT, "Input", wxDefaultPosition, wxDefaultSize)
{
    SetFont(wxFont(wxFontInfo(kDialogFontPoints).FaceName(kDialogFontFace)));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Input"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 8);
    m_edit = new wxTextCtrl(this, IDC_INPUT_EDIT, wxString(), wxDefaultPosition, wxSize(180, -1));
    m_edit->ChangeValue(text);
    // The limit comes from the caller: kSymbolBytes or kWordBytes, depending on which list
    // EditListRow is editing.
    LimitCp949(m_edit, static_cast<std::size_t>(limit));
    row->Add(m_edit, 1, wxALIGN_CENTER_VERTICAL | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(row, 0, wxEXPAND);
    all->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(all);
    // Enter confirms the dialog, the same as pressing OK.
    EnterActsAsOk(this);
}

wxString CInputDlg::Text() const { return m_edit->GetValue(); }

CDownloadItemDlg::CDownloadItemDlg(wxWindow* parent)
    : wxDialog(parent, IDD_DOWNLOAD_ITEM, "Select download item", wxDefaultPosition, wxDefaultSize)
{
    SetFont(wxFont(wxFontInfo(kDialogFontPoints).FaceName(kDialogFontFace)));
    auto* all = new wxBoxSizer(wxVERTICAL);
    const struct {
        int block;
        int id;
        const char* text;
    } boxes[] = {
        {BLOCK_HEADS, IDC_ITEM_TITLE, "Title"},         {BLOCK_SHOPS, IDC_ITEM_SHOP, "Shop Name"},
        {BLOCK_SYMBOLS, IDC_ITEM_SYMBOL, "PCS Symbol"}, {BLOCK_MONTHS, IDC_ITEM_MONTH, "Month Symbol"},
        {BLOCK_WEEKDAYS, IDC_ITEM_WEEKDAY, "Date Symbol"},
    };
    for (const auto& b : boxes) {
        auto* box = new wxCheckBox(this, b.id, b.text);
        box->SetValue(true);
        // Boxes are stored by block number, so bit b of GetMask matches block b. GetMask reads
        // every one of the kBlockCount slots, so each slot needs a box here.
        m_boxes[static_cast<std::size_t>(b.block)] = box;
        all->Add(box, 0, wxALL, 6);
    }
    // The head lines are not offered: they always go.
    m_boxes[BLOCK_HEADS]->Hide();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    all->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(all);
    // Wide enough for its title in the title bar's font (bold, and larger than the dialog's at
    // times) beside the title bar's buttons, so that the window manager need not cut it.
    wxFont titleFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    // The title bar's font is taken to be 1.2 times the GUI font's size.
    titleFont.SetFractionalPointSize(titleFont.GetFractionalPointSize() * 1.2);
    int titleWidth = 0;
    GetTextExtent(GetTitle(), &titleWidth, nullptr, nullptr, nullptr, &titleFont);
    const int barButtons = 3 * wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, this);
    // The width needed is the title plus the larger of three caption heights or 96 pixels; with a
    // caption height of 23, 69 is below 96, so 96 is used.
    const int need = titleWidth + std::max(barButtons, 96);
    if (GetSize().x < need)
        SetSize(need, GetSize().y);
    // Enter on a focused box would toggle it and leave the dialog open.
    EnterActsAsOk(this);
}

unsigned CDownloadItemDlg::GetMask() const
{
    unsigned mask = 0;
    // One bit per checked box. If only the shop box and the hidden head box stay checked, only
    // BLOCK_SHOPS and BLOCK_HEADS are set.
    for (std::size_t b = 0; b < m_boxes.size(); ++b)
        if (m_boxes[b]->GetValue())
            mask |= 1u << b;
    return mask;
}

// The panel starts at the parent's origin and takes its whole client area; LayoutToParent keeps it
// that way later.
CParameterDlg::CParameterDlg(wxWindow* parent)
    : wxPanel(parent, IDD_PARAMETER, wxPoint(0, 0), parent->GetClientSize(), wxTAB_TRAVERSAL)
{
    CreateControls();
}

CParameterDlg::~CParameterDlg() { OnEditorDestroyed(this); }

void CParameterDlg::CreateControls()
{
    SetFont(wxFont(wxFontInfo(kDialogFontPoints).FaceName(kDialogFontFace)));
    // The controls are laid out for at least 400 pixels of height, even when the parent is
    // smaller; LayoutToParent later fits the list and group to the real height.
    const int height = std::max(400, GetClientSize().y);
    m_ipGroup = new wxStaticBox(this, IDC_IP_GROUP, "IP Info", wxPoint(5, 2), wxSize(kIpPanelWidth - 10, height - 2));
    m_scaleList = new CScaleListCtrl(this, IDC_SCALE_LIST, wxPoint(kScaleListLeft, kScaleListTop),
                                     wxSize(kScaleListWidth, height - kScaleListTop - 10));
    // Passes kStateInterval, the time within which the host's state reports arrive together, to
    // the scale list.
    m_scaleList->SetStateInterval(kStateInterval);

    new wxStaticBox(this, wxID_ANY, "Scale basic info.", wxPoint(kRight, 2), wxSize(550, 224));
    new wxStaticText(this, wxID_ANY, "Shop Name 1", wxPoint(kRight + 10, 30));
    m_shop1 = new wxTextCtrl(this, IDC_SHOP1, wxString(), wxPoint(kEditLeft, 26), wxSize(kEditWidth, -1));
    new wxStaticText(this, wxID_ANY, "Shop Name 2", wxPoint(kRight + 10, 64));
    m_shop2 = new wxTextCtrl(this, IDC_SHOP2, wxString(), wxPoint(kEditLeft, 60), wxSize(kEditWidth, -1));
    // The head lines stay in the dialog but are never shown.
    auto* title = new wxStaticText(this, wxID_ANY, "Title", wxPoint(kRight + 10, 64));
    title->Hide();
    // The head edits sit exactly where the shop edits are, but stay hidden. CollectSettings and
    // LinesFit still read them, so their values are saved and sent.
    m_head1 = new wxTextCtrl(this, IDC_HEAD1, wxString(), wxPoint(kEditLeft, 26), wxSize(kEditWidth, -1));
    m_head2 = new wxTextCtrl(this, IDC_HEAD2, wxString(), wxPoint(kEditLeft, 60), wxSize(kEditWidth, -1));
    m_head1->Hide();
    m_head2->Hide();
    // All four lines share the same byte limit, the one LinesFit checks again before a save or
    // download.
    for (wxTextCtrl* edit : {m_shop1, m_shop2, m_head1, m_head2})
        LimitCp949(edit, kLineBytes);
    new wxStaticText(this, wxID_ANY, "PCS Symbol", wxPoint(kRight + 10, 96));
    m_symbols = MakeValueList(this, IDC_SYMBOL_LIST, wxPoint(kEditLeft, 94), wxSize(kEditWidth, 124));
    auto* hidden = new wxTextCtrl(this, IDC_HIDDEN_EDIT, wxString(), wxPoint(kEditLeft, 96), wxSize(80, -1));
    hidden->Hide();
    // Once shown, the edit hides itself as soon as it loses focus; Skip lets the default focus
    // handling run as well.
    hidden->Bind(wxEVT_KILL_FOCUS, [hidden](wxFocusEvent& e) {
        hidden->Hide();
        e.Skip();
    });

    new wxStaticBox(this, wxID_ANY, "Month Symbol", wxPoint(kRight, 230), wxSize(270, 292));
    m_months = MakeValueList(this, IDC_MONTH_LIST, wxPoint(kRight + 10, 250), wxSize(250, 264));
    new wxStaticBox(this, wxID_ANY, "Date Symbol", wxPoint(kRight + 280, 230), wxSize(270, 184));
    m_weekdays = MakeValueList(this, IDC_WEEKDAY_LIST, wxPoint(kRight + 290, 250), wxSize(250, 156));

    // Double-clicks reach the list's inner item window, not the list itself, and come also
    // where no row is.
    for (wxListCtrl* list : {m_symbols, m_months, m_weekdays})
        for (wxWindow* child : list->GetChildren())
            if (std::string(typeid(*child).name()).find("wxListMainWindow") != std::string::npos)
                child->Bind(wxEVT_LEFT_DCLICK, [this, list](wxMouseEvent&) { EditListRow(list); });
}

void CParameterDlg::InitEditor(const char* root)
{
    // A null root is taken as empty.
    m_root = root != nullptr ? root : "";
    LoadFromIni();
}

std::string CParameterDlg::SettingsPath() const { return m_root + "\\config\\Morvane.ini"; }

void CParameterDlg::SetupLists()
{
    std::vector<wxString> names;
    for (int i = 1; i <= kSymbolCount; ++i)
        names.push_back(U(TunavoText(IDS_SYMBOL)) + wxString::Format(" : %d", i));
    SetRows(m_symbols, names);
    names.clear();
    for (int i = 0; i < kMonthCount; ++i)
        names.push_back(U(TunavoText(IDS_MONTH_FIRST + static_cast<unsigned>(i))));
    SetRows(m_months, names);
    names.clear();
    for (int i = 0; i < kWeekdayCount; ++i)
        names.push_back(U(TunavoText(IDS_WEEKDAY_FIRST + static_cast<unsigned>(i))));
    SetRows(m_weekdays, names);
}

void CParameterDlg::LoadFromIni()
{
    // The rows must exist before ShowSettings runs, since SetValue skips any row the list lacks.
    SetupLists();
    // Reads the retry tick that RunProgress later hands to the progress run.
    m_retryTick = ReadRetryTick(m_root + "\\Config\\Morvane.ini");
    ShowSettings(LoadParameterSettings(SettingsPath()));
    // The baseline is taken from the controls after they are filled, so any change a conversion
    // round trip makes does not count as an edit.
    m_saved = CollectSettings();
}

bool CParameterDlg::LinesFit()
{
    // A line read longer than its field is shown whole; it is neither saved nor sent cut.
    for (wxTextCtrl* edit : {m_head1, m_head2, m_shop1, m_shop2})
        if (ToCp949(edit->GetValue()).size() > static_cast<std::size_t>(kLineBytes)) {
            // The message is formatted with kLineBytes, and focus moves to the first edit that is
            // too long.
            AfxMessageBox(wxString::Format(FromUtf8(TunavoText(IDS_LINE_TOO_LONG)), kLineBytes).utf8_string(),
                          MB_OK | MB_ICONEXCLAMATION);
            edit->SetFocus();
            return false;
        }
    return true;
}

bool CParameterDlg::SaveToIni()
{
    if (!LinesFit())
        return false;
    const ParameterSettings settings = CollectSettings();
    // m_saved changes only when the write succeeds, so a failed save leaves IsChanged true.
    if (!SaveParameterSettings(settings, SettingsPath())) {
        AfxMessageBox(TunavoText(IDS_SAVE_FAILED), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_saved = settings;
    return true;
}

int CParameterDlg::CheckSave()
{
    if (!IsChanged())
        return 0;
    // Only reached when something has changed.
    const int answer = AfxMessageBox(TunavoText(IDS_SAVE_CHANGES), MB_YESNOCANCEL | MB_ICONQUESTION);
    // A save that was refused or failed keeps the editor and its values.
    if (answer == IDCANCEL || (answer == IDYES && !SaveToIni()))
        return IDCANCEL;
    // Reached on No, which drops the edits, or on Yes after a successful save.
    return 0;
}

ParameterSettings CParameterDlg::CollectSettings() const
{
    ParameterSettings s;
    for (int i = 0; i < kMonthCount; ++i)
        s.months[static_cast<std::size_t>(i)] = ValueOf(m_months, i);
    for (int i = 0; i < kWeekdayCount; ++i)
        s.weekdays[static_cast<std::size_t>(i)] = ValueOf(m_weekdays, i);
    for (int i = 0; i < kSymbolCount; ++i)
        s.symbols[static_cast<std::size_t>(i)] = ValueOf(m_symbols, i);
    s.head1 = ToCp949(m_head1->GetValue());
    s.head2 = ToCp949(m_head2->GetValue());
    s.shop1 = ToCp949(m_shop1->GetValue());
    s.shop2 = ToCp949(m_shop2->GetValue());
    return s;
}

void CParameterDlg::ShowSettings(const ParameterSettings& s)
{
    for (int i = 0; i < kMonthCount; ++i)
        SetValue(m_months, i, s.months[static_cast<std::size_t>(i)]);
    for (int i = 0; i < kWeekdayCount; ++i)
        SetValue(m_weekdays, i, s.weekdays[static_cast<std::size_t>(i)]);
    for (int i = 0; i < kSymbolCount; ++i)
        SetValue(m_symbols, i, s.symbols[static_cast<std::size_t>(i)]);
    // A value longer than the edit takes is shown whole, as read; saving refuses it.
    m_head1->ChangeValue(FromCp949(s.head1));
    m_head2->ChangeValue(FromCp949(s.head2));
    m_shop1->ChangeValue(FromCp949(s.shop1));
    m_shop2->ChangeValue(FromCp949(s.shop2));
}

void CParameterDlg::EditListRow(wxListCtrl* list)
{
    // Finds the first selected row, or -1 when none is selected.
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const wxString text = row >= 0 ? list->GetItemText(row, 1) : wxString();
    CInputDlg input(this, text, list == m_symbols ? kSymbolBytes : kWordBytes);
    // With no row selected the dialog still opens, empty, but its text is discarded.
    if (input.ShowModal() != wxID_OK || row < 0)
        return;
    list->SetItem(row, 1, input.Text());
}

void CParameterDlg::LayoutToParent()
{
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    const wxSize size = parent->GetClientSize();
    // In serial mode the list is hidden, so the panel moves 225 pixels left and grows by 225 to
    // keep its right edge in place; a parent 800 wide gives x = -225 and a width of 1025.
    const int x = m_scaleList->IsShown() ? 0 : -kIpPanelWidth;
    SetSize(x, 0, size.x - x, size.y);
    const wxPoint list = m_scaleList->GetPosition();
    // The list reaches down to 10 pixels above the bottom and is never less than 1 pixel tall; the
    // group reaches the bottom itself.
    m_scaleList->SetSize(list.x, list.y, m_scaleList->GetSize().x, std::max(1, size.y - list.y - 10));
    const wxPoint group = m_ipGroup->GetPosition();
    m_ipGroup->SetSize(group.x, group.y, m_ipGroup->GetSize().x, std::max(1, size.y - group.y));
}

void CParameterDlg::NotifyHost(int scale)
{
    // Sends LOCAL_DONE for the given scale; SCALE_ALL is passed when the whole transfer ends or
    // stops.
    SendMessage(m_panel, m_localMessage, static_cast<WPARAM>(LOCAL_DONE), scale);
}

void CParameterDlg::FillScaleList(int mode, int count, const ScaleEntry* entries)
{
    m_scaleList->Fill(mode, count, entries, U(TunavoText(IDS_STATUS)));
    // The layout depends on whether the list is shown, so it is redone after each fill.
    LayoutToParent();
}

bool CParameterDlg::ShowScaleState(int index, int state)
{
    // Causes are recorded only for a single scale's index. The flag is set while the transfer
    // still owes that scale a block or still reads from it.
    if (index >= 0 && index < SCALE_ALL)
        m_causes.Status(index, state, m_transfer.Owes(index) || m_transfer.Reads(index));
    // A damaged reply or a lost link is a cause, not a state: the scale's lamp stays as it was.
    if (state == SCALE_REPLY_DAMAGED || state == SCALE_LINK_LOST)
        return false;
    // Returns whatever the list reports for the new state.
    return m_scaleList->ShowState(index, state);
}

int CParameterDlg::CountCheckedScales() const { return m_scaleList->CountChecked(); }

int CParameterDlg::GetCheckedScaleAddresses(std::uint32_t* out, int capacity) const
{
    return m_scaleList->CheckedAddresses(out, capacity);
}

int CParameterDlg::GetFailedScaleIndices(int* out, int capacity) const
{
    return m_scaleList->FailedIndices(out, capacity);
}

void CParameterDlg::MarkFailedScales(const std::vector<int>& rows) { m_scaleList->MarkFailed(rows); }

int CParameterDlg::GetCheckedScaleIndices(int* out, int capacity) const
{
    int count = 0;
    // Rows beyond the capacity are dropped; the count returned is the number stored, not the
    // number checked.
    for (int row : m_scaleList->CheckedIndices())
        if (count < capacity)
            out[count++] = row;
    return count;
}

// SendBlock and RequestBlock use this to choose between addressing one scale and sending a plain
// packet.
bool CParameterDlg::ScaleListShown() const { return m_scaleList->IsShown(); }
