// The File menu's workbook commands in Pelmora's window: export, the import dialogs, and a
// grid that comes back as it went out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>

#include "BusyAtEachRead.h"
#include "ChooserSupport.h"
#include "ExcelDialogs.h"
#include "GuiTestSupport.h"
#include "LongWorkbookRead.h"
#include "PelmoraWindowTest.h"
#include "MainFrame.h"
#include "PelmoraApp.h"
#include "PythonScript.h"
#include "XlsxFixture.h"
#include "Resources.h"
#include "Views.h"
#include "pelmora/model/PluFiles.h"
#include "platform/textconv.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmora;

// Fixture that answers each file dialog from a queue of paths and records every request, so the
// File menu's workbook commands run with no one at the screen.
class PelmoraExcelDialogs : public PelmoraWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the hook goes in after it and is in place before any command
        // can open a dialog.
        PelmoraWindowTest::SetUp();
        // The file dialogs answer with the next path of the test's.
        SetFileDialogHook([this](const FileDialogRequest& request, std::string& path) {
            // The request is kept before the queue is checked, so m_requests also holds dialogs
            // that got no path.
            m_requests.push_back(request);
            // With nothing queued the hook returns false and leaves path as it was.
            if (m_paths.empty())
                return false;
            // Paths are taken front first, in the order the test queued them.
            path = m_paths.front();
            m_paths.erase(m_paths.begin());
            return true;
        });
    }
    void TearDown() override
    {
        // The hook captures this, so it is removed before the fixture goes; a later dialog would
        // otherwise call into a destroyed object.
        SetFileDialogHook(nullptr);
        PelmoraWindowTest::TearDown();
    }
    CMainFrame* Start(const std::vector<PluRow>& rows)
    {
        // The rows are written to the test folder's PLU file before the window opens, and the
        // window's grid starts from them; a failed save still opens the window.
        EXPECT_TRUE(SavePluFile(m_dir.string(), rows, GetPluFieldTable()).ok());
        return OpenMainWindow();
    }
    // The import command, its dialog browsing to path and pressing "가져오기".
    int ImportThrough(const std::string& path)
    {
        // Queued for the file dialog that the browse button opens, which the hook answers.
        m_paths.push_back(path);
        // Runs inside the import dialog: browse fills the path, then run imports, and the dialog's
        // return code is handed back.
        DialogScript script([](wxDialog* dlg) {
            PressButton(dlg->FindWindow(IDC_IMPORT_BROWSE));
            PressButton(dlg->FindWindow(IDC_IMPORT_RUN));
            return dlg->GetReturnCode();
        });
        // Callers expect 1, the import dialog alone: the hook answers the file dialog, so the
        // script never enters it.
        Command(ID_FILE_IMPORT_EXCEL);
        return script.Entered();
    }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    // Consumed by the hook from the front; m_requests below keeps every request in the order it
    // came.
    std::vector<std::string> m_paths;
    std::vector<FileDialogRequest> m_requests;
};

// A CP949 Korean name, an all-zero row, and PLU 1000 with long values in every field; the last
// name is 14 Hangul syllables, 28 CP949 bytes.
const std::vector<PluRow> kRows = {
    {false, {"1", Cp949("사과"), "Fuji", "1250", "3", "10001", "7", "12", "12"}},
    {false, {"2", "Pear", "", "0", "0", "0", "0", "0", "0"}},
    {false, {"1000", Cp949("가나다라마바사아자차카타파하"), "x", "99999999", "999", "99999", "99", "99", "99"}},
};

