// Itemora in the real host, in-process under Xvfb: the editor dialog, the PLU Edit dialog,
// the File commands and the scale list, driven through windows, commands and entry points.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <typeinfo>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/imaglist.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "../model/tests/FullRecords.h"
#include "ChooserSupport.h"
#include "ItemoraTestSupport.h"
#include "itemora/model/PluFile.h"
#include "platform/textconv.h"
#include "platform/strings.h"

namespace {

using namespace itemora;

class ItemoraEditor : public ItemoraFixture {};

std::vector<std::string> Column(const std::vector<PluRow>& rows, int column)
{
    std::vector<std::string> texts;
    for (const PluRow& row : rows)
        texts.push_back(row[static_cast<std::size_t>(column)]);
    return texts;
}

PluRows Numbered(std::initializer_list<int> numbers)
{
    PluRows rows;
    for (int n : numbers)
        rows.push_back(MakeRow(n));
    return rows;
}

TEST_F(ItemoraEditor, FillsTheViewWithListsAndEntryPoints)
{
    StartItemora();
    wxListCtrl* list = PluList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetColumnCount(), kPluColumnCount);
    const char* headings[kPluColumnCount] = {"품번", "상품명 1", "상품명 2", "상품명 3", "단가", "유효기간",
                                             "상품코드", "부문코드", "원산지코드", "단위문자", "성분번호", "유효시간"};
    for (int c = 0; c < kPluColumnCount; ++c) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
        list->GetColumn(c, column);
        EXPECT_EQ(column.GetText().utf8_string(), headings[c]);
        const bool text = c >= 1 && c <= 3;
        EXPECT_EQ(column.GetAlign(), text ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT) << c;
    }
    EXPECT_EQ(dynamic_cast<wxStaticText*>(Control(IDC_MAX_COUNT))->GetLabel(), "2000");
    EXPECT_EQ(CountText(), "0");
    // The dialog fills the view; the PLU list reaches to 7 pixels from its right edge.
    const wxSize view = View()->FormWindow()->GetClientSize();
    EXPECT_EQ(Dlg()->GetSize(), view);
    EXPECT_EQ(list->GetPosition().x + list->GetSize().x, view.x - 7);

    for (int id : {ID_FILE_NEW_PLUGIN, ID_FILE_OPEN_PLUGIN, ID_FILE_SAVE_PLUGIN, ID_FILE_SAVE_AS_PLUGIN})
        EXPECT_TRUE(Enabled(id)) << id;

    // The scale list: the counter scale shows "--" and stays unchecked.
    wxListCtrl* scales = ScaleList();
    ASSERT_EQ(scales->GetItemCount(), 3);
    EXPECT_EQ(scales->GetItemText(1, 1), "10.0.0.2");
    EXPECT_EQ(scales->GetItemText(1, 2), "--");
    EXPECT_EQ(Checks(scales), (std::vector<bool>{true, false, true}));
    // One 24 x 16 state image for each state value.
    wxImageList* icons = scales->GetImageList(wxIMAGE_LIST_SMALL);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->GetImageCount(), 12);
    EXPECT_EQ(icons->GetSize(), wxSize(24, 16));

    auto getLocalIp = Entry<PFN_GetLocalIP>("GetLocalIP");
    ASSERT_NE(getLocalIp, nullptr);
    EXPECT_EQ(getLocalIp(nullptr), 0);
    std::uint32_t addresses[200] = {};
    ASSERT_EQ(getLocalIp(addresses), 2);
    EXPECT_EQ(addresses[0], 0x0100007Fu);
    EXPECT_EQ(addresses[1], 0x0300000Au);
    EXPECT_EQ(addresses[2], 0u);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

TEST_F(ItemoraEditor, AddTakesTheFirstGapAndStopsAtTheLimit)
{
    struct Case {
        std::vector<int> existing;
        std::string added;  // "" when the limit refuses
    };
    std::vector<int> full;
    for (int n = 1; n <= 2000; ++n)
        full.push_back(n);
    const Case cases[] = {
        {{}, "1"}, {{1, 2, 3, 5}, "4"}, {{2, 3}, "1"}, {{3, 1, 2}, "4"}, {{1, 1, 2}, "3"}, {full, ""},
    };
    StartItemora();
    for (const Case& c : cases) {
        PluRows rows;
        for (int n : c.existing)
            rows.push_back(MakeRow(n));
        if (rows.empty())
            Command(ID_FILE_NEW_PLUGIN);
        else
            OpenRows(rows);
        NewBoxes();
        Click(IDC_ADD);
        const std::vector<PluRow> after = Rows();
        if (c.added.empty()) {
            EXPECT_EQ(after.size(), rows.size());
            EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"입력 할 수 있는 PLU의 최대 개수를 입력 하셨습니다."});
        } else {
            ASSERT_EQ(after.size(), rows.size() + 1) << c.added;
            EXPECT_EQ(after.back()[0], c.added);
            EXPECT_EQ(after.back()[1], "");
            EXPECT_EQ(CountText(), std::to_string(after.size()));
            EXPECT_TRUE(m_boxes->Shown().empty());
        }
        // Answer "No" if the next New asks about the rows just read.
        m_boxes->Answer(IDNO);
    }
}

TEST_F(ItemoraEditor, EditDialogRefusesOutOfRangeValuesAndStoresGoodOnes)
{
    StartItemora();
    OpenRows({MakeRow(1, "Apple", 5, "10"), MakeRow(2, "Pear", 6)});
    // The framework's validation message for each bad edit; the dialog stays open.
    struct Refusal {
        int id;
        std::string text;
        std::string message;
    };
    const Refusal refusals[] = {
        {IDC_EDIT_PRICE, "1000000", "Please enter an integer between 0 and 999999."},
        {IDC_EDIT_DEPARTMENT, "100", "Please enter an integer between 0 and 99."},
        {IDC_EDIT_UNIT_SYMBOL, "10", "Please enter an integer between 0 and 9."},
        {IDC_EDIT_ORIGIN, "-1", "Please enter an integer between 0 and 500."},
        {IDC_EDIT_SELL_BY_TIME, "1x", "Please enter an integer."},
        {IDC_EDIT_PLU_NO, "2001", "Please enter an integer between 1 and 2000."},
        {IDC_EDIT_NAME2, std::string(31, 'n'), "Enter no more than 30 characters."},
        // 16 Hangul syllables are 32 bytes in the field's code.
        {IDC_EDIT_NAME1, "가나다라마바사아자차카타파하가나", "Enter no more than 30 characters."},
    };
    std::vector<std::string> shown;
    DialogScript script([&](wxDialog* dlg) {
        EXPECT_EQ(dlg->GetTitle(), "PLU Edit");
        EXPECT_EQ(EditText(dlg, IDC_EDIT_PLU_NO), "1");
        EXPECT_EQ(EditText(dlg, IDC_EDIT_NAME1), "Apple");
        EXPECT_EQ(EditText(dlg, IDC_EDIT_PRICE), "10");
        EXPECT_EQ(EditText(dlg, IDC_EDIT_DEPARTMENT), "5");
        for (const Refusal& r : refusals) {
            const std::string before = EditText(dlg, r.id);
            SetEdit(dlg, r.id, r.text);
            const std::size_t boxes = m_boxes->Shown().size();
            PressButton(dlg->FindWindow(IDC_EDIT_OK));
            EXPECT_EQ(dlg->GetReturnCode(), 0) << r.text;
            if (m_boxes->Shown().size() == boxes + 1)
                shown.push_back(m_boxes->Shown().back().text);
            SetEdit(dlg, r.id, before);
        }
        SetEdit(dlg, IDC_EDIT_NAME1, "사과");
        SetEdit(dlg, IDC_EDIT_PRICE, "1500");
        SetEdit(dlg, IDC_EDIT_DEPARTMENT, "7");
        SetEdit(dlg, IDC_EDIT_SELL_BY_DAYS, "999");
        PressButton(dlg->FindWindow(IDC_EDIT_OK));
        return dlg->GetReturnCode();
    });
    Activate(0);
    EXPECT_EQ(script.Entered(), 1);
    std::vector<std::string> expected;
    for (const Refusal& r : refusals)
        expected.push_back(r.message);
    EXPECT_EQ(shown, expected);

    const std::vector<PluRow> rows = Rows();
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][1], Cp949("사과"));
    EXPECT_EQ(rows[0][4], "1500");
    EXPECT_EQ(rows[0][5], "999");
    EXPECT_EQ(rows[0][7], "7");
    EXPECT_EQ(rows[1][1], "Pear");
    // The department box is filled again from the rows.
    auto* departments = dynamic_cast<wxComboBox*>(Control(IDC_DEPARTMENTS));
    EXPECT_NE(departments->FindString("7"), wxNOT_FOUND);
    EXPECT_EQ(departments->FindString("5"), wxNOT_FOUND);
}

