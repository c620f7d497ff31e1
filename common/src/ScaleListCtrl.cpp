/*
 * A report-style list with check boxes that shows the scales the host sends and lets the user pick
 * some. Fill rebuilds the three columns and the rows, and records in m_kinds, row by row, whether
 * a row is of the kind that may not stay checked. OnChecked undoes a check on such rows, and a
 * click on the first header checks or unchecks all other rows together. ShowState sets the
 * column-2 state icon, and the Checked queries read the rows back.
 */
#include "common/ScaleListCtrl.h"

#include <cstring>

#include "common/IpHelpers.h"
#include "common/StateIcons.h"
#include "platform/textconv.h"

CScaleListCtrl::CScaleListCtrl(wxWindow* parent, int id, const wxPoint& position, const wxSize& size)
    : wxListCtrl(parent, id, position, size, wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME)
{
    EnableCheckBoxes();
    AssignImageList(CreateStateIcons(), wxIMAGE_LIST_SMALL);
    Bind(wxEVT_LIST_ITEM_CHECKED, &CScaleListCtrl::OnChecked, this);
    Bind(wxEVT_LIST_COL_CLICK, &CScaleListCtrl::OnColumnClick, this);
}

void CScaleListCtrl::Fill(int mode, int count, const ScaleEntry* entries, const std::string& statusTitle)
{
    // A second list from the host replaces the first rather than adding columns.
    ClearAll();
    m_kinds.clear();
    m_headerToggle = 0;
    InsertColumn(0, "A", wxLIST_FORMAT_LEFT, 22);
    InsertColumn(1, "ID", wxLIST_FORMAT_CENTRE, 110);
    InsertColumn(2, wxString::FromUTF8(statusTitle), wxLIST_FORMAT_CENTRE, 28);
    // In mode 1 a single checked row shows "COM:" with the first entry's port, or 0 when there are
    // no entries. The whole control is then disabled and hidden.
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
    // Only mode 2 adds rows; any other mode leaves an empty, visible list.
    if (mode != 2 || entries == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        const ScaleEntry& e = entries[i];
        const bool kind = e.kindFlag != 0;
        const long row = InsertItem(i, wxString());
        m_kinds.push_back(kind);
        // strnlen bounds the text, because addressText need not end with a terminator.
        SetItem(row, 1, FromCp949(std::string(e.addressText, strnlen(e.addressText, sizeof e.addressText))));
        // Rows with a nonzero kindFlag show "--" and stay unchecked; the others start checked with
        // the closed-state icon.
        if (kind) {
            SetItem(row, 2, "--");
        } else {
            SetItemColumnImage(row, 2, SCALE_CLOSED);
            CheckItem(row, true);
        }
    }
}

bool CScaleListCtrl::ShowState(int index, int state)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    // The host reports a scale after every reply byte; redrawing the same icon each time
    // would cost more than the transfer itself.
    const int image = state >= 0 && state < kStateIconCount ? state : -1;
    wxListItem item;
    item.SetId(index);
    item.SetColumn(2);
    item.SetMask(wxLIST_MASK_IMAGE);
    // Returns false when the icon is already the one asked for, so nothing is redrawn and the
    // caller can tell.
    if (GetItem(item) && item.GetImage() == image)
        return false;
    SetItemColumnImage(index, 2, image);
    return true;
}

int CScaleListCtrl::CountChecked(int limit) const
{
    int checked = 0;
    // Counting stops once limit is reached, so the result never exceeds limit.
    for (int i = 0; i < GetItemCount() && checked < limit; ++i)
        if (IsItemChecked(i))
            ++checked;
    return checked;
}

int CScaleListCtrl::FirstChecked() const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (IsItemChecked(i))
            return i;
    return -1;
}

int CScaleListCtrl::CheckedAddresses(std::uint32_t* out, int capacity) const
{
    int count = 0;
    for (int i = 0; i < GetItemCount() && count < capacity; ++i)
        if (IsItemChecked(i))
            out[count++] = ParseIpAddress(ToCp949(GetItemText(i, 1)).c_str());
    return count;
}

int CScaleListCtrl::CheckedIndices(int* out, int capacity) const
{
    int count = 0;
    for (int i = 0; i < GetItemCount() && count < capacity; ++i)
        if (IsItemChecked(i))
            out[count++] = i;
    return count;
}

std::string CScaleListCtrl::AddressText(int row) const
{
    // An out-of-range row gives "0", which ParseIpAddress reads as address 0.
    if (row < 0 || row >= GetItemCount())
        return "0";
    return ToCp949(GetItemText(row, 1));
}

void CScaleListCtrl::OnChecked(wxListEvent& event)
{
    const long row = event.GetIndex();
    // Rows beyond m_kinds are treated as ordinary rows, and the event is passed on.
    if (row >= 0 && static_cast<std::size_t>(row) < m_kinds.size() && m_kinds[static_cast<std::size_t>(row)])
        CheckItem(row, false);
    else
        event.Skip();
}

void CScaleListCtrl::OnColumnClick(wxListEvent& event)
{
    if (event.GetColumn() != 0)
        return;
    // Each click flips between checking and unchecking. Fill resets the toggle, so the first click
    // after it checks all rows.
    m_headerToggle = m_headerToggle == 0 ? 1 : 0;
    for (int i = 0; i < GetItemCount(); ++i)
        if (static_cast<std::size_t>(i) >= m_kinds.size() || !m_kinds[static_cast<std::size_t>(i)])
            CheckItem(i, m_headerToggle == 1);
}
