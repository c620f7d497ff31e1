#include "PluListDlg.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <typeinfo>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "ItemoraIds.h"
#include "ItemoraStrings.h"
#include "PluRecordDlg.h"
#include "PluTransfer.h"
#include "common/ColumnFit.h"
#include "common/hangul/HangulText.h"
#include "common/scaleview/ScaleListCtrl.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/textconv.h"
#include "platform/ui.h"

using namespace itemora;

namespace {

// Left panel and list geometry, in pixels.
constexpr int kPanelWidth = 170;
constexpr int kListLeft = kPanelWidth + 5;
constexpr int kListTop = 5;
constexpr int kScaleListLeft = 5;
constexpr int kScaleListTop = 290;
constexpr int kScaleListWidth = 160;
constexpr int kColumnWidth = 60;
// A name column shows this many bytes of a 30-byte name; the rest shows where the mouse rests.
constexpr int kNameBytesShown = 20;
constexpr int kPathBytes = 512;
constexpr int kDepartmentColumn = 7;
// How long the rows must stop coming before the list shows those appended.
constexpr std::chrono::milliseconds kAppendPause(300);

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

// Most column texts are plain digits: those need no trip through the code page converter.
wxString ShowText(const std::string& bytes)
{
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return FromCp949(bytes);
    return wxString::FromAscii(bytes.data(), bytes.size());
}

}  // namespace

// The PLU list draws from the editor's rows: a virtual list asks for a cell only when it shows
// it, so a file of 2000 rows is shown as fast as a screenful.
class CPluListCtrl : public wxListCtrl {
public:
    CPluListCtrl(wxWindow* parent, const PluRows& rows, const std::vector<bool>& checked)
        : wxListCtrl(parent, IDC_PLU_LIST, wxPoint(kListLeft, kListTop), wxSize(200, 100),
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME),
          m_rows(rows),
          m_checked(checked)
    {
    }

    // The cell's whole text when its column cuts it, else empty.
    wxString CutTextAt(const wxPoint& point)
    {
        int flags = 0;
        const long row = HitTest(point, flags);
        if (row == wxNOT_FOUND)
            return wxString();
        int x = point.x + GetScrollPos(wxHORIZONTAL) * ScrollUnit();
        for (int column = 0; column < GetColumnCount(); ++column) {
            const int width = GetColumnWidth(column);
            if (x < width) {
                const wxString text = OnGetItemText(row, column);
                return GetTextExtent(text).x > colfit::TextRoom(this, column, width, false) ? text : wxString();
            }
            x -= width;
        }
        return wxString();
    }

    void ShowCutText(wxWindow* rowsWindow, const wxPoint& point)
    {
        const wxString text = CutTextAt(point);
        if (text.empty())
            rowsWindow->UnsetToolTip();
        else if (rowsWindow->GetToolTipText() != text)
            rowsWindow->SetToolTip(text);
    }

private:
    // The generic list scrolls sideways by this many pixels a step.
    int ScrollUnit() const
    {
        int x = 0;
        int y = 0;
        GetScrollPixelsPerUnit(&x, &y);
        return x > 0 ? x : 1;
    }

    wxString OnGetItemText(long item, long column) const override
    {
        if (item < 0 || static_cast<std::size_t>(item) >= m_rows.size() || column < 0 || column >= kPluColumnCount)
            return wxString();
        return ShowText(m_rows[static_cast<std::size_t>(item)][static_cast<std::size_t>(column)]);
    }

    bool OnGetItemIsChecked(long item) const override
    {
        return item >= 0 && static_cast<std::size_t>(item) < m_checked.size() &&
               m_checked[static_cast<std::size_t>(item)];
    }

    const PluRows& m_rows;
    const std::vector<bool>& m_checked;
};

CPluListDlg::CPluListDlg(wxWindow* parent)
    : wxPanel(parent, IDD_PLU_LIST, wxPoint(0, 0), parent->GetClientSize(), wxTAB_TRAVERSAL),
      m_appendTimer(this)
{
    CreateControls();
    BindTextImports();
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        // The timer is not set again for every row: it waits out the rest of the pause.
        const auto quiet = std::chrono::steady_clock::now() - m_lastAppend;
        if (quiet < kAppendPause)
            m_appendTimer.StartOnce(static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(kAppendPause - quiet).count()));
        else
            ShowAppendedRows();
    }, m_appendTimer.GetId());
}

