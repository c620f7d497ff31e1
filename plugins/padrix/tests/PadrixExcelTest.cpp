// Padrix's keypad exchanged with workbooks, in the real host in-process under Xvfb, through
// the host's Import From Excel and Export To Excel commands.
#include <fstream>

#include "BusyAtEachRead.h"
#include "ChooserSupport.h"
#include "LongWorkbookRead.h"
#include "PadrixTestSupport.h"
#include "platform/strings.h"
#include "PythonScript.h"
#include "XlsxFixture.h"
#include "platform/workbook.h"

namespace {

using namespace padrix;

// Adds nothing to PadrixFixture; it only groups the tests that exchange the keypad with workbooks.
class PadrixExcel : public PadrixFixture {};

// A keypad book that takes seconds to read: the window answers throughout, the read's box comes
// up with the cursor busy, and its Cancel stops the read at once, leaving every key as it was.
TEST_F(PadrixExcel, ALongReadIsShownAndStopsAtCancel)
{
    // The Cancel is clicked through the display, so the test runs only where the keyboard belongs
    // to this process; anywhere else it is reported as skipped, not failed.
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "clicks through the display: runs as padrix_excel_tests_keys";
    StartPadrix();
    // Keys and labels are taken before the read so the test can show that a cancelled read changes
    // neither.
    const KeyTable before = Editor()->Keys();
    const std::vector<std::string> labels = KeyLabels();
    const fs::path path = m_dir / "Data" / "slow.xlsx";
    std::ofstream(path, std::ios::binary) << longread::SlowBook(1, "Sheet1");
    AnswerFileDialogs({path.string()});
    // The import runs inside the lambda so that ReadAndCancel can watch the read's box while the
    // read is going on and press its Cancel.
    const longread::Seen seen = longread::ReadAndCancel(Editor(), [&] { Command(ID_FILE_IMPORT_EXCEL); });
    longread::ExpectShownAnsweredAndCancelled(seen);
    EXPECT_EQ(Editor()->Keys(), before);
    EXPECT_EQ(KeyLabels(), labels);
    // The busy cursor must be gone once the cancelled read returns, not left on.
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(PadrixExcel, ImportTakesTheKeypadCellsAndLeavesTheRest)
{
    StartPadrix();
    for (int id : {ID_FILE_IMPORT_EXCEL, ID_FILE_EXPORT_EXCEL})
        EXPECT_TRUE(Enabled(id)) << id;
    // After Default, key n holds n, so any key the import leaves alone has a known value, e.g.
    // before[2] is 3 and before[54] is 55.
    Click(IDC_DEFAULT);  // key n calls PLU n
    PumpEvents(20);
    const KeyTable before = Editor()->Keys();
    // The changed flag is taken after Default so the import alone is compared against it.
    const bool changedBefore = Editor()->IsChanged();
    // A1 5, B1 the text 12, C1 empty, D1 the text x, E1 3.9, F1 an error, J1 and A7 outside the keypad.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\"><v>5</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>12</t></is></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"E1\"><v>3.9</v></c>"
        "<c r=\"F1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"J1\"><v>77</v></c></row>"
        "<row r=\"6\"><c r=\"I6\"><v>540</v></c></row><row r=\"7\"><c r=\"A7\"><v>88</v></c></row>";
    const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook({{"Sheet1", rows}}));
    const fs::path path = m_dir / "Data" / "keys.xlsx";
    std::ofstream(path, std::ios::binary) << bytes;
    AnswerFileDialogs({path.string()});
    {
        // The checker lives only in this block, so it sees just the import's two reads, the open
        // and the read.
        BusyAtEachRead reads;
        Command(ID_FILE_IMPORT_EXCEL);
        EXPECT_EQ(reads.Seen(), BusyAtEachRead::AllBusy(2)) << "opened and read under the busy cursor";
        EXPECT_FALSE(wxIsBusy());
    }
    // Cell row r, column c (both from 0) is key r*9+c on the 6 by 9 keypad, e.g. I6 is row 5,
    // column 8, so it is key 5*9+8 = 53.
    const KeyTable& keys = Editor()->Keys();
    EXPECT_EQ(keys[0], 5);
    EXPECT_EQ(keys[1], 12);
    EXPECT_EQ(keys[2], before[2]) << "an empty cell leaves its key";
    EXPECT_EQ(keys[3], 0) << "a text without digits is 0";
    EXPECT_EQ(keys[4], 3) << "3.9 is cut to 3";
    EXPECT_EQ(keys[5], 800) << "an error cell gives its code 800a07d7, whose leading digits are 800";
    // J1 is column 9, past the last key column I; key 9 is A2, which the sheet leaves empty.
    EXPECT_EQ(keys[9], before[9]) << "J1 is not a key; A2 is key 10 and empty";
    EXPECT_EQ(keys[53], 540);
    // A7 would be key 6*9+0 = 54, past the 54 keys of the first page, so key 55's default stays.
    EXPECT_EQ(keys[54], before[54]) << "keys of the second page are not exchanged";
    const std::vector<std::string> labels = KeyLabels();
    EXPECT_EQ(labels[0], "5");
    // The key the import left alone shows "[no]" as its label, not its number.
    EXPECT_EQ(labels[2], "[no]");
    EXPECT_EQ(labels[3], "0");
    EXPECT_EQ(labels[5], "800");
    EXPECT_EQ(Editor()->IsChanged(), changedBefore) << "an import does not mark the table changed";
}

TEST_F(PadrixExcel, ImportTakesTheValuesLibreOfficesFormulasHad)
{
    StartPadrix();
    Click(IDC_DEFAULT);
    PumpEvents(20);
    const KeyTable before = Editor()->Keys();
    // The fixture was saved with its formulas' results stored, and the import takes those stored
    // values.
    AnswerFileDialogs({xlsxfixture::kFixtures + "/keypad.xls"});
    Command(ID_FILE_IMPORT_EXCEL);
    EXPECT_TRUE(m_boxes->Shown().empty());
    const KeyTable& keys = Editor()->Keys();
    const std::vector<std::string> labels = KeyLabels();
    // A1 5, B1 the text 12, C1 empty, D1 the text x, E1 #N/A, F1 =3.9, G1 ="7", the rest
    // =ROW()*10+COLUMN().
    EXPECT_EQ(keys[0], 5);
    EXPECT_EQ(keys[1], 12);
    EXPECT_EQ(keys[2], before[2]);
    EXPECT_EQ(labels[2], "[no]");
    EXPECT_EQ(keys[3], 0);
    EXPECT_EQ(keys[4], 800) << "#N/A gives 800a07fa";
    EXPECT_EQ(keys[5], 3);
    EXPECT_EQ(keys[6], 7);
    // Key k sits at row k/9+1 and column k%9+1, so its formula gives (k/9+1)*10+k%9+1, e.g. k = 53
    // is row 6, column 9, giving 69, the label checked next.
    for (int k = 7; k < 54; ++k)
        EXPECT_EQ(keys[static_cast<std::size_t>(k)], (k / 9 + 1) * 10 + k % 9 + 1) << "key " << k + 1;
    EXPECT_EQ(labels[53], "69");
}

TEST_F(PadrixExcel, ImportTakesTheFirstWorksheetPastAChartSheet)
{
    StartPadrix();
    Click(IDC_DEFAULT);
    PumpEvents(20);
    const fs::path path = m_dir / "Data" / "charts.xlsx";
    // The script writes the book with chart sheets around the worksheet; an empty output means it
    // succeeded. Its second row starts at A2, so 41, "x" and 4.5 land on keys 9, 10 and 11.
    ASSERT_EQ(RunPython(kChartSheetsAroundScript, path.string() + " '[[31, 32, 33], [41, \"x\", 4.5]]'"), "");
    NewBoxes();
    AnswerFileDialogs({path.string()});
    Command(ID_FILE_IMPORT_EXCEL);
    // On failure this prints the first box's text so the reason can be seen.
    EXPECT_TRUE(m_boxes->Shown().empty()) << (m_boxes->Shown().empty() ? "" : m_boxes->Texts()[0]);
    const KeyTable& keys = Editor()->Keys();
    EXPECT_EQ(keys[0], 31);
    EXPECT_EQ(keys[2], 33);
    EXPECT_EQ(keys[9], 41);
    EXPECT_EQ(keys[10], 0);
    EXPECT_EQ(keys[11], 4);
}

TEST_F(PadrixExcel, ARefusedWorkbookSaysWhyAndLeavesTheKeys)
{
    StartPadrix();
    Click(IDC_DEFAULT);
    PumpEvents(20);
    const KeyTable before = Editor()->Keys();
    const std::vector<std::string> labelsBefore = KeyLabels();
    struct Case {
        std::string path;
        std::string words;
        UiLanguage language = UiLanguage::English;
    };
    // The same protected file is read twice, once in each language, to check the reason in each.
    std::vector<Case> cases = {{xlsxfixture::kFixtures + "/password.xls", "password"},
                               // The Korean edition says why in Korean.
                               {xlsxfixture::kFixtures + "/password.xls", "암호로 보호", UiLanguage::Korean}};
    for (const std::string& part : xlsxfixture::kNestedParts) {
        // Each name takes the current count of cases, so every nested book gets its own file,
        // starting with deep2.
        const fs::path path = m_dir / "Data" / ("deep" + std::to_string(cases.size()) + ".xlsx");
        std::ofstream(path, std::ios::binary) << xlsxfixture::DeeplyNested(part);
        cases.push_back({path.string(), "nested too deeply"});
    }
    // The destructor puts English back even when an ASSERT ends the test part way through the
    // loop.
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    for (const Case& c : cases) {
        SetUiLanguage(c.language);
        NewBoxes();
        AnswerFileDialogs({c.path});
        Command(ID_FILE_IMPORT_EXCEL);
        // Exactly one box per refused book; the ASSERT stops at the first case that shows none or
        // more.
        ASSERT_EQ(m_boxes->Shown().size(), 1u) << c.path;
        EXPECT_NE(m_boxes->Texts()[0].find(c.words), std::string::npos) << m_boxes->Texts()[0];
        EXPECT_EQ(Editor()->Keys(), before) << c.path;
        EXPECT_EQ(KeyLabels(), labelsBefore) << c.path;
    }
}

// The import's file dialog (the toolkit's own) opens on its first entry, which shows both the
// .xlsx books this editor writes and the older .xls ones; the entries for each kind follow.
TEST_F(PadrixExcel, TheImportDialogOpensShowingXlsxAndXlsFiles)
{
    StartPadrix();
    const KeyTable before = Editor()->Keys();
    int dialogs = 0;
    // The helper runs the command, counts the dialogs it opens, and reports the dialog's first
    // filter, its entries, and which of the given names that filter shows.
    const Chooser::FilterSeen seen = Chooser::SeeFilterOfTheDialogThatOpens(
        [&] { Command(ID_FILE_IMPORT_EXCEL); }, {"keys.xlsx", "expdata.xlsx", "keys.xls", "KEYS.XLS", "keys.csv"},
        dialogs);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(seen.filter, "Keypad excel file (*.xlsx;*.xls)");
    // Only keys.csv is hidden; KEYS.XLS is shown, so the match ignores case.
    EXPECT_EQ(seen.shows, (std::vector<bool>{true, true, true, true, false}));
    // The entries come in this order: the combined one first, then .xls, then .xlsx.
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"Keypad excel file (*.xlsx;*.xls)", "Keypad excel file.xls",
                                                      "Keypad excel file.xlsx"}));
    EXPECT_EQ(Editor()->Keys(), before) << "Cancel reads nothing";
}

