/*
 * Keeps a vector of per-row records (a caller's value plus one text and one back colour per
 * column) index-aligned with the toolkit's rows, and opens a text control over a cell for in-place
 * editing. Clicks on the rows window are measured first, handled by the toolkit, then finished in
 * AfterClick through CallAfter: a toggled check box reselects its row, and a second click on a
 * selected, focused row opens an edit. Inserting or deleting rows or columns, setting a cell's
 * text and sorting all close any open edit first. Edits, sorts and check changes reach the parent
 * as command events carrying two numbers, in the int and the extra long.
 */
#include "glyphor/sortlist/SortListCtrl.h"

#include <cstdlib>

#include <wx/datetime.h>
#include <wx/settings.h>

#include "glyphor/sortlist/SortRows.h"
#include "platform/textconv.h"

wxDEFINE_EVENT(EVT_UM_LIST_CHECKCHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_UM_LIST_SORTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_UM_LIST_CELLEDITED, wxCommandEvent);

namespace {

// The mouse presses and double clicks watched on the rows window; the constructor binds and the
// destructor unbinds this same set, and only the two left-button types may open an edit.
const wxEventTypeTag<wxMouseEvent> kClicks[] = {wxEVT_LEFT_DOWN,   wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
                                                wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_DCLICK};

long ForcedStyle(long style)
{
    // Always a report with scroll bars; labels are never edited by the list itself.
    style &= ~(wxLC_ICON | wxLC_SMALL_ICON | wxLC_LIST | wxLC_EDIT_LABELS);
    return style | wxLC_REPORT | wxHSCROLL | wxVSCROLL;
}

// Index into m_edits for a column format: 0 for left and for any other format, 1 for centre, 2 for
// right.
int AlignOfFormat(int format)
{
    switch (format) {
    case wxLIST_FORMAT_CENTRE:
        return 1;
    case wxLIST_FORMAT_RIGHT:
        return 2;
    default:
        return 0;
    }
}

// Date reader handed to CompareCellTexts: empty text is never a date, and a parse counts only when
// it consumes the whole string; the result is wxDateTime's millisecond value as a double.
bool ReadDateCell(const std::string& text, double& when)
{
    if (text.empty())
        return false;
    wxDateTime date;
    const wxString s = FromCp949(text);
    wxString::const_iterator end;
    if (!date.ParseDateTime(s, &end) || end != s.end())
        return false;
    when = date.GetValue().ToDouble();
    return true;
}

}  // namespace

// The style is forced before the base is built, and the rows window is found right after, so the
// mouse and key bindings land on the window that receives those events.
CSortListCtrl::CSortListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, ForcedStyle(style))
{
    m_rows = ListRowsWindow(this);
    for (const auto& type : kClicks)
        m_rows->Bind(type, &CSortListCtrl::OnRowsMouse, this);
    m_rows->Bind(wxEVT_KEY_DOWN, &CSortListCtrl::OnRowsKey, this);
    m_rows->Bind(wxEVT_CHAR, &CSortListCtrl::OnRowsKey, this);
    // Header clicks go through OnColumnClick, which picks the direction and calls SortByColumn.
    Bind(wxEVT_LIST_COL_CLICK, &CSortListCtrl::OnColumnClick, this);
}

CSortListCtrl::~CSortListCtrl()
{
    m_rows->Unbind(wxEVT_KEY_DOWN, &CSortListCtrl::OnRowsKey, this);
    m_rows->Unbind(wxEVT_CHAR, &CSortListCtrl::OnRowsKey, this);
    for (const auto& type : kClicks)
        m_rows->Unbind(type, &CSortListCtrl::OnRowsMouse, this);
}

wxWindow* ListRowsWindow(wxListCtrl* list)
{
    // The rows window is the list's own member; found among the children by address,
    // since the toolkit gives it no class information.
    const void* rows = list->m_mainWin;
    for (wxWindow* child : list->GetChildren())
        if (static_cast<const void*>(child) == rows)
            return child;
    // When no child matches, the list itself is returned, so callers always have a window to bind
    // to.
    return list;
}

wxWindow* CSortListCtrl::GetHeader() const
{
    // The header is taken to be the first child that is neither the rows window nor one of the
    // three edit windows.
    if (HasFlag(wxLC_NO_HEADER))
        return nullptr;
    for (wxWindow* child : GetChildren())
        if (child != m_rows && child != m_edits[0] && child != m_edits[1] && child != m_edits[2])
            return child;
    return nullptr;
}

