// Itemora's workbook import and export and its VK1000 text import, in the real host in-process
// under Xvfb: the host's commands, the file dialogs through their seam, the mapping dialog.
#include <gtk/gtk.h>

#include <fstream>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>

#include "BusyAtEachRead.h"
#include "ChooserSupport.h"
#include "ItemoraTestSupport.h"
#include "LongWorkbookRead.h"
#include "PythonScript.h"
#include "XlsxFixture.h"
#include "platform/strings.h"
#include "platform/textconv.h"

namespace {

using namespace itemora;
using xlsxfixture::Sheet;

class ItemoraExchange : public ItemoraFixture {
protected:
    std::string WriteFile(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = m_dir / "Data" / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Runs Import From Excel on the workbook at path; the script gets the mapping dialog.
    int Import(const std::string& path, DialogScript::Script script)
    {
        DialogScript dialogs(std::move(script));
        AnswerFileDialogs({path});
        Command(ID_FILE_IMPORT_EXCEL);
        return dialogs.Entered();
    }
};

wxChoice* List(wxDialog* dlg, int id) { return dynamic_cast<wxChoice*>(dlg->FindWindow(id)); }

std::string Selected(wxDialog* dlg, int id)
{
    wxChoice* list = List(dlg, id);
    return list != nullptr ? list->GetStringSelection().utf8_string() : "<none>";
}

// A header row and data rows of inline texts and numbers ("#" before a number).
std::string SheetXml(const std::vector<std::vector<std::string>>& rows)
{
    std::string xml;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        xml += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::string& v = rows[r][c];
            const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
            if (v.empty())
                continue;
            if (v[0] == '#')
                xml += "<c r=\"" + ref + "\"><v>" + v.substr(1) + "</v></c>";
            else if (v[0] == '!')
                xml += "<c r=\"" + ref + "\" t=\"e\"><v>" + v.substr(1) + "</v></c>";
            else if (v[0] == '@')
                xml += "<c r=\"" + ref + "\" s=\"1\"><v>" + v.substr(1) + "</v></c>";
            else
                xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + v + "</t></is></c>";
        }
        xml += "</row>";
    }
    return xml;
}

const std::string kDateStyle = "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";

TEST_F(ItemoraExchange, ExportThenImportGivesBackTheSameList)
{
    StartItemora("[SCALE]\nPRICE_DECIMAL_POINT=2\n");
    for (int id : {ID_FILE_IMPORT_EXCEL, ID_FILE_EXPORT_EXCEL, ID_FILE_IMPORT_VK1000})
        EXPECT_TRUE(Enabled(id)) << id;
    // The list gets texts a .plu file would not keep ("0012") from a workbook of our own.
    const std::string source = WriteFile(
        "source.xlsx",
        xlsxfixture::Zip(xlsxfixture::Workbook({{"Items", SheetXml({{"품번", "상품명 1", "상품명 2", "상품명 3", "단가",
                                                                  "상품코드", "성분번호"},
                                                                 {"#3", "사과", "RED", "", "#1234", "0012", "#7"},
                                                                 {"#1", "Pear", "", "12", "#5"},
                                                                 {"#2", "", "", "", "#0"}})}})));
    ASSERT_EQ(Import(source, [](wxDialog*) { return wxID_OK; }), 1);
    const std::vector<PluRow> shown = Rows();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2][1], Cp949("사과"));
    EXPECT_EQ(shown[2][6], "0012");

    const std::string path = (m_dir / "Data" / "plu.xlsx").string();
    AnswerFileDialogs({path});
    Command(ID_FILE_EXPORT_EXCEL);
    ASSERT_FALSE(m_fileRequests.empty());
    EXPECT_FALSE(m_fileRequests.back().open);
    EXPECT_EQ(m_fileRequests.back().fileName, "expdata.xlsx");
    EXPECT_TRUE(m_boxes->Shown().empty()) << m_boxes->Texts().front();
    const std::vector<PluRow> sorted = Rows();
    EXPECT_EQ(sorted, shown);

    // Another reader sees the sheet "PLU": the list's headings, prices as integers in the
    // smallest unit, "0012" as a text and a name that looks like a number as a number.
    EXPECT_EQ(RunPython(kDumpWorkbookScript, path),
              "sheet PLU\n"
              "A1 str 품번\nB1 str 상품명 1\nC1 str 상품명 2\nD1 str 상품명 3\nE1 str 단가\nF1 str 유효기간\n"
              "G1 str 상품코드\nH1 str 부문코드\nI1 str 원산지코드\nJ1 str 단위문자\nK1 str 성분번호\nL1 str 유효시간\n"
              "A2 int 1\nB2 str Pear\nD2 int 12\nE2 int 5\n"
              "A3 int 2\nE3 int 0\n"
              "A4 int 3\nB4 str 사과\nC4 str RED\nE4 int 1234\nG4 str 0012\nK4 int 7\n");

    Command(ID_FILE_NEW_PLUGIN);
    ASSERT_TRUE(Rows().empty());
    NewBoxes();
    // The mapping dialog's defaults find every heading the export wrote.
    const int entered = Import(path, [&](wxDialog* dlg) {
        EXPECT_EQ(dlg->GetTitle().utf8_string(), "엑셀 정보");
        EXPECT_EQ(dynamic_cast<wxStaticText*>(dlg->FindWindow(IDC_MAP_FILE_NAME))->GetLabel(), "plu.xlsx");
        EXPECT_EQ(Selected(dlg, IDC_MAP_SHEET), "PLU");
        EXPECT_EQ(Selected(dlg, IDC_MAP_PLU_NO), "품번");
        EXPECT_EQ(Selected(dlg, IDC_MAP_PRICE), "단가");
        // Hidden fields have hidden, disabled lists.
        if (List(dlg, IDC_MAP_TARE) == nullptr) {
            ADD_FAILURE() << "no list for the tare";
            return wxID_CANCEL;
        }
        EXPECT_FALSE(List(dlg, IDC_MAP_TARE)->IsShown());
        EXPECT_FALSE(List(dlg, IDC_MAP_TARE)->IsEnabled());
        // Shown for a moment without its modal loop, for the picture.
        dlg->Show();
        PumpUntil([dlg] { return gtk_widget_get_realized(static_cast<GtkWidget*>(dlg->GetHandle())) != FALSE; },
                  3000);
        PumpEvents(50);
        EXPECT_FALSE(SaveScreenshot(dlg, "itemora_excel_map_dialog").empty());
        dlg->Hide();
        return wxID_OK;
    });
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_EQ(Rows(), sorted);
    EXPECT_EQ(CountText(), "3");
    EXPECT_FALSE(SaveScreenshot(m_frame, "itemora_after_excel_import").empty());

    // Rows from a workbook are saved under a name asked for.
    m_fileRequests.clear();
    Command(ID_FILE_SAVE_PLUGIN);
    ASSERT_EQ(m_fileRequests.size(), 1u);
    EXPECT_FALSE(m_fileRequests[0].open);
}