TEST_F(PelmoraExcelDialogs, PluGridGoesOutAndComesBack)
{
    ASSERT_NE(Start(kRows), nullptr);
    Cplu_edit* edit = m_frame->PluEdit();
    // Taken as loaded, to be compared cell by cell after the round trip.
    const std::vector<PluRow> before = edit->PluRows();
    ASSERT_EQ(before.size(), kRows.size());

    // A name without an extension becomes .xlsx, before the dialog asks about replacing.
    m_paths.push_back(PathOf("plu"));
    Command(ID_FILE_EXPORT_EXCEL);
    ASSERT_TRUE(fs::exists(PathOf("plu.xlsx")));
    ASSERT_FALSE(m_requests.empty());
    // The last request was the save dialog of the export, not an open dialog.
    EXPECT_FALSE(m_requests.back().open);
    // The dump has one line per cell, its address, its type and its text.
    const std::string dump = RunPython(kDumpWorkbookScript, PathOf("plu.xlsx"));
    // Row 1 holds the field names, starting with PLU_NO in A1.
    EXPECT_NE(dump.find("sheet PLU\nA1 str PLU_NO\n"), std::string::npos) << dump;
    // The grid held CP949 bytes, but the workbook gives the name as Unicode text, which the dump
    // shows.
    EXPECT_NE(dump.find("B2 str 사과\n"), std::string::npos) << dump;
    // A4 is the third data row, under the header, and its PLU 1000 comes out as a string.
    EXPECT_NE(dump.find("A4 str 1000\n"), std::string::npos) << dump;

    // The rows taken away are a change the import asks about.
    edit->ClearPluGrid();
    // The import first asks about saving the emptied grid; No declines to save and the import
    // still fills the grid.
    m_boxes->Answer(IDNO);
    {
        // Records at each workbook read whether the cursor was busy; AllBusy(2) is two reads, both
        // busy.
        BusyAtEachRead reads;
        ASSERT_EQ(ImportThrough(PathOf("plu.xlsx")), 1);
        EXPECT_EQ(reads.Seen(), BusyAtEachRead::AllBusy(2)) << "opened and read under the busy cursor";
        // The busy cursor is gone once the import has returned.
        EXPECT_FALSE(wxIsBusy());
    }
    const std::vector<PluRow> after = edit->PluRows();
    ASSERT_EQ(after.size(), before.size());
    // Only the cells are compared, not the check marks.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i].cells, before[i].cells) << i;
    // Column 0 shows the row's place, counted from 1 and padded to five digits, not the PLU
    // number: the third row shows 00003 although its PLU is 1000.
    EXPECT_EQ(edit->PluGrid()->GetCellValue(2, 0), "00003");
    // The save question is the only box of the whole round trip.
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{PelmoraText(IDS_ASK_SAVE_PLU)});
}

// The import's file dialog (the toolkit's own) opens on its first filter, which lets both
// kinds of workbook show: the .xls files a shop keeps beside the .xlsx ones.
TEST_F(PelmoraExcelDialogs, TheImportDialogOpensShowingXlsxAndXlsFiles)
{
    ASSERT_NE(Start(kRows), nullptr);
    // Without the hook the toolkit's own file dialog is shown, so the script is entered for it as
    // well.
    SetFileDialogHook(nullptr);
    Chooser::FilterSeen seen;
    DialogScript script([&](wxDialog* dlg) {
        // The import dialog is entered first and its browse button opens the file dialog, which
        // enters the script again before the first call returns.
        if (auto* files = dynamic_cast<wxFileDialog*>(dlg)) {
            // Asks which of these names the dialog's current filter would list.
            seen = Chooser::SeeFilter(files, {"plu.xlsx", "plu.xls", "PLU.XLS", "plu.txt"});
            return wxID_CANCEL;
        }
        PressButton(dlg->FindWindow(IDC_IMPORT_BROWSE));
        return wxID_CANCEL;
    });
    Command(ID_FILE_IMPORT_EXCEL);
    EXPECT_EQ(script.Entered(), 2) << "the import dialog and its file dialog";
    EXPECT_EQ(seen.filter, "Excel (*.xlsx;*.xls)");
    // PLU.XLS is listed too, so the filter does not depend on the case of the extension; plu.txt
    // is not.
    EXPECT_EQ(seen.shows, (std::vector<bool>{true, true, true, false}));
}

