// The sortable list in a real window: the click road to an edit, keys while
// editing, cell options, sorting by the header, row states, notifications.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

#include "GuiTestSupport.h"
#include "glyphor/sortlist/SortListCtrl.h"

namespace {

// Each test gets a new frame holding a three-column list, the third column right-aligned, and a
// record of every list notification that reaches the panel.
class SortList : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "sortlist", wxDefaultPosition, wxSize(420, 320));
        m_panel = new wxPanel(m_frame);
        m_list = new CSortListCtrl(m_panel, 2001, wxPoint(0, 0), wxSize(400, 280));
        m_list->InsertColumn(0, "Property", wxLIST_FORMAT_LEFT, 150);
        m_list->InsertColumn(1, "Value", wxLIST_FORMAT_LEFT, 150);
        m_list->InsertColumn(2, "Note", wxLIST_FORMAT_RIGHT, 80);
        // Bound on the panel, so only notifications that travel up from the list are recorded.
        for (auto type : {EVT_UM_LIST_CHECKCHANGED, EVT_UM_LIST_SORTED, EVT_UM_LIST_CELLEDITED})
            m_panel->Bind(type, [this, type](wxCommandEvent& e) {
                // Each note is a tag for its event type plus the event's int and extra long. A
                // sort is recorded as (column, 1 or 0 for the direction), a cell edit as (row,
                // column), and a check change as (row, mouse event type).
                m_notes.push_back({type == EVT_UM_LIST_CHECKCHANGED ? 0xA710 : type == EVT_UM_LIST_SORTED ? 0xA711 : 0xA712,
                                   {e.GetInt(), e.GetExtraLong()}});
            });
        m_frame->Show();
        // Waits until the list is on screen, so that cell rectangles and the rows window have real
        // geometry.
        PumpUntil([&] { return m_list->IsShownOnScreen(); }, 5000);
    }
    void TearDown() override
    {
        // A frame's destruction runs later from the event loop, so events are pumped before the
        // next test builds its own frame.
        m_frame->Destroy();
        PumpEvents(20);
    }

    void AddRows(const std::vector<std::pair<const char*, const char*>>& rows)
    {
        for (const auto& [caption, value] : rows) {
            // Inserting at the current count appends the row. The caption goes in column 0 and the
            // value in column 1, and column 2 stays empty.
            const long row = m_list->InsertRow(m_list->GetItemCount(), caption);
            m_list->SetCellText(row, 1, value);
        }
        PumpEvents(20);
    }

    // A press and release at the middle of a cell, delivered to the rows' window
    // as the toolkit delivers it, then the follow-up the list runs after it.
    void Click(long row, long column, wxEventType down = wxEVT_LEFT_DOWN)
    {
        wxRect rect;
        // A failed ASSERT in a void helper returns only from the helper, so the calling test goes
        // on.
        ASSERT_TRUE(m_list->GetSubItemRect(row, column, rect));
        wxWindow* rows = m_list->RowsWindow();
        // The cell rectangle is in the list's client coordinates. It is taken through screen
        // coordinates into the rows window, where the press is delivered.
        const wxPoint at = rows->ScreenToClient(m_list->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
        wxMouseEvent press(down);
        press.SetPosition(at);
        press.SetEventObject(rows);
        // The button is marked held only for a left press; a right press leaves it unset.
        press.m_leftDown = down == wxEVT_LEFT_DOWN;
        rows->GetEventHandler()->ProcessEvent(press);
        // Only a left press gets a matching release, so a right click arrives as a press alone.
        if (down == wxEVT_LEFT_DOWN) {
            wxMouseEvent release(wxEVT_LEFT_UP);
            release.SetPosition(at);
            release.SetEventObject(rows);
            rows->GetEventHandler()->ProcessEvent(release);
        }
        PumpEvents(30);
    }

    void Key(int code)
    {
        wxTextCtrl* edit = m_list->EditWindow();
        ASSERT_NE(edit, nullptr);
        // Sent to the edit window as a char hook, so the list's key handling runs before the
        // control itself would take the key.
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = code;
        key.SetEventObject(edit);
        edit->GetEventHandler()->ProcessEvent(key);
        PumpEvents(10);
    }

    void Type(const wxString& text)
    {
        ASSERT_NE(m_list->EditWindow(), nullptr);
        // ChangeValue sets the text without a text-change event, so only the list's own key
        // handling acts on it.
        m_list->EditWindow()->ChangeValue(text);
    }

    // Reads the cell texts top to bottom in display order, so after a sort it shows the new order.
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> out;
        for (long r = 0; r < m_list->GetItemCount(); ++r)
            out.push_back(m_list->GetCellText(r, column).ToStdString());
        return out;
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    CSortListCtrl* m_list = nullptr;
    std::vector<std::pair<int, std::pair<long, long>>> m_notes;
};

