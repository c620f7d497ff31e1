// The grids' exchange with workbooks: what the export writes (read back by openpyxl), what the
// import takes from workbooks of our own, of openpyxl and of xlwt, and its texts and errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <wx/init.h>

#include "PythonScript.h"
#include "XlsxFixture.h"
#include "pelmora/model/ExcelExchange.h"
#include "platform/textconv.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmora;
using Rows = std::vector<std::vector<std::string>>;

wxInitializer g_toolkit;

std::string Cp949(const char* utf8) { return ToCp949(wxString::FromUTF8(utf8)); }

workbook::Cell TextCell(const std::string& utf8)
{
    workbook::Cell cell;
    cell.kind = workbook::CellKind::Text;
    cell.text = std::make_shared<const workbook::CellString>(utf8);
    return cell;
}

workbook::Cell NumberCell(double number)
{
    workbook::Cell cell;
    cell.kind = workbook::CellKind::Number;
    cell.number = number;
    return cell;
}

ImportRequest DefaultRequest(ExchangeGrid grid)
{
    ImportRequest request;
    request.grid = grid;
    for (std::size_t k = 0; k < SlotCount(grid); ++k)
        request.columns.push_back(SlotColumn(grid, DefaultSlotChoice(grid, k)));
    return request;
}

class PelmoraExcel : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/pelmora-excelXXXXXX";
        m_dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

TEST_F(PelmoraExcel, ExportThenImportGivesBackTheGrid)
{
    const struct {
        ExchangeGrid grid;
        Rows rows;
        const char* dump;  // what openpyxl reads of the first rows
    } cases[] = {
        {ExchangeGrid::Plu,
         {{"1", Cp949("사과"), "Fuji", "1250", "3", "10001", "7", "12", "300"},
          {"2", "Pear", "", "0", "0", "0", "0", "0", "0"},
          {"1000", Cp949("가나다라마바사아자차카타파하"), "x", "99999999", "999", "99999", "99", "255", "9999"}},
         "sheet PLU\nA1 str PLU_NO\nB1 str NAME1\nC1 str NAME2\nD1 str UNIT_PRICE\nE1 str VALID_DATE\n"
         "F1 str COMM_CODE\nG1 str PART_CODE\nH1 str TARE\nI1 str MESSAGE_NO\n"
         "A2 str 1\nB2 str 사과\nC2 str Fuji\nD2 str 1250\nE2 str 3\nF2 str 10001\nG2 str 7\nH2 str 12\nI2 str 300\n"},
        {ExchangeGrid::Ingredient,
         {{"1", Cp949("밀가루, 설탕"), "salt", "", ""}, {"200", "a", "b", "c", "d"}},
         "sheet MESSAGE\nA1 str NO\nB1 str MESSAGE1\nC1 str MESSAGE2\nD1 str MESSAGE3\nE1 str MESSAGE4\n"
         "A2 str 1\nB2 str 밀가루, 설탕\nC2 str salt\n"},
    };
    for (const auto& c : cases) {
        const std::string path = PathOf(c.grid == ExchangeGrid::Plu ? "plu.xlsx" : "message.xlsx");
        std::string error;
        ASSERT_TRUE(ExportGrid(path, c.grid, c.rows, error)) << error;
        EXPECT_TRUE(fs::exists(path));
        const std::string dump = RunPython(kDumpWorkbookScript, path);
        EXPECT_EQ(dump.substr(0, std::string(c.dump).size()), c.dump);

        const ImportResult back = ImportWorkbook(path, DefaultRequest(c.grid));
        ASSERT_TRUE(back.opened) << back.error;
        EXPECT_EQ(back.rows, c.rows);
        EXPECT_TRUE(back.messages.empty());
        EXPECT_EQ(back.cutTexts, 0);
    }
    // A name of the user's with another extension is used as it stands, and reads back.
    const Rows rows = {{"3", "x", "", "0", "0", "0", "0", "0", "0"}};
    std::string error;
    ASSERT_TRUE(ExportGrid(PathOf("chosen.xls"), ExchangeGrid::Plu, rows, error)) << error;
    EXPECT_EQ(ImportWorkbook(PathOf("chosen.xls"), DefaultRequest(ExchangeGrid::Plu)).rows, rows);
    // Nothing but the three workbooks is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 3);
}