TEST_F(ItemoraExchange, ImportTakesTheChosenColumnsAndTheTextRules)
{
    StartItemora("[SCALE]\nPRICE_DECIMAL_POINT=2\n");
    // Sheet A: a header "NONE", an error cell, a date cell, a price with a fraction.
    const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook(
        {{"A", SheetXml({{"품번", "NONE", "단가", "상품명 2", "유효기간", "부문코드"},
                     {"#5", "Apple", "#1234.9", "!#N/A", "@45000", "#3"},
                     {"#6", "Pear", "#5", "", "", "#4"}})},
         {"B", SheetXml({{"상품명 1", "품번"}, {"Plum", "#9"}}), "hidden"}},
        "", kDateStyle));
    const std::string path = WriteFile("book.xlsx", bytes);
    int entered = Import(path, [&](wxDialog* dlg) {
        EXPECT_EQ(Selected(dlg, IDC_MAP_NAME1), "NONE");
        EXPECT_EQ(List(dlg, IDC_MAP_NAME1)->GetCount(), 1u + 28u);
        // The user picks the column headed "NONE" for name 1: it is a heading like the others.
        List(dlg, IDC_MAP_NAME1)->SetSelection(2);
        EXPECT_EQ(Selected(dlg, IDC_MAP_NAME1), "NONE");
        return wxID_OK;
    });
    ASSERT_EQ(entered, 1);
    EXPECT_TRUE(m_boxes->Shown().empty());
    std::vector<PluRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "5");
    EXPECT_EQ(rows[0][1], "Apple");
    EXPECT_EQ(rows[0][4], "12.34");
    EXPECT_EQ(rows[0][2], "800a07fa");  // the error cell gives its code
    EXPECT_EQ(rows[0][5], "");  // the date cell
    EXPECT_EQ(rows[0][7], "3");
    EXPECT_EQ(rows[1][4], "0.05");
    EXPECT_EQ(rows[1][1], "Pear");
    // The department box lists what came in.
    auto* departments = dynamic_cast<wxComboBox*>(Control(IDC_DEPARTMENTS));
    ASSERT_NE(departments, nullptr);
    EXPECT_EQ(departments->GetCount(), 2u);

    // Another sheet resets every list to "NONE"; Default Setting then finds that sheet's
    // headings. The hidden sheet is listed too. The rows just imported are not saved: the
    // import offers them first.
    m_boxes->Answer(IDNO);
    entered = Import(path, [&](wxDialog* dlg) {
        wxChoice* sheets = List(dlg, IDC_MAP_SHEET);
        EXPECT_EQ(sheets->GetCount(), 2u);
        sheets->SetSelection(1);
        wxCommandEvent event(wxEVT_CHOICE, IDC_MAP_SHEET);
        event.SetEventObject(sheets);
        event.SetInt(1);
        sheets->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(Selected(dlg, IDC_MAP_PLU_NO), "NONE");
        EXPECT_EQ(Selected(dlg, IDC_MAP_NAME1), "NONE");
        PressButton(dlg->FindWindow(IDC_MAP_DEFAULT));
        EXPECT_EQ(Selected(dlg, IDC_MAP_PLU_NO), "품번");
        EXPECT_EQ(Selected(dlg, IDC_MAP_NAME1), "상품명 1");
        EXPECT_EQ(Selected(dlg, IDC_MAP_PRICE), "NONE");
        return wxID_OK;
    });
    ASSERT_EQ(entered, 1);
    rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "9");
    EXPECT_EQ(rows[0][1], "Plum");

    // Cancel in the mapping dialog changes nothing.
    entered = Import(path, [](wxDialog*) { return wxID_CANCEL; });
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kAskSaveText});
}

