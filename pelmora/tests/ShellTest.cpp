// Pelmora's main window in-process, against a program folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <wx/button.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Controls.h"
#include "GuiTestSupport.h"
#include "PelmoraWindowTest.h"
#include "MainFrame.h"
#include "PelmoraApp.h"
#include "Resources.h"
#include "Views.h"
#include "pelmora/model/PluFiles.h"
#include "pelmora/model/SaleRecords.h"
#include "platform/textconv.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmora;

const std::string kSagwa = "\xBB\xE7\xB0\xFA";  // 사과, code page 949
const std::string kBae = "\xB9\xE8";            // 배

class PelmoraShell : public PelmoraWindowTest {
protected:
    CMainFrame* Start() { return OpenMainWindow(); }
    void WritePluFile(const std::vector<PluRow>& rows)
    {
        ASSERT_TRUE(SavePluFile(m_dir.string(), rows, GetPluFieldTable()).ok());
    }
    bool Enabled(int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }
    wxGrid* Grid() const { return m_frame->PluEdit()->PluGrid(); }

};

TEST_F(PelmoraShell, WindowHasItsPanesBarsAndMenus)
{
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(m_frame->GetSize(), wxSize(830, 620));
    EXPECT_EQ(m_frame->GetTitle(), "Pelmora");

    // The three splitters with their sizes and the four views.
    EXPECT_EQ(m_frame->OuterSplitter()->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(m_frame->OuterSplitter()->GetSashPosition(), 145);
    EXPECT_EQ(m_frame->LeftSplitter()->GetSashPosition(), 150);
    // The report shows several rows at the default size, the grid editor more above it.
    const auto rowsShown = [](wxGrid* grid) {
        return grid->GetGridWindow()->GetClientSize().y / grid->GetDefaultRowSize();
    };
    wxGrid* report = m_frame->Report()->Grid();
    EXPECT_TRUE(PumpUntil([&] { return rowsShown(report) >= 5; }, 5000)) << rowsShown(report);
    EXPECT_GT(rowsShown(m_frame->PluEdit()->GetActiveGrid()), rowsShown(report));
    // Every column label shows whole in the labels' font.
    for (wxGrid* grid : {m_frame->PluEdit()->GetActiveGrid(), report})
        for (int c = 0; c < grid->GetNumberCols(); ++c) {
            wxClientDC dc(grid->GetGridColLabelWindow());
            dc.SetFont(grid->GetLabelFont());
            EXPECT_GE(grid->GetColSize(c), dc.GetTextExtent(grid->GetColLabelValue(c)).x + 4)
                << grid->GetColLabelValue(c);
        }
    EXPECT_EQ(m_frame->LeftSplitter()->GetWindow1(), m_frame->FilterPanel());
    EXPECT_EQ(m_frame->LeftSplitter()->GetWindow2(), m_frame->LinkPanel());
    EXPECT_EQ(m_frame->RightSplitter()->GetWindow1(), m_frame->PluEdit());
    EXPECT_EQ(m_frame->RightSplitter()->GetWindow2(), m_frame->Report());
    EXPECT_EQ(m_frame->PluEdit()->GetActiveGrid()->GetName(), "Plu");
    EXPECT_EQ(m_frame->PluEdit()->GetActiveGrid()->GetSize(), m_frame->PluEdit()->GetClientSize());
    EXPECT_EQ(Grid()->GetNumberCols(), 11);
    EXPECT_EQ(Grid()->GetColLabelValue(1), "ALL");
    EXPECT_EQ(Grid()->GetColLabelValue(10), FromUtf8("메시지 번호"));
    EXPECT_EQ(m_frame->Report()->Grid()->GetNumberCols(), 13);
    EXPECT_EQ(m_frame->Report()->Grid()->GetColLabelValue(11), FromUtf8("무게"));

    wxStatusBar* status = m_frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetFieldsCount(), 4);
    EXPECT_EQ(status->GetStatusText(0), "Struct=9");

    struct MenuCase {
        const char* title;
        std::vector<const char*> items;
    };
    const MenuCase menus[] = {
        {"파일(&F)",
         {"PLU 저장", "PLU 업로드", "PLU 다운로드", "", "엑셀로 내보내기", "엑셀로 가져오기", "", "종료(&x)"}},
        {"일반(&G)", {"PLU 편집", "성분정보 편집"}},
        {"편집(&E)",
         {"잘라내기(&t)\tCtrl+X", "복사(&C)\tCtrl+C", "붙여 넣기(&P)\tCtrl+V", "", "열 추가", "열 삭제", "열 지우기", "",
          "PLU 전체 선택", "전체 선택 해제"}},
        {"도움말(&H)", {"Pelmora에 대하여..."}},
    };
    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), std::size(menus));
    for (std::size_t m = 0; m < std::size(menus); ++m) {
        EXPECT_EQ(bar->GetMenuLabel(m), FromUtf8(menus[m].title));
        wxMenu* menu = bar->GetMenu(m);
        ASSERT_EQ(menu->GetMenuItemCount(), menus[m].items.size()) << menus[m].title;
        for (std::size_t i = 0; i < menus[m].items.size(); ++i)
            EXPECT_EQ(menu->FindItemByPosition(i)->GetItemLabel(), FromUtf8(menus[m].items[i])) << menus[m].title << i;
    }

    // The toolbar in order; its first button unchecks.
    wxToolBar* tools = m_frame->GetToolBar();
    ASSERT_NE(tools, nullptr);
    const int ids[] = {ID_EDIT_UNCHECK_ALL, ID_FILE_PLU_SAVE, ID_FILE_PLU_UPLOAD, ID_FILE_PLU_DOWNLOAD, -1, ID_EDIT_CUT,
                       ID_EDIT_COPY, ID_EDIT_PASTE, -1, ID_TOOL_UNUSED, -1, ID_APP_ABOUT};
    ASSERT_EQ(tools->GetToolsCount(), std::size(ids));
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i));
        EXPECT_EQ(tool->IsSeparator(), ids[i] == -1) << i;
        if (ids[i] != -1) {
            EXPECT_EQ(tool->GetId(), ids[i]) << i;
            EXPECT_TRUE(tool->GetNormalBitmap().IsOk()) << i;
        }
    }
    EXPECT_FALSE(Enabled(ID_TOOL_UNUSED));
    // No menu entry is there that can do nothing (a recent-file list Pelmora never fills).
    EXPECT_EQ(bar->FindItem(ID_FILE_MRU_FILE1), nullptr);
    EXPECT_TRUE(Enabled(ID_FILE_PLU_SAVE));
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_EQ(m_frame->Report()->DroppedLine()->GetLabel().utf8_string(), "버려진 판매 프레임: 0");
    EXPECT_EQ(CutLabelText(m_frame->Report()->DroppedLine()), "");
    // The link's buttons show each caption they take whole, inside their pane.
    const struct {
        int id;
        std::vector<const char*> captions;
    } buttons[] = {{1024, {"연결"}}, {1027, {"연결 해제"}}, {1025, {"업로드", "Upload"}},
                   {1026, {"다운로드", "Download Ready", "Download"}}};  // connect, disconnect, upload, download
    wxWindow* pane = m_frame->LinkPanel();
    for (const auto& b : buttons) {
        auto* button = dynamic_cast<wxButton*>(pane->FindWindow(b.id));
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_LE(button->GetRect().GetRight(), pane->GetClientSize().x) << b.id;
        for (const char* caption : b.captions) {
            const wxString text = FromUtf8(caption);
            EXPECT_GE(button->GetSize().x, button->GetSizeFromTextSize(button->GetTextExtent(text)).x) << caption;
        }
    }
    EXPECT_FALSE(SaveScreenshot(m_frame, "pelmora-main").empty());
}