TEST_F(PelmoraExcel, ExportThatCannotBeWrittenSaysWhy)
{
    std::string error;
    EXPECT_FALSE(ExportGrid(PathOf("missing/plu.xlsx"), ExchangeGrid::Plu, {{"1"}}, error));
    EXPECT_NE(error.find("plu.xlsx"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

TEST(PelmoraExcelSheets, Sheet1WhenThereIsOneElseTheFirst)
{
    const struct {
        std::vector<std::string> names;
        std::size_t index;
    } cases[] = {
        {{"PLU"}, 0}, {{"Notes", "Sheet1"}, 1}, {{"Notes", "SHEET1", "Sheet2"}, 1}, {{"Sheet2", "Sheet10"}, 0}, {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportSheetIndex(c.names), c.index) << c.names.size();
}

// openpyxl's workbook with the data on its second sheet, "Sheet1", after a sheet of notes.
TEST_F(PelmoraExcel, OpenpyxlWorkbookWithTheDataSheetNotFirst)
{
    const std::string path = PathOf("book.xlsx");
    const std::string script =
        "import sys, openpyxl\n"
        "b = openpyxl.Workbook()\n"
        "n = b.active; n.title = \"Notes\"; n[\"A1\"] = \"not data\"; n[\"A2\"] = 777\n"
        "s = b.create_sheet(\"Sheet1\")\n"
        "s.append([\"no\", \"name\", \"price\"])\n"
        "s.append([5, \"배 한 상자\", 1250.7])\n"
        "s.append([])\n"
        "s.append([\"0012\", \"Plum\", \"3,500\"])\n"
        "b.save(sys.argv[1])\n";
    ASSERT_EQ(RunPython(script, path), "");
    ImportRequest request;
    request.grid = ExchangeGrid::Plu;
    // Field1 to the PLU number, Field2 to name 2, Field3 to the price; the rest NONE.
    request.columns = {SlotColumn(ExchangeGrid::Plu, "Field1"), -1, SlotColumn(ExchangeGrid::Plu, "Field2"),
                       SlotColumn(ExchangeGrid::Plu, "Field3"), -1, -1, -1, -1, SlotColumn(ExchangeGrid::Plu, "NONE")};
    const ImportResult result = ImportWorkbook(path, request);
    ASSERT_TRUE(result.opened) << result.error;
    const Rows expected = {{"5", "", Cp949("배 한 상자"), "1250", "0", "0", "0", "0", "0"},
                           {"0", "", "", "0", "0", "0", "0", "0", "0"},
                           {"12", "", "Plum", "3", "0", "0", "0", "0", "0"}};
    EXPECT_EQ(result.rows, expected);
}

// An old .xls made by xlwt, its sheet neither first nor named Sheet1 in the second case.
TEST_F(PelmoraExcel, XlwtWorkbookImportsIngredientsAndPlus)
{
    const std::string path = PathOf("old.xls");
    const std::string script =
        "import sys, xlwt\n"
        "b = xlwt.Workbook(encoding=\"utf-8\")\n"
        "s = b.add_sheet(\"Data\")\n"
        "s.write(0, 0, \"NO\"); s.write(0, 1, \"MESSAGE1\")\n"
        "s.write(1, 0, 7); s.write(1, 1, \"x\" * 50); s.write(1, 2, \"가\" * 25); s.write(1, 3, \"a\" + \"나\" * 25)\n"
        "s.write(2, 0, \"12abc\"); s.write(2, 1, \"짧은 줄\")\n"
        "b.add_sheet(\"Other\").write(0, 0, \"y\")\n"
        "b.save(sys.argv[1])\n";
    ASSERT_EQ(RunPython(script, path), "");
    const ImportResult result = ImportWorkbook(path, DefaultRequest(ExchangeGrid::Ingredient));
    ASSERT_TRUE(result.opened) << result.error;
    std::string hangul19, hangul19a = "a";
    for (int i = 0; i < 19; ++i) {
        hangul19 += Cp949("가");
        hangul19a += Cp949("나");
    }
    const Rows expected = {{"7", std::string(39, 'x'), hangul19, hangul19a, ""},
                           {"12", Cp949("짧은 줄"), "", "", ""}};
    EXPECT_EQ(result.rows, expected);
    EXPECT_EQ(result.rows[0][2].size(), 38u);
    EXPECT_EQ(result.rows[0][3].size(), 39u);
}

TEST_F(PelmoraExcel, ImportTakesTheFirstWorksheetPastAChartSheet)
{
    const std::string path = PathOf("charts.xlsx");
    ASSERT_EQ(RunPython(kChartSheetsAroundScript,
                        path + " '[[\"PLU_NO\", \"NAME1\", \"UNIT_PRICE\"], [5, \"Fig\", 1200], [6, \"Pear\", 300]]'"),
              "");
    const ImportResult result = ImportWorkbook(path, DefaultRequest(ExchangeGrid::Plu));
    ASSERT_TRUE(result.opened) << result.error;
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[0][0], "5");
    EXPECT_EQ(result.rows[0][1], "Fig");
    EXPECT_EQ(result.rows[1][0], "6");
    EXPECT_EQ(result.rows[1][1], "Pear");
}

// The rows of a CSV file as LibreOffice writes it: fields parted by commas, a quoted field's
// quotes doubled.
Rows ReadCsv(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Rows rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"')
            rows.back().back() += text[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            rows.back().emplace_back();
        else if (!quoted && c == '\n')
            rows.emplace_back(1);
        else if (quoted || c != '\r')
            rows.back().back() += c;
    }
    while (!rows.empty() && rows.back().size() == 1 && rows.back()[0].empty())
        rows.pop_back();
    return rows;
}

// Dates and times in the name columns, in the formats people give them, come as LibreOffice
// shows them (what it wrote of them as CSV beside the book it saved); in a number column a date
// keeps the number columns' rule. The built-in formats, which LibreOffice saves as codes of its
// own, are read from a book that names them by number.
TEST_F(PelmoraExcel, DateCellsInTextColumnsReadAsLibreOfficeShowsThem)
{
    const Rows shown = ReadCsv(xlsxfixture::kFixtures + "/dates.csv");
    ASSERT_GT(shown.size(), 10u);
    const auto expectName = [&](const ImportResult& result, std::size_t column, std::size_t slot) {
        ASSERT_EQ(result.rows.size() + 1, shown.size());
        for (std::size_t r = 0; r < result.rows.size(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r + 2) + ", column " + std::to_string(column));
            ASSERT_GT(shown[r + 1].size(), column);
            EXPECT_FALSE(shown[r + 1][column].empty());
            EXPECT_EQ(result.rows[r][slot], Cp949(shown[r + 1][column].c_str()));
        }
    };
    const std::string saved = xlsxfixture::kFixtures + "/dates.xlsx";
    const ImportResult plu = ImportWorkbook(saved, DefaultRequest(ExchangeGrid::Plu));
    ASSERT_TRUE(plu.opened) << plu.error;
    expectName(plu, 1, 1);
    expectName(plu, 2, 2);
    for (const auto& row : plu.rows)
        EXPECT_EQ(row[3], "0") << "a date in the price column";
    // Ingredient lines are texts, the third column among them.
    const ImportResult lines = ImportWorkbook(saved, DefaultRequest(ExchangeGrid::Ingredient));
    ASSERT_TRUE(lines.opened) << lines.error;
    expectName(lines, 1, 1);
    expectName(lines, 2, 2);
    expectName(lines, 3, 3);

    // Rows 4 to 9 of the book, each cell's built-in format, as the book was made.
    const int builtin[][2] = {{14, 22}, {15, 16}, {17, 18}, {19, 20}, {21, 46}, {45, 47}};
    const double serial[][2] = {{46371.5729166667, 46371.5729166667}, {46371.5729166667, 46371.5729166667},
                                {46371.5729166667, 46371.5729166667}, {46371.5729166667, 46371.5729166667},
                                {46371.5729166667, 1.75},             {46371.999994, 46371.999994}};
    std::string xfs = "<xf numFmtId=\"0\"/>", rows = "<row r=\"1\"><c r=\"A1\"><v>0</v></c></row>";
    for (int r = 0; r < 6; ++r) {
        const std::string n = std::to_string(r + 2);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c>";
        for (int k = 0; k < 2; ++k) {
            xfs += "<xf numFmtId=\"" + std::to_string(builtin[r][k]) + "\"/>";
            char value[40];
            std::snprintf(value, sizeof value, "%.17g", serial[r][k]);
            rows += std::string("<c r=\"") + (k == 0 ? "B" : "C") + n + "\" s=\"" + std::to_string(2 * r + k + 1) +
                    "\"><v>" + value + "</v></c>";
        }
        rows += "</row>";
    }
    const std::string path = PathOf("builtin.xlsx");
    std::ofstream(path, std::ios::binary)
        << xlsxfixture::Zip(xlsxfixture::Workbook({{"Sheet1", rows}}, "", "<cellXfs>" + xfs + "</cellXfs>"));
    const ImportResult read = ImportWorkbook(path, DefaultRequest(ExchangeGrid::Plu));
    ASSERT_TRUE(read.opened) << read.error;
    ASSERT_EQ(read.rows.size(), 6u);
    for (std::size_t r = 0; r < 6; ++r)
        for (std::size_t k = 1; k <= 2; ++k)
            EXPECT_EQ(read.rows[r][k], shown[r + 3][k]) << "built-in format " << builtin[r][k - 1];
}

// One long text that every cell of B2:AB2001 names costs its length once: 2,000 rows, each name
// cut to the scale's 28 bytes.
TEST_F(PelmoraExcel, ImportOfOneLongTextInEveryCellSharesIt)
{
    std::string longest, rows = "<row r=\"1\"><c t=\"inlineStr\"><is><t>PLU_NO</t></is></c></row>";
    for (int i = 0; i < 32767; ++i)
        longest += "\xF0\x9D\x92\x9C";  // four bytes, a character code page 949 lacks
    for (int r = 2; r <= 2001; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c>";
        for (int c = 1; c < 28; ++c)
            rows += "<c t=\"s\"><v>0</v></c>";
        rows += "</row>";
    }
    const std::string path = PathOf("long.xlsx");
    std::ofstream(path, std::ios::binary)
        << xlsxfixture::Zip(xlsxfixture::Workbook({{"Sheet1", rows}}, "<si><t>" + longest + "</t></si>"));
    const ImportResult result = ImportWorkbook(path, DefaultRequest(ExchangeGrid::Plu));
    ASSERT_TRUE(result.opened) << result.error;
    ASSERT_EQ(result.rows.size(), 2000u);
    EXPECT_EQ(result.rows.back()[0], "2001");
    EXPECT_EQ(result.rows.back()[1], std::string(28, '?'));
    EXPECT_EQ(result.rows.back()[2], std::string(28, '?'));
    EXPECT_EQ(result.cutTexts, 4000);
}

// A streaming writer's book (XlsxWriter's constant_memory mode, every text an inline string):
// 60,000 PLU rows, each with the same 800-character description in column J. Its sheet
// inflates to more than a hundred megabytes, over thirty times its compressed size, as sound
// books do; the import reads every row.
TEST_F(PelmoraExcel, StreamingWritersLargeBookReadsEveryRow)
{
    const std::string path = PathOf("stream.xlsx");
    const std::string script =
        "import sys, zipfile, xlsxwriter\n"
        "b = xlsxwriter.Workbook(sys.argv[1], {\"constant_memory\": True})\n"
        "s = b.add_worksheet(\"Sheet1\")\n"
        "s.write_row(0, 0, [\"PLU_NO\", \"NAME1\", \"NAME2\", \"UNIT_PRICE\", \"VALID_DATE\", \"COMM_CODE\",\n"
        "                   \"PART_CODE\", \"TARE\", \"MESSAGE_NO\", \"DESCRIPTION\"])\n"
        "d = (\"국산 햇사과 당도 높음, 냉장 보관; 산지 직송 Fuji \" * 40)[:800]\n"
        "for r in range(1, 60001):\n"
        "    s.write_row(r, 0, [r, \"Item %d\" % r, \"\", 100 + r % 900, 3, 10000 + r, 7, 12, r % 500, d])\n"
        "b.close()\n"
        "i = zipfile.ZipFile(sys.argv[1]).getinfo(\"xl/worksheets/sheet1.xml\")\n"
        "print(i.file_size, i.compress_size)\n";
    std::istringstream sizes(RunPython(script, path));
    std::uint64_t inflated = 0, compressed = 0;
    ASSERT_TRUE(sizes >> inflated >> compressed) << sizes.str();
    EXPECT_GT(inflated, 100u << 20);
    EXPECT_GT(inflated, 32 * compressed);
    EXPECT_GT(fs::file_size(path), 2500000u);

    const ImportResult result = ImportWorkbook(path, DefaultRequest(ExchangeGrid::Plu));
    ASSERT_TRUE(result.opened) << result.error;
    ASSERT_EQ(result.rows.size(), 60000u);
    const Rows ends = {{"1", "Item 1", "", "101", "3", "10001", "7", "12", "1"},
                       {"60000", "Item 60000", "", "700", "3", "70000", "7", "12", "0"}};
    EXPECT_EQ(result.rows.front(), ends[0]);
    EXPECT_EQ(result.rows.back(), ends[1]);
}

TEST_F(PelmoraExcel, LibreOfficesFormulasGiveTheValuesTheyHad)
{
    const ImportResult result = ImportWorkbook(xlsxfixture::kFixtures + "/formulas.xls", DefaultRequest(ExchangeGrid::Plu));
    ASSERT_TRUE(result.opened) << result.error;
    // Column A: =1+1, =A2+1, 4, =NA(), 6, =A6+1; column B: ="Apple"&"s" first.
    ASSERT_EQ(result.rows.size(), 6u);
    std::vector<std::string> numbers;
    for (const auto& row : result.rows)
        numbers.push_back(row[0]);
    const std::string none = result.rows[3][0];  // the error cell, read as an empty field
    EXPECT_EQ(numbers, (std::vector<std::string>{"2", "3", "4", none, "6", "7"}));
    EXPECT_NE(none, "800a07fa");
    EXPECT_EQ(result.rows[0][1], "Apples");
    EXPECT_EQ(result.rows[5][1], Cp949("배"));
    EXPECT_EQ(result.messages, std::vector<std::string>{kFieldReadError});
}

TEST_F(PelmoraExcel, RefusedWorkbooksSayWhyAndGiveNoRows)
{
    std::vector<std::pair<std::string, std::string>> cases = {{xlsxfixture::kFixtures + "/password.xls", "password"}};
    for (const std::string& part : xlsxfixture::kNestedParts) {
        const std::string path = PathOf("deep" + std::to_string(cases.size()) + ".xlsx");
        std::ofstream(path, std::ios::binary) << xlsxfixture::DeeplyNested(part);
        cases.push_back({path, "nested too deeply"});
    }
    for (const auto& [path, words] : cases) {
        const ImportResult result = ImportWorkbook(path, DefaultRequest(ExchangeGrid::Plu));
        EXPECT_FALSE(result.opened) << path;
        EXPECT_NE(result.error.find(words), std::string::npos) << result.error;
        EXPECT_TRUE(result.rows.empty());
    }
}

TEST(PelmoraExcelCells, TextsAreCutAtCharacterBoundaries)
{
    std::string hangul15;
    for (int i = 0; i < 15; ++i)
        hangul15 += Cp949("한");
    workbook::CellGrid cells(2, 3);
    cells.Set(0, 0) = TextCell("NO");
    cells.Set(1, 0) = NumberCell(1250.7);
    // Workbook texts are UTF-8; the import gives them in code page 949.
    cells.Set(1, 1) = TextCell(FromCp949("a" + hangul15).utf8_string());  // 31 bytes
    cells.Set(1, 2) = TextCell(FromCp949(hangul15).utf8_string());        // 30 bytes
    ImportRequest request;
    request.grid = ExchangeGrid::Plu;
    request.columns = {0, 1, 2, 0, -1, -1, -1, -1, -1};
    const ImportResult result = ImportCells(cells, request);
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0], "1250");
    EXPECT_EQ(result.rows[0][1], ("a" + hangul15).substr(0, 27));  // 28 would split a character
    EXPECT_EQ(result.rows[0][2], hangul15.substr(0, 28));
    EXPECT_EQ(result.rows[0][3], "1250");
    EXPECT_EQ(result.cutTexts, 2);
}