TEST_F(SortList, FirstClickSelectsSecondClickEditsNeverColumnZero)
{
    AddRows({{"Width", "120"}, {"Height", "40"}});
    m_list->SetEditMode(true);

    // Row 1 is not yet selected, so this click only selects and focuses it.
    Click(1, 1);
    EXPECT_TRUE(m_list->RowHasState(1, LRS_SELECTED | LRS_FOCUSED));
    EXPECT_EQ(m_list->EditRow(), -1) << "the first click only selects";

    Click(1, 0);
    EXPECT_EQ(m_list->EditRow(), -1) << "column 0 is never edited by a click";

    // The same column clicked on the already selected row now opens the edit, seeded with the
    // cell's text.
    Click(1, 1);
    EXPECT_EQ(m_list->EditRow(), 1);
    EXPECT_EQ(m_list->EditColumn(), 1);
    ASSERT_NE(m_list->EditWindow(), nullptr);
    EXPECT_TRUE(m_list->EditWindow()->IsShown());
    EXPECT_EQ(m_list->EditWindow()->GetValue(), "40");
    SaveScreenshot(m_frame, "glyphor-sortlist-edit");

    // A right click ends the edit keeping the text, and never opens one.
    Type("44");
    // The right click lands on row 0, yet the typed "44" is written to row 1, the row that was
    // being edited.
    Click(0, 1, wxEVT_RIGHT_DOWN);
    EXPECT_EQ(m_list->EditRow(), -1);
    EXPECT_EQ(m_list->GetCellText(1, 1), "44");
    Click(0, 1, wxEVT_RIGHT_DOWN);
    EXPECT_EQ(m_list->EditRow(), -1);

    // With editing off, no click edits.
    m_list->SetEditMode(false);
    // A pair of clicks that would have opened an edit with editing on.
    Click(0, 1);
    Click(0, 1);
    EXPECT_EQ(m_list->EditRow(), -1);
}

TEST_F(SortList, CellOptionsBlockClicksAndCapValues)
{
    AddRows({{"Locked", "5"}, {"Limited", "1"}, {"Free", "x"}});
    m_list->SetEditMode(true);
    // Options are keyed by the caption in column 0: "0" blocks edits by click and "3" caps the
    // stored value.
    m_list->SetCellOption("Locked", "0");
    m_list->SetCellOption("Limited", "3");

    Click(0, 1);
    Click(0, 1);
    EXPECT_EQ(m_list->EditRow(), -1) << "option 0 blocks a click";

    // ... but keys reach it from a neighbour.
    ASSERT_EQ(m_list->BeginCellEdit(1, 1), 1);
    Key(WXK_UP);
    EXPECT_EQ(m_list->EditRow(), 0);
    EXPECT_EQ(m_list->EditColumn(), 1);
    // Closes the edit without writing, so the cases below start from the row's first value.
    Key(WXK_ESCAPE);

    struct Case {
        const char* typed;
        const char* stored;
        bool notified;
    };
    // "7" is capped to 3, while "2" is under the cap and stored as typed. "abc" is stored as
    // typed, and typing it again changes nothing, so no notification follows.
    const Case cases[] = {{"7", "3", true}, {"2", "2", true}, {"abc", "abc", true}, {"abc", "abc", false}};
    for (const Case& c : cases) {
        // Cleared so that each case sees only its own notifications.
        m_notes.clear();
        ASSERT_EQ(m_list->BeginCellEdit(1, 1), 1);
        Type(c.typed);
        Key(WXK_RETURN);
        EXPECT_EQ(m_list->GetCellText(1, 1), c.stored) << c.typed;
        EXPECT_EQ(!m_notes.empty(), c.notified) << c.typed;
        if (c.notified) {
            EXPECT_EQ(m_notes.back().first, 0xA712);
            EXPECT_EQ(m_notes.back().second, (std::pair<long, long>(1, 1)));
        }
    }
}