// A grid squeezed under its header, a row and its scroll bar is given less than the toolkit's
// scroll bars need: neither the grid editor's pane nor the report's gets smaller, wherever
// the sash is put.
TEST_F(PelmoraShell, NeitherGridPaneGetsSmallerThanAHeaderARowAndAScrollBar)
{
    ASSERT_NE(Start(), nullptr);
    wxSplitterWindow* right = m_frame->RightSplitter();
    wxGrid* report = m_frame->Report()->Grid();
    const int least = report->GetColLabelSize() + report->GetDefaultRowSize() +
                      wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, report);
    for (const int sash : {1, right->GetClientSize().y - 1}) {
        right->SetSashPosition(sash);
        for (wxGrid* grid : {m_frame->PluEdit()->GetActiveGrid(), report})
            EXPECT_GE(grid->GetSize().y, least) << "sash at " << sash << ", " << grid->GetName();
    }
}
TEST_F(PelmoraShell, FirstStartWritesTheSettingsAndBadOnesFallBack)
{
    ASSERT_NE(Start(), nullptr);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile((m_dir / "Config" / "Pelmora.cfg").string(), bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x01, 0x00, 0x00, 0x00, 0x80, 0x25, 0x00, 0x00, 0x34, 0x08, 0xB9, 0x0B,
                                                0xFF, 0xFF, 0x00, 0x00}));
    m_frame->Destroy();
    PumpEvents(20);

    struct Case {
        std::string bytes;
        const char* port;
        const char* speed;
    } cases[] = {
        {std::string("\x01\x02\0\0\x00\x96\0\0\x34\x08\xB9\x0B\xFF\xFF\0\0", 16), "COM3", "38400"},
        {std::string("\x01\x09\0\0\x01\x02\0\0\x34\x08\xB9\x0B\xFF\xFF\0\0", 16), "COM1", "9600"},
        {std::string("\x01\x01", 2), "COM1", "9600"},
    };
    for (const Case& c : cases) {
        std::ofstream(m_dir / "Config" / "Pelmora.cfg", std::ios::binary) << c.bytes;
        ASSERT_NE(Start(), nullptr);
        EXPECT_EQ(m_frame->LinkPanel()->PortList()->GetStringSelection(), c.port);
        EXPECT_EQ(m_frame->LinkPanel()->SpeedList()->GetStringSelection(), c.speed);
        m_frame->Destroy();
        PumpEvents(20);
    }
    m_frame = nullptr;
}

TEST_F(PelmoraShell, LoadsThePluFileWithKoreanNames)
{
    WritePluFile({{true, {"1", kSagwa, "Fuji", "3500", "5", "12", "1", "3", "300"}},
                  {true, {"2", kBae, "", "5000", "7", "1", "2", "3", "20"}},
                  {true, {"3", "Grape", kSagwa + " " + kBae, "800", "2", "12", "2", "4", "20"}}});
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(Grid()->GetNumberRows(), 3);
    const char* labels[] = {"00001", "00002", "00003"};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(Grid()->GetCellValue(r, 0), labels[r]);
    EXPECT_EQ(Grid()->GetCellValue(0, 3), FromUtf8("사과"));
    EXPECT_EQ(Grid()->GetCellValue(1, 3), FromUtf8("배"));
    EXPECT_EQ(Grid()->GetCellValue(2, 4), FromUtf8("사과 배"));
    EXPECT_EQ(Grid()->GetCellValue(0, 9), "3");
    EXPECT_EQ(Grid()->GetCellValue(0, 10), "300");

    // Lists without duplicates, each value right-aligned in four places.
    wxComboBox* items = m_frame->FilterPanel()->ItemCodeList();
    wxArrayString itemTexts = items->GetStrings();
    itemTexts.Sort();
    EXPECT_EQ(wxJoin(itemTexts, '|'), "   1|  12|ALL");
    wxArrayString groups = m_frame->FilterPanel()->GroupList()->GetStrings();
    groups.Sort();
    EXPECT_EQ(wxJoin(groups, '|'), "   3|   4|  20| 300|ALL");
    EXPECT_FALSE(m_frame->FilterPanel()->FindButton()->IsEnabled());
    EXPECT_FALSE(SaveScreenshot(m_frame, "pelmora-korean").empty());
}