TEST_F(PelmoraExcelDialogs, IngredientGridGoesOutAndComesBackReadOnly)
{
    ASSERT_NE(Start({}), nullptr);
    // Switches the view to the ingredient grid, which then becomes the active grid that export and
    // import work on.
    Command(ID_GENERAL_EDIT_INGREDIENT);
    Cplu_edit* edit = m_frame->PluEdit();
    wxGrid* grid = edit->IngredientGrid();
    ASSERT_EQ(edit->GetActiveGrid(), grid);
    // Emptied first, so the appended rows are the only ones.
    edit->ClearIngredientGrid();
    const std::vector<std::vector<std::string>> rows = {{"1", Cp949("밀가루, 설탕"), "salt", "", ""},
                                                        {"200", "a", "b", "c", "d"}};
    for (const auto& texts : rows) {
        const int row = edit->AppendIngredientRow();
        for (std::size_t k = 0; k < texts.size(); ++k)
            grid->SetCellValue(row, 2 + static_cast<int>(k), FromCp949(texts[k]));
    }
    m_paths.push_back(PathOf("message.xlsx"));
    Command(ID_FILE_EXPORT_EXCEL);
    const std::string dump = RunPython(kDumpWorkbookScript, PathOf("message.xlsx"));
    // The ingredient sheet is named MESSAGE, with NO and then MESSAGE1 as its first headers.
    EXPECT_NE(dump.find("sheet MESSAGE\nA1 str NO\nB1 str MESSAGE1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("B2 str 밀가루, 설탕\n"), std::string::npos) << dump;

    edit->ClearIngredientGrid();
    ASSERT_EQ(ImportThrough(PathOf("message.xlsx")), 1);
    // SlotTexts gives back exactly the texts that were typed, row by row.
    EXPECT_EQ(edit->SlotTexts(ExchangeGrid::Ingredient), rows);
    // Imported cells can no longer be typed into, whether number or text.
    EXPECT_TRUE(grid->IsReadOnly(0, 3));
    EXPECT_TRUE(grid->IsReadOnly(1, 2));
    // The second row shows its place, 00002, as in the PLU grid.
    EXPECT_EQ(grid->GetCellValue(1, 0), "00002");
}

// No file keeps the ingredient texts: an import over them asks first (OK replaces them, Cancel
// keeps them and the dialog); over an empty list it asks nothing.
TEST_F(PelmoraExcelDialogs, AnIngredientImportAsksBeforeTypedTextsGo)
{
    ASSERT_NE(Start({}), nullptr);
    Command(ID_GENERAL_EDIT_INGREDIENT);
    Cplu_edit* edit = m_frame->PluEdit();
    wxGrid* grid = edit->IngredientGrid();
    const std::string path = PathOf("lines.xlsx");
    const std::vector<std::vector<std::string>> rows = {{"5", "salt", "", "", ""}};
    std::string error;
    // Written directly, without the export dialog, so every case imports the same one-row
    // workbook.
    ASSERT_TRUE(ExportGrid(path, ExchangeGrid::Ingredient, rows, error)) << error;
    const struct {
        const char* typed;  // in the first line of the list, which is otherwise empty
        int answer;         // 0: nothing may ask
        bool replaced;
    } cases[] = {{"", 0, true}, {"sugar", IDCANCEL, false}, {"sugar", IDOK, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " answered " + std::to_string(c.answer));
        edit->ClearIngredientGrid();
        const int row = edit->AppendIngredientRow();
        // Column 3 is the first text line of the row, the column after its number.
        grid->SetCellValue(row, 3, c.typed);
        m_boxes->Clear();
        // A box is answered only when one is expected; in the first case any box would go
        // unanswered.
        if (c.answer != 0)
            m_boxes->Answer(c.answer);
        // Even when Cancel keeps the typed text, the count is still 1: the dialog was entered
        // once.
        ASSERT_EQ(ImportThrough(path), 1);
        if (c.answer == 0) {
            EXPECT_TRUE(m_boxes->Shown().empty());
        } else {
            ASSERT_EQ(m_boxes->Shown().size(), 1u);
            EXPECT_EQ(m_boxes->Shown()[0].text, PelmoraText(IDS_ASK_REPLACE_INGREDIENTS));
            // The question offers OK and Cancel, with a warning icon.
            EXPECT_EQ(m_boxes->Shown()[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
        }
        if (c.replaced)
            EXPECT_EQ(edit->SlotTexts(ExchangeGrid::Ingredient), rows);
        else
            EXPECT_EQ(grid->GetCellValue(0, 3), c.typed);
    }
}

TEST_F(PelmoraExcelDialogs, ExportAsksBeforeReplacingAFile)
{
    ASSERT_NE(Start(kRows), nullptr);
    const std::string path = PathOf("kept.xlsx");
    // A file that is not a workbook stands in the way of the export.
    std::ofstream(path) << "old";
    // No refuses the replacement, and the old bytes remain.
    m_boxes->Answer(IDNO);
    m_paths.push_back(path);
    Command(ID_FILE_EXPORT_EXCEL);
    ASSERT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_EQ(ReadFileBytes(path), "old");

    m_boxes->Answer(IDYES);
    m_paths.push_back(path);
    Command(ID_FILE_EXPORT_EXCEL);
    // PK opens every zip archive, and an .xlsx is one, so the file has now been written anew.
    EXPECT_EQ(ReadFileBytes(path).substr(0, 2), "PK");
}

// A book that takes seconds to read: the window answers throughout, the read's box comes up
// with the cursor busy, and its Cancel stops the read at once, leaving the grid as it was and
// showing no box.
TEST_F(PelmoraExcelDialogs, ALongReadIsShownAndStopsAtCancel)
{
    // Needs real clicks through the display, which only the keyboard-owning run can give.
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "clicks through the display: runs as pelmora_excel_dialog_tests_keys";
    ASSERT_NE(Start(kRows), nullptr);
    const auto before = m_frame->PluEdit()->PluRows();
    const std::string path = PathOf("slow.xlsx");
    std::ofstream(path, std::ios::binary) << longread::SlowBook(2);
    // Runs the import and cancels the read's box while the slow book is still being read.
    const longread::Seen seen = longread::ReadAndCancel(m_frame, [&] { ImportThrough(path); });
    longread::ExpectShownAnsweredAndCancelled(seen);
    // A cancelled read shows no box of its own.
    EXPECT_TRUE(m_boxes->Texts().empty());
    // The grid keeps its rows and cells as they were before the import.
    ASSERT_EQ(m_frame->PluEdit()->PluRows().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(m_frame->PluEdit()->PluRows()[i].cells, before[i].cells) << i;
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(PelmoraExcelDialogs, ReadErrorsShowOneBoxAndAnUnreadableFileLeavesTheGrid)
{
    ASSERT_NE(Start(kRows), nullptr);
    const std::string path = PathOf("errors.xlsx");
    const std::string script =
        "import sys, openpyxl\n"
        "b = openpyxl.Workbook()\n"
        "s = b.active\n"
        "s.append([\"no\", \"name\"])\n"
        "for i in range(1, 6): s.append([i, \"#DIV/0!\"])\n"
        "b.save(sys.argv[1])\n";
    // An empty result means the script ran without printing an error.
    ASSERT_EQ(RunPython(script, path), "");
    ASSERT_EQ(ImportThrough(path), 1);
    // Five failed name cells give a single box, not one per cell.
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kFieldReadError});
    // Five rows from six sheet lines: the header line is not taken as a row, and rows whose name
    // failed are still taken.
    ASSERT_EQ(m_frame->PluEdit()->PluRows().size(), 5u);
    EXPECT_EQ(m_frame->PluEdit()->PluRows()[4].cells[0], "5");
    // The name that could not be read comes in empty.
    EXPECT_EQ(m_frame->PluEdit()->PluRows()[4].cells[1], "");

    std::ofstream(PathOf("not-a-book.xlsx")) << "plain text";
    ASSERT_EQ(ImportThrough(PathOf("not-a-book.xlsx")), 1);
    // A file that is not a workbook gives one more box, and the rows read before stay in the grid.
    EXPECT_EQ(m_boxes->Shown().size(), 2u);
    EXPECT_EQ(m_frame->PluEdit()->PluRows().size(), 5u);

    // Workbooks refused whole: a password, a part nested beyond reason.
    std::vector<std::pair<std::string, std::string>> refused = {
        {xlsxfixture::kFixtures + "/password.xls", "password"}};
    for (const std::string& part : xlsxfixture::kNestedParts) {
        // Named by the list's current size, so each nested part writes a file of its own: deep1,
        // deep2 and so on.
        const std::string deep = PathOf("deep" + std::to_string(refused.size()) + ".xlsx");
        std::ofstream(deep, std::ios::binary) << xlsxfixture::DeeplyNested(part);
        refused.push_back({deep, "중첩이 너무 깊습니다"});  // nested too deeply
    }
    for (const auto& [book, words] : refused) {
        const std::size_t shown = m_boxes->Texts().size();
        ASSERT_EQ(ImportThrough(book), 1);
        // Each refused book adds exactly one box, holding the words expected for it.
        ASSERT_EQ(m_boxes->Texts().size(), shown + 1) << book;
        EXPECT_NE(m_boxes->Texts().back().find(words), std::string::npos) << m_boxes->Texts().back();
        // A refused book leaves the five rows of the earlier import.
        ASSERT_EQ(m_frame->PluEdit()->PluRows().size(), 5u) << book;
        EXPECT_EQ(m_frame->PluEdit()->PluRows()[4].cells[0], "5");
    }
}

// A number in a name column comes in as the sheet shows it; a name longer than the scale's
// field is cut to it at a character boundary and the cut is said; Save then writes what the
// grid shows, byte for byte.
TEST_F(PelmoraExcelDialogs, NumbersInNameColumnsStayWholeAndCutNamesAreSaid)
{
    ASSERT_NE(Start(kRows), nullptr);
    const std::string path = PathOf("numbers.xlsx");
    const std::string script =
        "import sys, openpyxl\n"
        "b = openpyxl.Workbook()\n"
        "s = b.active\n"
        "s.append([\"no\", \"name1\", \"name2\", \"price\"])\n"
        "s.append([1, 2.5, 12345678901, 1250.7])\n"
        "s.append([2, \"x\" * 28, \"\ud55c\" * 15, 3])\n"              // 28 bytes stay, 30 are cut
        "s.append([3, \"a\" + \"\ud55c\" * 14, -0.125, 4])\n"         // 29 bytes: the cut keeps 27
        "s.append([4, 1e20, \"y\" * 40, 5])\n"
        "b.save(sys.argv[1])\n";
    ASSERT_EQ(RunPython(script, path), "");
    Cplu_edit* edit = m_frame->PluEdit();
    // Cleared, so that the check after the import shows that the import itself marks the grid
    // changed.
    edit->SetModified(false);
    ASSERT_EQ(ImportThrough(path), 1);
    const std::string han = Cp949("한");
    // Fourteen syllables of two CP949 bytes each, 28 bytes, the most a name takes in the grid.
    std::string han14;
    for (int i = 0; i < 14; ++i)
        han14 += han;
    struct Expected {
        std::string name1, name2;
    } expected[] = {
        {"2.5", "12345678901"},
        {std::string(28, 'x'), han14},
        {"a" + han14.substr(0, 26), "-0.125"},
        {"1E+20", std::string(28, 'y')},
    };
    const std::vector<PluRow> rows = edit->PluRows();
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].cells[1], expected[i].name1) << i;
        EXPECT_EQ(rows[i].cells[2], expected[i].name2) << i;
        // The grid shows the bytes it holds.
        EXPECT_EQ(ToCp949(edit->PluGrid()->GetCellValue(static_cast<int>(i), FieldColumn(1))), expected[i].name1);
    }
    // The price 1250.7 comes in as 1250: its fraction is dropped, not rounded.
    EXPECT_EQ(rows[0].cells[3], "1250");
    std::string said = PelmoraText(IDS_IMPORT_CUT);
    // Three names were cut on the way in, and that number takes the place of the text's %d.
    said.replace(said.find("%d"), 2, "3");
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{said});
    EXPECT_TRUE(edit->IsModified());

    // Save writes what the grid shows, but for the byte each name's NUL takes.
    m_boxes->Clear();
    Command(ID_FILE_PLU_SAVE);
    EXPECT_FALSE(edit->IsModified());
    // Three names are cut here: both of PLU 2's and the second of PLU 4's.
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{FilledText(IDS_SAVE_CUT_NAMES, 3, 2, "2")});
    PluFileContents saved;
    ASSERT_TRUE(LoadPluFile(m_dir.string(), GetPluFieldTable(), saved));
    ASSERT_EQ(saved.rows.size(), rows.size());
    // Saved names hold 27 bytes: 28 x lose one, and 14 syllables lose a whole syllable, leaving 26
    // bytes.
    expected[1] = {std::string(27, 'x'), han14.substr(0, 26)};
    expected[3].name2 = std::string(27, 'y');
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string> cells = rows[i].cells;
        cells[1] = expected[i].name1;
        cells[2] = expected[i].name2;
        // Apart from the two names, each saved record equals the row the grid held.
        EXPECT_EQ(saved.rows[i], cells) << i;
    }
}