CPluListDlg::~CPluListDlg()
{
    // The list reads the rows it shows: it goes before they do.
    m_appendTimer.Stop();
    m_pluList->Destroy();
    m_pluList = nullptr;
    OnEditorDestroyed(this);
}

void CPluListDlg::CreateControls()
{
    // Set before the controls are made, so that every one of them takes it.
    SetFont(wxFont(wxFontInfo(kDialogFontPoints).FaceName(U(kDialogFontFace))));
    // The panel frame holds the left controls, so that they always lie above it.
    m_leftPanel = new wxPanel(this, IDC_PANEL_FRAME, wxPoint(0, 0), wxSize(kPanelWidth, GetClientSize().y),
                              wxBORDER_THEME | wxTAB_TRAVERSAL);
    wxPanel* p = m_leftPanel;
    new wxStaticText(p, IDC_TITLE, U("PLU 편집기"), wxPoint(5, 8), wxSize(kPanelWidth - 12, 20),
                     wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    new wxStaticText(p, wxID_ANY, U("최대개수"), wxPoint(10, 36));
    new wxStaticText(p, IDC_MAX_COUNT, wxString(), wxPoint(90, 36), wxSize(65, 18),
                     wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    new wxStaticText(p, wxID_ANY, U("현재"), wxPoint(10, 58));
    m_rowCount = new wxStaticText(p, IDC_ROW_COUNT, "0", wxPoint(90, 58), wxSize(65, 18),
                                  wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    new wxButton(p, IDC_ADD, U("추가"), wxPoint(10, 84), wxSize(150, 28));
    new wxButton(p, IDC_SELECT_RANGE, U("PLU 범위 선택"), wxPoint(10, 118), wxSize(150, 28));
    const wxTextValidator digits(wxFILTER_DIGITS);
    m_rangeFrom = new wxTextCtrl(p, IDC_RANGE_FROM, wxString(), wxPoint(10, 152), wxSize(66, 28), wxTE_RIGHT,
                                 digits);
    new wxStaticText(p, wxID_ANY, "-", wxPoint(81, 158));
    m_rangeTo = new wxTextCtrl(p, IDC_RANGE_TO, wxString(), wxPoint(94, 152), wxSize(66, 28), wxTE_RIGHT, digits);
    new wxButton(p, IDC_DELETE, U("삭제"), wxPoint(10, 186), wxSize(150, 28));
    // Nothing shows or checks it: Delete always deletes rows here.
    auto* withScale = new wxCheckBox(p, IDC_WITH_SCALE, "with Scale", wxPoint(10, 186));
    withScale->Hide();
    new wxButton(p, IDC_DELETE_DEPARTMENT, U("부문코드로 삭제"), wxPoint(10, 220), wxSize(150, 28));
    m_departments = new wxComboBox(p, IDC_DEPARTMENTS, wxString(), wxPoint(10, 254), wxSize(150, -1), 0, nullptr,
                                   wxCB_DROPDOWN | wxCB_READONLY | wxCB_SORT);
    m_scaleList = new CScaleListCtrl(p, IDC_SCALE_LIST, wxPoint(kScaleListLeft, kScaleListTop),
                                     wxSize(kScaleListWidth, 100));

    m_pluList = new CPluListCtrl(this, m_rows, m_checked);
    // The masked edit is bound to its edit box, hidden and disabled: nothing configures or shows it.
    auto* masked = new wxTextCtrl(this, IDC_MASKED_EDIT, wxString(), wxPoint(0, 0), wxSize(80, 22), wxBORDER_SIMPLE);
    m_maskedEdit.Attach(masked);
    masked->Hide();
    masked->Disable();
    m_pluList->EnableCheckBoxes();

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, IDC_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectRange(); }, IDC_SELECT_RANGE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The host answers inside this message: it asks for the checked scales and calls Delete.
        SendMessage(m_panel, m_localMessage, static_cast<WPARAM>(LOCAL_DELETE), SCALE_ALL);
        ShowCount();
    }, IDC_DELETE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteByDepartment(); }, IDC_DELETE_DEPARTMENT);
    // A check set by a click on its box, or by CheckItem, goes into the rows' checks.
    m_pluList->Bind(wxEVT_LIST_ITEM_CHECKED, &CPluListDlg::OnPluChecked, this);
    m_pluList->Bind(wxEVT_LIST_ITEM_UNCHECKED, &CPluListDlg::OnPluChecked, this);
    m_pluList->Bind(wxEVT_LIST_COL_CLICK, &CPluListDlg::OnPluColumnClick, this);
    m_pluList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CPluListDlg::OnPluActivated, this);
    // Clicks reach the list's inner item window, not the list itself (nor its header).
    for (wxWindow* child : m_pluList->GetChildren())
        if (std::string(typeid(*child).name()).find("wxListMainWindow") != std::string::npos) {
            child->Bind(wxEVT_LEFT_UP, &CPluListDlg::OnPluListClick, this);
            child->Bind(wxEVT_LEFT_DCLICK, &CPluListDlg::OnPluListDoubleClick, this);
            child->Bind(wxEVT_MOTION, [this, child](wxMouseEvent& event) {
                event.Skip();
                m_pluList->ShowCutText(child, event.GetPosition());
            });
        }
    // The panel is as wide as the scale list's columns need.
    m_scaleList->Fill(0, 0, nullptr, U(ItemoraText(IDS_STATUS).c_str()));
    WidenLeftPanel(m_scaleList->FullWidth() - kScaleListWidth);
}