TEST_F(ItemoraEditor, EditDialogRefusesANumberInUseAndCancelKeepsTheRow)
{
    StartItemora();
    OpenRows({MakeRow(1, "Apple"), MakeRow(2, "Pear")});
    DialogScript script([&](wxDialog* dlg) {
        SetEdit(dlg, IDC_EDIT_PLU_NO, "2");
        SetEdit(dlg, IDC_EDIT_NAME1, "Changed");
        PressButton(dlg->FindWindow(IDC_EDIT_OK));
        EXPECT_EQ(dlg->GetReturnCode(), 0);
        EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"Check plu no"});
        PressButton(dlg->FindWindow(IDC_EDIT_CANCEL));
        EXPECT_EQ(dlg->GetReturnCode(), wxID_CANCEL);
        return dlg->GetReturnCode();
    });
    Activate(0);
    EXPECT_EQ(script.Entered(), 1);
    EXPECT_EQ(Column(Rows(), 1), (std::vector<std::string>{"Apple", "Pear"}));
}

TEST_F(ItemoraEditor, EditDialogKeys)
{
    StartItemora();
    OpenRows({MakeRow(1, "Apple")});
    int step = 0;
    DialogScript script([&](wxDialog* dlg) {
        wxWindow* ok = dlg->FindWindow(IDC_EDIT_OK);
        SetEdit(dlg, IDC_EDIT_NAME1, "Keyed");
        if (step == 0) {
            // Enter never confirms while OK reads "확인": it moves on like Tab.
            PressKey(dlg, WXK_RETURN, ok);
            PressKey(dlg, WXK_RETURN, dlg->FindWindow(IDC_EDIT_NAME1));
            EXPECT_EQ(dlg->GetReturnCode(), 0);
            PressKey(dlg, WXK_ESCAPE, dlg->FindWindow(IDC_EDIT_NAME1));
            EXPECT_EQ(dlg->GetReturnCode(), wxID_CANCEL);
        } else {
            // On a control whose text is "OK", Enter confirms.
            ok->SetLabel("OK");
            PressKey(dlg, WXK_RETURN, ok);
            EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
        }
        return dlg->GetReturnCode();
    });
    Activate(0);
    EXPECT_EQ(Rows()[0][1], "Apple");
    step = 1;
    Activate(0);
    EXPECT_EQ(Rows()[0][1], "Keyed");
    EXPECT_EQ(script.Entered(), 2);
}