// A character the scale cannot store costs only itself, and the import says how many cells
// held one, in the edition's language.
TEST_F(ItemoraExchange, ImportSaysHowManyCellsItChanged)
{
    struct Case {
        UiLanguage language;
        std::vector<std::string> texts;  // the rows of the first import are offered before they go
        const char* shot;                // the last box as the user sees it, among the artifacts
    };
    const std::vector<Case> cases = {
        {UiLanguage::English,
         {"2 cells hold characters that the scale cannot store; each such character was taken as \"?\"."}, nullptr},
        {UiLanguage::Korean,
         {kAskSaveText, "2개 셀에 저울이 저장할 수 없는 문자가 있어, 그런 문자는 모두 \"?\"로 바꾸었습니다."},
         "itemora-korean-import-cells"},
    };
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    StartItemora();
    const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook(
        {{"A", SheetXml({{"품번", "상품명 1 \xE0\xB8\x81"},
                     {"#5", "Apple \xE0\xB8\x81"},
                     {"#6", "사과"},
                     {"#7", "\xF0\x9F\x8D\x8E" "Pear"}})}},
        "", kDateStyle));
    const std::string path = WriteFile("odd.xlsx", bytes);
    for (const Case& c : cases) {
        SetUiLanguage(c.language);
        NewBoxes();
        m_boxes->Answer(IDNO);
        ASSERT_EQ(Import(path, [&](wxDialog* dlg) {
                      PressButton(dlg->FindWindow(IDC_MAP_DEFAULT));
                      return wxID_OK;
                  }),
                  1);
        const std::vector<PluRow> rows = Rows();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0][1], "Apple ?");
        EXPECT_EQ(rows[1][1], Cp949("사과"));
        EXPECT_EQ(rows[2][1], "?Pear");
        ASSERT_EQ(m_boxes->Texts(), c.texts);
        if (c.shot != nullptr) {
            EXPECT_FALSE(SaveMessageBoxScreenshot(EditorWindow(), m_boxes->Shown().back(), c.shot).empty());
        }
    }
}

// One long text that every data cell of B2:AB2001 names costs its length once: the import takes
// 2,000 rows, each name cut to what its field holds.
TEST_F(ItemoraExchange, ImportOfOneLongTextInEveryCellSharesIt)
{
    std::string longest, rows = SheetXml({{"품번", "상품명 1"}});
    for (int i = 0; i < 32767; ++i)
        longest += "\xF0\x9D\x92\x9C";  // four bytes, a character code page 949 lacks
    for (int r = 2; r <= 2001; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c>";
        for (int c = 1; c < 28; ++c)
            rows += "<c t=\"s\"><v>0</v></c>";
        rows += "</row>";
    }
    const std::string path =
        WriteFile("long.xlsx", xlsxfixture::Zip(xlsxfixture::Workbook({{"A", rows}}, "<si><t>" + longest + "</t></si>")));
    StartItemora();
    NewBoxes();
    m_boxes->Answer(IDOK);
    ASSERT_EQ(Import(path, [&](wxDialog* dlg) {
                  PressButton(dlg->FindWindow(IDC_MAP_DEFAULT));
                  return wxID_OK;
              }),
              1);
    const std::vector<PluRow> imported = Rows();
    ASSERT_EQ(imported.size(), 2000u);
    EXPECT_EQ(imported.back()[1], std::string(30, '?'));
    ASSERT_FALSE(m_boxes->Texts().empty());
    EXPECT_NE(m_boxes->Texts().back().find("2000 cells hold characters"), std::string::npos) << m_boxes->Texts().back();
}