void CPluListDlg::InitEditor(const char* root)
{
    m_root = root != nullptr ? root : "";
    m_newFile = false;
    m_excel = false;
    g_progressShowing = 0;
    m_pluHeaderToggle = 0;

    LoadSettings();
    BuildFieldTable();
    for (int column = 0; column < kPluColumnCount; ++column) {
        const PluFieldDef* def = nullptr;
        for (int k = 0; k < m_fieldCount; ++k)
            if (m_fields[k].visible == 1 && m_fields[k].column == column)
                def = &m_fields[k];
        const wxString name = def != nullptr ? U(def->name) : wxString();
        const bool number = def != nullptr && def->type == FIELD_NUMBER;
        m_pluList->InsertColumn(column, name, number ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, kColumnWidth);
        FitPluColumn(column, def);
    }
    if (auto* maxCount = dynamic_cast<wxStaticText*>(FindWindow(IDC_MAX_COUNT)))
        maxCount->SetLabel(wxString::Format("%d", kMaxPlu));
    m_changed = false;
    ShowCount();
}

// 60 pixels held neither a PLU number nor a name in the toolkit's font: a number column takes
// its largest value's digits, a name column a good part of a 30-byte name.
void CPluListDlg::FitPluColumn(int column, const PluFieldDef* def)
{
    std::vector<wxString> samples;
    if (def != nullptr && def->type == FIELD_NUMBER) {
        const wxString digits = colfit::WidestDigits(m_pluList, static_cast<int>(std::to_string(def->maximum).size()));
        // A price shows its decimal point too.
        samples.push_back(def == &m_fields[FIELD_PRICE]
                              ? wxString::FromUTF8(FormatDecimal(digits.utf8_string(), DECIMAL_PRICE, false, m_decimals))
                              : digits);
    } else if (def != nullptr) {
        wxString name;
        for (int i = 0; i < kNameBytesShown / 2; ++i)
            name += U("가");
        samples.push_back(name);
    }
    colfit::FitColumn(m_pluList, column, samples);
}

void CPluListDlg::WidenLeftPanel(int extra)
{
    if (extra <= 0)
        return;
    m_leftPanel->SetSize(m_leftPanel->GetSize().x + extra, m_leftPanel->GetSize().y);
    m_scaleList->SetSize(m_scaleList->GetSize().x + extra, m_scaleList->GetSize().y);
    m_pluList->Move(m_pluList->GetPosition().x + extra, m_pluList->GetPosition().y);
    // What spans the panel spans it still; the counts stay at its right edge.
    for (int id : {IDC_TITLE, IDC_ADD, IDC_SELECT_RANGE, IDC_DELETE, IDC_DELETE_DEPARTMENT, IDC_DEPARTMENTS})
        if (wxWindow* w = FindWindow(id))
            w->SetSize(w->GetSize().x + extra, w->GetSize().y);
    for (int id : {IDC_MAX_COUNT, IDC_ROW_COUNT})
        if (wxWindow* w = FindWindow(id))
            w->Move(w->GetPosition().x + extra, w->GetPosition().y);
}