// Save As through the toolkit's own dialog, as a user answers it: it opens in the folder of the
// PLU lists, whatever the current folder, with the PLU files' filter and no name; a typed
// wildcard only filters the list; the name typed is written, with the extension. A list that
// has no file of its own asks the same on its first Save, in both editions.
TEST_F(ItemoraEditor, SaveAsThroughTheChooserFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as itemora_tests_keys";
    const fs::path work = m_dir / "Work";
    fs::create_directory(work);
    Chooser::WorkingFolder here(work.string());
    const fs::path data = m_dir / "Data";
    struct Case {
        const char* what;
        UiLanguage language;
        int command;
        const char* name;
    };
    const Case cases[] = {
        {"Save As, English", UiLanguage::English, ID_FILE_SAVE_AS_PLUGIN, "shop1"},
        {"Save As, Korean", UiLanguage::Korean, ID_FILE_SAVE_AS_PLUGIN, "shop2"},
        {"the first Save of a list without a file", UiLanguage::English, ID_FILE_SAVE_PLUGIN, "shop3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUiLanguage(c.language);
        StartItemora();
        Click(IDC_ADD);
        SetFileDialogHook(nullptr);
        Chooser::SaveSeen seen;
        const CallLater drive([&] { Chooser::SaveThroughChooser("*.txt", c.name, seen); });
        Command(c.command);
        Chooser::ExpectSaveRoad(seen, data.string());
        EXPECT_EQ(seen.filter, "PLU File (*.plu)");
        EXPECT_TRUE(fs::exists(data / (std::string(c.name) + ".plu")));
        EXPECT_FALSE(fs::exists(data / "plufile.plu"));
        EXPECT_FALSE(fs::exists(work / (std::string(c.name) + ".plu")));
        Stop();
    }
    SetUiLanguage(UiLanguage::English);
}

// The same keys as a keyboard sends them, through the X server and the toolkit's whole path.
TEST_F(ItemoraEditor, EditDialogTakesEnterAndEscFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as itemora_tests_keys";
    StartItemora();
    OpenRows({MakeRow(1, "Apple")});
    struct Case {
        const char* name;
        int focusId;
        const char* okLabel;  // nullptr keeps the button's own text
        int key;
        bool closes;
        int result;
        const char* name1After;
    };
    const Case cases[] = {
        // Enter in an edit moves on as Tab does and leaves the dialog open.
        {"enter in an edit", IDC_EDIT_NAME1, nullptr, WXK_RETURN, false, 0, "Apple"},
        // On OK while it reads "확인", Enter moves on too.
        {"enter on 확인", IDC_EDIT_OK, nullptr, WXK_RETURN, false, 0, "Apple"},
        {"esc in an edit", IDC_EDIT_NAME1, nullptr, WXK_ESCAPE, true, wxID_CANCEL, "Apple"},
        {"esc on OK", IDC_EDIT_OK, "OK", WXK_ESCAPE, true, wxID_CANCEL, "Apple"},
        {"enter on OK", IDC_EDIT_OK, "OK", WXK_RETURN, true, wxID_OK, "Keyed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = false, movedOn = false;
        int result = -1;
        LiveDialogs keys([&](wxDialog* dlg) {
            wxWindow* focus = dlg->FindWindow(c.focusId);
            ASSERT_NE(focus, nullptr);
            SetEdit(dlg, IDC_EDIT_NAME1, "Keyed");
            if (c.okLabel != nullptr)
                dlg->FindWindow(IDC_EDIT_OK)->SetLabel(c.okLabel);
            EXPECT_TRUE(XInput::Focus(focus));
            EXPECT_TRUE(XInput::Key(c.key));
            if (c.closes) {
                closed = PumpUntil([&] { return !dlg->IsModal(); }, 5000);
            } else {
                movedOn = PumpUntil([&] { return wxWindow::FindFocus() != focus && wxWindow::FindFocus() != nullptr; }, 5000);
                closed = !dlg->IsModal();
            }
            result = dlg->GetReturnCode();
        });
        Activate(0);
        EXPECT_EQ(keys.Entered(), 1);
        EXPECT_EQ(closed, c.closes);
        if (c.closes) {
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(keys.LeftOpen(), 0);
        } else {
            EXPECT_TRUE(movedOn) << "the focus moves to the next control";
        }
        EXPECT_EQ(Rows()[0][1], c.name1After);
    }
}

// A double-click on a row, as the mouse sends it, edits that row.
TEST_F(ItemoraEditor, DoubleClickFromTheMouseEditsTheRow)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "clicks through the display's pointer: runs as itemora_tests_keys";
    StartItemora();
    OpenRows({MakeRow(1, "Apple"), MakeRow(2, "Pear")});
    wxListCtrl* list = PluList();
    // On the second row's name, away from the check box, once the list is drawn there.
    wxPoint at;
    ASSERT_TRUE(PumpUntil(
        [&] {
            wxRect second;
            int flags = 0;
            if (!list->GetItemRect(1, second))
                return false;
            at = wxPoint(second.x + 90, second.y + second.height / 2);
            // The rows' own window lies below the header: hit tests count from there.
            for (wxWindow* rows : list->GetChildren())
                if (rows->GetRect().Contains(at) && list->HitTest(at - rows->GetPosition(), flags) == 1)
                    return true;
            return false;
        },
        5000));
    std::string edited;
    LiveDialogs edit([&](wxDialog* dlg) {
        edited = EditText(dlg, IDC_EDIT_NAME1);
        dlg->EndModal(wxID_CANCEL);
    });
    ASSERT_TRUE(XInput::Focus(list));
    ASSERT_TRUE(XInput::DoubleClick(list, at));
    EXPECT_TRUE(PumpUntil([&] { return edit.Entered() == 1; }, 5000));
    EXPECT_EQ(edited, "Pear");
    EXPECT_EQ(Column(Rows(), 1), (std::vector<std::string>{"Apple", "Pear"}));
}

TEST_F(ItemoraEditor, EditingARowWithoutNumberSaysSo)
{
    StartItemora();
    OpenRows({MakeRow(0, "Nothing"), MakeRow(3)});
    DialogScript script([](wxDialog*) { return wxID_CANCEL; });
    Activate(0);
    Activate(7);  // no such row
    EXPECT_EQ(script.Entered(), 0);
    EXPECT_EQ(m_boxes->Texts(), (std::vector<std::string>{"PLU가 없습니다!!!", "PLU가 없습니다!!!"}));
}

TEST_F(ItemoraEditor, RangeHeaderAndClicksSetTheChecks)
{
    StartItemora();
    PluRows rows;
    for (int n = 5; n <= 25; ++n)
        rows.push_back(MakeRow(n));
    OpenRows(rows);
    wxListCtrl* list = PluList();
    auto checkedNumbers = [&] {
        std::vector<int> out;
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->IsItemChecked(i))
                out.push_back(TextToInt(Rows()[static_cast<std::size_t>(i)][0]));
        return out;
    };
    dynamic_cast<wxTextCtrl*>(Control(IDC_RANGE_FROM))->ChangeValue("10");
    dynamic_cast<wxTextCtrl*>(Control(IDC_RANGE_TO))->ChangeValue("20");
    Click(IDC_SELECT_RANGE);
    EXPECT_EQ(checkedNumbers(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    dynamic_cast<wxTextCtrl*>(Control(IDC_RANGE_FROM))->ChangeValue("20");
    dynamic_cast<wxTextCtrl*>(Control(IDC_RANGE_TO))->ChangeValue("10");
    Click(IDC_SELECT_RANGE);
    EXPECT_TRUE(checkedNumbers().empty());

    ClickHeader(list, 1);  // other columns do nothing
    EXPECT_TRUE(checkedNumbers().empty());
    ClickHeader(list, 0);
    EXPECT_EQ(checkedNumbers().size(), rows.size());
    ClickHeader(list, 0);
    EXPECT_TRUE(checkedNumbers().empty());

    // A click makes the checks follow the selection.
    list->CheckItem(0, true);
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(4, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxWindow* items = nullptr;
    for (wxWindow* child : list->GetChildren())
        if (std::string(typeid(*child).name()).find("wxListMainWindow") != std::string::npos)
            items = child;
    ASSERT_NE(items, nullptr);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(items);
    up.SetPosition(wxPoint(5, 5000));
    items->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(checkedNumbers(), (std::vector<int>{7, 9}));
}

// The delete button goes through the host: a panel of the test's own answers the local
// event the way the host's panels do, by running the host's delete flow.
struct DeletePanel {
    CPelmoraCtrl* view = nullptr;
    std::vector<std::pair<WPARAM, LPARAM>> messages;
    HWND__ hwnd{};
};

LRESULT DeletePanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* panel = static_cast<DeletePanel*>(hwnd->owner);
    if (msg == UM_LOCAL_EVENT) {
        panel->messages.emplace_back(wParam, lParam);
        if (wParam == LOCAL_DELETE)
            panel->view->DeleteOnScales();
    }
    return 0;
}

TEST_F(ItemoraEditor, DeleteButtonDeletesCheckedRowsThroughTheHost)
{
    StartItemora();
    // The host's own network panel.
    OpenRows(Numbered({1, 2, 3}));
    PluList()->CheckItem(1, true);
    Click(IDC_DELETE);
    EXPECT_EQ(Column(Rows(), 0), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(CountText(), "2");

    // Without a panel the message goes nowhere and nothing is deleted.
    Entry<PFN_SetCommandEvent>("SetCommandEvent")(nullptr, UM_COMMAND_EVENT);
    Entry<PFN_Void>("CodeInit")();
    OpenRows(Numbered({1, 2}));
    PluList()->CheckItem(0, true);
    Click(IDC_DELETE);
    EXPECT_EQ(Rows().size(), 2u);

    DeletePanel panel;
    panel.view = View();
    panel.hwnd = HWND__{&DeletePanelProc, &panel, nullptr};
    // Itemora again, now with the test's panel as the communication panel.
    Entry<PFN_SetCommandEvent>("SetCommandEvent")(&panel.hwnd, UM_COMMAND_EVENT);
    Entry<PFN_Void>("CodeInit")();
    Entry<PFN_Void>("CodeSize")();
    OpenRows(Numbered({1, 2, 3, 4, 5}));
    wxListCtrl* list = PluList();
    list->CheckItem(1, true);
    list->CheckItem(3, true);
    list->CheckItem(4, true);
    Click(IDC_DELETE);
    ASSERT_EQ(panel.messages.size(), 1u);
    EXPECT_EQ(panel.messages[0].first, static_cast<WPARAM>(LOCAL_DELETE));
    EXPECT_EQ(panel.messages[0].second, 255);
    EXPECT_EQ(Column(Rows(), 0), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(CountText(), "2");

    // The Delete entry point alone, as the host's flow calls it.
    list->CheckItem(0, true);
    View()->DeleteOnScales();
    EXPECT_EQ(Column(Rows(), 0), (std::vector<std::string>{"3"}));
    // Deletions count as changes: New asks first.
    m_boxes->Answer(IDCANCEL);
    Command(ID_FILE_NEW_PLUGIN);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"데이터가 변경 되었습니다. 저장 하시겠습니까?"});
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(ItemoraEditor, DeleteByDepartment)
{
    StartItemora();
    OpenRows({MakeRow(1, "", 3), MakeRow(2, "", 5), MakeRow(3, "", 3), MakeRow(4, "", 7), MakeRow(5, "", 3)});
    auto* departments = dynamic_cast<wxComboBox*>(Control(IDC_DEPARTMENTS));
    ASSERT_EQ(departments->GetCount(), 3u);
    // Nothing chosen: nothing to compare with, nothing deleted.
    departments->SetSelection(wxNOT_FOUND);
    Click(IDC_DELETE_DEPARTMENT);
    EXPECT_EQ(Rows().size(), 5u);
    departments->SetSelection(departments->FindString("3"));
    Click(IDC_DELETE_DEPARTMENT);
    EXPECT_EQ(Column(Rows(), 0), (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(CountText(), "2");
    // The box is not refilled.
    EXPECT_EQ(departments->GetCount(), 3u);
}

// Each file read fills the department box from its rows, with no department chosen, whether
// or not the file before had the same departments.
TEST_F(ItemoraEditor, ReadingAFileRefillsTheDepartmentBox)
{
    StartItemora();
    auto* departments = dynamic_cast<wxComboBox*>(Control(IDC_DEPARTMENTS));
    struct Case {
        const char* what;
        bool chosen;  // a department chosen before the file is read
        PluRows rows;
        std::vector<std::string> listed;  // as the box sorts them
    };
    const Case cases[] = {
        {"a first file", false, {MakeRow(1, "", 12), MakeRow(2, "", 3), MakeRow(3, "", 12)}, {"12", "3"}},
        {"the same departments", false, {MakeRow(4, "", 3), MakeRow(5, "", 12)}, {"12", "3"}},
        {"the same departments, one chosen", true, {MakeRow(4, "", 12), MakeRow(5, "", 3)}, {"12", "3"}},
        {"other departments", true, {MakeRow(6, "", 3), MakeRow(7, "", 40)}, {"3", "40"}},
        {"fewer departments", false, {MakeRow(8, "", 40)}, {"40"}},
        {"no rows", true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.chosen)
            departments->SetSelection(static_cast<int>(departments->GetCount()) - 1);
        OpenRows(c.rows);
        std::vector<std::string> listed;
        for (unsigned i = 0; i < departments->GetCount(); ++i)
            listed.push_back(departments->GetString(i).utf8_string());
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(departments->GetSelection(), wxNOT_FOUND);
        EXPECT_TRUE(departments->GetValue().empty());
    }
}

// The rows that stay after a deletion keep their check marks, their selection and the focus,
// as list items deleted one by one would; a focused row that goes hands the focus on.
TEST_F(ItemoraEditor, RowsLeftByADeletionKeepTheirChecksAndSelection)
{
    StartItemora();
    OpenRows({MakeRow(1, "", 3), MakeRow(2, "", 5), MakeRow(3, "", 3), MakeRow(4, "", 5), MakeRow(5, "", 7),
              MakeRow(6, "", 5)});
    wxListCtrl* list = PluList();
    const auto selected = [list] {
        std::vector<long> rows;
        for (long i = -1; (i = list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
            rows.push_back(i);
        return rows;
    };
    const auto focused = [list] { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED); };
    list->CheckItem(3, true);  // PLU 4
    list->CheckItem(4, true);  // PLU 5
    for (long row : {0, 1, 4})  // PLUs 1, 2 and 5
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(5, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);  // PLU 6
    ASSERT_EQ(selected(), (std::vector<long>{0, 1, 4}));
    ASSERT_EQ(focused(), 5);

    struct Step {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> numbers;
        std::vector<bool> checks;
        std::vector<long> selected;
        long focused;
    };
    auto* departments = dynamic_cast<wxComboBox*>(Control(IDC_DEPARTMENTS));
    const Step steps[] = {
        {"department 5 (PLUs 2, 4 and 6)",
         [&] {
             departments->SetSelection(departments->FindString("5"));
             Click(IDC_DELETE_DEPARTMENT);
         },
         {"1", "3", "5"},
         {false, false, true},
         {0, 2},
         2},
        {"the checked PLU 5", [&] { View()->DeleteOnScales(); }, {"1", "3"}, {false, false}, {0}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(Column(Rows(), 0), step.numbers);
        EXPECT_EQ(Checks(list), step.checks);
        EXPECT_EQ(selected(), step.selected);
        EXPECT_EQ(focused(), step.focused);
        EXPECT_EQ(CountText(), std::to_string(step.numbers.size()));
    }
}

TEST_F(ItemoraEditor, OpenSaveAndSaveAsThroughTheFileDialog)
{
    StartItemora("[SCALE]\nPRICE_DECIMAL_POINT=2\n");
    PluRows rows{MakeRow(5, "Five", 1, "1234"), MakeRow(3, Cp949("셋"), 2, "5"), MakeRow(3, "Second three", 2)};
    const std::string path = WriteRows("shop.plu", rows);
    AnswerFileDialogs({path});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(m_fileRequests.size(), 1u);
    EXPECT_TRUE(m_fileRequests[0].open);
    EXPECT_EQ(m_fileRequests[0].defaultExt, "plu");
    EXPECT_EQ(m_fileRequests[0].fileName, "*.plu");
    EXPECT_EQ(m_fileRequests[0].filter, "PLU (*.plu)|*.plu|All Types (*.*)|*.*|| ");
    EXPECT_EQ(Column(Rows(), 4), (std::vector<std::string>{"12.34", "0.05", "0.00"}));
    EXPECT_EQ(CountText(), "3");
    EXPECT_EQ(Setting("DATAFILE", "PLU"), path);
    ASSERT_FALSE(m_beeps.empty());
    EXPECT_EQ(m_beeps.back().frequency, 1200u);

    // Save writes the current file, sorted by number with the first of equal numbers kept.
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_EQ(m_fileRequests.size(), 1u);
    EXPECT_EQ(Column(Rows(), 0), (std::vector<std::string>{"3", "5"}));
    EXPECT_EQ(Column(Rows(), 1), (std::vector<std::string>{Cp949("셋"), "Five"}));
    PluFileHeader header{};
    std::vector<PluRecord> records;
    ASSERT_TRUE(LoadPluRecords(path, header, records).ok());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(header.recordCount, 2);
    const std::int32_t price0 = records[0].price;
    const std::int32_t price1 = records[1].price;
    EXPECT_EQ(price0, 5);
    EXPECT_EQ(price1, 1234);
    // Saved: New no longer asks.
    Command(ID_FILE_NEW_PLUGIN);
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_TRUE(Rows().empty());

    // After New, Save asks for a name; Save As leaves [DATAFILE] PLU alone.
    Click(IDC_ADD);
    const std::string other = (m_dir / "Data" / "other.plu").string();
    AnswerFileDialogs({other});
    Command(ID_FILE_SAVE_PLUGIN);
    ASSERT_EQ(m_fileRequests.size(), 2u);
    EXPECT_FALSE(m_fileRequests[1].open);
    EXPECT_EQ(m_fileRequests[1].filter, "PLU File (*.plu)|*.plu||");
    ASSERT_TRUE(LoadPluRecords(other, header, records).ok());
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(Setting("DATAFILE", "PLU"), path);
    // The next Save writes that file without asking.
    Click(IDC_ADD);
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_EQ(m_fileRequests.size(), 2u);
    ASSERT_TRUE(LoadPluRecords(other, header, records).ok());
    EXPECT_EQ(records.size(), 2u);
    // A cancelled dialog changes nothing.
    AnswerFileDialogs({""});
    Command(ID_FILE_SAVE_AS_PLUGIN);
    Command(ID_FILE_OPEN_PLUGIN);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

TEST_F(ItemoraEditor, SaveQuestionAnswers)
{
    struct Case {
        int answer;
        bool rowsKept;
        bool fileWritten;
    };
    const Case cases[] = {{IDCANCEL, true, false}, {IDNO, false, false}, {IDYES, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        StartItemora();
        const std::string path = WriteRows("asked.plu", Numbered({2, 1}));
        AnswerFileDialogs({path});
        Command(ID_FILE_OPEN_PLUGIN);
        // Opening counts as a change, so New asks even about an untouched list.
        NewBoxes();
        m_boxes->Answer(c.answer);
        const std::string before = ReadFileBytes(path);
        Command(ID_FILE_NEW_PLUGIN);
        ASSERT_EQ(m_boxes->Shown().size(), 1u);
        EXPECT_EQ(m_boxes->Shown()[0].text, "데이터가 변경 되었습니다. 저장 하시겠습니까?");
        EXPECT_EQ(m_boxes->Shown()[0].caption, "확인...");
        EXPECT_EQ(m_boxes->Shown()[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
        EXPECT_EQ(Rows().size(), c.rowsKept ? 2u : 0u);
        EXPECT_EQ(ReadFileBytes(path) != before, c.fileWritten);
        Stop();
    }
}

TEST_F(ItemoraEditor, BadFilesLeaveListAndDiskAsTheyWere)
{
    StartItemora();
    const std::string good = WriteRows("good.plu", Numbered({1, 2}));
    AnswerFileDialogs({good});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(Rows().size(), 2u);
    Click(IDC_ADD);

    // A file that is not a header and whole records.
    const fs::path bad = m_dir / "Data" / "bad.plu";
    std::ofstream(bad, std::ios::binary) << std::string(48 + 160 + 100, '\x01');
    const std::string badBytes = ReadFileBytes(bad);
    // Open asks about the rows first; No, and the file then fails, said in the Korean
    // edition's words.
    m_boxes->Answer(IDNO);
    AnswerFileDialogs({bad.string()});
    SetUiLanguage(UiLanguage::Korean);
    Command(ID_FILE_OPEN_PLUGIN);
    SetUiLanguage(UiLanguage::English);
    ASSERT_EQ(m_boxes->Shown().size(), 2u);
    EXPECT_EQ(m_boxes->Shown()[0].text, kAskSaveText);
    EXPECT_EQ(m_boxes->Shown()[1].text,
              "파일이 레코드 중간에서 끝납니다 (308바이트는 머리와 160바이트짜리 레코드들로 나누어떨어지지 "
              "않습니다): " + PathForDisplay(bad.string()));
    EXPECT_EQ(Column(Rows(), 0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Setting("DATAFILE", "PLU"), good);
    // Save still writes the good file, never the bad one.
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_EQ(ReadFileBytes(bad), badBytes);
    PluFileHeader header{};
    std::vector<PluRecord> records;
    ASSERT_TRUE(LoadPluRecords(good, header, records).ok());
    EXPECT_EQ(records.size(), 3u);

    // A missing file: the error beep, nothing else.
    m_beeps.clear();
    AnswerFileDialogs({(m_dir / "Data" / "missing.plu").string()});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(m_beeps.size(), 1u);
    EXPECT_EQ(m_beeps[0].frequency, 2000u);
    EXPECT_EQ(Rows().size(), 3u);

    // A read-only file is not replaced; the rows still count as changed.
    PluList()->CheckItem(0, true);
    View()->DeleteOnScales();
    ASSERT_EQ(chmod(good.c_str(), 0444), 0);
    const std::string goodBytes = ReadFileBytes(good);
    Command(ID_FILE_SAVE_PLUGIN);
    ASSERT_EQ(m_boxes->Shown().size(), 3u);
    EXPECT_NE(m_boxes->Shown()[2].text.find("read-only"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(good), goodBytes);
    EXPECT_EQ(Rows().size(), 2u);
    // The Korean edition says the same in its own words.
    SetUiLanguage(UiLanguage::Korean);
    Command(ID_FILE_SAVE_PLUGIN);
    SetUiLanguage(UiLanguage::English);
    ASSERT_EQ(m_boxes->Shown().size(), 4u);
    EXPECT_EQ(m_boxes->Shown()[3].text.rfind("PLU 파일은 읽기 전용입니다", 0), 0u) << m_boxes->Shown()[3].text;
    EXPECT_EQ(ReadFileBytes(good), goodBytes);
    // A folder that does not exist.
    AnswerFileDialogs({(m_dir / "nowhere" / "x.plu").string()});
    Command(ID_FILE_SAVE_AS_PLUGIN);
    ASSERT_EQ(m_boxes->Shown().size(), 5u);
    EXPECT_FALSE(fs::exists(m_dir / "nowhere"));
    // A save that failed does not let New throw the rows away.
    m_boxes->Answer(IDYES);
    Command(ID_FILE_NEW_PLUGIN);
    ASSERT_EQ(m_boxes->Shown().size(), 7u);
    EXPECT_EQ(m_boxes->Shown()[5].text, "데이터가 변경 되었습니다. 저장 하시겠습니까?");
    EXPECT_EQ(Rows().size(), 2u);
    chmod(good.c_str(), 0644);
}

// [DATAFILE] PLU names the list's file when that file is there; else the list has none of its
// own and Save asks for a name, in the folder of the PLU lists, never writing the name the
// list's path only starts from.
TEST_F(ItemoraEditor, SettingsChooseTheFileAndDecimals)
{
    struct Case {
        std::string value;    // [DATAFILE] PLU
        bool exists;          // whether that file is there at start
        std::string savedAs;  // where Save writes, under the program directory
        bool asks;            // whether Save asks for the name (answered with savedAs)
    };
    const Case cases[] = {
        {"", false, "Data/named.plu", true},
        {"\\Data\\mine.plu", true, "Data/mine.plu", false},
        {"\\Data\\gone.plu", false, "Data/named.plu", true},
        {"<full>", true, "Data/full.plu", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string value = c.value == "<full>" ? (m_dir / "Data" / "full.plu").string() : c.value;
        if (c.exists)
            WriteRows(fs::path(c.savedAs).filename().string(), Numbered({9}));
        StartItemora("[DATAFILE]\nPLU=" + value + "\n[SCALE]\nPRICE_DECIMAL_POINT= 1 \n");
        EXPECT_TRUE(Rows().empty());  // the file is not read at start
        Click(IDC_ADD);
        m_fileRequests.clear();
        AnswerFileDialogs({(m_dir / c.savedAs).string()});
        Command(ID_FILE_SAVE_PLUGIN);
        ASSERT_EQ(m_fileRequests.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_FALSE(m_fileRequests[0].open);
            EXPECT_EQ(m_fileRequests[0].folder, (m_dir / "Data").string());
        }
        EXPECT_FALSE(fs::exists(m_dir / "Data" / "plufile.plu")) << "a file the user did not name";
        PluFileHeader header{};
        std::vector<PluRecord> records;
        ASSERT_TRUE(LoadPluRecords((m_dir / c.savedAs).string(), header, records).ok()) << c.savedAs;
        ASSERT_EQ(records.size(), 1u);
        const std::int32_t number = records[0].pluNo;
        EXPECT_EQ(number, 1);
        // One price decimal, read through the blanks around it: 25 shows as 2.5.
        AnswerFileDialogs({WriteRows("seed.plu", {MakeRow(4, "x", 0, "25")})});
        Command(ID_FILE_OPEN_PLUGIN);
        ASSERT_EQ(Rows().size(), 1u);
        EXPECT_EQ(Rows()[0][4], "2.5");
        Stop();
        fs::remove(m_dir / c.savedAs);
    }
}

TEST_F(ItemoraEditor, ScaleListFollowsTheHost)
{
    StartItemora();
    wxListCtrl* scales = ScaleList();
    auto image = [&](long row) {
        wxListItem item;
        item.SetId(row);
        item.SetColumn(2);
        item.SetMask(wxLIST_MASK_IMAGE);
        scales->GetItem(item);
        return item.GetImage();
    };
    EXPECT_EQ(image(0), 0);
    ScaleEntry entry{};
    auto setNetStatus = Entry<PFN_SetNetStatus>("SetNetStatus");
    setNetStatus(0, entry, SCALE_CONNECT_ERROR);
    setNetStatus(2, entry, SCALE_STOPPED);
    setNetStatus(7, entry, SCALE_CONNECTED);  // no such row
    setNetStatus(255, entry, 0);
    EXPECT_EQ(image(0), 5);
    EXPECT_EQ(image(2), 9);
    // Download marks the checked scales through GetLocalIP: the counter scale is not selected.
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(image(0), SCALE_CLOSED);
    EXPECT_EQ(image(1), SCALE_NOT_SELECTED);

    // A counter scale cannot be checked, by click or by the header.
    scales->CheckItem(1, true);
    EXPECT_EQ(Checks(scales), (std::vector<bool>{true, false, true}));
    ClickHeader(scales, 0);
    EXPECT_EQ(Checks(scales), (std::vector<bool>{true, false, true}));
    ClickHeader(scales, 0);
    EXPECT_EQ(Checks(scales), (std::vector<bool>{false, false, false}));

    // The list is built on the call for the last index, and replaces the one before.
    auto setNetList = Entry<PFN_SetNetList>("SetNetList");
    ScaleEntry a{};
    std::strcpy(a.addressText, "192.168.0.9");
    setNetList(2, 2, 0, a);
    EXPECT_EQ(scales->GetItemCount(), 3);
    setNetList(2, 2, 1, a);
    EXPECT_EQ(scales->GetItemCount(), 2);
    EXPECT_EQ(scales->GetColumnCount(), 3);
    // Serial mode: one row for the port, checked, the list hidden.
    ScaleEntry port{};
    port.port = 3;
    setNetList(1, 1, 0, port);
    ASSERT_EQ(scales->GetItemCount(), 1);
    EXPECT_EQ(scales->GetItemText(0, 1), "COM:3");
    EXPECT_TRUE(scales->IsItemChecked(0));
    EXPECT_FALSE(scales->IsShown());
    // More scales than the host's links reach: all are listed, those from the 101st on out of
    // reach, never checked.
    for (int i = 0; i < 150; ++i)
        setNetList(2, 150, i, a);
    ASSERT_EQ(scales->GetItemCount(), 150);
    EXPECT_TRUE(scales->IsItemChecked(99));
    EXPECT_EQ(scales->GetItemText(99, 2), "");
    for (int row : {100, 149}) {
        EXPECT_FALSE(scales->IsItemChecked(row)) << row;
        EXPECT_EQ(scales->GetItemText(row, 2), "--") << row;
    }
}

TEST_F(ItemoraEditor, KoreanRowsOnScreen)
{
    StartItemora();
    PluRows rows;
    const char* names[] = {"사과", "배", "한우 등심", "고등어", "딸기"};
    for (int i = 0; i < 5; ++i)
        rows.push_back(MakeRow(i + 1, Cp949(names[i]), 10 + i, std::to_string(1000 * (i + 1))));
    OpenRows(rows);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PluList()->GetItemText(i, 1).utf8_string(), names[i]);
    Entry<PFN_SetNetStatus>("SetNetStatus")(2, ScaleEntry{}, SCALE_CONNECT_ERROR);
    PumpEvents(100);
    const std::string shot = SaveScreenshot(m_frame, "itemora_editor");
    EXPECT_FALSE(shot.empty());
}

// Every column shows its texts whole in the toolkit's font at the default size: the PLU
// numbers, the names (a 30-byte one in full where the mouse rests), the scale addresses beside
// their check boxes.
TEST_F(ItemoraEditor, ListsShowTheirTextsWhole)
{
    StartItemora("[SCALE]\nPRICE_DECIMAL_POINT=2\n");
    constexpr int kRows = 2000;
    constexpr long kLongRow = 1978;  // PLU 1979
    const std::string longName = Cp949("제주 감귤 선물세트 특대과 10kg");
    ASSERT_EQ(longName.size(), 30u);
    PluRows rows;
    for (int i = 1; i <= kRows; ++i) {
        PluRow row = MakeRow(i, Cp949("사과 ") + std::to_string(i), i % 100, std::to_string(i * 10));
        row[2] = "Item " + std::to_string(i);
        row[6] = std::to_string(100000 + i);
        rows.push_back(row);
    }
    rows[kLongRow][1] = longName;
    OpenRows(rows);
    wxListCtrl* list = PluList();
    ASSERT_EQ(list->GetItemCount(), kRows);

    // Only the 30-byte name is longer than its column.
    EXPECT_EQ(CutListTexts(list), std::vector<std::string>{std::to_string(kLongRow) + ",1: " + FromCp949(longName).utf8_string()});
    for (const auto& [digits, column] : std::vector<std::pair<std::string, int>>{{"2000", 0}, {"9999.99", 4}, {"999999", 6}})
        EXPECT_GE(list->GetColumnWidth(column) - 8, list->GetTextExtent(digits).x + (column == 0 ? ListCheckBoxRight(list) : 0))
            << column;

    // Where the mouse rests on a cut name its whole text shows; on a whole one nothing does.
    list->EnsureVisible(kLongRow);
    PumpEvents(0);
    wxWindow* rowsWindow = nullptr;
    for (wxWindow* child : list->GetChildren())
        if (std::string(typeid(*child).name()).find("wxListMainWindow") != std::string::npos)
            rowsWindow = child;
    ASSERT_NE(rowsWindow, nullptr);
    const auto tipAt = [&](long row, int column) {
        wxRect cell;
        EXPECT_TRUE(list->GetSubItemRect(row, column, cell));
        const wxPoint at = rowsWindow->ScreenToClient(list->ClientToScreen(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2)));
        int flags = 0;
        EXPECT_EQ(list->HitTest(at, flags), row);
        wxMouseEvent move(wxEVT_MOTION);
        move.SetPosition(at);
        move.SetEventObject(rowsWindow);
        rowsWindow->GetEventHandler()->ProcessEvent(move);
        return rowsWindow->GetToolTipText().utf8_string();
    };
    EXPECT_EQ(tipAt(kLongRow, 1), FromCp949(longName).utf8_string());
    EXPECT_EQ(tipAt(kLongRow + 1, 1), "");
    EXPECT_EQ(tipAt(kLongRow, 0), "");

    // The scale list: the check box ends inside column 0, the address and the state icon fit,
    // and the columns fit the list without a sideways scroll.
    wxListCtrl* scales = ScaleList();
    ASSERT_GT(scales->GetItemCount(), 0);
    EXPECT_LE(ListCheckBoxRight(scales), scales->GetColumnWidth(0));
    EXPECT_TRUE(CutListTexts(scales, {2}).empty()) << ::testing::PrintToString(CutListTexts(scales, {2}));
    int columns = 0;
    for (int c = 0; c < scales->GetColumnCount(); ++c)
        columns += scales->GetColumnWidth(c);
    EXPECT_LE(columns, scales->GetClientSize().x);
    // The PLU list lies right of the panel that holds the scale list.
    EXPECT_GE(list->GetPosition().x, scales->GetParent()->GetPosition().x + scales->GetParent()->GetSize().x);
    list->Update();  // lays the rows out now: the list draws none while their places are pending
    EXPECT_FALSE(SaveScreenshot(m_frame, "itemora_editor_2000_rows_whole").empty());
}

// The pixels of a window as it draws itself.
struct Picture {
    int width = 0;
    std::vector<std::uint32_t> pixels;

    std::vector<std::uint32_t> Region(const wxRect& r) const
    {
        std::vector<std::uint32_t> out;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                out.push_back(pixels[static_cast<std::size_t>(y * width + x)]);
        return out;
    }
};

Picture Draw(wxWindow* window)
{
    Picture picture;
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    const int w = gtk_widget_get_allocated_width(widget);
    const int h = gtk_widget_get_allocated_height(widget);
    if (w <= 0 || h <= 0)
        return picture;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    picture.width = w;
    picture.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(&picture.pixels[static_cast<std::size_t>(y * w)], data + static_cast<std::ptrdiff_t>(y) * stride,
                    static_cast<std::size_t>(w) * sizeof(std::uint32_t));
    cairo_surface_destroy(surface);
    return picture;
}

// The list draws each row's check box from the rows' own checks, whichever way they were set.
TEST_F(ItemoraEditor, CheckBoxesAreDrawnAsTheRowsAreChecked)
{
    StartItemora();
    OpenRows(Numbered({1, 2, 3, 4, 5, 6}));
    PumpEvents(50);
    wxListCtrl* list = PluList();
    wxWindow* items = nullptr;
    for (wxWindow* child : list->GetChildren())
        if (std::string(typeid(*child).name()).find("wxListMainWindow") != std::string::npos)
            items = child;
    ASSERT_NE(items, nullptr);
    // The left end of the first column holds the check box; the number sits at its right end.
    const auto box = [&](const Picture& picture, long row) {
        wxRect rect;
        EXPECT_TRUE(list->GetItemRect(row, rect));
        const wxPoint at = items->ScreenToClient(list->ClientToScreen(rect.GetPosition()));
        return picture.Region(wxRect(at.x, at.y + 1, 30, rect.height - 2));
    };

    list->CheckItem(1, true);
    list->CheckItem(3, true);
    const Picture first = Draw(items);
    ASSERT_GT(first.width, 0);
    EXPECT_TRUE(box(first, 0) == box(first, 2));
    EXPECT_TRUE(box(first, 1) == box(first, 3));
    EXPECT_FALSE(box(first, 0) == box(first, 1));

    dynamic_cast<wxTextCtrl*>(Control(IDC_RANGE_FROM))->ChangeValue("5");
    dynamic_cast<wxTextCtrl*>(Control(IDC_RANGE_TO))->ChangeValue("6");
    Click(IDC_SELECT_RANGE);
    const Picture second = Draw(items);
    EXPECT_TRUE(box(second, 1) == box(first, 0));
    EXPECT_TRUE(box(second, 4) == box(first, 1));
    EXPECT_TRUE(box(second, 5) == box(first, 1));
    EXPECT_FALSE(box(second, 3) == box(first, 1));
    PumpEvents(50);
    EXPECT_FALSE(SaveScreenshot(m_frame, "itemora_editor_checked_rows").empty());
}

// The dialog gives the name as typed; ".plu" goes on after it. Whatever name is finally
// written, an existing file of that name is replaced only when the user says so.
TEST_F(ItemoraEditor, SaveAsAsksBeforeReplacingTheFileFinallyNamed)
{
    StartItemora();
    const std::string shop = WriteRows("shop.plu", Numbered({7, 8, 9}));
    const std::string before = ReadFileBytes(shop);
    OpenRows(Numbered({1}));
    const std::string typed = (m_dir / "Data" / "shop").string();

    struct Case {
        int answer;
        std::size_t records;  // in shop.plu afterwards
    };
    for (const Case& c : {Case{IDNO, 3}, Case{IDYES, 1}}) {
        SCOPED_TRACE(c.answer);
        NewBoxes();
        m_boxes->Answer(c.answer);
        AnswerFileDialogs({typed});
        Command(ID_FILE_SAVE_AS_PLUGIN);
        ASSERT_EQ(m_boxes->Shown().size(), 1u);
        EXPECT_NE(m_boxes->Shown()[0].text.find("shop.plu"), std::string::npos) << m_boxes->Shown()[0].text;
        EXPECT_EQ(m_boxes->Shown()[0].type & 0xF, static_cast<UINT>(MB_YESNO));
        PluFileHeader header{};
        std::vector<PluRecord> records;
        ASSERT_TRUE(LoadPluRecords(shop, header, records).ok());
        EXPECT_EQ(records.size(), c.records);
        EXPECT_FALSE(fs::exists(typed));
        if (c.answer == IDNO) {
            EXPECT_EQ(ReadFileBytes(shop), before);
            // Not saved: New still asks.
            NewBoxes();
            m_boxes->Answer(IDCANCEL);
            Command(ID_FILE_NEW_PLUGIN);
            EXPECT_EQ(m_boxes->Shown().size(), 1u);
        }
    }
}

// A path from the file dialog, or stored from it, is the file meant: another file whose name
// differs only by case is never read or written in its place.
TEST_F(ItemoraEditor, ChosenPathsAreUsedExactlyAsChosen)
{
    const std::string lower = WriteRows("shop.plu", Numbered({7, 8, 9}));
    const std::string lowerBytes = ReadFileBytes(lower);
    const std::string upper = (m_dir / "Data" / "Shop.plu").string();
    // A stored path to a file that is not there: its namesake is not the list's file, nor is
    // the default name; Save asks for one (here cancelled).
    StartItemora("[DATAFILE]\nPLU=" + upper + "\n");
    Click(IDC_ADD);
    const std::size_t asked = m_fileRequests.size();
    AnswerFileDialogs({""});
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_EQ(m_fileRequests.size(), asked + 1);
    EXPECT_EQ(ReadFileBytes(lower), lowerBytes);
    EXPECT_FALSE(fs::exists(m_dir / "Data" / "plufile.plu"));
    EXPECT_FALSE(fs::exists(upper));

    // Save As to the other spelling makes a file of its own, without asking.
    Click(IDC_ADD);
    AnswerFileDialogs({upper});
    Command(ID_FILE_SAVE_AS_PLUGIN);
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_EQ(ReadFileBytes(lower), lowerBytes);
    PluFileHeader header{};
    std::vector<PluRecord> records;
    ASSERT_TRUE(LoadPluRecords(upper, header, records).ok());
    EXPECT_EQ(records.size(), 2u);

    // Opening a spelling that no file has is opening a missing file.
    m_beeps.clear();
    AnswerFileDialogs({(m_dir / "Data" / "SHOP.PLU").string()});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(m_beeps.size(), 1u);
    EXPECT_EQ(m_beeps[0].frequency, 2000u);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_NE(Setting("DATAFILE", "PLU"), (m_dir / "Data" / "SHOP.PLU").string());
}

// Records written elsewhere or taken from a scale carry fields the list does not show (tare,
// special price, label number, ...): opening and saving gives every byte back, and an edit
// changes only what it shows.
TEST_F(ItemoraEditor, OpenAndSaveKeepEveryByteOfTheRecords)
{
    StartItemora("[SCALE]\nPRICE_DECIMAL_POINT=2\n");
    std::mt19937 random(99);
    std::string bytes(48, '\0');
    for (char& b : bytes)
        b = static_cast<char>(1 + random() % 255);
    std::vector<PluRecord> written;
    for (int i = 0; i < 12; ++i)
        written.push_back(FullRecord(random, 3 + 5 * i, false));
    PluFileHeader header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    StampPluFileHeader(header, static_cast<std::uint16_t>(written.size()));
    const fs::path path = m_dir / "Data" / "full.plu";
    std::ofstream(path, std::ios::binary)
        << std::string(reinterpret_cast<const char*>(&header), sizeof header)
        << std::string(reinterpret_cast<const char*>(written.data()), written.size() * sizeof(PluRecord));
    const std::string original = ReadFileBytes(path);

    AnswerFileDialogs({path.string()});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(Rows().size(), written.size());
    Command(ID_FILE_SAVE_PLUGIN);
    const std::string saved = ReadFileBytes(path);
    const auto differ = std::mismatch(saved.begin(), saved.end(), original.begin(), original.end());
    EXPECT_TRUE(saved == original) << "sizes " << saved.size() << " and " << original.size()
                                   << ", first difference at byte " << (differ.first - saved.begin());

    // The PLU Edit dialog changes a shown field of the second row.
    DialogScript script([&](wxDialog* dlg) {
        SetEdit(dlg, IDC_EDIT_DEPARTMENT, "42");
        PressButton(dlg->FindWindow(IDC_EDIT_OK));
        return dlg->GetReturnCode();
    });
    Activate(1);
    ASSERT_EQ(script.Entered(), 1);
    EXPECT_EQ(Rows()[1][7], "42");
    Command(ID_FILE_SAVE_PLUGIN);
    std::vector<PluRecord> records;
    ASSERT_TRUE(LoadPluRecords(path.string(), header, records).ok());
    ASSERT_EQ(records.size(), written.size());
    EXPECT_EQ(+records[1].department, 42);
    EXPECT_TRUE(HiddenBytes(records[1]) == HiddenBytes(written[1]));
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i != 1) {
            EXPECT_TRUE(records[i] == written[i]) << i;
        }
    }
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// Whether the window is closing or gone.
std::function<bool()> Going(wxWindow* window)
{
    return [frame = wxWeakRef<wxWindow>(window)] {
        return !frame || frame->IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(frame.get());
    };
}

TEST_F(ItemoraEditor, LeavingTheProgramAsksAboutUnsavedRows)
{
    enum Road { EXIT_COMMAND, WINDOW_CLOSE };
    struct Case {
        Road road;
        int answer;
        bool closes;
        bool fileWritten;
    };
    const Case cases[] = {
        {EXIT_COMMAND, IDCANCEL, false, false},
        {WINDOW_CLOSE, IDCANCEL, false, false},
        {EXIT_COMMAND, IDYES, true, true},
        {WINDOW_CLOSE, IDNO, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "road " << c.road << " answer " << c.answer);
        StartItemora();
        const std::string path = WriteRows("kept.plu", Numbered({1, 2}));
        AnswerFileDialogs({path});
        Command(ID_FILE_OPEN_PLUGIN);
        Click(IDC_ADD);
        const std::string before = ReadFileBytes(path);
        NewBoxes();
        m_boxes->Answer(c.answer);
        if (c.road == EXIT_COMMAND)
            Command(ID_APP_EXIT);
        else
            m_frame->Close();
        ASSERT_EQ(m_boxes->Texts(), std::vector<std::string>{"데이터가 변경 되었습니다. 저장 하시겠습니까?"});
        const bool closing = PumpUntil(Going(m_frame), c.closes ? 5000 : 200);
        EXPECT_EQ(closing, c.closes);
        EXPECT_EQ(ReadFileBytes(path) != before, c.fileWritten);
        if (c.closes) {
            PumpEvents(20);
            m_frame = nullptr;  // gone with its own close
        } else {
            EXPECT_EQ(Rows().size(), 3u);
        }
        Stop();
    }
    // Saved rows: nothing to ask, the program just ends.
    StartItemora();
    NewBoxes();
    Command(ID_APP_EXIT);
    EXPECT_TRUE(PumpUntil(Going(m_frame), 5000));
    EXPECT_TRUE(m_boxes->Shown().empty());
    PumpEvents(20);
    m_frame = nullptr;
}

TEST_F(ItemoraEditor, OpenDialogListsTwoFilters)
{
    StartItemora();
    // The real file dialog this time, answered before it shows.
    SetFileDialogHook(nullptr);
    wxArrayString descriptions, patterns;
    DialogScript script([&](wxDialog* dlg) {
        auto* files = dynamic_cast<wxFileDialog*>(dlg);
        EXPECT_NE(files, nullptr);
        if (files != nullptr)
            wxParseCommonDialogsFilter(files->GetWildcard(), descriptions, patterns);
        return wxID_CANCEL;
    });
    Command(ID_FILE_OPEN_PLUGIN);
    EXPECT_EQ(script.Entered(), 1);
    ASSERT_EQ(descriptions.size(), 2u);
    EXPECT_EQ(descriptions[0], "PLU (*.plu)");
    // The toolkit matches by case: the pattern takes both.
    EXPECT_EQ(patterns[0], "*.[pP][lL][uU]");
    EXPECT_EQ(descriptions[1], "All Types (*.*)");
    EXPECT_EQ(patterns[1], "*.*");
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ItemoraEditor, DoubleClickOnEmptyListSpaceSaysThereIsNoPlu)
{
    StartItemora();
    OpenRows(Numbered({4, 5}));
    PumpEvents(50);
    wxListCtrl* list = PluList();
    wxWindow* items = nullptr;
    for (wxWindow* child : list->GetChildren())
        if (std::string(typeid(*child).name()).find("wxListMainWindow") != std::string::npos)
            items = child;
    ASSERT_NE(items, nullptr);
    wxRect second;
    ASSERT_TRUE(list->GetItemRect(1, second));
    const wxPoint onRow = items->ScreenToClient(list->ClientToScreen(second.GetPosition())) + wxPoint(10, 3);
    const wxPoint justBelow(10, onRow.y + second.height);
    const wxPoint below(10, onRow.y + 5 * second.height);
    ASSERT_LT(below.y, items->GetClientSize().y);
    std::vector<long> edited;
    DialogScript script([&](wxDialog* dlg) {
        edited.push_back(TextToInt(EditText(dlg, IDC_EDIT_PLU_NO)));
        return wxID_CANCEL;
    });
    // A double click as the toolkit delivers it: press, release, press, double click, release.
    const auto doubleClick = [&](const wxPoint& at) {
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetEventObject(items);
            event.SetPosition(at);
            event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
            items->GetEventHandler()->ProcessEvent(event);
        }
        PumpEvents(20);
    };
    const struct {
        const char* what;
        wxPoint at;
        std::vector<long> edited;
        std::vector<std::string> boxes;
    } cases[] = {
        {"on the second row", onRow, {5}, {}},
        {"just below the last row", justBelow, {}, {"PLU가 없습니다!!!"}},
        {"below the rows", below, {}, {"PLU가 없습니다!!!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edited.clear();
        NewBoxes();
        doubleClick(c.at);
        EXPECT_EQ(edited, c.edited);
        EXPECT_EQ(m_boxes->Texts(), c.boxes);
    }
}

TEST_F(ItemoraEditor, DialogsAskForTheirFontByName)
{
    StartItemora();
    OpenRows(Numbered({1}));
    const auto expectFont = [](wxWindow* window) {
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetFont().GetFaceName().utf8_string(), "굴림") << window->GetName();
        EXPECT_EQ(window->GetFont().GetPointSize(), 10) << window->GetName();
    };
    expectFont(Dlg());
    for (int id : {IDC_ADD, IDC_TITLE, IDC_RANGE_FROM, IDC_PLU_LIST})
        expectFont(Control(id));
    DialogScript script([&](wxDialog* dlg) {
        expectFont(dlg);
        for (int id : {IDC_EDIT_NAME1, IDC_EDIT_OK})
            expectFont(dlg->FindWindow(id));
        // Shown for a moment without its modal loop, for the picture.
        dlg->Show();
        PumpUntil([dlg] { return gtk_widget_get_realized(static_cast<GtkWidget*>(dlg->GetHandle())) != FALSE; }, 3000);
        PumpEvents(50);
        EXPECT_FALSE(SaveScreenshot(dlg, "plu_edit_dialog").empty());
        dlg->Hide();
        return wxID_CANCEL;
    });
    Activate(0);
    EXPECT_EQ(script.Entered(), 1);
    EXPECT_FALSE(SaveScreenshot(m_frame, "itemora_editor_font").empty());
}

}  // namespace