// A container code the scale cannot hold refuses the import as typing it does; the grid
// keeps the rows it had.
TEST_F(PelmoraExcelDialogs, ContainerCodesAboveAByteRefuseTheImport)
{
    ASSERT_NE(Start(kRows), nullptr);
    Cplu_edit* edit = m_frame->PluEdit();
    const std::vector<PluRow> before = edit->PluRows();
    struct Case {
        const char* tare;  // the TARE column of the second row, as Python writes it
        bool taken;
    } cases[] = {{"255", true}, {"256", false}, {"\"300\"", false}, {"70000", false}, {"\"12\"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tare);
        m_boxes->Clear();
        // Reloaded each time, so every case starts from the file's rows with the grid unchanged.
        edit->LoadPluFile();  // the rows of the file, unchanged
        ASSERT_FALSE(edit->IsModified());
        const std::string path = PathOf("tare.xlsx");
        const std::string script = std::string("import sys, openpyxl\n"
                                               "b = openpyxl.Workbook()\n"
                                               "s = b.active\n"
                                               "s.append([\"PLU_NO\", \"NAME1\", \"NAME2\", \"UNIT_PRICE\", \"VALID_DATE\", "
                                               "\"COMM_CODE\", \"PART_CODE\", \"TARE\", \"MESSAGE_NO\"])\n"
                                               "s.append([5, \"FIG\", \"\", 100, 2, 3, 4, 5, 6])\n"
                                               "s.append([6, \"KIWI\", \"\", 100, 2, 3, 4, ") +
                                   c.tare + ", 6])\nb.save(sys.argv[1])\n";
        ASSERT_EQ(RunPython(script, path), "");
        // The dialog is entered once, whether or not the rows are taken.
        ASSERT_EQ(ImportThrough(path), 1);
        if (c.taken) {
            EXPECT_TRUE(m_boxes->Texts().empty());
            ASSERT_EQ(edit->PluRows().size(), 2u);
            EXPECT_EQ(edit->PluRows()[1].cells[0], "6");
            EXPECT_TRUE(edit->IsModified());
            continue;
        }
        // The message names the sheet's row and its PLU number.
        EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{PelmoraText(IDS_CONTAINER_RANGE) + "\n" +
                                                             FilledText(IDS_IMPORT_REFUSED_AT, 3, "6")});
        const std::vector<PluRow> after = edit->PluRows();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i].cells, before[i].cells) << i;
        // A refused import takes no row, not even FIG's, and leaves the grid marked unchanged.
        EXPECT_FALSE(edit->IsModified());
    }
}