std::string CPluListDlg::PluFolder() const { return ResolvePath(m_root + "\\Data"); }

std::string CPluListDlg::SettingsPath() const { return m_root + "\\Config\\Morvane.ini"; }

std::string CPluListDlg::ReadSetting(const char* section, const char* key) const
{
    char value[kPathBytes] = {};
    GetPrivateProfileString(section, key, "", value, sizeof value, SettingsPath().c_str());
    return value;
}

int CPluListDlg::ReadIntSetting(const char* section, const char* key) const
{
    char value[kPathBytes] = {};
    GetPrivateProfileString(section, key, "", value, sizeof value, SettingsPath().c_str());
    TrimBoth(value);
    return TextToInt(value[0] != '\0' ? value : "0");
}

void CPluListDlg::LoadSettings()
{
    // The current path is a real one. A full path was chosen in a file dialog and is taken
    // exactly as it is; the program's own paths (under the root, spelt the system's way) are
    // matched without regard to case.
    const std::string value = ReadSetting("DATAFILE", "PLU");
    std::string path;
    if (!value.empty() && value[0] == '/')
        path = value;
    else
        path = ResolvePath(value.find(':') != std::string::npos ? value : m_root + value);
    std::error_code ec;
    if (value.empty() || !std::filesystem::is_regular_file(path, ec)) {
        path = m_root + "\\Data\\plufile.plu";
        path.erase(std::unique(path.begin(), path.end(), [](char a, char b) { return a == '\\' && b == '\\'; }),
                   path.end());
        path = ResolvePath(path);
        // Only a name to start from: no file the user named, so the list has none of its own
        // and its first Save asks for one.
        m_newFile = true;
    }
    m_path = path;
    m_decimals.priceDecimals = ReadIntSetting("SCALE", "PRICE_DECIMAL_POINT");
    m_decimals.weightDecimals = ReadIntSetting("SCALE", "WEIGHT_DECIMAL_POINT");
    m_retryTick = ReadIntSetting("TIME", "TIME_RETRY");
}

void CPluListDlg::BuildFieldTable()
{
    m_fields = kPluFieldTable;
    m_fieldCount = kPluFieldCount;
}

void CPluListDlg::LayoutToParent()
{
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    const wxSize size = parent->GetClientSize();
    SetSize(0, 0, size.x, size.y);
    const wxPoint list = m_pluList->GetPosition();
    m_pluList->SetSize(list.x, list.y, std::max(1, size.x - list.x - 7), std::max(1, size.y - 10));
    const wxPoint scale = m_scaleList->GetPosition();
    m_scaleList->SetSize(scale.x, scale.y, m_scaleList->GetSize().x, std::max(1, size.y - kScaleListTop - 10));
    const wxPoint frame = m_leftPanel->GetPosition();
    m_leftPanel->SetSize(frame.x, frame.y, m_leftPanel->GetSize().x, std::max(1, size.y - frame.y));
}

void CPluListDlg::NotifyHost(int scale)
{
    SendMessage(m_panel, m_localMessage, static_cast<WPARAM>(LOCAL_DONE), scale);
}

void CPluListDlg::ShowCount()
{
    ShowAppendedRows();
    ShowRowCount();
}

void CPluListDlg::ShowRowCount()
{
    const wxString count = wxString::Format("%d", m_pluList->GetItemCount());
    if (m_rowCount->GetLabel() != count)
        m_rowCount->SetLabel(count);
}

int CPluListDlg::CountCheckedScales() const { return m_scaleList->CountChecked(); }

int CPluListDlg::GetCheckedScaleAddresses(std::uint32_t* out, int capacity) const
{
    return m_scaleList->CheckedAddresses(out, capacity);
}