TEST_F(PelmoraShell, UncheckAllUnchecksAndKeepsEveryRow)
{
    WritePluFile({{true, {"1", "A", "", "100"}}, {true, {"2", "B", "", "200"}}});
    ASSERT_NE(Start(), nullptr);
    Command(ID_EDIT_CHECK_ALL);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(Grid()->GetCellValue(r, 1), "1");
    // The toolbar's first button.
    Command(m_frame->GetToolBar()->GetToolByPos(0)->GetId());
    ASSERT_EQ(Grid()->GetNumberRows(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(Grid()->GetCellValue(r, 1), "") << r;
        EXPECT_EQ(Grid()->GetCellValue(r, 2), wxString::Format("%d", r + 1)) << r;
        EXPECT_EQ(Grid()->GetCellValue(r, 3), r == 0 ? "A" : "B") << r;
        EXPECT_EQ(Grid()->GetCellValue(r, 5), r == 0 ? "100" : "200") << r;
    }
}

// A row's check box turns at one click through the X server, and back at the next, in both
// grids; the other rows keep theirs.
TEST_F(PelmoraShell, ACheckBoxTurnsAtOneClick)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "clicks through the display: runs as pelmora_shell_tests_keys";
    WritePluFile({{false, {"1", "A"}}, {false, {"2", "B"}}, {false, {"3", "C"}}});
    ASSERT_NE(Start(), nullptr);
    ASSERT_TRUE(WaitForWindowSize(m_frame, 5000));
    Grid()->SetCellValue(1, 1, "1");
    const auto clickBox = [](wxGrid* grid, int row) {
        const wxRect cell = grid->CellToRect(row, 1);
        return XInput::Click(grid->GetGridWindow(), grid->CalcScrolledPosition(cell.GetPosition()) +
                                                        wxPoint(cell.GetWidth() / 2, cell.GetHeight() / 2));
    };
    struct Case {
        int row;
        std::vector<const char*> after;  // the check column of rows 0 to 2
    };
    const Case cases[] = {
        {0, {"1", "1", ""}},
        {0, {"", "1", ""}},  // at once after the first: a double-click to the toolkit
        {1, {"", "", ""}},
        {2, {"", "", "1"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(clickBox(Grid(), c.row)) << c.row;
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(Grid()->GetCellValue(r, 1), c.after[static_cast<std::size_t>(r)]) << c.row << ": row " << r;
    }
    Command(ID_GENERAL_EDIT_INGREDIENT);
    wxGrid* ingredients = m_frame->PluEdit()->IngredientGrid();
    ASSERT_TRUE(PumpUntil([&] { return ingredients->IsShownOnScreen(); }, 5000));
    ASSERT_TRUE(clickBox(ingredients, 0));
    EXPECT_EQ(ingredients->GetCellValue(0, 1), "1");
}

// The box of names a save cut names the row by its number, an edited row's too; when the
// save comes before the list is replaced (an upload's Yes), it says only what the file keeps.
TEST_F(PelmoraShell, NamesCutBySaveAreSaidByRowNumberAndForTheRoadTaken)
{
    WritePluFile({{false, {"1", "A"}}, {false, {"2", "B"}}});
    ASSERT_NE(Start(), nullptr);
    Grid()->SetGridCursor(1, FieldColumn(1));
    Grid()->EnableCellEditControl();
    PumpEvents(10);
    Grid()->DisableCellEditControl();
    ASSERT_EQ(Grid()->GetCellValue(1, 0), "Edt");
    const struct {
        bool beforeReplace;
        char fill;
        std::vector<std::string> boxes;
    } cases[] = {
        {false, 'N', {FilledText(IDS_SAVE_CUT_NAMES, 1, 2, "2")}},
        {true, 'M', {PelmoraText(IDS_ASK_SAVE_PLU), FilledText(IDS_SAVE_CUT_NAMES_REPLACED, 1, 2, "2")}},
    };
    for (const auto& c : cases) {
        Grid()->SetCellValue(1, FieldColumn(1), wxString(28, c.fill));
        m_boxes->Clear();
        if (c.beforeReplace) {
            m_boxes->Answer(IDYES);
            EXPECT_TRUE(m_frame->PluEdit()->MayReplacePluRows());
        } else {
            Command(ID_FILE_PLU_SAVE);
        }
        EXPECT_EQ(m_boxes->Texts(), c.boxes) << c.beforeReplace;
        for (const std::string& text : m_boxes->Texts())
            EXPECT_EQ(text.find("Edt"), std::string::npos) << text;
        EXPECT_FALSE(m_frame->PluEdit()->IsModified());
    }
}

TEST_F(PelmoraShell, SaveWritesThePluFileAndReportsAFailure)
{
    WritePluFile({{true, {"1", "A", "", "100"}}});
    ASSERT_NE(Start(), nullptr);
    Grid()->SetCellValue(0, 3, FromUtf8("사과"));
    Grid()->SetCellValue(0, 10, "300");
    Command(ID_FILE_PLU_SAVE);
    PluFileContents c;
    ASSERT_TRUE(LoadPluFile(m_dir.string(), GetPluFieldTable(), c));
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0][1], kSagwa);
    EXPECT_EQ(c.rows[0][8], "300");
    EXPECT_NE(m_frame->GetStatusBar()->GetStatusText(0), "Pelmora.txt: write failed");

    fs::remove(m_dir / "Pelmora.txt");
    fs::create_directory(m_dir / "Pelmora.txt");
    Command(ID_FILE_PLU_SAVE);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0).utf8_string(), FilledText(IDS_FILE_WRITE_FAILED, "Pelmora.txt"));
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// The PLU file as the older program reads it: each name the text at its offset up to a NUL
// (nothing else stops it), numbers little-endian and signed, the department and both group
// columns one signed byte each.
std::vector<std::vector<std::string>> ReadAsTheOlderProgram(const std::string& file)
{
    std::vector<std::vector<std::string>> rows;
    for (std::size_t at = 0; at + kPluFileRecordSize <= file.size(); at += kPluFileRecordSize) {
        const auto byte = [&](std::size_t o) { return static_cast<std::uint8_t>(file[at + o]); };
        const auto word = [&](std::size_t o) {
            return std::to_string(static_cast<std::int16_t>(byte(o) | byte(o + 1) << 8));
        };
        const auto dword = [&](std::size_t o) {
            return std::to_string(static_cast<std::int32_t>(byte(o) | byte(o + 1) << 8 | byte(o + 2) << 16 |
                                                            static_cast<std::uint32_t>(byte(o + 3)) << 24));
        };
        const auto text = [&](std::size_t o) { return std::string(file.c_str() + at + o); };
        const std::string group = std::to_string(static_cast<std::int8_t>(byte(73)));
        rows.push_back({word(0), text(2), text(30), dword(60), word(64), dword(68),
                        std::to_string(static_cast<std::int8_t>(byte(74))), group, group});
    }
    return rows;
}