TEST(PelmoraExcelCells, NumbersInTextSlotsKeepTheirWholeValueAndCutsAreCounted)
{
    struct Case {
        double number;
        const char* shown;
    } cases[] = {{2.5, "2.5"},       {12345678901.0, "12345678901"}, {-7, "-7"},
                 {0.1, "0.1"},       {1e20, "1E+20"},                {3, "3"},
                 {-0.0, "0"},        {1234567.125, "1234567.125"},   {0.30000000000000004, "0.3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        workbook::CellGrid cells(2, 5);
        cells.Set(0, 0) = TextCell("NO");
        for (int col = 0; col < 5; ++col)
            cells.Set(1, col) = NumberCell(c.number);
        ImportRequest plu;
        plu.grid = ExchangeGrid::Plu;
        plu.columns = {0, 1, 2, -1, -1, -1, -1, -1, -1};
        const ImportResult p = ImportCells(cells, plu);
        ASSERT_EQ(p.rows.size(), 1u);
        EXPECT_EQ(p.rows[0][1], c.shown);
        EXPECT_EQ(p.rows[0][2], c.shown);
        EXPECT_EQ(p.cutTexts, 0);
        const ImportResult i = ImportCells(cells, DefaultRequest(ExchangeGrid::Ingredient));
        ASSERT_EQ(i.rows.size(), 1u);
        for (std::size_t k = 1; k < kIngredientSlots; ++k)
            EXPECT_EQ(i.rows[0][k], c.shown) << k;
    }

    // Every text that lost bytes counts once: names past 28 bytes, lines past 39.
    workbook::CellGrid cells(4, 5);
    cells.Set(0, 0) = TextCell("NO");
    const std::string longText(45, 'x');
    for (int r = 1; r <= 3; ++r)
        cells.Set(r, 0) = NumberCell(static_cast<double>(r));
    cells.Set(1, 1) = TextCell(longText);
    cells.Set(1, 2) = TextCell(std::string(28, 'y'));  // fits a name, not cut
    cells.Set(2, 1) = TextCell(std::string(39, 'z'));
    cells.Set(3, 2) = NumberCell(1234567890123.25);
    ImportRequest plu;
    plu.grid = ExchangeGrid::Plu;
    plu.columns = {0, 1, 2, -1, -1, -1, -1, -1, -1};
    const ImportResult p = ImportCells(cells, plu);
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.cutTexts, 2);
    EXPECT_EQ(p.rows[0][1], longText.substr(0, 28));
    EXPECT_EQ(p.rows[0][2], std::string(28, 'y'));
    EXPECT_EQ(p.rows[1][1], std::string(28, 'z'));
    EXPECT_EQ(p.rows[2][2], "1234567890123.25");
    ImportRequest lines = DefaultRequest(ExchangeGrid::Ingredient);
    lines.columns = {0, 1, 2, -1, -1};
    const ImportResult i = ImportCells(cells, lines);
    ASSERT_EQ(i.rows.size(), 3u);
    EXPECT_EQ(i.cutTexts, 1);  // 45 bytes; 28 and 39 fit a line
    EXPECT_EQ(i.rows[0][1], longText.substr(0, 39));
}