TEST_F(SortList, KeysWhileEditing)
{
    AddRows({{"A", "1"}, {"B", "2"}, {"C", "3"}});
    m_list->SetEditMode(true);

    ASSERT_EQ(m_list->BeginCellEdit(1, 1), 1);
    Key(WXK_TAB);
    EXPECT_EQ(std::make_pair(m_list->EditRow(), m_list->EditColumn()), std::make_pair(1L, 2L));
    // From the last column, the next Tab wraps to column 0 of the same row.
    Key(WXK_TAB);
    EXPECT_EQ(std::make_pair(m_list->EditRow(), m_list->EditColumn()), std::make_pair(1L, 0L))
        << "after the last column comes column 0";
    Type("Bee");
    // Down writes the typed text into the cell, then moves the edit one row down in the same
    // column.
    Key(WXK_DOWN);
    EXPECT_EQ(m_list->GetCellText(1, 0), "Bee");
    EXPECT_EQ(std::make_pair(m_list->EditRow(), m_list->EditColumn()), std::make_pair(2L, 0L));
    Key(WXK_DOWN);  // below the last row: the edit stays where it is
    EXPECT_EQ(m_list->EditRow(), 2);
    // Escape drops this text, so the cell keeps "C" and the edit window is hidden.
    Type("discarded");
    Key(WXK_ESCAPE);
    EXPECT_EQ(m_list->EditRow(), -1);
    EXPECT_EQ(m_list->GetCellText(2, 0), "C");
    EXPECT_FALSE(m_list->EditWindow()->IsShown());

    // A right-aligned column gets an edit of its own alignment.
    ASSERT_EQ(m_list->BeginCellEdit(0, 2), 1);
    // Column 2 was inserted right-aligned in SetUp; the edit window follows each column's
    // alignment.
    EXPECT_TRUE(m_list->EditWindow()->HasFlag(wxTE_RIGHT));
    ASSERT_EQ(m_list->BeginCellEdit(0, 1), 1);
    EXPECT_FALSE(m_list->EditWindow()->HasFlag(wxTE_RIGHT));
    EXPECT_EQ(m_list->EndCellEdit(true), 0) << "an unchanged text is no change";

    // Out of range or with editing off: nothing.
    EXPECT_EQ(m_list->BeginCellEdit(3, 1), 0);
    EXPECT_EQ(m_list->BeginCellEdit(0, 3), 0);
    m_list->SetEditMode(false);
    EXPECT_EQ(m_list->BeginCellEdit(0, 1), 0);
}

TEST_F(SortList, HeaderSortKeepsRowsWhole)
{
    // The values read as hexadecimal, 9, 16 and 10, so the ascending order is "9", "A", "10".
    AddRows({{"a", "9"}, {"b", "10"}, {"c", "A"}});
    m_list->SetRowValue(0, 100);
    m_list->SetRowValue(1, 101);
    m_list->SetRowValue(2, 102);
    m_list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);

    // A synthetic header click, handled by the list's own column-click handler.
    wxListEvent click(wxEVT_LIST_COL_CLICK, m_list->GetId());
    click.m_col = 1;
    click.SetEventObject(m_list);
    m_list->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"9", "A", "10"}));
    // The captions move with their values, so whole rows are reordered, not one column.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "c", "b"}));
    // Row "b" had value 101 and is now at index 2.
    EXPECT_EQ(m_list->RowValue(2), 101u);
    EXPECT_TRUE(m_list->RowHasState(2, LRS_SELECTED)) << "the selected row stays selected at its new place";
    EXPECT_TRUE(m_list->RowHasState(0, LRS_UNSELECTED));
    ASSERT_FALSE(m_notes.empty());
    EXPECT_EQ(m_notes.back(), (std::make_pair(0xA711, std::pair<long, long>(1, 1))));

    // The same header again sorts the other way.
    m_list->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "A", "9"}));
    EXPECT_EQ(m_notes.back(), (std::make_pair(0xA711, std::pair<long, long>(1, 0))));

    // A header that is not clickable sorts nothing.
    m_notes.clear();
    // Switching the header off returns 1 and clears the sort column to -1.
    EXPECT_EQ(m_list->SetHeaderClickable(false), 1);
    EXPECT_EQ(m_list->SortColumn(), -1);
    m_list->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "A", "9"}));
    EXPECT_TRUE(m_notes.empty());
}