TEST_F(PelmoraExcelDialogs, ImportDialogsAsDrawn)
{
    ASSERT_NE(Start(kRows), nullptr);
    // Per dialog: slots of its column lists, id of the first list, id of the first-line box,
    // title, and screenshot name.
    const struct {
        bool ingredients;
        std::size_t slots;
        int firstList;
        int ignoreId;
        const char* title;
        const char* shot;
    } cases[] = {
        {false, kPluSlots, 1091, IDC_PLU_IGNORE_FIRST, "가져오기", "pelmora-plu-import"},
        {true, kIngredientSlots, 1035, IDC_INGREDIENT_IGNORE_FIRST, "성분 가져 오기", "pelmora-ingredient-import"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CExcelImportDlg> dlg;
        if (c.ingredients)
            dlg = std::make_unique<CIngredientImportDlg>(m_frame, m_frame->PluEdit());
        else
            dlg = std::make_unique<CPluImportDlg>(m_frame, m_frame->PluEdit());
        dlg->Show();
        // Waits until the dialog is really on screen before anything is read from it or drawn.
        PumpUntil([&] { return dlg->IsShownOnScreen(); }, 5000);
        PumpEvents(50);
        EXPECT_EQ(dlg->GetTitle(), FromUtf8(c.title));
        EXPECT_EQ(dlg->FindWindow(c.firstList), dlg->SlotList(0));
        // The first slot starts on Field1 for PLUs and on Field0 for ingredients, the last on
        // Field9 and Field4.
        EXPECT_EQ(dlg->SlotList(0)->GetStringSelection(), c.ingredients ? "Field0" : "Field1");
        EXPECT_EQ(dlg->SlotList(c.slots - 1)->GetStringSelection(), c.ingredients ? "Field4" : "Field9");
        // Every slot's list ends with NONE.
        EXPECT_EQ(dlg->SlotList(0)->GetString(dlg->SlotList(0)->GetCount() - 1), "NONE");
        EXPECT_EQ(dlg->FindWindow(c.ignoreId), dlg->IgnoreFirstLine());
        // The first-line checkbox exists but is hidden.
        EXPECT_FALSE(dlg->IgnoreFirstLine()->IsShown());
        // The request holds one column for each slot.
        EXPECT_EQ(dlg->Request().columns.size(), c.slots);
        if (c.ingredients) {
            EXPECT_EQ(dlg->GetBackgroundColour(), wxColour(0x00, 0x14, 0x39));
        }
        // A path is set so the screenshot shows the field filled.
        dlg->SetPath(PathOf("book.xlsx"));
        PumpEvents(20);
        EXPECT_FALSE(SaveScreenshot(dlg.get(), c.shot).empty());
        // "종료" closes without touching the grid.
        PressButton(dlg->FindWindow(IDC_IMPORT_CLOSE));
        EXPECT_FALSE(dlg->IsShown());
        EXPECT_EQ(m_frame->PluEdit()->PluRows().size(), kRows.size());
    }
}

}  // namespace