// Only the cells that went into rows are counted: not a column no field took, not the hidden
// tare's, not the headers, not the rows after column A ran out.
TEST_F(ItemoraExchange, TheUnstorableCountLeavesOutCellsNotImported)
{
    StartItemora();
    const std::string thai = "\xE0\xB8\x81";
    const struct {
        const char* what;
        std::vector<std::vector<std::string>> sheet;
        std::vector<std::string> boxes;
    } cases[] = {
        {"none imported",
         {{"품번", "상품명 1", "Notes " + thai, "Tare"},
          {"#5", "Apple", "note " + thai, thai},
          {"#6", "Pear", thai, "1" + thai},
          {"", "after the end " + thai},
          {"#8", thai + " never read"}},
         {}},
        {"one imported among them",
         {{"품번", "상품명 1", "Notes", "Tare"},
          {"#5", "Apple " + thai, "note " + thai, thai},
          {"#6", "Pear", thai},
          {"", thai}},
         {kAskSaveText, "1 cell holds characters that the scale cannot store; each such character was taken as \"?\"."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            WriteFile("odd.xlsx", xlsxfixture::Zip(xlsxfixture::Workbook({{"A", SheetXml(c.sheet)}})));
        NewBoxes();
        m_boxes->Answer(IDNO);  // the second import replaces the first's rows
        std::string tare;
        ASSERT_EQ(Import(path, [&](wxDialog* dlg) {
                      tare = Selected(dlg, IDC_MAP_TARE);
                      return wxID_OK;
                  }),
                  1);
        EXPECT_EQ(tare, "Tare") << "the hidden tare takes its column, and imports nothing from it";
        ASSERT_EQ(Rows().size(), 2u);
        EXPECT_EQ(m_boxes->Texts(), c.boxes);
    }
}

// The import's file dialog (the toolkit's own) opens on its first filter, which lets both
// kinds of workbook show: the .xls files a shop keeps beside the .xlsx ones.
TEST_F(ItemoraExchange, TheImportDialogOpensShowingXlsxAndXlsFiles)
{
    StartItemora();
    int dialogs = 0;
    const Chooser::FilterSeen seen = Chooser::SeeFilterOfTheDialogThatOpens(
        [&] { Command(ID_FILE_IMPORT_EXCEL); }, {"prices.xlsx", "prices.xls", "PRICES.XLS", "prices.csv"}, dialogs);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(seen.filter, "PLUFile (*.xlsx;*.xls)");
    EXPECT_EQ(seen.shows, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(seen.entries.size(), 4u) << "both, .xlsx, .xls, all files";
}

// Export through the toolkit's own dialog as a user answers it: it opens in the folder of the PLU
// lists offering "expdata.xlsx" with its stem selected, and the name is typed over that stem. An
// extension the dialog offers, typed, is kept alone; a name without one gets the offered one.
TEST_F(ItemoraExchange, ExportKeepsTheTypedExtensionFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as itemora_exchange_tests_keys";
    StartItemora();
    OpenRows({MakeRow(1, "Apple")});
    SetFileDialogHook(nullptr);
    const fs::path data = m_dir / "Data";
    struct Case {
        const char* typed;
        const char* written;
        const char* notWritten;
    };
    const Case cases[] = {
        {"x.xls", "x.xls", "x.xls.xlsx"},
        {"y.xlsx", "y.xlsx", "y.xlsx.xlsx"},
        {"z", "z.xlsx", "z"},
        {"w.txt", "w.txt.xlsx", "w.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string failure, folder, offered, shown;
        const CallLater drive([&] {
            GtkWidget* dialog = Chooser::WaitShown(20000);
            if (dialog == nullptr) {
                failure = "no file dialog came up";
                return;
            }
            PumpUntil([&] { return !Chooser::Folder(dialog).empty() && !Chooser::OfferedName(dialog).empty(); },
                      20000);
            folder = Chooser::Folder(dialog);
            offered = Chooser::OfferedName(dialog);
            if (!Chooser::TakeKeyboard(dialog) || (shown = Chooser::TypeOver(dialog, c.typed)).empty()) {
                failure = "the name could not be typed";
                Chooser::Cancel(dialog);
                return;
            }
            if (!Chooser::ReturnUntilHidden(dialog))
                failure = "Return did not close the file dialog";
        });
        Command(ID_FILE_EXPORT_EXCEL);
        ASSERT_EQ(failure, "");
        EXPECT_EQ(folder, data.string());
        EXPECT_EQ(offered, "expdata.xlsx");
        SCOPED_TRACE("the entry showed " + shown);
        EXPECT_TRUE(fs::is_regular_file(data / c.written));
        EXPECT_FALSE(fs::exists(data / c.notWritten));
    }
}

// The cursor says the list is busy while the workbook is opened and read, for its sheet list
// and for the rows, and is back before anything else is shown.
TEST_F(ItemoraExchange, TheCursorIsBusyWhileAWorkbookIsRead)
{
    StartItemora();
    const std::string path = WriteFile(
        "book.xlsx", xlsxfixture::Zip(xlsxfixture::Workbook({{"S", SheetXml({{"품번"}, {"#1"}, {"#2"}})}})));
    BusyAtEachRead reads;
    bool busyInMapping = true;
    ASSERT_EQ(Import(path,
                     [&](wxDialog*) {
                         busyInMapping = wxIsBusy();
                         return wxID_OK;
                     }),
              1);
    EXPECT_EQ(Rows().size(), 2u);
    // Opened and its headings read for the mapping, opened and its rows read for the import.
    EXPECT_EQ(reads.Seen(), BusyAtEachRead::AllBusy(4));
    EXPECT_FALSE(busyInMapping) << "the mapping dialog waits for the user";
    EXPECT_FALSE(wxIsBusy());
}

// A book that takes seconds on each of the import's reads (the sheet list's headings, then the
// rows): the window answers throughout, the read's box comes up with the cursor busy, and its
// Cancel stops the read at once, leaving the list as it was and showing no box.
TEST_F(ItemoraExchange, ALongReadIsShownAndStopsAtCancel)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "clicks through the display: runs as itemora_exchange_tests_keys";
    StartItemora();
    OpenRows({MakeRow(4, "Keep"), MakeRow(2, "Me")});
    const std::vector<PluRow> before = Rows();
    struct Case {
        const char* what;
        int slowRow;
        int dialogs;  // the mapping dialog is reached
    };
    for (const Case& c : {Case{"the sheet list's headings", 1, 0}, Case{"the rows", 2, 1}}) {
        SCOPED_TRACE(c.what);
        NewBoxes();
        const std::string path = WriteFile("slow.xlsx", longread::SlowBook(c.slowRow));
        int dialogs = -1;
        const longread::Seen seen =
            longread::ReadAndCancel(Dlg(), [&] { dialogs = Import(path, [](wxDialog*) { return wxID_OK; }); });
        EXPECT_EQ(dialogs, c.dialogs);
        longread::ExpectShownAnsweredAndCancelled(seen);
        EXPECT_TRUE(m_boxes->Shown().empty()) << m_boxes->Texts().front();
        EXPECT_EQ(Rows(), before);
        EXPECT_FALSE(wxIsBusy());
    }
}

TEST_F(ItemoraExchange, AnImportThatFailsLeavesTheListAsItWas)
{
    StartItemora();
    OpenRows({MakeRow(4, "Keep"), MakeRow(2, "Me"), MakeRow(4, "Twice")});
    const std::vector<PluRow> before = Rows();
    const std::string good = xlsxfixture::Zip(
        xlsxfixture::Workbook({{"S", SheetXml({{"품번"}, {"#1"}, {"#2"}})}, {"Chart", "", "", "chartsheet"}}));
    struct Case {
        const char* what;
        std::string bytes;
        int dialogs;  // the mapping dialog is reached
    };
    std::vector<Case> cases = {
        {"not a workbook", "plain text", 0},
        {"damaged zip", good.substr(0, good.size() / 2), 0},
        // The sheet list reads every sheet's headings: a sheet that is no worksheet stops it.
        {"a chart sheet", good, 0},
        {"a password", ReadFileBytes(xlsxfixture::kFixtures + "/password.xls"), 0},
        {"a cut .xls", ReadFileBytes(xlsxfixture::kFixtures + "/formulas.xls").substr(0, 3000), 0},
    };
    for (const std::string& part : xlsxfixture::kNestedParts)
        cases.push_back({"nested deep", xlsxfixture::DeeplyNested(part), 0});
    for (const Case& c : cases) {
        NewBoxes();
        const std::string path = WriteFile("bad.xlsx", c.bytes);
        EXPECT_EQ(Import(path, [](wxDialog*) { return wxID_OK; }), c.dialogs) << c.what;
        ASSERT_EQ(m_boxes->Shown().size(), 1u) << c.what;
        EXPECT_NE(m_boxes->Texts()[0].find("bad.xlsx"), std::string::npos) << m_boxes->Texts()[0];
        EXPECT_EQ(Rows(), before) << c.what;
    }

    // The workbook changes between the dialog and the import: one message, the rows stay
    // (not even sorted).
    const std::string fine = xlsxfixture::Zip(xlsxfixture::Workbook({{"S", SheetXml({{"품번"}, {"#1"}})}}));
    const std::string path = WriteFile("changing.xlsx", fine);
    NewBoxes();
    EXPECT_EQ(Import(path, [&](wxDialog*) {
                  WriteFile("changing.xlsx", fine.substr(0, 100));
                  return wxID_OK;
              }),
              1);
    EXPECT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_EQ(Rows(), before);
}

// An .xls by xlwt: the headings 품번 and 상품명 1, PLUs 5 Apple and 6 Pear, and a text at the
// given row of column A (zero-based) whose string index lies past the book's strings.
const char* kXlsWithADamagedCellScript =
    "import sys, struct, xlwt\n"
    "row = int(sys.argv[2])\n"
    "b = xlwt.Workbook(encoding=\"utf-8\"); s = b.add_sheet(\"PLU\")\n"
    "for r, values in enumerate([[\"품번\", \"상품명 1\"], [5, \"Apple\"], [6, \"Pear\"]]):\n"
    "    for c, v in enumerate(values): s.write(r, c, v)\n"
    "s.write(row, 0, \"damaged\"); b.save(sys.argv[1])\n"
    "data = bytearray(open(sys.argv[1], \"rb\").read())\n"
    "at = data.find(b\"\\xfd\\x00\\x0a\\x00\" + struct.pack(\"<HH\", row, 0)); assert at > 0\n"
    "data[at + 10:at + 14] = struct.pack(\"<I\", 0xFFFF)\n"
    "open(sys.argv[1], \"wb\").write(data)\n";

// A damaged cell of an .xls stops only the read that takes it in: one at A5 lets the column
// dialog (which reads the headings) open and refuses the rows, naming the cell, and leaves the
// list empty; one at A3000 lets the rows (A1 to AB2001) through too.
TEST_F(ItemoraExchange, AnXlsIsRefusedOnlyForADamagedCellItReads)
{
    StartItemora();
    struct Case {
        int row;
        std::size_t rows;   // imported
        std::string named;  // in the one box, "" for none
    };
    for (const Case& c : {Case{4, 0, "PLU!A5"}, Case{2999, 2, ""}}) {
        SCOPED_TRACE(c.row);
        const fs::path path = m_dir / "Data" / "damaged.xls";
        ASSERT_EQ(RunPython(kXlsWithADamagedCellScript, path.string() + " " + std::to_string(c.row)), "");
        NewBoxes();
        std::string plu;
        EXPECT_EQ(Import(path.string(), [&](wxDialog* dlg) {
                      plu = Selected(dlg, IDC_MAP_PLU_NO);
                      return wxID_OK;
                  }),
                  1);
        EXPECT_EQ(plu, "품번") << "the dialog read the headings";
        EXPECT_EQ(Rows().size(), c.rows);
        if (c.named.empty()) {
            EXPECT_TRUE(m_boxes->Shown().empty());
            ASSERT_EQ(Rows().size(), 2u);
            EXPECT_EQ(Rows()[0][0], "5");
            EXPECT_EQ(Rows()[0][1], "Apple");
            EXPECT_EQ(Rows()[1][1], "Pear");
        } else {
            ASSERT_EQ(m_boxes->Shown().size(), 1u);
            EXPECT_NE(m_boxes->Texts()[0].find("its cell " + c.named + " cannot be read"), std::string::npos)
                << m_boxes->Texts()[0];
        }
    }
}

TEST_F(ItemoraExchange, ImportsWhatSpreadsheetProgramsWrite)
{
    StartItemora("[SCALE]\nPRICE_DECIMAL_POINT=2\n");
    const auto find = [](const std::vector<PluRow>& rows, const std::string& plu) {
        for (const PluRow& row : rows)
            if (row[0] == plu)
                return row;
        return PluRow();
    };

    // LibreOffice's .xls: formulas give the values they had; #N/A in column A is its code, and
    // the rows after it come in too.
    ASSERT_EQ(Import(xlsxfixture::kFixtures + "/formulas.xls", [](wxDialog*) { return wxID_OK; }), 1);
    EXPECT_TRUE(m_boxes->Shown().empty());
    std::vector<PluRow> rows = Rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(find(rows, "2")[1], "Apples");
    EXPECT_EQ(find(rows, "2")[4], "15.00");
    EXPECT_EQ(find(rows, "3")[4], "0.02");
    EXPECT_EQ(find(rows, "7")[1], Cp949("배"));
    EXPECT_EQ(find(rows, "800a07fa")[1], "after the error");

    // openpyxl's formulas carry no value: those cells are empty.
    const fs::path noCache = m_dir / "Data" / "openpyxl.xlsx";
    ASSERT_EQ(RunPython("import sys, openpyxl\n"
                        "b = openpyxl.Workbook(); s = b.active\n"
                        "s.append([\"품번\", \"상품명 1\", \"단가\"])\n"
                        "s.append([11, \"Fig\", \"=10*2\"])\n"
                        "s.append([12, \"=B2\", 300])\n"
                        "b.save(sys.argv[1])\n",
                        noCache.string()),
              "");
    m_boxes->Answer(IDNO);  // the rows imported before are offered first
    ASSERT_EQ(Import(noCache.string(), [](wxDialog*) { return wxID_OK; }), 1);
    rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][4], "");
    EXPECT_EQ(rows[1][1], "");
    EXPECT_EQ(rows[1][4], "3.00");

    // Chart sheets before and after the PLU sheet: the mapping dialog offers the PLU sheet alone.
    const fs::path charts = m_dir / "Data" / "charts.xlsx";
    ASSERT_EQ(RunPython(kChartSheetsAroundScript,
                        charts.string() + " '[[\"품번\", \"상품명 1\", \"단가\"], [21, \"Kiwi\", 450]]'"),
              "");
    std::vector<std::string> sheetsOffered;
    m_boxes->Answer(IDNO);
    ASSERT_EQ(Import(charts.string(),
                     [&](wxDialog* dlg) {
                         if (wxChoice* sheets = List(dlg, IDC_MAP_SHEET))
                             for (const wxString& s : sheets->GetStrings())
                                 sheetsOffered.push_back(s.utf8_string());
                         return wxID_OK;
                     }),
              1);
    EXPECT_EQ(m_boxes->Texts(), (std::vector<std::string>{kAskSaveText, kAskSaveText}));
    EXPECT_EQ(sheetsOffered, std::vector<std::string>{"PLU"});
    rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "21");
    EXPECT_EQ(rows[0][1], "Kiwi");
    EXPECT_EQ(rows[0][4], "4.50");

    // A PLU sheet beside a sheet of 120,000 sales rows.
    const std::string big = WriteFile("sales.xlsx", xlsxfixture::PluBesideSales());
    m_boxes->Answer(IDNO);
    ASSERT_EQ(Import(big, [](wxDialog*) { return wxID_OK; }), 1);
    EXPECT_EQ(m_boxes->Texts(), (std::vector<std::string>{kAskSaveText, kAskSaveText, kAskSaveText}));
    rows = Rows();
    ASSERT_EQ(rows.size(), 39u);
    EXPECT_EQ(rows[0][0], "6");
    EXPECT_EQ(rows[0][4], "2.00");
    EXPECT_EQ(rows[38][0], "120");
}

