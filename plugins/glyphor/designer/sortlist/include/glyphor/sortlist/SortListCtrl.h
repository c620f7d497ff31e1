// A report list whose cells are edited in place, sorted by a click on a column
// header, coloured per cell, and that tells its parent what changed. The item
// property dialogs show one property per row in it: caption, then value.
#pragma once

#include <map>
#include <vector>

#include <wx/colour.h>
#include <wx/event.h>
#include <wx/listctrl.h>
#include <wx/string.h>
#include <wx/textctrl.h>

// Sent to the parent: a click changed a row's check box (row, mouse event type).
wxDECLARE_EVENT(EVT_UM_LIST_CHECKCHANGED, wxCommandEvent);
// Sent to the parent after a sort (column, 1 ascending or 0 descending).
wxDECLARE_EVENT(EVT_UM_LIST_SORTED, wxCommandEvent);
// Sent to the parent after an edit changed a cell (row, column).
wxDECLARE_EVENT(EVT_UM_LIST_CELLEDITED, wxCommandEvent);

// What each row carries: the caller's value and one text and one background colour per column.
struct ListRowRecord {
    unsigned value = 0;
    std::vector<wxColour> text;
    std::vector<wxColour> back;
};

// Row states for DeleteRows and RowHasState; bit 0 stands for every row.
enum ListRowState : unsigned {
    LRS_ALL = 0x01,
    LRS_SELECTED = 0x02,
    LRS_UNSELECTED = 0x04,
    LRS_CHECKED = 0x08,
    LRS_UNCHECKED = 0x10,
    LRS_FOCUSED = 0x20,
    LRS_UNFOCUSED = 0x40,
};

// Extended styles of SetListExStyle.
constexpr long LVS_EX_GRIDLINES = 0x01;
constexpr long LVS_EX_SUBITEMIMAGES = 0x02;
constexpr long LVS_EX_CHECKBOXES = 0x04;
constexpr long LVS_EX_HEADERDRAGDROP = 0x10;
constexpr long LVS_EX_FULLROWSELECT = 0x20;

// The window of a list that draws its rows and gets their mouse and key events
// (the toolkit's list is a header window and a rows window).
wxWindow* ListRowsWindow(wxListCtrl* list);

class CSortListCtrl : public wxListCtrl {
public:
    CSortListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0);
    ~CSortListCtrl() override;

    long InsertRow(long index, const wxString& text);
    void SetCellText(long row, long column, const wxString& text);
    wxString GetCellText(long row, long column) const;
    int DeleteRows(unsigned which);
    long InsertColumn(long index, const wxString& caption, int format = wxLIST_FORMAT_LEFT, int width = -1);
    bool DeleteColumn(int index) override;
    void SetEditMode(bool on);
    bool EditMode() const { return m_editOn; }
    int SetHeaderClickable(bool on);
    bool HeaderClickable() const { return m_headerClickable; }
    void SetListExStyle(long style);
    int SetCellOption(const wxString& caption, const wxString& option);
    int BeginCellEdit(long row, long column);
    int EndCellEdit(bool keep);
    wxWindow* GetHeader() const;
    bool SortByColumn(int column, bool ascending);
    void SortRange(long first, long last);
    int CompareCells(long rowA, long rowB) const;

    // Check mode 1: a click that toggles a check box makes its row the only selected one.
    void SetCheckMode(int mode) { m_checkMode = mode; }
    bool RowHasState(long row, unsigned state) const;
    void SetRowValue(long row, unsigned value);
    unsigned RowValue(long row) const;
    void SetCellColours(long row, long column, const wxColour& text, const wxColour& back);
    const ListRowRecord* RowRecord(long row) const;

    // The open edit, for the dialogs and the tests.
    long EditRow() const { return m_editRow; }
    long EditColumn() const { return m_editColumn; }
    wxTextCtrl* EditWindow() const { return m_edit; }
    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_sortAscending; }

    // A key pressed while an edit is open; false when the key was not ours.
    bool OnEditKey(int keyCode);
    // The window that shows the rows (the mouse and key events arrive there).
    wxWindow* RowsWindow() const { return m_rows; }

private:
    int CellOption(long row, long column) const;
    void ApplyCellColours(long row, long column);
    void NotifyParent(const wxEventType& type, long wParam, long lParam);
    void ResetSort() { m_sortColumn = -1; m_sortAscending = true; }
    void OnRowsMouse(wxMouseEvent& event);
    void OnRowsKey(wxKeyEvent& event);
    void OnEditCharHook(wxKeyEvent& event);
    void OnColumnClick(wxListEvent& event);
    void AfterClick(wxEventType type, long row, long column, bool wasChecked, bool wasEditing,
                    bool wasSelectedAndFocused, int option, bool allowEdit);

    wxWindow* m_rows = nullptr;
    wxTextCtrl* m_edit = nullptr;
    wxTextCtrl* m_edits[3] = {nullptr, nullptr, nullptr};  // one per alignment: left, centre, right
    int m_editAlign = -1;
    bool m_editOn = false;
    long m_editRow = -1;
    long m_editColumn = -1;
    int m_checkMode = 1;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_headerClickable = true;
    bool m_column0Guard = true;
    std::map<wxString, wxString> m_options;
    std::vector<ListRowRecord> m_records;
};