TEST(PelmoraExcelCells, AContainerCodeAboveAByteRefusesTheImport)
{
    struct Case {
        workbook::Cell container;
        int refusedRow;  // as the sheet numbers it; 0 when taken
    } cases[] = {
        {NumberCell(255), 0},
        {NumberCell(255.9), 0},
        {NumberCell(256), 3},
        {TextCell("300"), 3},
        {NumberCell(1e12), 3},
        {TextCell("12"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusedRow);
        workbook::CellGrid cells(4, 9);
        cells.Set(0, 0) = TextCell("PLU_NO");
        for (int r = 1; r <= 3; ++r) {
            cells.Set(r, 0) = NumberCell(static_cast<double>(r));
            cells.Set(r, 1) = TextCell(std::string(30, 'n'));
            cells.Set(r, 7) = NumberCell(7);
        }
        cells.Set(2, 7) = c.container;
        const ImportResult result = ImportCells(cells, DefaultRequest(ExchangeGrid::Plu));
        EXPECT_TRUE(result.opened);
        EXPECT_EQ(result.oversizeContainerRow, c.refusedRow);
        if (c.refusedRow != 0) {
            EXPECT_TRUE(result.rows.empty());
            EXPECT_EQ(result.cutTexts, 0);
            continue;
        }
        ASSERT_EQ(result.rows.size(), 3u);
        EXPECT_EQ(result.rows[1][7], workbook::CellText(c.container));
        EXPECT_EQ(result.cutTexts, 3);
    }
}

TEST(PelmoraExcelCells, AReadErrorIsReportedOnce)
{
    workbook::CellGrid cells(5, 6);
    for (int r = 1; r < 5; ++r) {
        cells.Set(r, 0) = NumberCell(static_cast<double>(r));
        cells.Set(r, 1) = TextCell("line");
    }
    // #DIV/0! in two rows.
    cells.Set(2, 1) = {workbook::CellKind::Error, 0x800A07E7, 0, nullptr, nullptr};
    cells.Set(3, 0) = {workbook::CellKind::Error, 0x800A07E7, 0, nullptr, nullptr};

    // A PLU field that cannot be read is left empty, and the import goes on.
    ImportRequest plu;
    plu.grid = ExchangeGrid::Plu;
    plu.columns = {0, 1, -1, -1, -1, -1, -1, -1, -1};
    const ImportResult p = ImportCells(cells, plu);
    ASSERT_EQ(p.rows.size(), 4u);
    EXPECT_EQ(p.rows[1][1], "");
    EXPECT_EQ(p.rows[2][0], "0");
    EXPECT_EQ(p.rows[3][1], "line");
    EXPECT_EQ(p.messages, std::vector<std::string>{kFieldReadError});

    // An ingredient value that cannot be read ends the import; the rows before it stay.
    const ImportResult i = ImportCells(cells, DefaultRequest(ExchangeGrid::Ingredient));
    EXPECT_EQ(i.rows, (Rows{{"1", "line", "", "", ""}}));
    EXPECT_EQ(i.messages, std::vector<std::string>{kRecordReadError});
}

TEST(PelmoraExcelCells, CellsWithCharactersTheScaleCannotStoreAreCounted)
{
    workbook::CellGrid cells(4, 2);
    cells.Set(0, 1) = TextCell("NAME \xE0\xB8\x81");  // the names row is not data
    for (int r = 1; r < 4; ++r)
        cells.Set(r, 0) = NumberCell(static_cast<double>(r));
    cells.Set(1, 1) = TextCell("\xE0\xB8\x81" "a");  // Thai ko kai
    cells.Set(2, 1) = TextCell("사과");
    cells.Set(3, 1) = TextCell("b\xF0\x9F\x8D\x8E");
    ImportRequest request;
    request.grid = ExchangeGrid::Plu;
    request.columns = {0, 1, -1, -1, -1, -1, -1, -1, -1};
    const ImportResult result = ImportCells(cells, request);
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(result.rows[0][1], "?a");
    EXPECT_EQ(result.rows[1][1], Cp949("사과"));
    EXPECT_EQ(result.rows[2][1], "b?");
    EXPECT_EQ(result.messages, std::vector<std::string>{workbook::Cp949ChangeMessage(2)});
}

TEST(PelmoraExcelCells, IgnoreFirstLineSkipsOneRowAfterTheNames)
{
    workbook::CellGrid cells(4, 1);
    for (int r = 0; r < 4; ++r)
        cells.Set(r, 0) = NumberCell(static_cast<double>(r * 10));
    ImportRequest request = DefaultRequest(ExchangeGrid::Ingredient);
    EXPECT_EQ(ImportCells(cells, request).rows.size(), 3u);
    request.ignoreFirstLine = true;
    const ImportResult result = ImportCells(cells, request);
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[0][0], "20");
}