// Save leaves room for each name's NUL: a name of 28 bytes keeps 27 in the file, cut where a
// character ends, and Save says how many it cut and where the first is. The grid keeps them
// whole. Read as the older program reads it, every name and number of the file is what the
// grid holds, less those cut bytes.
TEST_F(PelmoraShell, SaveEndsEveryNameWithItsNul)
{
    WritePluFile({{false, {"1"}}, {false, {"2"}}, {false, {"3"}}});
    ASSERT_NE(Start(), nullptr);
    std::string sagwa7;
    for (int i = 0; i < 7; ++i)
        sagwa7 += kSagwa;  // 28 bytes
    const struct {
        std::vector<std::string> cells;  // as the grid holds them
        std::string name1, name2;        // as the file keeps them
    } rows[] = {
        {{"1", std::string(28, 'A'), sagwa7, "1250", "3", "10001", "7", "12", "12"}, std::string(27, 'A'),
         sagwa7.substr(0, 26)},
        {{"2", std::string(27, 'B'), "PEAR", "900", "5", "20002", "99", "100", "100"}, std::string(27, 'B'), "PEAR"},
        {{"1000", "C" + sagwa7.substr(0, 26) + "D", "", "99999999", "999", "99999", "0", "0", "0"},
         "C" + sagwa7.substr(0, 26), ""},
    };
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 9; ++k)
            Grid()->SetCellValue(r, FieldColumn(k), FromCp949(rows[r].cells[static_cast<std::size_t>(k)]));
    m_boxes->Clear();
    Command(ID_FILE_PLU_SAVE);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{FilledText(IDS_SAVE_CUT_NAMES, 3, 1, "1")});
    EXPECT_FALSE(m_frame->PluEdit()->IsModified());

    const std::string file = ReadFileBytes(m_dir / "Pelmora.txt");
    ASSERT_EQ(file.size(), 3 * kPluFileRecordSize);
    const std::vector<std::vector<std::string>> read = ReadAsTheOlderProgram(file);
    PluFileContents ours;
    ASSERT_TRUE(LoadPluFile(m_dir.string(), GetPluFieldTable(), ours));
    ASSERT_EQ(read.size(), 3u);
    ASSERT_EQ(ours.rows.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) {
        std::vector<std::string> expected = rows[r].cells;
        expected[1] = rows[r].name1;
        expected[2] = rows[r].name2;
        EXPECT_EQ(read[r], expected) << r;
        EXPECT_EQ(ours.rows[r], expected) << r;
        // The grid, and with it the scale, keeps every byte.
        EXPECT_EQ(m_frame->PluEdit()->PluRows()[r].cells, rows[r].cells) << r;
    }
}

// The scale keeps the container code in one byte: its cell takes no more than 255, and an edit
// refused so is not saved or sent over what the cell holds.
TEST_F(PelmoraShell, ContainerCellRefusesCodesAbove255)
{
    WritePluFile({{true, {"1", "A", "", "100", "3", "12", "1", "7", "0"}}});
    ASSERT_NE(Start(), nullptr);
    const int container = FieldColumn(7);
    ASSERT_EQ(std::string(m_frame->PluEdit()->PluTable()[7].key), "ORIGINCODE");
    struct Case {
        const char* typed;
        bool taken;
    } cases[] = {{"255", true}, {"256", false}, {"999", false}, {"0", true}, {"12", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes->Clear();
        const wxString before = Grid()->GetCellValue(0, container);
        Grid()->SetGridCursor(0, container);
        Grid()->EnableCellEditControl();
        wxGridCellEditorPtr editor(Grid()->GetCellEditor(0, container));
        auto* edit = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        ASSERT_NE(edit, nullptr);
        edit->SetValue(c.typed);
        EXPECT_EQ(m_frame->PluEdit()->CommitOpenEdits(), c.taken);
        EXPECT_FALSE(Grid()->IsCellEditControlEnabled());
        EXPECT_EQ(Grid()->GetCellValue(0, container), c.taken ? wxString(c.typed) : before);
        EXPECT_EQ(m_boxes->Texts().size(), c.taken ? 0u : 1u);
        if (!c.taken) {
            EXPECT_NE(m_boxes->Texts()[0].find("255"), std::string::npos);
        }
    }
    // An edit still open is saved as shown; a refused one stops the save.
    const auto typeInto = [&](int col, const char* text) {
        Grid()->SetGridCursor(0, col);
        Grid()->EnableCellEditControl();
        wxGridCellEditorPtr editor(Grid()->GetCellEditor(0, col));
        dynamic_cast<wxTextCtrl*>(editor->GetControl())->SetValue(text);
    };
    const std::string file = ReadFileBytes(m_dir / "Pelmora.txt");
    typeInto(container, "300");
    Command(ID_FILE_PLU_SAVE);
    EXPECT_EQ(ReadFileBytes(m_dir / "Pelmora.txt"), file);
    typeInto(FieldColumn(3), "4321");
    Command(ID_FILE_PLU_SAVE);
    PluFileContents c;
    ASSERT_TRUE(LoadPluFile(m_dir.string(), GetPluFieldTable(), c));
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0][3], "4321");
    EXPECT_EQ(c.rows[0][7], "12");
}