int CPluListDlg::GetFailedScaleIndices(int* out, int capacity) const
{
    return m_scaleList->FailedIndices(out, capacity);
}

void CPluListDlg::MarkFailedScales(const std::vector<int>& rows) { m_scaleList->MarkFailed(rows); }

int CPluListDlg::GetCheckedScaleIndices(int* out, int capacity) const
{
    int count = 0;
    for (int row : m_scaleList->CheckedIndices())
        if (count < capacity)
            out[count++] = row;
    return count;
}

void CPluListDlg::FillScaleList(int mode, int count, const ScaleEntry* entries)
{
    m_scaleList->Fill(mode, count, entries, U(ItemoraText(IDS_STATUS).c_str()));
}

bool CPluListDlg::ShowScaleState(int index, int state)
{
    // What the host reports is why a scale may give nothing, kept for the box that names it.
    if ((m_transferState == TRANSFER_DOWNLOADING || m_transferState == TRANSFER_UPLOADING) && index >= 0 &&
        index < kScaleSlots)
        m_causes.Status(index, state, AwaitsReply(index));
    // A damaged reply or a lost link is a cause, not a state: the scale's lamp stays as it was.
    if (state == SCALE_REPLY_DAMAGED || state == SCALE_LINK_LOST)
        return false;
    return m_scaleList->ShowState(index, state);
}

bool CPluListDlg::AwaitsReply(int scale) const
{
    if (m_transferState == TRANSFER_UPLOADING)
        return scale == m_uploadScale && m_uploadAwaiting;
    const auto s = static_cast<std::size_t>(scale);
    return m_transferState == TRANSFER_DOWNLOADING && m_scaleRunning[s] && m_awaitingReply[s];
}

void CPluListDlg::RedrawScaleList() { m_scaleList->Refresh(); }

void CPluListDlg::OnPluChecked(wxListEvent& event)
{
    const long row = event.GetIndex();
    if (row >= 0 && static_cast<std::size_t>(row) < m_checked.size())
        m_checked[static_cast<std::size_t>(row)] = event.GetEventType() == wxEVT_LIST_ITEM_CHECKED;
    event.Skip();
}

void CPluListDlg::OnPluColumnClick(wxListEvent& event)
{
    if (event.GetColumn() != 0)
        return;
    m_pluHeaderToggle = m_pluHeaderToggle == 0 ? 1 : 0;
    const bool check = m_pluHeaderToggle == 1;
    CheckRowsWhere([check](std::size_t) { return check; });
}

void CPluListDlg::OnPluActivated(wxListEvent& event) { EditRow(event.GetIndex()); }