// The parent's handler runs at once, inside this call; wParam is cut to int for SetInt, lParam
// goes whole into the extra long, and the event carries the list's id.
void CSortListCtrl::NotifyParent(const wxEventType& type, long wParam, long lParam)
{
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(static_cast<int>(wParam));
    event.SetExtraLong(lParam);
    parent->GetEventHandler()->ProcessEvent(event);
}

long CSortListCtrl::InsertRow(long index, const wxString& text)
{
    EndCellEdit(true);
    // A negative index or one past the end appends.
    if (index < 0 || index > GetItemCount())
        index = GetItemCount();
    const long row = InsertItem(index, text);
    if (row < 0)
        return -1;
    // The record goes in at the row the toolkit returned, keeping m_records aligned with the rows;
    // it has one system text and one system back colour per current column. The sort is forgotten
    // because a new row breaks the order.
    ListRowRecord record;
    const int columns = GetColumnCount();
    record.text.assign(columns, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    record.back.assign(columns, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    m_records.insert(m_records.begin() + row, std::move(record));
    ResetSort();
    return row;
}

void CSortListCtrl::SetCellText(long row, long column, const wxString& text)
{
    // An open edit is committed first, so its text cannot overwrite the text set here afterwards;
    // cells outside the grid are ignored.
    EndCellEdit(true);
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return;
    SetItem(row, static_cast<int>(column), text);
    ResetSort();
}

wxString CSortListCtrl::GetCellText(long row, long column) const
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return wxString();
    return GetItemText(row, static_cast<int>(column));
}

bool CSortListCtrl::RowHasState(long row, unsigned state) const
{
    // LRS_ALL matches any row, even one out of range.
    if (state & LRS_ALL)
        return true;
    if (row < 0 || row >= GetItemCount())
        return false;
    const long wx = GetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // The mask holds exactly one bit of each pair and every requested bit must be in it, so asking
    // for both bits of a pair never matches. Example: LRS_SELECTED | LRS_CHECKED on a selected,
    // unchecked row gives a mask with SELECTED and UNCHECKED, so state & mask is SELECTED alone
    // and the answer is false.
    unsigned mask = 0;
    mask |= (wx & wxLIST_STATE_SELECTED) ? LRS_SELECTED : LRS_UNSELECTED;
    mask |= IsItemChecked(row) ? LRS_CHECKED : LRS_UNCHECKED;
    mask |= (wx & wxLIST_STATE_FOCUSED) ? LRS_FOCUSED : LRS_UNFOCUSED;
    return (state & mask) == state;
}

int CSortListCtrl::DeleteRows(unsigned which)
{
    // Any open edit is discarded, not kept, before rows go.
    EndCellEdit(false);
    int count = 0;
    if (which & LRS_ALL) {
        Freeze();
        count = GetItemCount();
        DeleteAllItems();
        m_records.clear();
        Thaw();
        return count;
    }
    // The row index advances only when nothing was deleted, since a deletion moves the next row
    // into this place; the record is erased in step.
    for (long row = 0; row < GetItemCount();) {
        if (RowHasState(row, which)) {
            DeleteItem(row);
            m_records.erase(m_records.begin() + row);
            ++count;
        } else {
            ++row;
        }
    }
    return count;
}

long CSortListCtrl::InsertColumn(long index, const wxString& caption, int format, int width)
{
    EndCellEdit(true);
    if (index < 0 || index > GetColumnCount())
        index = GetColumnCount();
    const long column = wxListCtrl::InsertColumn(index, caption, format, width);
    if (column < 0)
        return -1;
    // Every existing record gets default colours at the new column, so each colour vector keeps
    // one entry per column.
    for (ListRowRecord& record : m_records) {
        record.text.insert(record.text.begin() + column, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        record.back.insert(record.back.begin() + column, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    }
    return column;
}

bool CSortListCtrl::DeleteColumn(int index)
{
    EndCellEdit(true);
    // Refuses an index outside the columns or a toolkit failure; then that column's colours leave
    // every record, and a sort on this column is forgotten.
    if (index < 0 || index >= GetColumnCount() || !wxListCtrl::DeleteColumn(index))
        return false;
    for (ListRowRecord& record : m_records) {
        if (index < static_cast<int>(record.text.size()))
            record.text.erase(record.text.begin() + index);
        if (index < static_cast<int>(record.back.size()))
            record.back.erase(record.back.begin() + index);
    }
    if (m_sortColumn == index)
        ResetSort();
    return true;
}

void CSortListCtrl::SetEditMode(bool on)
{
    // Turning edit mode off commits an open edit; turning it on opens nothing.
    if (!on)
        EndCellEdit(true);
    m_editOn = on;
}

int CSortListCtrl::SetHeaderClickable(bool on)
{
    // Returns 0 and changes nothing on a list without a header, else 1; turning clicks off forgets
    // the sort so the next allowed click starts ascending.
    if (HasFlag(wxLC_NO_HEADER))
        return 0;
    m_headerClickable = on;
    if (!on)
        ResetSort();
    if (wxWindow* header = GetHeader())
        header->Refresh();
    return 1;
}

void CSortListCtrl::SetListExStyle(long style)
{
    // Full-row selection and sub-item pictures are how the toolkit's list always
    // draws; check boxes and grid lines are switched.
    EnableCheckBoxes((style & LVS_EX_CHECKBOXES) != 0);
    SetSingleStyle(wxLC_HRULES | wxLC_VRULES, (style & LVS_EX_GRIDLINES) != 0);
}

int CSortListCtrl::SetCellOption(const wxString& caption, const wxString& option)
{
    // Options are keyed by caption text; a repeated caption replaces the earlier option, and the
    // result is always 0.
    m_options[caption] = option;
    return 0;
}

// A cell's option is found by the text of the cell to its left (the caption beside a value), so
// column 0 has none and gives -1, as does an unknown caption. The option is read with atoi, so a
// non-number reads as 0, which AfterClick takes as not editable; above 0 is the cap used by
// EndCellEdit.
int CSortListCtrl::CellOption(long row, long column) const
{
    if (column < 1 || row < 0 || row >= GetItemCount() || column - 1 >= GetColumnCount())
        return -1;
    const auto it = m_options.find(GetItemText(row, static_cast<int>(column - 1)));
    if (it == m_options.end())
        return -1;
    return std::atoi(it->second.utf8_str());
}

void CSortListCtrl::SetRowValue(long row, unsigned value)
{
    // Rows outside the records are ignored here, read as 0 by RowValue and as null by RowRecord.
    if (row >= 0 && row < static_cast<long>(m_records.size()))
        m_records[static_cast<size_t>(row)].value = value;
}

unsigned CSortListCtrl::RowValue(long row) const
{
    return row >= 0 && row < static_cast<long>(m_records.size()) ? m_records[static_cast<size_t>(row)].value : 0;
}

const ListRowRecord* CSortListCtrl::RowRecord(long row) const
{
    return row >= 0 && row < static_cast<long>(m_records.size()) ? &m_records[static_cast<size_t>(row)] : nullptr;
}

void CSortListCtrl::SetCellColours(long row, long column, const wxColour& text, const wxColour& back)
{
    // Colours of any column of the record are stored, but ApplyCellColours shows only column 0's.
    if (row < 0 || row >= static_cast<long>(m_records.size()) || column < 0)
        return;
    ListRowRecord& record = m_records[static_cast<size_t>(row)];
    if (column >= static_cast<long>(record.text.size()) || column >= static_cast<long>(record.back.size()))
        return;
    record.text[static_cast<size_t>(column)] = text;
    record.back[static_cast<size_t>(column)] = back;
    ApplyCellColours(row, column);
}

void CSortListCtrl::ApplyCellColours(long row, long column)
{
    const ListRowRecord& record = m_records[static_cast<size_t>(row)];
    if (column >= static_cast<long>(record.text.size()))
        return;
    // The toolkit's list colours whole rows: a row takes the colours of its first cell.
    if (column == 0) {
        SetItemTextColour(row, record.text[0]);
        SetItemBackgroundColour(row, record.back[0]);
    }
}

int CSortListCtrl::BeginCellEdit(long row, long column)
{
    // Returns 0 when edit mode is off or the cell is outside the grid, and 1 when an edit is open
    // afterwards, including when this very cell is already being edited (nothing changes then).
    if (!m_editOn || row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return 0;
    if (m_editRow == row && m_editColumn == column)
        return 1;
    // Another open edit is committed first; the edited row then becomes the only selected row and
    // the focused one.
    EndCellEdit(true);
    m_editRow = row;
    m_editColumn = column;
    for (long i = -1; (i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
        SetItemState(i, 0, wxLIST_STATE_SELECTED);
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EnsureVisible(row);

    wxListItem info;
    info.SetMask(wxLIST_MASK_FORMAT);
    GetColumn(static_cast<int>(column), info);
    // The column's alignment picks one of three cached edit windows, made on first use and reused
    // after.
    const int align = AlignOfFormat(info.GetAlign());
    if (m_edit == nullptr || m_editAlign != align) {
        // A text control's alignment is fixed when it is made; an edit window of the
        // old alignment is hidden, not destroyed, since a key handler of it may be running.
        if (m_edit != nullptr)
            m_edit->Hide();
        m_edit = m_edits[align];
        if (m_edit == nullptr) {
            const long style = wxBORDER_SIMPLE | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB |
                               (align == 1 ? wxTE_CENTRE : align == 2 ? wxTE_RIGHT : wxTE_LEFT);
            // A child of the list, not of the rows' window: that one scrolls its
            // children, and the toolkit refuses to place hidden ones.
            m_edit = new wxTextCtrl(this, wxID_ANY, wxString(), wxPoint(0, 0), wxSize(1, 1), style);
            m_edit->Bind(wxEVT_CHAR_HOOK, &CSortListCtrl::OnEditCharHook, this);
            m_edits[align] = m_edit;
        }
        m_editAlign = align;
    }
    m_edit->SetFont(GetFont());
    wxRect rect;
    // The edit covers the cell's label rectangle; in columns after the first, when the list has a
    // small image list and this cell shows an image, it moves 16 pixels right past the picture.
    GetSubItemRect(row, column, rect, wxLIST_RECT_LABEL);
    wxListItem cell;
    cell.SetId(row);
    cell.SetColumn(static_cast<int>(column));
    cell.SetMask(wxLIST_MASK_IMAGE);
    if (column > 0 && GetImageList(wxIMAGE_LIST_SMALL) != nullptr && GetItem(cell) && cell.GetImage() >= 0) {
        rect.x += 16;
        rect.width -= 16;
    }
    // Shown before it is placed: the toolkit sizes only widgets that are shown.
    m_edit->Show();
    m_edit->Raise();
    m_edit->SetSize(rect);
    // ChangeValue fills the edit without a text-changed event, and the whole text is selected so
    // typing replaces it.
    m_edit->ChangeValue(GetItemText(row, static_cast<int>(column)));
    m_edit->SelectAll();
    m_edit->SetFocus();
    return 1;
}

int CSortListCtrl::EndCellEdit(bool keep)
{
    // Returns 0 when no edit is open.
    if (m_editRow < 0 || m_edit == nullptr)
        return 0;
    const long row = m_editRow;
    const long column = m_editColumn;
    // The edit is marked closed before anything else, so a call made meanwhile, such as from the
    // parent's handler of the edited event, finds no edit open.
    m_editRow = -1;
    m_editColumn = -1;
    int changed = 0;
    // The text is kept only while its cell still exists. Change is decided on the typed text
    // before the cap, comparing CP949 bytes. Example: option 255, cell "12", typed "300": changed,
    // cut to "255", written, sort forgotten, parent told row and column, result 1.
    if (keep && row < GetItemCount() && column < GetColumnCount()) {
        wxString text = m_edit->GetValue();
        changed = ToCp949(text) != ToCp949(GetItemText(row, static_cast<int>(column))) ? 1 : 0;
        const int option = CellOption(row, column);
        // An option above 0 is the field's largest value: a larger number is cut to it.
        if (option > 0 && std::atoi(ToCp949(text).c_str()) > option)
            text = wxString::Format("%d", option);
        if (changed) {
            SetItem(row, static_cast<int>(column), text);
            ResetSort();
            NotifyParent(EVT_UM_LIST_CELLEDITED, row, column);
        }
    }
    // Focus goes back to the rows window only when the edit held it, so hiding the edit leaves
    // other focus alone.
    const bool hadFocus = wxWindow::FindFocus() == m_edit;
    m_edit->Hide();
    if (hadFocus)
        m_rows->SetFocus();
    return changed;
}

bool CSortListCtrl::OnEditKey(int keyCode)
{
    if (m_editRow < 0)
        return false;
    const long row = m_editRow;
    const long column = m_editColumn;
    // Tab commits and opens the next column of the same row, wrapping to column 0 after the last
    // (with two columns, column 1 goes to 0). Enter commits, Escape discards. Up on the first row
    // and Down on the last return false and leave the key to the edit.
    switch (keyCode) {
    case WXK_TAB: {
        EndCellEdit(true);
        const long next = column + 1 < GetColumnCount() ? column + 1 : 0;
        BeginCellEdit(row, next);
        return true;
    }
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        EndCellEdit(true);
        return true;
    case WXK_ESCAPE:
        EndCellEdit(false);
        return true;
    case WXK_UP:
        if (row <= 0)
            return false;
        EndCellEdit(true);
        BeginCellEdit(row - 1, column);
        EnsureVisible(row - 1);
        return true;
    case WXK_DOWN:
        if (row + 1 >= GetItemCount())
            return false;
        EndCellEdit(true);
        BeginCellEdit(row + 1, column);
        EnsureVisible(row + 1);
        return true;
    default:
        return false;
    }
}

void CSortListCtrl::OnEditCharHook(wxKeyEvent& event)
{
    // Keys OnEditKey does not take are skipped on to the text control.
    if (!OnEditKey(event.GetKeyCode()))
        event.Skip();
}

void CSortListCtrl::OnRowsKey(wxKeyEvent& event)
{
    // With no edit open the space bar neither toggles a check box nor reaches the list.
    if (event.GetKeyCode() == WXK_SPACE && m_editRow < 0)
        return;
    event.Skip();
}

void CSortListCtrl::OnRowsMouse(wxMouseEvent& event)
{
    // Everything AfterClick needs is measured before the toolkit handles the click: the row from
    // the hit test, the old check state, whether an edit was open, and selection and focus after
    // the open edit is committed.
    const wxEventType type = event.GetEventType();
    const bool allowEdit = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    // The toolkit's hit test names no column: find the cell whose rectangle holds the point.
    long column = -1;
    if (row >= 0) {
        // The point is moved from rows-window to list coordinates before testing each cell's
        // bounds; a point in no cell leaves column -1, and CellOption gives -1 for it.
        const wxPoint at = ScreenToClient(m_rows->ClientToScreen(event.GetPosition()));
        for (int c = 0; c < GetColumnCount() && column < 0; ++c) {
            wxRect cell;
            if (GetSubItemRect(row, c, cell, wxLIST_RECT_BOUNDS) && at.x >= cell.x && at.x < cell.GetRight() + 1)
                column = c;
        }
    }
    const bool wasChecked = row >= 0 && IsItemChecked(row);
    const bool wasEditing = m_editRow >= 0;
    EndCellEdit(true);
    const bool wasSelectedAndFocused =
        row >= 0 && GetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED) ==
                        (wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    const int option = row >= 0 ? CellOption(row, column) : -1;
    // The list handles the click first (selection, check box); the rest follows it.
    event.Skip();
    // AfterClick runs once this event is done, when the toolkit's new check and selection states
    // can be compared with the old ones.
    CallAfter([this, type, row, column, wasChecked, wasEditing, wasSelectedAndFocused, option, allowEdit] {
        AfterClick(type, row, column, wasChecked, wasEditing, wasSelectedAndFocused, option, allowEdit);
    });
}

void CSortListCtrl::AfterClick(wxEventType type, long row, long column, bool wasChecked, bool wasEditing,
                               bool wasSelectedAndFocused, int option, bool allowEdit)
{
    // The row is checked again because rows may have changed between the click and this call.
    if (row < 0 || row >= GetItemCount())
        return;
    // A toggled check box, in any check mode but 0, makes the row the only selected and focused
    // one and tells the parent the row and the mouse event type; that click opens no edit.
    if (HasCheckBoxes() && IsItemChecked(row) != wasChecked && m_checkMode != 0) {
        for (long i = -1; (i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
            SetItemState(i, 0, wxLIST_STATE_SELECTED);
        SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        NotifyParent(EVT_UM_LIST_CHECKCHANGED, row, static_cast<long>(type));
        return;
    }
    // The first click selects a row; a second click on one of its cells edits it.
    if (allowEdit && m_editOn && option != 0 && !wasEditing && wasSelectedAndFocused &&
        !(m_column0Guard && column <= 0))
        BeginCellEdit(row, column);
}

void CSortListCtrl::OnColumnClick(wxListEvent& event)
{
    const int column = event.GetColumn();
    // A new column sorts ascending; the sorted column flips. Example: column 2 ascending, a click
    // on 2 sorts descending, then a click on 3 sorts ascending.
    const bool ascending = column != m_sortColumn || !m_sortAscending;
    SortByColumn(column, ascending);
}

bool CSortListCtrl::SortByColumn(int column, bool ascending)
{
    EndCellEdit(true);
    // A column outside the list, header clicks turned off or no header refuses with false and
    // leaves the sort state unchanged.
    if (column < 0 || column >= GetColumnCount() || !m_headerClickable || HasFlag(wxLC_NO_HEADER))
        return false;
    m_sortColumn = column;
    m_sortAscending = ascending;
    SortRange(0, GetItemCount() - 1);
    NotifyParent(EVT_UM_LIST_SORTED, column, ascending ? 1 : 0);
    return true;
}

int CSortListCtrl::CompareCells(long rowA, long rowB) const
{
    // Column 0 is used when no sort column is set; both texts go to CP949 and are compared with
    // the date reader as the last numeric rule.
    const int column = m_sortColumn < 0 ? 0 : m_sortColumn;
    return glyphor::CompareCellTexts(ToCp949(GetCellText(rowA, column)), ToCp949(GetCellText(rowB, column)),
                                     ReadDateCell);
}

void CSortListCtrl::SortRange(long first, long last)
{
    const long count = GetItemCount();
    // Fewer than two rows or a range outside the list does nothing.
    if (first >= last || first < 0 || last >= count)
        return;
    std::vector<long> order;
    for (long row = first; row <= last; ++row)
        order.push_back(row);
    // The comparison reads the rows' current cells, so the sort works on row numbers only and
    // every row is read before any is rewritten.
    glyphor::SortRowIndexes(order, 0, static_cast<long>(order.size()) - 1, m_sortAscending,
                            [this](long a, long b) { return CompareCells(a, b); });

    // Read every row in its new order, then write them back from the first place on,
    // so that rows keep their state, record, pictures and texts.
    struct Row {
        long state = 0;
        bool checked = false;
        ListRowRecord record;
        std::vector<wxString> texts;
        std::vector<int> images;
    };
    const int columns = GetColumnCount();
    std::vector<Row> rows;
    rows.reserve(order.size());
    for (long source : order) {
        Row r;
        r.state = GetItemState(source, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        r.checked = HasCheckBoxes() && IsItemChecked(source);
        r.record = m_records[static_cast<size_t>(source)];
        for (int c = 0; c < columns; ++c) {
            wxListItem cell;
            cell.SetId(source);
            cell.SetColumn(c);
            cell.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
            GetItem(cell);
            r.texts.push_back(cell.GetText());
            r.images.push_back(cell.GetImage());
        }
        rows.push_back(std::move(r));
    }
    // Writing is frozen so the list redraws once, after all rows are back.
    Freeze();
    for (size_t i = 0; i < rows.size(); ++i) {
        const long target = first + static_cast<long>(i);
        const Row& r = rows[i];
        for (int c = 0; c < columns; ++c) {
            wxListItem cell;
            cell.SetId(target);
            cell.SetColumn(c);
            cell.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
            cell.SetText(r.texts[static_cast<size_t>(c)]);
            cell.SetImage(r.images[static_cast<size_t>(c)]);
            SetItem(cell);
        }
        // Selection and focus are written with their mask, so other states are left as they are;
        // check state is written only on lists with check boxes.
        SetItemState(target, r.state, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        if (HasCheckBoxes())
            CheckItem(target, r.checked);
        m_records[static_cast<size_t>(target)] = r.record;
        // The record moves with its row, and the row's colours are reapplied from its first cell.
        if (!r.record.text.empty())
            ApplyCellColours(target, 0);
    }
    Thaw();
}