// A paste (and text dropped on the grid) takes what typing would: a container code the scale
// cannot hold is refused with typing's message and its cell keeps what it held; a name is cut
// to its field's bytes at a character boundary. Every other cell of the paste is taken.
TEST_F(PelmoraShell, PasteRefusesContainerCodesAbove255AndCutsNamesToTheirField)
{
    WritePluFile({{true, {"1", "A", "", "100", "3", "12", "1", "7", "0"}}});
    ASSERT_NE(Start(), nullptr);
    Cplu_edit* edit = m_frame->PluEdit();
    std::string sagwa14;
    for (int i = 0; i < 7; ++i)
        sagwa14 += kSagwa;  // 28 bytes
    struct Case {
        int column;
        std::string pasted;  // code page 949, tab-separated from the cursor's cell
        std::vector<std::string> cells;  // columns from the cursor's on, afterwards
        bool refused;
    } cases[] = {
        {FieldColumn(7), "255", {"255"}, false},
        {FieldColumn(7), "256", {"255"}, true},
        {FieldColumn(6), "9	1,000	44", {"9", "255", "44"}, true},
        {FieldColumn(7), "0", {"0"}, false},
        {FieldColumn(1), sagwa14 + "X	" + "B" + sagwa14, {sagwa14, "B" + sagwa14.substr(0, 26)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        m_boxes->Clear();
        Grid()->SetGridCursor(0, c.column);
        edit->PasteText(FromCp949(c.pasted));
        for (std::size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(ToCp949(Grid()->GetCellValue(0, c.column + static_cast<int>(i))), c.cells[i]) << i;
        EXPECT_EQ(m_boxes->Texts(), c.refused ? std::vector<std::string>{PelmoraText(IDS_CONTAINER_RANGE)}
                                              : std::vector<std::string>{});
    }
    // Text dropped on the container's cell takes the same road.
    m_boxes->Clear();
    const wxRect cell = Grid()->CellToRect(0, FieldColumn(7));
    EXPECT_TRUE(edit->DropText(Grid(), Grid()->CalcScrolledPosition(cell.GetPosition()) + wxPoint(2, 2), "999"));
    EXPECT_EQ(Grid()->GetCellValue(0, FieldColumn(7)), "0");
    EXPECT_EQ(m_boxes->Texts().size(), 1u);
    // What Save writes is what the grid shows, but for the byte of each name's NUL: the name
    // of 28 bytes keeps 27, never half a syllable, and Save says so; one of 27 stays whole.
    m_boxes->Clear();
    ASSERT_TRUE(edit->SavePluFile());
    PluFileContents saved;
    ASSERT_TRUE(LoadPluFile(m_dir.string(), GetPluFieldTable(), saved));
    ASSERT_EQ(saved.rows.size(), 1u);
    std::vector<std::string> expected = edit->PluRows()[0].cells;
    expected[1] = sagwa14.substr(0, 26);
    EXPECT_EQ(saved.rows[0], expected);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{FilledText(IDS_SAVE_CUT_NAMES, 1, 1, "1")});
}

// A stored record whose container code the scale cannot hold is loaded as it stands (nothing
// of the file is lost) and said once the window is up.
TEST_F(PelmoraShell, AStoredContainerCodeAbove255IsSaidAtLoad)
{
    for (const char* container : {"12", "300"}) {
        SCOPED_TRACE(container);
        WritePluFile({{false, {"1", "A", "", "100", "3", "12", "1", "7", "0"}},
                      {false, {"2", "B", "", "200", "3", "12", "1", container, "0"}}});
        ASSERT_NE(Start(), nullptr);
        const bool oversize = std::string(container) == "300";
        if (oversize) {
            ASSERT_TRUE(PumpUntil([&] { return !m_boxes->Texts().empty(); }, 5000));
        }
        EXPECT_EQ(m_boxes->Texts(), oversize ? std::vector<std::string>{PelmoraText(IDS_CONTAINER_RANGE)}
                                             : std::vector<std::string>{});
        EXPECT_EQ(Grid()->GetCellValue(1, FieldColumn(7)), container);
        EXPECT_EQ(m_frame->PluEdit()->FirstOversizeContainerRow(false), oversize ? 1 : -1);
        EXPECT_FALSE(m_frame->PluEdit()->IsModified());
        m_frame->Destroy();
        PumpEvents(20);
        m_frame = nullptr;
        m_boxes->Clear();
    }
}

TEST_F(PelmoraShell, CommandsReachTheGridEditor)
{
    WritePluFile({{true, {"1", "A"}}, {true, {"2", "B"}}});
    ASSERT_NE(Start(), nullptr);
    Command(ID_GENERAL_EDIT_INGREDIENT);
    EXPECT_EQ(m_frame->PluEdit()->GetEditMode(), 1);
    EXPECT_EQ(m_frame->PluEdit()->GetActiveGrid()->GetName(), "Ingredient");
    EXPECT_TRUE(m_frame->PluEdit()->IngredientGrid()->IsShown());
    EXPECT_FALSE(Grid()->IsShown());
    Command(ID_GENERAL_EDIT_PLU);
    EXPECT_EQ(m_frame->PluEdit()->GetActiveGrid(), Grid());

    Grid()->SetGridCursor(1, 3);
    Command(ID_EDIT_ROW_ADD);
    ASSERT_EQ(Grid()->GetNumberRows(), 3);
    EXPECT_EQ(Grid()->GetCellValue(1, 0), "New");
    EXPECT_EQ(Grid()->GetCellValue(2, 3), "B");
    // The inserted row has the field types and limits of the others, and a check box.
    for (int col = 1; col < 11; ++col) {
        wxGridCellEditor* inserted = Grid()->GetCellEditor(1, col);
        wxGridCellEditor* loaded = Grid()->GetCellEditor(0, col);
        EXPECT_EQ(inserted, loaded) << col;
        inserted->DecRef();
        loaded->DecRef();
    }
    wxGridCellRenderer* check = Grid()->GetCellRenderer(1, 1);
    EXPECT_NE(dynamic_cast<wxGridCellBoolRenderer*>(check), nullptr);
    check->DecRef();
    EXPECT_TRUE(Grid()->IsReadOnly(1, 0));
    Grid()->SetGridCursor(2, 3);
    Command(ID_EDIT_ROW_CLEAR);
    EXPECT_EQ(Grid()->GetCellValue(2, 3), "");
    EXPECT_EQ(Grid()->GetCellValue(2, 0), "00002");
    Command(ID_EDIT_ROW_DELETE);
    EXPECT_EQ(Grid()->GetNumberRows(), 2);

    // With the ingredient grid shown, the row commands still act on the PLU grid.
    Command(ID_GENERAL_EDIT_INGREDIENT);
    wxGrid* ingredients = m_frame->PluEdit()->IngredientGrid();
    ingredients->SetCellValue(0, 2, "17");
    ingredients->SetGridCursor(0, 2);
    Grid()->SetGridCursor(0, 3);
    Command(ID_EDIT_ROW_ADD);
    ASSERT_EQ(Grid()->GetNumberRows(), 3);
    EXPECT_EQ(Grid()->GetCellValue(0, 0), "New");
    EXPECT_EQ(Grid()->GetCellValue(1, 3), "A");
    Grid()->SetGridCursor(1, 3);
    Command(ID_EDIT_ROW_CLEAR);
    EXPECT_EQ(Grid()->GetCellValue(1, 3), "");
    Command(ID_EDIT_ROW_DELETE);
    EXPECT_EQ(Grid()->GetNumberRows(), 2);
    EXPECT_EQ(Grid()->GetCellValue(0, 0), "New");
    ASSERT_EQ(ingredients->GetNumberRows(), 1);
    EXPECT_EQ(ingredients->GetCellValue(0, 2), "17");
    Command(ID_GENERAL_EDIT_PLU);

    // Every accelerator's command is answered or shown disabled.
    for (std::size_t i = 0; i < kAccelCount; ++i) {
        wxCommandEvent event(wxEVT_MENU, kAccels[i].id);
        event.SetEventObject(m_frame);
        EXPECT_TRUE(m_frame->ProcessWindowEvent(event) || !Enabled(kAccels[i].id)) << kAccels[i].id;
    }
    Command(ID_NEXT_PANE);
    PumpEvents(20);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

TEST_F(PelmoraShell, AHeaderClickSortsTheRowsByThatColumn)
{
    WritePluFile({{false, {"2", "Pear"}}, {false, {"1", "Apple"}}, {false, {"3", "Cherry"}}});
    ASSERT_NE(Start(), nullptr);
    wxGrid* grid = Grid();
    // The column that holds the names.
    int names = -1;
    for (int c = 0; c < grid->GetNumberCols() && names < 0; ++c)
        if (grid->GetCellValue(0, c) == "Pear")
            names = c;
    ASSERT_GE(names, 0);
    const auto column = [&](int c) {
        std::vector<std::string> out;
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            out.push_back(grid->GetCellValue(r, c).utf8_string());
        return out;
    };
    const std::vector<std::string> before = column(0);
    // The grid asks its view to sort when the header is clicked.
    wxGridEvent sort(grid->GetId(), wxEVT_GRID_COL_SORT, grid, -1, names);
    grid->ProcessWindowEvent(sort);
    EXPECT_TRUE(sort.IsAllowed());
    const std::vector<std::string> sorted = column(names);
    ASSERT_GE(sorted.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(sorted.end() - 3, sorted.end()),
              (std::vector<std::string>{"Apple", "Cherry", "Pear"}))
        << "an empty row sorts first";
    // Whole rows move: each name keeps its own first column.
    const auto row = [&](const char* name) {
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            if (grid->GetCellValue(r, names) == name)
                return r;
        return -1;
    };
    EXPECT_EQ(grid->GetCellValue(row("Pear"), 0), wxString(before[0]));
    Cplu_edit::SortRows(grid, names, false);
    EXPECT_EQ(column(names).front(), "Pear");
}

TEST_F(PelmoraShell, TitleTipsAndDroppedText)
{
    WritePluFile({{false, {"1", "A very long name that does not fit"}}, {false, {"2", "B"}}});
    ASSERT_NE(Start(), nullptr);
    wxGrid* grid = Grid();
    int names = -1;
    for (int c = 0; c < grid->GetNumberCols() && names < 0; ++c)
        if (grid->GetCellValue(1, c) == "B")
            names = c;
    ASSERT_GE(names, 0);
    grid->SetColSize(names, 40);
    grid->Scroll(0, 0);
    PumpEvents(20);
    const auto centre = [&](int row, int col) {
        const wxRect r = grid->CellToRect(row, col);
        return grid->CalcScrolledPosition(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    };
    ASSERT_GT(grid->GetCellValue(0, names).size(), 10u);
    EXPECT_EQ(Cplu_edit::TitleTip(grid, centre(0, names)), grid->GetCellValue(0, names));
    EXPECT_EQ(Cplu_edit::TitleTip(grid, centre(1, names)), "") << "a text that fits has no tip";
    // Text dropped on a cell is pasted from there, tabs to the next columns.
    EXPECT_TRUE(m_frame->PluEdit()->DropText(grid, centre(1, names), "Kiwi\tx"));
    EXPECT_EQ(grid->GetCellValue(1, names), "Kiwi");
    EXPECT_EQ(grid->GetCellValue(1, names + 1), "x");
    EXPECT_FALSE(m_frame->PluEdit()->DropText(grid, wxPoint(-5, -5), "no"));
}

TEST_F(PelmoraShell, EditingRelabelsAndAppendsAndTheHeaderTogglesChecks)
{
    WritePluFile({{true, {"1", "A"}}, {true, {"2", "B"}}});
    ASSERT_NE(Start(), nullptr);
    const auto edit = [&](int row, int col) {
        Grid()->SetGridCursor(row, col);
        Grid()->EnableCellEditControl();
        PumpEvents(10);
        Grid()->DisableCellEditControl();
    };
    edit(0, 3);
    EXPECT_EQ(Grid()->GetCellValue(0, 0), "Edt");
    EXPECT_EQ(Grid()->GetCellValue(1, 0), "00002");
    Grid()->SetGridCursor(1, 3);
    Command(ID_EDIT_ROW_ADD);
    edit(1, 4);
    EXPECT_EQ(Grid()->GetCellValue(1, 0), "New");
    // The last column of the last row: a row is appended, labelled with its index.
    ASSERT_EQ(Grid()->GetNumberRows(), 3);
    edit(2, 10);
    ASSERT_EQ(Grid()->GetNumberRows(), 4);
    EXPECT_EQ(Grid()->GetCellValue(3, 0), "00004");
    EXPECT_EQ(Grid()->GetCellValue(2, 0), "Edt");

    // A click on the "ALL" header turns every check box to the header's opposite.
    wxGridEvent click(Grid()->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, Grid(), -1, 1);
    Grid()->ProcessWindowEvent(click);
    EXPECT_TRUE(m_frame->PluEdit()->AllChecked());
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(Grid()->GetCellValue(r, 1), "1") << r;
    Grid()->ProcessWindowEvent(click);
    EXPECT_FALSE(m_frame->PluEdit()->AllChecked());
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(Grid()->GetCellValue(r, 1), "") << r;
    EXPECT_EQ(Grid()->GetNumberRows(), 4);

    std::unique_ptr<wxMenu> popup(Cplu_edit::MakePluPopupMenu());
    const int ids[] = {ID_EDIT_ROW_ADD, ID_EDIT_ROW_DELETE, ID_EDIT_ROW_CLEAR, wxID_SEPARATOR, ID_EDIT_CHECK_ALL,
                       ID_EDIT_UNCHECK_ALL};
    ASSERT_EQ(popup->GetMenuItemCount(), std::size(ids));
    for (std::size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(popup->FindItemByPosition(i)->GetId(), ids[i]) << i;
    EXPECT_EQ(popup->FindItemByPosition(5)->GetItemLabel(), FromUtf8("전체 해제"));
}

TEST_F(PelmoraShell, ClipboardActsOnTheGridShown)
{
    WritePluFile({{true, {"1", kSagwa, "", "100", "2", "3", "4", "5", "6"}}, {true, {"2", "B"}}});
    ASSERT_NE(Start(), nullptr);
    Cplu_edit* edit = m_frame->PluEdit();

    // A selected row is its cells from the check box on; the cursor's cell alone otherwise.
    Grid()->SelectRow(0);
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_EQ(edit->SelectionText(), FromUtf8("\t1\t사과\t\t100\t2\t3\t4\t5\t6\r\n"));
    Command(ID_EDIT_COPY);
    Grid()->ClearSelection();
    Grid()->SetGridCursor(1, 1);
    EXPECT_TRUE(PumpUntil([&] { return Enabled(ID_EDIT_PASTE); }, 5000));
    Command(ID_EDIT_PASTE);
    for (int c = 1; c < 11; ++c)
        EXPECT_EQ(Grid()->GetCellValue(1, c), Grid()->GetCellValue(0, c)) << c;

    // Cut empties the cell; a paste never goes past the grid's end or into a row label.
    Grid()->SetGridCursor(0, 5);
    EXPECT_EQ(edit->SelectionText(), "100\r\n");
    Command(ID_EDIT_CUT);
    EXPECT_EQ(Grid()->GetCellValue(0, 5), "");
    Grid()->SetGridCursor(1, 9);
    edit->PasteText("7\t8\t9\r\n10\t11\r\n");
    EXPECT_EQ(Grid()->GetCellValue(1, 9), "7");
    EXPECT_EQ(Grid()->GetCellValue(1, 10), "8");
    EXPECT_EQ(Grid()->GetNumberRows(), 2);
    EXPECT_EQ(Grid()->GetNumberCols(), 11);

    // With the ingredient grid shown, the commands act on it.
    Command(ID_GENERAL_EDIT_INGREDIENT);
    wxGrid* ingredients = edit->IngredientGrid();
    ingredients->SetGridCursor(0, 3);
    edit->PasteText(FromUtf8("설탕\t소금"));
    EXPECT_EQ(ingredients->GetCellValue(0, 3), FromUtf8("설탕"));
    EXPECT_EQ(ingredients->GetCellValue(0, 4), FromUtf8("소금"));
    EXPECT_EQ(edit->SelectionText(), FromUtf8("설탕\r\n"));
    EXPECT_EQ(Grid()->GetCellValue(0, 3), FromUtf8("사과"));
}

TEST_F(PelmoraShell, HoverButtonLightsUpWhileTheMouseIsOver)
{
    ASSERT_NE(Start(), nullptr);
    auto* button = new CHoverColorButton(m_frame->FilterPanel(), wxID_ANY, FromUtf8("찾기"), wxPoint(4, 100),
                                         wxSize(60, 24));
    button->SetColors(*wxBLACK, wxColour(0xF0, 0xF0, 0xF0), wxColour(0, 0, 0xFF), wxColour(0x80, 0x80, 0x80));
    PumpEvents(20);
    EXPECT_FALSE(button->IsHot());
    EXPECT_EQ(button->CurrentFace(), wxColour(0xF0, 0xF0, 0xF0));
    button->EnterHot();
    EXPECT_TRUE(button->IsHot());
    EXPECT_EQ(button->CurrentFace(), wxColour(0x80, 0x80, 0x80));
    EXPECT_EQ(button->CurrentText(), wxColour(0, 0, 0xFF));
    // Still over it: stays hot; outside: back to normal.
    button->CheckHover(button->GetScreenRect().GetPosition() + wxPoint(5, 5));
    EXPECT_TRUE(button->IsHot());
    button->CheckHover(button->GetScreenRect().GetBottomRight() + wxPoint(50, 50));
    EXPECT_FALSE(button->IsHot());
    button->SetDisabledColors(wxColour(1, 2, 3), wxColour(4, 5, 6));
    button->Disable();
    EXPECT_EQ(button->CurrentFace(), wxColour(4, 5, 6));
    EXPECT_EQ(button->CurrentText(), wxColour(1, 2, 3));
    // The button lives on with the window after this body: its handler holds its own flag.
    const auto clicked = std::make_shared<bool>(false);
    button->Enable();
    button->Bind(wxEVT_BUTTON, [clicked](wxCommandEvent&) { *clicked = true; });
    wxMouseEvent down(wxEVT_LEFT_DOWN), up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(5, 5));
    button->ProcessWindowEvent(down);
    EXPECT_TRUE(button->IsPressed());
    button->ProcessWindowEvent(up);
    EXPECT_TRUE(*clicked);
}

TEST_F(PelmoraShell, DownloadProgressAndAboutBox)
{
    ASSERT_NE(Start(), nullptr);
    auto* dlg = new CDownloadProgressDlg(m_frame);
    dlg->Show();
    dlg->Start(12);
    EXPECT_EQ(dlg->CountText(), "0/0");
    EXPECT_EQ(dlg->Bar()->GetRange(), 12);
    dlg->StepTo(5);
    EXPECT_EQ(dlg->CountText(), "5/12");
    EXPECT_EQ(dlg->StateText(), "Downloading");
    EXPECT_EQ(dlg->Bar()->GetValue(), 5);
    EXPECT_EQ(dlg->GetTitle(), "Download...");
    dlg->Destroy();

    CAboutDlg about(m_frame);
    EXPECT_EQ(about.GetTitle(), "About Pelmora");
    auto* roms = dynamic_cast<wxStaticText*>(about.FindWindow(IDC_ABOUT_ROMS));
    ASSERT_NE(roms, nullptr);
    EXPECT_EQ(roms->GetLabel(), FromUtf8("지원 가능 롬: 0316, 0376 (40mm)"));
    about.Show();
    PumpEvents(50);
    EXPECT_FALSE(SaveScreenshot(&about, "pelmora-about").empty());
}

TEST_F(PelmoraShell, PlusReadFromTheScaleGoBackAsTheyCame)
{
    ASSERT_NE(Start(), nullptr);
    Cplu_edit* edit = m_frame->PluEdit();
    // PLU 42: 사과 in the scale's code, price 1200, 30 days, item 123456, department 5,
    // container 129, message 300 (low byte first).
    std::uint8_t record[kScaleRecordSize];
    std::memset(record, ' ', sizeof record);
    record[0] = 0x00, record[1] = 0x2A;
    std::memcpy(&record[2 + 12], "\xAC\x61\x89\xC1", 4);
    const std::uint8_t tail[] = {0x00, 0x00, 0x04, 0xB0, 0x00, 0x1E, 0x00, 0x01, 0xE2, 0x40, 0x05, 0x81, 0x2C, 0x01};
    std::memcpy(&record[58], tail, sizeof tail);
    edit->StoreUploadedPlu(record, sizeof record);
    ASSERT_TRUE(edit->AppendUploadedPlu());
    ASSERT_EQ(Grid()->GetNumberRows(), 1);
    const char* cells[] = {"00001", "", "42", "사과", "", "1200", "30", "123456", "5", "129", "300"};
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(Grid()->GetCellValue(0, c), FromUtf8(cells[c])) << c;
    EXPECT_EQ(fs::file_size(m_dir / "Pelmora_up.txt"), 76u);

    // Rows from 1; unchecked, missing and past-the-end rows pack nothing.
    std::uint8_t packed[kWireRecordSize];
    EXPECT_EQ(edit->GetRowPluNumber(1), 0);
    EXPECT_EQ(edit->GetRowPluNumber(0), 0);
    EXPECT_EQ(edit->GetRowPluNumber(2), -1);
    EXPECT_EQ(edit->PackPluRecord(2, packed, sizeof packed), -1);
    EXPECT_EQ(edit->PackPluRecord(1, packed, sizeof packed), 0);
    Command(ID_EDIT_CHECK_ALL);
    EXPECT_EQ(edit->GetRowPluNumber(1), 42);
    ASSERT_EQ(edit->PackPluRecord(1, packed, sizeof packed), 76);
    const ScalePluBody body = MakeScalePluBody(packed);
    // The body goes back as it came.
    EXPECT_EQ(std::vector<std::uint8_t>(body.begin(), body.begin() + 56),
              std::vector<std::uint8_t>(record + 2, record + 58));
    EXPECT_EQ(std::vector<std::uint8_t>(body.begin() + 56, body.end()),
              std::vector<std::uint8_t>(record + 58, record + kScaleRecordSize));

    IngredientLines lines;
    EXPECT_EQ(edit->GetIngredientLines(0, lines), 0);
    EXPECT_EQ(edit->GetIngredientLines(2, lines), -1);
    edit->IngredientGrid()->SetCellValue(0, 2, "17");
    edit->IngredientGrid()->SetCellValue(0, 3, FromUtf8("설탕"));
    EXPECT_EQ(edit->GetIngredientLines(1, lines), 17);
    EXPECT_EQ(std::string(lines.lines[0].data(), 5), std::string("\xBC\xB3\xC5\xC1\0", 5));
}

TEST_F(PelmoraShell, SaleFramesBecomeRowsAndRecords)
{
    ASSERT_NE(Start(), nullptr);
    Cplu_report* report = m_frame->Report();
    int tick = 0;
    report->SetClock([&] { return SaleTime{2026, 12, 14, 9, 30, ++tick}; });
    for (int i = 1; i <= 3; ++i) {
        std::vector<std::uint8_t> frame(kSaleFrameSize, 0);
        frame[0] = 0xA5;
        frame[2] = static_cast<std::uint8_t>(i);  // PLU number
        std::memcpy(&frame[7], "\xAC\x61\x89\xC1", 4);  // 사과 in the scale's code
        frame[70] = 0xF4, frame[69] = 0x01;     // tare 500
        frame[78] = 0xD2, frame[77] = 0x04;     // weight 1234
        frame[82] = static_cast<std::uint8_t>(40 * i);
        report->AddSaleRecord(0, frame.data(), frame.size());
    }
    wxGrid* grid = report->Grid();
    ASSERT_EQ(grid->GetNumberRows(), 4);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(grid->GetCellValue(r, 0), wxString::Format("%05d", r + 1));
        EXPECT_EQ(grid->GetCellValue(r, 1), "  0");
        EXPECT_EQ(grid->GetCellValue(r, 2), wxString::Format("%d", r + 1));
        EXPECT_TRUE(grid->GetCellValue(r, 4).StartsWith(FromUtf8("사과")));
        EXPECT_EQ(grid->GetCellValue(r, 8), "0.500");
        EXPECT_EQ(grid->GetCellValue(r, 11), "1.234");
        EXPECT_EQ(grid->GetCellValue(r, 12), wxString::Format("%d", 40 * (r + 1)));
        EXPECT_TRUE(grid->IsReadOnly(r, 5));
    }
    EXPECT_EQ(grid->GetCellValue(3, 0), "");  // the empty last row stays last
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(ReadWholeFile((m_dir / "Data" / "Pelmora_up.txt").string(), file));
    ASSERT_EQ(file.size(), 3 * kSaleRecordSize);
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(file[r * 96 + 12], r + 1) << r;  // second, from the clock
        EXPECT_EQ(file[r * 96 + 14], r + 1) << r;  // PLU number
        EXPECT_EQ(file[r * 96 + 82], 0xF4) << r;   // tare 500
        EXPECT_EQ(file[r * 96 + 76], 40 * (r + 1)) << r;
    }
    // The report pane is small; widened for the picture.
    m_frame->RightSplitter()->SetSashPosition(330);
    m_frame->Refresh();
    PumpEvents(150);
    EXPECT_FALSE(SaveScreenshot(m_frame, "pelmora-sales").empty());

    // A record that cannot be written is said in the status bar; the row still shows.
    fs::remove(m_dir / "Data" / "Pelmora_up.txt");
    fs::create_directory(m_dir / "Data" / "Pelmora_up.txt");
    std::vector<std::uint8_t> frame(kSaleFrameSize, 0);
    frame[0] = 0xA5;
    report->AddSaleRecord(0, frame.data(), frame.size());
    EXPECT_EQ(grid->GetNumberRows(), 5);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0).utf8_string(), FilledText(IDS_FILE_WRITE_FAILED, "Data\\Pelmora_up.txt"));
    EXPECT_TRUE(m_boxes->Shown().empty());
}

}  // namespace
