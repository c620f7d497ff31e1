#include "common/scaleview/ScaleListCtrl.h"

#include <algorithm>
#include <cstring>

#include <wx/settings.h>

#include "common/ColumnFit.h"
#include "common/IpHelpers.h"
#include "common/scaleview/StateIcons.h"
#include "platform/textconv.h"

namespace {

const wxString kWidestAddress = "255.255.255.255";

}  // namespace

CScaleListCtrl::CScaleListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxListCtrl(parent, id, position, size, wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME),
      m_stateTimer(this)
{
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowKeptStates(); }, m_stateTimer.GetId());
    EnableCheckBoxes();
    AssignImageList(CreateStateIcons(), wxIMAGE_LIST_SMALL);
    Bind(wxEVT_LIST_ITEM_CHECKED, &CScaleListCtrl::OnChecked, this);
    Bind(wxEVT_LIST_COL_CLICK, &CScaleListCtrl::OnColumnClick, this);
}

void CScaleListCtrl::Fill(int mode, int count, const ScaleEntry* entries, const wxString& statusTitle)
{
    ClearAll();
    m_stateTimer.Stop();
    m_keptStates.clear();
    m_failed = CFailedScales();
    m_kinds.clear();
    m_headerToggle = 0;
    InsertColumn(0, "A", wxLIST_FORMAT_LEFT, 22);
    InsertColumn(1, "ID", wxLIST_FORMAT_CENTRE, 110);
    InsertColumn(2, statusTitle, wxLIST_FORMAT_CENTRE, 28);
    FitColumns(mode == 2 ? count : 0, entries);
    if (mode == 1) {
        const long row = InsertItem(0, wxString());
        SetItem(row, 1, wxString::Format("COM:%d", count > 0 && entries != nullptr ? entries[0].port : 0));
        m_kinds.push_back(false);
        CheckItem(row, true);
        Disable();
        Hide();
        return;
    }
    Enable();
    Show();
    if (mode != 2 || entries == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        const ScaleEntry& e = entries[i];
        // The host's links reach the first scales of the list only: one beyond them is listed
        // as out of reach, never checked, like a line of the C kind.
        const bool kind = e.kindFlag != 0 || i >= MAX_LINKED_SCALES;
        const long row = InsertItem(i, wxString());
        m_kinds.push_back(kind);
        SetItem(row, 1, FromCp949(std::string(e.addressText, strnlen(e.addressText, sizeof e.addressText))));
        if (kind) {
            SetItem(row, 2, "--");
        } else {
            SetItemColumnImage(row, 2, SCALE_CLOSED);
            CheckItem(row, true);
        }
    }
}

// The widths the system gave (22, 110, 28) hold neither the toolkit's check box nor an address
// in its font: the columns take what the box, the addresses and the icon need, and the address
// column the widest address there can be where the list has room for it.
void CScaleListCtrl::FitColumns(int count, const ScaleEntry* entries)
{
    std::vector<wxString> addresses;
    for (int i = 0; entries != nullptr && i < count; ++i)
        addresses.push_back(
            FromCp949(std::string(entries[i].addressText, strnlen(entries[i].addressText, sizeof entries[i].addressText))));
    const int box = colfit::FitColumn(this, 0, {});
    const int state = colfit::FitColumn(this, 2, {"--"}, true);
    const int room = GetClientSize().x - box - state;
    colfit::FitColumn(this, 1, addresses, false, std::min(room, colfit::CellWidth(this, kWidestAddress)));
}

int CScaleListCtrl::FullWidth() const
{
    const int columns = GetColumnWidth(0) + std::max(GetColumnWidth(1), colfit::CellWidth(this, kWidestAddress)) +
                        GetColumnWidth(2);
    // The border and a vertical scroll bar for a long list.
    return columns + (GetSize().x - GetClientSize().x) + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
}