TEST(PelmoraExcelCells, UnreadableWorkbookSaysWhyAndGivesNoRows)
{
    const ImportResult missing = ImportWorkbook("/nonexistent/book.xlsx", DefaultRequest(ExchangeGrid::Plu));
    EXPECT_FALSE(missing.opened);
    EXPECT_FALSE(missing.error.empty());
    EXPECT_TRUE(missing.rows.empty());
}

TEST(PelmoraExcelSlots, ChoicesNameTheirColumns)
{
    const struct {
        ExchangeGrid grid;
        const char* choice;
        int column;
    } cases[] = {
        {ExchangeGrid::Plu, "Field1", 0},        {ExchangeGrid::Plu, "Field7", 6},
        {ExchangeGrid::Plu, "Field12", 11},      {ExchangeGrid::Plu, "NONE", -1},
        {ExchangeGrid::Ingredient, "Field0", 0}, {ExchangeGrid::Ingredient, "Field5", 5},
        {ExchangeGrid::Ingredient, "NONE", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlotColumn(c.grid, c.choice), c.column) << c.choice;

    const std::vector<std::string> plu = SlotChoices(ExchangeGrid::Plu);
    ASSERT_EQ(plu.size(), 13u);
    EXPECT_EQ(plu[0], "Field1");
    EXPECT_EQ(plu[1], "Field10");
    EXPECT_EQ(plu.back(), "NONE");
    EXPECT_EQ(SlotChoices(ExchangeGrid::Ingredient).size(), 7u);
    EXPECT_EQ(DefaultSlotChoice(ExchangeGrid::Plu, 8), "Field9");
    EXPECT_EQ(DefaultSlotChoice(ExchangeGrid::Ingredient, 0), "Field0");
}

TEST(PelmoraExcelSlots, IngredientLineCut)
{
    std::string hangul25;
    for (int i = 0; i < 25; ++i)
        hangul25 += Cp949("가");
    const struct {
        std::string line;
        std::size_t bytes;
    } cases[] = {
        {std::string(50, 'x'), 39}, {hangul25, 38}, {"a" + hangul25, 39}, {"short", 5}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutIngredientLine(c.line), c.line.substr(0, c.bytes)) << c.line.size();
}

}  // namespace