// The mapping dialog at its default size is as large as its controls: no empty band beside or
// below them, and every text, list and button whole in the dialog's font.
TEST_F(ItemoraExchange, MappingDialogFitsItsControls)
{
    StartItemora();
    const std::string path = WriteFile(
        "fit.xlsx", xlsxfixture::Zip(xlsxfixture::Workbook(
                        {{"Sheet with a long name", SheetXml({{"품번", "상품명 1", "단가"}, {"#1", "Apple", "#5"}})}})));
    const int entered = Import(path, [&](wxDialog* dlg) {
        dlg->Show();
        PumpUntil([dlg] { return gtk_widget_get_realized(static_cast<GtkWidget*>(dlg->GetHandle())) != FALSE; },
                  3000);
        EXPECT_TRUE(WaitForWindowSize(dlg, 3000));
        const wxSize client = dlg->GetClientSize();
        wxRect controls;
        int shown = 0;
        for (wxWindow* child : dlg->GetChildren()) {
            if (!child->IsShown())
                continue;
            ++shown;
            const wxRect r = child->GetRect();
            controls = controls.IsEmpty() ? r : controls.Union(r);
            const wxString text = child->GetLabel();
            if (dynamic_cast<wxStaticText*>(child) != nullptr)
                EXPECT_EQ(CutLabelText(child), "") << text;
            else
                EXPECT_TRUE(child->GetSize().x >= child->GetBestSize().x && child->GetSize().y >= child->GetBestSize().y)
                    << text << ": " << child->GetSize().x << " x " << child->GetSize().y << " for "
                    << child->GetBestSize().x << " x " << child->GetBestSize().y;
            EXPECT_TRUE(wxRect(client).Contains(r)) << text;
        }
        EXPECT_GT(shown, 10);
        // The sizer's borders (10 pixels) and no more on every side.
        const int margin = 12;
        EXPECT_LE(controls.x, margin);
        EXPECT_LE(controls.y, margin);
        EXPECT_LE(client.x - controls.GetRight() - 1, margin) << client.x << " x " << client.y;
        EXPECT_LE(client.y - controls.GetBottom() - 1, margin) << client.x << " x " << client.y;
        dlg->Hide();
        return wxID_CANCEL;
    });
    EXPECT_EQ(entered, 1);
}