bool CScaleListCtrl::ShowState(int index, int state)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    // A scale beyond the host's links is never reached: whatever the host reports of it (it
    // marks every scale of its list for a transfer), it stays out of reach.
    if (index >= MAX_LINKED_SCALES)
        return false;
    const int image = state >= 0 && state < kStateIconCount ? state : -1;
    if (!m_failed.Report(index, image))
        return false;
    const auto kept = m_keptStates.find(index);
    if (kept != m_keptStates.end() ? kept->second == image : ShownState(index) == image)
        return false;
    if (m_stateInterval <= 0 && !m_holding) {
        SetItemColumnImage(index, 2, image);
        return true;
    }
    m_keptStates[index] = image;
    if (!m_stateTimer.IsRunning())
        m_stateTimer.StartOnce(m_holding ? kHeldInterval : m_stateInterval);
    // Nothing is drawn now: the rows are drawn when the kept states are shown.
    return false;
}

void CScaleListCtrl::HoldStates(bool hold)
{
    m_holding = hold;
    if (!hold)
        ShowKeptStates();
}

void CScaleListCtrl::ShowKeptStates()
{
    m_stateTimer.Stop();
    std::map<int, int> kept;
    kept.swap(m_keptStates);
    for (const auto& [row, image] : kept)
        if (row < GetItemCount() && m_failed.Report(row, image) && ShownState(row) != image)
            SetItemColumnImage(row, 2, image);
}

void CScaleListCtrl::BeginTransfer()
{
    ClearFailed();
    HoldStates(true);
}

void CScaleListCtrl::EndTransfer(const std::vector<int>& failed)
{
    HoldStates(false);
    MarkFailed(failed);
}

void CScaleListCtrl::MarkFailed(const std::vector<int>& rows)
{
    // What was kept back is older than the failure.
    ShowKeptStates();
    m_failed.Mark(this, rows);
}

int CScaleListCtrl::FailedIndices(int* out, int capacity) const
{
    int count = 0;
    for (int row : FailedRows())
        if (out != nullptr && count < capacity)
            out[count++] = row;
    return count;
}

int CScaleListCtrl::ShownState(int index) const
{
    wxListItem item;
    item.SetId(index);
    item.SetColumn(2);
    item.SetMask(wxLIST_MASK_IMAGE);
    return GetItem(item) ? item.GetImage() : -1;
}

int CScaleListCtrl::CountChecked() const
{
    int checked = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        if (IsItemChecked(i))
            ++checked;
    return checked;
}

std::vector<int> CScaleListCtrl::CheckedIndices() const
{
    std::vector<int> rows;
    for (int i = 0; i < GetItemCount(); ++i)
        if (IsItemChecked(i))
            rows.push_back(i);
    return rows;
}

int CScaleListCtrl::CheckedAddresses(std::uint32_t* out, int capacity) const
{
    int count = 0;
    for (int i = 0; i < GetItemCount() && count < capacity; ++i)
        if (IsItemChecked(i))
            out[count++] = ParseIpAddress(AddressText(i).c_str());
    return count;
}

std::string CScaleListCtrl::AddressText(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return "0";
    return ToCp949(GetItemText(row, 1));
}

std::string CScaleListCtrl::ScaleName(int row) const
{
    if (!IsShown())
        return AddressText(0);
    return std::to_string(row + 1) + " (" + AddressText(row) + ")";
}

void CScaleListCtrl::OnChecked(wxListEvent& event)
{
    const long row = event.GetIndex();
    if (row >= 0 && static_cast<std::size_t>(row) < m_kinds.size() && m_kinds[static_cast<std::size_t>(row)])
        CheckItem(row, false);
    else
        event.Skip();
}

void CScaleListCtrl::OnColumnClick(wxListEvent& event)
{
    if (event.GetColumn() != 0)
        return;
    m_headerToggle = m_headerToggle == 0 ? 1 : 0;
    for (int i = 0; i < GetItemCount(); ++i)
        if (static_cast<std::size_t>(i) >= m_kinds.size() || !m_kinds[static_cast<std::size_t>(i)])
            CheckItem(i, m_headerToggle == 1);
}