TEST_F(PadrixExcel, ExportWritesTheKeypadSheet)
{
    StartPadrix();
    Click(IDC_DEFAULT);
    PumpEvents(20);
    const fs::path path = m_dir / "Data" / "out.xlsx";
    AnswerFileDialogs({path.string()});
    Command(ID_FILE_EXPORT_EXCEL);
    ASSERT_TRUE(fs::exists(path));
    const std::string dump = RunPython(kDumpWorkbookScript, path.string());
    EXPECT_NE(dump.find("sheet Keypad"), std::string::npos) << dump;
    // After Default, A1 holds 1 and I6, the last key, holds 54, both written as integers.
    EXPECT_NE(dump.find("A1 int 1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("I6 int 54\n"), std::string::npos) << dump;
    // Only the 6 by 9 keypad is written: nothing in column J or in row 7.
    EXPECT_EQ(dump.find("J1"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("A7"), std::string::npos) << dump;

    // Export after Clear: 0 in all 54 cells; then back in through the import.
    Click(IDC_CLEAR);
    PumpEvents(20);
    NewBoxes();
    // The answer is set before the command because the export asks whether to replace the out.xlsx
    // written above.
    m_boxes->Answer(IDYES);  // the file exists: replace it
    AnswerFileDialogs({path.string()});
    Command(ID_FILE_EXPORT_EXCEL);
    ASSERT_EQ(m_boxes->Shown().size(), 1u) << "asked before replacing";
    std::string error;
    auto book = workbook::OpenWorkbook(path.string(), error);
    ASSERT_TRUE(book) << error;
    workbook::CellGrid cells;
    // The grid reaches one row and one column past the keypad, so that the cells just outside it
    // can be checked empty below.
    ASSERT_TRUE(book->ReadRange(0, 0, 0, 6, 9, cells, error)) << error;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(workbook::CellText(cells.At(r, c)), "0") << r << "," << c;
    EXPECT_EQ(cells.At(6, 0).kind, workbook::CellKind::Empty);
    EXPECT_EQ(cells.At(0, 9).kind, workbook::CellKind::Empty);
}

}  // namespace