TEST_F(SortList, CheckBoxesAndRowStates)
{
    // With check boxes on, a click near a row's left edge is taken as a click on its box.
    m_list->SetListExStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    ASSERT_TRUE(m_list->HasCheckBoxes());
    AddRows({{"one", "1"}, {"two", "2"}, {"three", "3"}, {"four", "4"}});
    m_list->CheckItem(1, true);
    m_list->CheckItem(3, true);
    m_list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);

    // A click that toggles a check box notifies and makes its row the only selected one.
    wxRect rect;
    ASSERT_TRUE(m_list->GetItemRect(2, rect));
    wxWindow* rows = m_list->RowsWindow();
    // A point 8 pixels into row 2, taken to be on its check box; the branch below checks whether
    // it was.
    const wxPoint box = rows->ScreenToClient(m_list->ClientToScreen(wxPoint(rect.x + 8, rect.y + rect.height / 2)));
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(box);
    press.m_leftDown = true;
    rows->GetEventHandler()->ProcessEvent(press);
    PumpEvents(30);
    if (m_list->IsItemChecked(2)) {
        ASSERT_FALSE(m_notes.empty());
        // The check-change note carries the row and the type of the mouse event that toggled it.
        EXPECT_EQ(m_notes.back(), (std::make_pair(0xA710, std::pair<long, long>(2, wxEVT_LEFT_DOWN))));
        EXPECT_TRUE(m_list->RowHasState(2, LRS_SELECTED | LRS_FOCUSED));
        EXPECT_TRUE(m_list->RowHasState(0, LRS_UNSELECTED));
        m_list->CheckItem(2, false);
    } else {
        ADD_FAILURE() << "the click did not reach the check box";
    }

    // The space bar is swallowed while no edit is open.
    m_list->SetItemState(1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    wxKeyEvent space(wxEVT_KEY_DOWN);
    space.m_keyCode = WXK_SPACE;
    rows->GetEventHandler()->ProcessEvent(space);
    wxKeyEvent spaceChar(wxEVT_CHAR);
    spaceChar.m_keyCode = WXK_SPACE;
    rows->GetEventHandler()->ProcessEvent(spaceChar);
    PumpEvents(10);
    EXPECT_TRUE(m_list->IsItemChecked(1));

    // Rows 1 and 3 are the checked ones, since row 2 was unchecked above, so two rows go and "one"
    // and "three" stay.
    EXPECT_EQ(m_list->DeleteRows(LRS_CHECKED), 2);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(m_list->DeleteRows(LRS_ALL), 2);
    EXPECT_EQ(m_list->GetItemCount(), 0);
}

TEST_F(SortList, ColumnsCarryTheRowColours)
{
    AddRows({{"a", "1"}});
    const ListRowRecord* record = m_list->RowRecord(0);
    ASSERT_NE(record, nullptr);
    // Holds one text colour per column, three for the three columns.
    EXPECT_EQ(record->text.size(), 3u);
    // Sets the text and background colours of column 2 in row 0.
    m_list->SetCellColours(0, 2, *wxRED, *wxBLUE);
    // Inserting a column before column 2 moves its colours to index 3.
    m_list->InsertColumn(1, "Mid");
    record = m_list->RowRecord(0);
    ASSERT_EQ(record->text.size(), 4u);
    EXPECT_EQ(record->text[3], *wxRED);
    EXPECT_EQ(record->back[3], *wxBLUE);
    EXPECT_TRUE(m_list->DeleteColumn(1));
    record = m_list->RowRecord(0);
    ASSERT_EQ(record->text.size(), 3u);
    EXPECT_EQ(record->back[2], *wxBLUE);
    // No column 7 exists, so nothing is deleted.
    EXPECT_FALSE(m_list->DeleteColumn(7));
}

}  // namespace