// An import whose every field list says "NONE" would make one empty row of the list: it says
// so and leaves the rows (and the file they belong to) as they were.
// The mapping dialog's keys as a keyboard sends them: Enter on a list is OK, Esc cancels.
TEST_F(ItemoraExchange, MappingTakesEnterAndEscFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as itemora_exchange_tests_keys";
    StartItemora();
    const std::string path = WriteFile(
        "keys.xlsx",
        xlsxfixture::Zip(xlsxfixture::Workbook({{"S", SheetXml({{"품번", "상품명 1"}, {"#1", "Apple"}, {"#2", "Pear"}})}})));
    const struct {
        int key;
        int result;
        std::vector<std::string> names;
    } cases[] = {{WXK_ESCAPE, wxID_CANCEL, {"Keep"}}, {WXK_RETURN, wxID_OK, {"Apple", "Pear"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        OpenRows({MakeRow(4, "Keep")});
        NewBoxes();
        m_boxes->Answer(IDNO);  // asked only when the import replaces the rows opened
        bool closed = false;
        int result = -1;
        LiveDialogs keys([&](wxDialog* dlg) {
            EXPECT_TRUE(XInput::Focus(dlg->FindWindow(IDC_MAP_PLU_NO)));
            EXPECT_TRUE(XInput::Key(c.key));
            closed = PumpUntil([&] { return !dlg->IsModal(); }, 5000);
            result = dlg->GetReturnCode();
        });
        AnswerFileDialogs({path});
        Command(ID_FILE_IMPORT_EXCEL);
        EXPECT_EQ(keys.Entered(), 1);
        EXPECT_TRUE(closed);
        EXPECT_EQ(keys.LeftOpen(), 0);
        EXPECT_EQ(result, c.result);
        std::vector<std::string> names;
        for (const PluRow& row : Rows())
            names.push_back(row[1]);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(m_boxes->Texts(),
                  c.result == wxID_OK ? std::vector<std::string>{kAskSaveText} : std::vector<std::string>{});
    }
}

TEST_F(ItemoraExchange, AnImportWithNothingMappedLeavesTheRowsAsTheyWere)
{
    StartItemora();
    OpenRows({MakeRow(4, "Keep"), MakeRow(2, "Me")});
    const std::vector<PluRow> before = Rows();
    const std::string path = WriteFile(
        "unmapped.xlsx",
        xlsxfixture::Zip(xlsxfixture::Workbook({{"S", SheetXml({{"품번", "상품명 1"}, {"#1", "Apple"}, {"#2", "Pear"}})}})));
    NewBoxes();
    int lists = 0;
    EXPECT_EQ(Import(path, [&](wxDialog* dlg) {
                  for (wxWindow* child : dlg->GetChildren())
                      if (auto* list = dynamic_cast<wxChoice*>(child); list != nullptr && child->GetId() != IDC_MAP_SHEET) {
                          list->SetSelection(0);
                          ++lists;
                      }
                  return wxID_OK;
              }),
              1);
    EXPECT_EQ(lists, 28);
    ASSERT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_EQ(m_boxes->Texts()[0], "No column of the sheet is assigned to a PLU field. Nothing was imported.");
    EXPECT_EQ(Rows(), before);

    // The Korean edition says the same in Korean.
    {
        struct EnglishAfter {
            ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
        } englishAfter;
        SetUiLanguage(UiLanguage::Korean);
        NewBoxes();
        Import(path, [&](wxDialog* dlg) {
            for (wxWindow* child : dlg->GetChildren())
                if (auto* list = dynamic_cast<wxChoice*>(child); list != nullptr && child->GetId() != IDC_MAP_SHEET)
                    list->SetSelection(0);
            return wxID_OK;
        });
        EXPECT_EQ(m_boxes->Texts(),
                  std::vector<std::string>{"PLU 항목에 지정된 시트의 열이 없습니다. 아무것도 가져오지 않았습니다."});
        EXPECT_EQ(Rows(), before);
    }

    // One column mapped is an import, which offers the rows opened before it replaces them.
    NewBoxes();
    m_boxes->Answer(IDNO);
    EXPECT_EQ(Import(path, [](wxDialog*) { return wxID_OK; }), 1);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kAskSaveText});
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[1][1], "Pear");
}