void CPluListDlg::OnPluListClick(wxMouseEvent& event)
{
    event.Skip();
    // The check marks follow the selection.
    std::vector<bool> selected(m_rows.size(), false);
    for (long i = -1; (i = m_pluList->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
        if (static_cast<std::size_t>(i) < selected.size())
            selected[static_cast<std::size_t>(i)] = true;
    CheckRowsWhere([&selected](std::size_t i) { return selected[i]; });
}

void CPluListDlg::OnPluListDoubleClick(wxMouseEvent& event)
{
    event.Skip();
    // On a row the list reports an activation. Below the rows it reports nothing: the edit
    // is asked for no row, which says that there is no PLU.
    int flags = 0;
    if (m_pluList->HitTest(event.GetPosition(), flags) == wxNOT_FOUND)
        EditRow(-1);
}

void CPluListDlg::AppendRow(PluRow row)
{
    m_rows.push_back(std::move(row));
    m_checked.push_back(false);
    m_lastAppend = std::chrono::steady_clock::now();
    if (!m_appendTimer.IsRunning())
        m_appendTimer.StartOnce(static_cast<int>(kAppendPause.count()));
}

void CPluListDlg::ShowAppendedRows()
{
    m_appendTimer.Stop();
    if (m_pluList->GetItemCount() != static_cast<long>(m_rows.size()))
        m_pluList->SetItemCount(static_cast<long>(m_rows.size()));
    ShowRowCount();
}

void CPluListDlg::ShowRows()
{
    m_appendTimer.Stop();
    m_checked.assign(m_rows.size(), false);
    // Forgets the selection and the focused row with the old rows.
    m_pluList->DeleteAllItems();
    m_pluList->SetItemCount(static_cast<long>(m_rows.size()));
    ShowRowCount();
    m_pluList->Refresh();
}

void CPluListDlg::ClearRows()
{
    m_rows.clear();
    ShowRows();
}

void CPluListDlg::GiveBack(ListKept& kept)
{
    m_rows = std::move(kept.rows);
    ShowRows();
    m_checked = std::move(kept.checked);
    m_checked.resize(m_rows.size(), false);
    if (!m_rows.empty())
        m_pluList->RefreshItems(0, static_cast<long>(m_rows.size()) - 1);
    m_path = std::move(kept.path);
    m_changed = kept.changed;
    m_newFile = kept.newFile;
    m_excel = kept.excel;
}

bool CPluListDlg::IsRowChecked(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_checked.size() && m_checked[static_cast<std::size_t>(row)];
}

template <class Test>
void CPluListDlg::CheckRowsWhere(Test test)
{
    ShowAppendedRows();
    for (std::size_t i = 0; i < m_checked.size(); ++i)
        m_checked[i] = test(i);
    if (!m_rows.empty())
        m_pluList->RefreshItems(0, static_cast<long>(m_rows.size()) - 1);
}

template <class Test>
std::size_t CPluListDlg::DeleteRowsWhere(Test test)
{
    ShowAppendedRows();
    std::vector<bool> gone(m_rows.size(), false);
    std::size_t count = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (test(i)) {
            gone[i] = true;
            ++count;
        }
    if (count == 0)
        return 0;
    // The selection and the focused row stay with their rows, as when items are deleted one
    // by one; a focused row that goes hands the focus to the next one that stays.
    std::vector<long> selected;
    for (long i = -1; (i = m_pluList->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
        selected.push_back(i);
    const long focused = m_pluList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    std::vector<long> moved(m_rows.size(), 0);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        moved[i] = static_cast<long>(kept);
        if (gone[i])
            continue;
        if (kept != i) {
            m_rows[kept] = std::move(m_rows[i]);
            m_checked[kept] = m_checked[i];
        }
        ++kept;
    }
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(kept), m_rows.end());
    m_checked.resize(kept);

    m_pluList->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    m_pluList->SetItemCount(static_cast<long>(kept));
    ShowRowCount();
    for (long i : selected)
        if (static_cast<std::size_t>(i) < gone.size() && !gone[static_cast<std::size_t>(i)])
            m_pluList->SetItemState(moved[static_cast<std::size_t>(i)], wxLIST_STATE_SELECTED,
                                    wxLIST_STATE_SELECTED);
    if (focused >= 0 && static_cast<std::size_t>(focused) < gone.size() && kept > 0)
        m_pluList->SetItemState(std::min(moved[static_cast<std::size_t>(focused)], static_cast<long>(kept) - 1),
                                wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    m_pluList->Refresh();
    return count;
}

void CPluListDlg::SortRowsByPluNumber()
{
    itemora::SortRowsByPluNumber(m_rows);
    ShowRows();
}

void CPluListDlg::FillDepartmentCombo()
{
    std::set<std::int32_t> seen;
    wxArrayString texts;
    for (const PluRow& row : m_rows) {
        const std::string& text = row[kDepartmentColumn];
        if (seen.insert(TextToInt(text)).second)
            texts.push_back(FromCp949(text));
    }
    // Each entry costs the toolkit's box far more than the rows cost us: a box with nothing
    // chosen that already lists these departments is as a refilled one would be.
    if (m_departments->GetSelection() == wxNOT_FOUND && m_departments->GetValue().empty()) {
        const wxArrayString current = m_departments->GetStrings();
        std::vector<wxString> shown(current.begin(), current.end());
        std::vector<wxString> wanted(texts.begin(), texts.end());
        std::sort(shown.begin(), shown.end());
        std::sort(wanted.begin(), wanted.end());
        if (shown == wanted)
            return;
    }
    m_departments->Clear();
    m_departments->Append(texts);
}

void CPluListDlg::StoreDataFilePath(const std::string& path)
{
    WritePrivateProfileString("DATAFILE", "PLU", path.c_str(), SettingsPath().c_str());
    m_path = path;
}

void CPluListDlg::OnAdd()
{
    std::vector<std::int32_t> numbers;
    numbers.reserve(m_rows.size());
    for (const PluRow& row : m_rows)
        numbers.push_back(TextToInt(row[0]));
    std::sort(numbers.begin(), numbers.end());
    std::int64_t next = 1;
    if (!numbers.empty() && numbers.front() == 1) {
        std::int64_t last = numbers.front();
        for (std::int32_t n : numbers) {
            if (n > last + 1)
                break;
            last = n;
        }
        next = last + 1;
    }
    if (next > kMaxPlu) {
        AfxMessageBox(ItemoraText(IDS_PLU_LIMIT), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    PluRow row;
    row[0] = std::to_string(next);
    AppendRow(std::move(row));
    // An added row is the user's work like any edit: leaving asks about it.
    m_changed = true;
    ShowAppendedRows();
    m_pluList->EnsureVisible(m_pluList->GetItemCount() - 1);
    ShowCount();
}

void CPluListDlg::SelectRange()
{
    const std::int32_t from = TextToInt(ToCp949(m_rangeFrom->GetValue()));
    const std::int32_t to = TextToInt(ToCp949(m_rangeTo->GetValue()));
    CheckRowsWhere([&](std::size_t i) {
        const std::int32_t n = TextToInt(m_rows[i][0]);
        return n >= from && n <= to;
    });
}

void CPluListDlg::DeleteChecked()
{
    if (DeleteRowsWhere([this](std::size_t i) { return m_checked[i]; }) > 0)
        m_changed = true;
    ShowCount();
}

void CPluListDlg::DeleteByDepartment()
{
    // Without a chosen department there is nothing to compare with.
    const int selection = m_departments->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    const std::int32_t department = TextToInt(ToCp949(m_departments->GetString(selection)));
    if (DeleteRowsWhere([&](std::size_t i) { return TextToInt(m_rows[i][kDepartmentColumn]) == department; }) > 0)
        m_changed = true;
    ShowCount();
}

std::vector<int> CPluListDlg::BuildPluNumberList() const
{
    std::vector<int> numbers;
    numbers.reserve(m_rows.size());
    for (const PluRow& row : m_rows)
        numbers.push_back(TextToInt(row[0]));
    return numbers;
}

void CPluListDlg::EditRow(long row)
{
    PluRecord record{};
    if (row >= 0 && static_cast<std::size_t>(row) < m_rows.size())
        record = RowToEditRecord(m_rows[static_cast<std::size_t>(row)], m_decimals);
    if (record.pluNo == 0) {
        AfxMessageBox(ItemoraText(IDS_NO_PLU), MB_OK);
        return;
    }
    CPluRecordDlg dlg(this, record, m_fields, BuildPluNumberList());
    if (dlg.ShowModal() != wxID_OK)
        return;
    const PluRow edited = EditRecordToRow(dlg.Record(), m_rows[static_cast<std::size_t>(row)]);
    m_rows[static_cast<std::size_t>(row)] = edited;
    m_pluList->RefreshItem(row);
    m_changed = true;
    FillDepartmentCombo();
}

int CPluListDlg::ConfirmSave()
{
    if (!m_changed)
        return 0;
    const int answer = MessageBox(m_parentHwnd, ItemoraText(IDS_ASK_SAVE), ItemoraText(IDS_ASK_SAVE_CAPTION),
                                  MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return 1;
    if (answer == IDYES) {
        // Data that could not be saved is not given up: the caller stops as on Cancel.
        if (!SaveFile())
            return 1;
        Beep(1200, 10);
    }
    return 0;
}

bool CPluListDlg::MayReplaceRows() { return !m_changed || ConfirmSave() == 0; }

bool CPluListDlg::MayImportRows(const PluRows& rows)
{
    if (rows.empty()) {
        AfxMessageBox(ItemoraText(IDS_NOTHING_IMPORTED), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return MayReplaceRows();
}

int CPluListDlg::NewFile()
{
    if (!MayReplaceRows())
        return 1;
    ClearRows();
    // The folder of the current path, a real one.
    const std::size_t cut = m_path.find_last_of('/');
    std::string folder = cut == std::string::npos ? m_path : m_path.substr(0, cut);
    m_path = folder + "/new.plu";
    m_newFile = true;
    m_changed = false;
    ShowCount();
    return 0;
}

namespace {
// The chosen path exactly as chosen (the save dialog asked about that very name); empty when
// unusable.
std::string ChosenPath(const std::string& chosen)
{
    if (chosen.size() >= static_cast<std::size_t>(kPathBytes)) {
        std::string text = ItemoraText(IDS_PATH_TOO_LONG);
        text.replace(text.find("%s"), 2, chosen);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return std::string();
    }
    return chosen;
}
}  // namespace

void CPluListDlg::OpenFile()
{
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "plu";
    request.fileName = "*.plu";
    request.filter = "PLU (*.plu)|*.plu|All Types (*.*)|*.*|| ";
    request.folder = PluFolder();
    request.owner = m_parentHwnd;
    std::string chosen;
    if (RunFileDialog(request, chosen)) {
        const std::string path = ChosenPath(chosen);
        // Asked before the file is read: Yes may write the very file chosen. A file that
        // could not be read does not become the current one: Save must not overwrite it with
        // the rows still shown.
        if (!path.empty() && MayReplaceRows() && ReadPluFile(path)) {
            StoreDataFilePath(path);
            // The rows are that file's: Save writes it, whatever the list was before.
            m_newFile = false;
        }
    }
    ShowCount();
}

bool CPluListDlg::SaveFile()
{
    const bool written = (m_newFile || m_excel) ? SaveFileAs() : WritePluFile(m_path);
    // A Save As that was cancelled or failed asks again next time.
    if (written) {
        m_newFile = false;
        m_excel = false;
    }
    return written;
}

bool CPluListDlg::SaveFileAs()
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "plu";
    request.fileName = "*.plu";
    request.filter = "PLU File (*.plu)|*.plu||";
    request.folder = PluFolder();
    request.owner = m_parentHwnd;
    std::string chosen;
    if (!RunFileDialog(request, chosen))
        return false;
    const std::string path = ChosenPath(chosen);
    if (path.empty() || !WritePluFile(path))
        return false;
    m_path = path;
    return true;
}

namespace {
// Why a PLU file was not read or written, naming the file readably whatever bytes name it.
std::string PluFileFailureText(const PluFileResult& result)
{
    unsigned id = 0;
    switch (result.error) {
    case PluFileError::TooShort: id = IDS_PLU_FILE_TOO_SHORT; break;
    case PluFileError::TooLong: id = IDS_PLU_FILE_TOO_LONG; break;
    case PluFileError::BadLength: id = IDS_PLU_FILE_BAD_LENGTH; break;
    case PluFileError::TooManyRows: id = IDS_PLU_FILE_TOO_MANY; break;
    default: break;
    }
    std::string text = result.reason;
    if (id != 0) {
        text = ItemoraText(id);
        const std::size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, std::to_string(result.count));
    }
    if (!result.path.empty())
        text += ": " + PathForDisplay(result.path);
    return text;
}
}  // namespace

bool CPluListDlg::ReadPluFile(const std::string& path)
{
    PluFileHeader header = m_header;
    PluRows rows;
    const PluFileResult result = itemora::ReadPluFile(path, m_decimals, header, rows);
    if (result.error == PluFileError::NotFound) {
        Beep(2000, 100);
        return false;
    }
    if (!result.ok()) {
        AfxMessageBox(PluFileFailureText(result), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_header = header;
    m_rows = std::move(rows);
    ShowRows();
    m_changed = true;
    FillDepartmentCombo();
    Beep(1200, 100);
    return true;
}

bool CPluListDlg::WritePluFile(const std::string& path)
{
    PluFileHeader header = m_header;
    PluRows rows = m_rows;
    const PluFileResult result = itemora::WritePluFile(path, m_decimals, header, rows);
    if (!result.ok()) {
        // The rows stay as they are and still count as changed.
        AfxMessageBox(PluFileFailureText(result), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_header = header;
    m_rows = std::move(rows);
    ShowRows();
    m_changed = false;
    return true;
}