TEST_F(ItemoraExchange, ExportThatCannotWriteSaysSoAndKeepsTheOldFile)
{
    StartItemora();
    OpenRows({MakeRow(1, "A")});
    const std::string path = WriteFile("locked.xlsx", "old");
    ::chmod(path.c_str(), 0444);
    NewBoxes();
    m_boxes->Answer(IDYES);  // replace it
    AnswerFileDialogs({path});
    Command(ID_FILE_EXPORT_EXCEL);
    ASSERT_EQ(m_boxes->Shown().size(), 2u);
    EXPECT_NE(m_boxes->Texts()[0].find("already exists"), std::string::npos);
    EXPECT_NE(m_boxes->Texts()[1].find("read-only"), std::string::npos) << m_boxes->Texts()[1];
    EXPECT_EQ(ReadFileBytes(path), "old");

    // Answering No to the question writes nothing.
    ::chmod(path.c_str(), 0644);
    NewBoxes();
    m_boxes->Answer(IDNO);
    AnswerFileDialogs({path});
    Command(ID_FILE_EXPORT_EXCEL);
    EXPECT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_EQ(ReadFileBytes(path), "old");
}

TEST_F(ItemoraExchange, Vk1000ImportReplacesTheRowsOnlyOnceItHasTheFile)
{
    StartItemora("[SCALE]\nPRICE_DECIMAL_POINT=2\n");
    OpenRows({MakeRow(7, "Old")});
    const std::vector<PluRow> before = Rows();
    const std::string text = "12\tAPPLE\tRED\t1250\t3\t20\t4711\t5\t7\r\n3\t\x9F\x80\n";
    WriteFile("vk.PLU", text);

    // Cancel, and a name that leads nowhere, leave the rows.
    AnswerFileDialogs({""});
    Command(ID_FILE_IMPORT_VK1000);
    EXPECT_EQ(Rows(), before);
    AnswerFileDialogs({(m_dir / "Data" / "missing.plu").string()});
    Command(ID_FILE_IMPORT_VK1000);
    EXPECT_EQ(Rows(), before);
    EXPECT_TRUE(m_boxes->Shown().empty());

    // A name typed without an extension gets ".PLU".
    AnswerFileDialogs({(m_dir / "Data" / "vk").string()});
    Command(ID_FILE_IMPORT_VK1000);
    ASSERT_FALSE(m_fileRequests.empty());
    EXPECT_TRUE(m_fileRequests.back().open);
    EXPECT_EQ(m_fileRequests.back().fileName, "*.plu");
    const std::vector<PluRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    PluRow first;
    first[0] = "12";
    first[1] = "APPLE";
    first[2] = "RED";
    first[4] = "12.50";
    first[5] = "3";
    first[6] = "4711";
    first[7] = "5";
    first[10] = "7";
    EXPECT_EQ(static_cast<const PluColumns&>(rows[0]), static_cast<const PluColumns&>(first));
    // The list is not sorted.
    EXPECT_EQ(rows[1][0], "3");
    EXPECT_EQ(CountText(), "2");
}

}  // namespace
