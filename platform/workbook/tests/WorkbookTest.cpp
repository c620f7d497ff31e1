// The workbook layer against workbooks written here: .xlsx parts of every kind of cell, an .xls
// made by xlwt, damaged files; and what we write, read back by openpyxl.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include <wx/init.h>

#include "PythonScript.h"
#include "WorkbookFolder.h"
#include "XlsxFixture.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/workbook.h"

namespace fs = std::filesystem;
using namespace workbook;
using xlsxfixture::Sheet;

namespace {

wxInitializer g_toolkit;

class WorkbookTest : public WorkbookFolderTest {};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Cp949(const char* utf8) { return ToCp949(wxString::FromUTF8(utf8)); }

std::unique_ptr<Workbook> OpenBytes(const std::string& bytes, std::string& error)
{
    return OpenXlsxBytes(bytes.data(), bytes.size(), error);
}

// One cell of every kind, in row 1 of a sheet, read through the text rules.
TEST_F(WorkbookTest, CellsOfEveryKindReadByTheTextRules)
{
    // Shared strings: 0 plain, 1 rich (two runs and a phonetic hint), 2 Korean, 3 escaped CR,
    // 4 kept blanks.
    const std::string shared =
        "<si><t>Apple</t></si>"
        "<si><r><rPr><b/></rPr><t>Red </t></r><r><t>Pear</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>"
        "<si><t>사과</t></si>"
        "<si><t>A_x000D_B</t></si>"
        "<si><t xml:space=\"preserve\">  lead</t></si>";
    // Style 0 general, 1 built-in date (14), 2 custom date, 3 custom number, 4 built-in time (20).
    const std::string styles =
        "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00&quot;kg&quot;\"/></numFmts>"
        "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
        "<xf numFmtId=\"20\"/></cellXfs>";
    struct Case {
        const char* xml;  // the <c> element in A1
        CellKind kind;
        std::string text;
    };
    const Case cases[] = {
        {"<c r=\"A1\" t=\"s\"><v>0</v></c>", CellKind::Text, "Apple"},
        {"<c r=\"A1\" t=\"s\"><v>1</v></c>", CellKind::Text, "Red Pear"},
        {"<c r=\"A1\" t=\"s\"><v>2</v></c>", CellKind::Text, Cp949("사과")},
        {"<c r=\"A1\" t=\"s\"><v>3</v></c>", CellKind::Text, "A\rB"},
        {"<c r=\"A1\" t=\"s\"><v>4</v></c>", CellKind::Text, "  lead"},
        {"<c r=\"A1\" t=\"inlineStr\"><is><t>0012</t></is></c>", CellKind::Text, "0012"},
        {"<c r=\"A1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>", CellKind::Text, "inline"},
        {"<c r=\"A1\" t=\"str\"><f>A2</f><v>formula</v></c>", CellKind::Text, "formula"},
        // An escaped escape is the literal text; a lone half of a pair is no character.
        {"<c r=\"A1\" t=\"inlineStr\"><is><t>_x005F_x0041_</t></is></c>", CellKind::Text, "_x0041_"},
        {"<c r=\"A1\" t=\"inlineStr\"><is><t>_x0041__xD800_</t></is></c>", CellKind::Text, "A_xD800_"},
        {"<c r=\"A1\" t=\"str\"><v>_x0041_b</v></c>", CellKind::Text, "Ab"},
        {"<c r=\"A1\"><v>1234</v></c>", CellKind::Number, "1234"},
        {"<c r=\"A1\"><v>12.7</v></c>", CellKind::Number, "12"},
        {"<c r=\"A1\"><v>-3.9</v></c>", CellKind::Number, "-3"},
        {"<c r=\"A1\" t=\"n\"><v>1.5E3</v></c>", CellKind::Number, "1500"},
        {"<c r=\"A1\"><v>1E12</v></c>", CellKind::Number, "2147483647"},
        {"<c r=\"A1\" s=\"3\"><v>1234.9</v></c>", CellKind::Number, "1234"},
        {"<c r=\"A1\" t=\"b\"><v>1</v></c>", CellKind::Boolean, "-1"},
        {"<c r=\"A1\" t=\"b\"><v>0</v></c>", CellKind::Boolean, "0"},
        {"<c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>", CellKind::Error, "800a07d7"},
        {"<c r=\"A1\" t=\"e\"><v>#N/A</v></c>", CellKind::Error, "800a07fa"},
        {"<c r=\"A1\" t=\"e\"><f>NA()</f><v>#N/A</v></c>", CellKind::Error, "800a07fa"},
        {"<c r=\"A1\" s=\"1\"><v>45000</v></c>", CellKind::Date, ""},
        {"<c r=\"A1\" s=\"2\"><v>45000</v></c>", CellKind::Date, ""},
        {"<c r=\"A1\" s=\"4\"><v>0.5</v></c>", CellKind::Date, ""},
        {"<c r=\"A1\" t=\"d\"><v>2024-01-02</v></c>", CellKind::Date, ""},
        {"<c r=\"A1\" s=\"1\"/>", CellKind::Empty, ""},
        // Formulas saved without the value they had, as openpyxl writes them.
        {"<c r=\"A1\"><f>B1*2</f><v></v></c>", CellKind::Empty, ""},
        {"<c r=\"A1\" t=\"str\"><f>B1</f><v/></c>", CellKind::Empty, ""},
        {"<c r=\"A1\"><f>B1*2</f></c>", CellKind::Empty, ""},
    };
    for (const Case& c : cases) {
        const std::string bytes = xlsxfixture::Zip(
            xlsxfixture::Workbook({{"S", std::string("<row r=\"1\">") + c.xml + "</row>"}}, shared, styles));
        std::string error;
        auto book = OpenBytes(bytes, error);
        ASSERT_TRUE(book) << error;
        CellGrid cells;
        ASSERT_TRUE(book->ReadRange(0, 0, 0, 0, 0, cells, error)) << c.xml << error;
        ASSERT_EQ(cells.Rows(), 1u);
        EXPECT_EQ(cells.At(0, 0).kind, c.kind) << c.xml;
        EXPECT_EQ(CellText(cells.At(0, 0)), c.text) << c.xml;
    }
}

TEST_F(WorkbookTest, ErrorCellsKeepTheirCodes)
{
    const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook(
        {{"S", "<row r=\"1\"><c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"B1\" t=\"e\"><v>#N/A</v></c></row>"}}));
    std::string error;
    auto book = OpenBytes(bytes, error);
    ASSERT_TRUE(book) << error;
    CellGrid cells;
    ASSERT_TRUE(book->ReadRange(0, 0, 0, 0, 1, cells, error)) << error;
    EXPECT_EQ(cells.At(0, 0).error, 0x800A07D7u);
    EXPECT_EQ(cells.At(0, 1).error, 0x800A07FAu);
}

// Every error value keeps its own text; the code is the one a spreadsheet program reports for
// it, #VALUE!'s for one it does not know.
TEST_F(WorkbookTest, EachErrorValueKeepsItsText)
{
    const std::pair<const char*, unsigned> values[] = {
        {"#NULL!", 2000},    {"#DIV/0!", 2007},   {"#VALUE!", 2015},  {"#REF!", 2023},   {"#NAME?", 2029},
        {"#NUM!", 2036},     {"#N/A", 2042},      {"#GETTING_DATA", 2043}, {"#SPILL!", 2045}, {"#CONNECT!", 2046},
        {"#BLOCKED!", 2047}, {"#UNKNOWN!", 2048}, {"#FIELD!", 2049},  {"#CALC!", 2050},  {"#BUSY!", 2051},
        {"#NEWER!", 2015},
    };
    std::string row = "<row r=\"1\">";
    for (const auto& [text, code] : values)
        row += std::string("<c t=\"e\"><v>") + text + "</v></c>";
    const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook({{"S", row + "</row>"}}));
    std::string error;
    auto book = OpenBytes(bytes, error);
    ASSERT_TRUE(book) << error;
    CellGrid cells;
    ASSERT_TRUE(book->ReadRange(0, 0, 0, 0, static_cast<int>(std::size(values)) - 1, cells, error)) << error;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const Cell& cell = cells.At(0, static_cast<int>(i));
        EXPECT_EQ(cell.kind, CellKind::Error) << values[i].first;
        EXPECT_EQ(cell.Utf8(), values[i].first);
        char code[9];
        std::snprintf(code, sizeof code, "%08x", 0x800A0000u + values[i].second);
        EXPECT_EQ(CellText(cell), code) << values[i].first;
    }
}

// Rows ascend in every sheet a spreadsheet program writes: a sheet is read no further than the
// first row after the range, so that a row that comes back into the range after it is not
// read. A sheet whose rows came out of order before that point is read to its end.
TEST_F(WorkbookTest, ASheetIsReadUpToTheFirstRowAfterTheRange)
{
    // Whatever comes after a row that ends the reading would refuse the sheet if it were read.
    const std::string broken = "<row r=\"9\"><c r=\"A9\"><v>not a number</v></c></row>";
    struct Case {
        std::string what;
        std::string rows;
        std::vector<std::string> columnA;  // rows 1 to 3
    };
    const Case cases[] = {
        {"rows in order", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
                          "<row r=\"4\"/><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>" + broken,
         {"1", "", "3"}},
        {"rows without numbers", "<row><c><v>1</v></c></row><row><c><v>2</v></c></row><row><c><v>3</v></c></row>"
                                 "<row><c><v>4</v></c></row>" + broken,
         {"1", "2", "3"}},
        {"a cell named after the range in an earlier row",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A5\"><v>5</v></c></row><row r=\"6\"/>" + broken,
         {"1", "", ""}},
        {"rows out of order before the range's end",
         "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
         "<row r=\"5\"/><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>",
         {"1", "2", "3"}},
        {"a cell out of order before the range's end",
         "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"A1\"><v>1</v></c></row><row r=\"7\"/>"
         "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>",
         {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook({{"S", c.rows}}));
        std::string error;
        auto book = OpenBytes(bytes, error);
        ASSERT_TRUE(book) << error;
        CellGrid cells;
        ASSERT_TRUE(book->ReadRange(0, 0, 0, 2, 0, cells, error)) << error;
        std::vector<std::string> columnA;
        for (int r = 0; r < 3; ++r)
            columnA.push_back(CellText(cells.At(r, 0)));
        EXPECT_EQ(columnA, c.columnA);
    }
    // The sheet list's headers (row 1) cost row 1 alone, whatever follows it.
    const std::string bytes = xlsxfixture::Zip(
        xlsxfixture::Workbook({{"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>x</v></c></row>"}}));
    std::string error;
    auto book = OpenBytes(bytes, error);
    ASSERT_TRUE(book) << error;
    CellGrid cells;
    ASSERT_TRUE(book->ReadRange(0, 0, 0, 0, 27, cells, error)) << error;
    EXPECT_EQ(CellText(cells.At(0, 0)), "1");
    EXPECT_FALSE(book->ReadRange(0, 0, 0, 1, 27, cells, error));
    EXPECT_NE(error.find("its cell S!A2 cannot be read"), std::string::npos) << error;
    // Markup that breaks inside a cell names that cell, and one that breaks between cells the
    // sheet; a sheet's name that a formula would quote is quoted.
    struct Broken {
        const char* sheet;
        const char* rows;
        const char* words;
    };
    for (const Broken& c :
         {Broken{"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"AB1\"><v>2</v><x></c></row>", "its cell S!AB1 "},
          Broken{"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></x></row>", "its sheet \"S\" "},
          Broken{"Bob's list", "<row r=\"1\"><c r=\"A1\"><v>x</v></c></row>", "its cell 'Bob''s list'!A1 "}}) {
        const std::string rows = c.rows, words = c.words;
        const std::string broken = xlsxfixture::Zip(xlsxfixture::Workbook({{c.sheet, rows}}));
        auto damaged = OpenBytes(broken, error);
        ASSERT_TRUE(damaged) << error;
        EXPECT_FALSE(damaged->ReadRange(0, 0, 0, 0, 0, cells, error));
        EXPECT_NE(error.find("damaged: " + words + "cannot be read"), std::string::npos) << error;
    }
}

// A date cell gets its style's format, built in or the book's own; a book that counts its days
// from 1904 shows the same days; a date written as ISO 8601 is the day it names.
TEST_F(WorkbookTest, DateCellsCarryTheirFormats)
{
    const std::string styles = "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd h:mm\"/></numFmts>"
                               "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs>";
    const std::string row = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"2\"><v>46371.5</v></c>"
                            "<c r=\"C1\" t=\"d\" s=\"2\"><v>2026-12-15T13:45:00</v></c><c r=\"D1\" t=\"d\"><v>2026-12-15</v></c>"
                            "<c r=\"E1\"><v>46371</v></c></row>";
    for (const bool from1904 : {false, true}) {
        SCOPED_TRACE(from1904);
        xlsxfixture::Parts parts = xlsxfixture::Workbook({{"S", row}}, "", styles);
        for (auto& [name, data] : parts)
            if (name == "xl/workbook.xml" && from1904)
                data.insert(data.find("<sheets>"), "<workbookPr date1904=\"1\"/>");
        const std::string bytes = xlsxfixture::Zip(parts);
        std::string error;
        auto book = OpenBytes(bytes, error);
        ASSERT_TRUE(book) << error;
        CellGrid cells;
        ASSERT_TRUE(book->ReadRange(0, 0, 0, 0, 4, cells, error)) << error;
        EXPECT_EQ(DateText(cells.At(0, 0)), from1904 ? "1/1/1904" : "12/30/1899");
        EXPECT_EQ(DateText(cells.At(0, 1)), from1904 ? "2030-12-16 12:00" : "2026-12-15 12:00");
        EXPECT_EQ(DateText(cells.At(0, 2)), "2026-12-15 13:45");
        EXPECT_EQ(DateText(cells.At(0, 3)), "12/15/2026");
        EXPECT_EQ(cells.At(0, 4).kind, CellKind::Number);
        EXPECT_EQ(DateText(cells.At(0, 4)), "");
    }
}

// Dates and times as LibreOffice shows them in an English (United States) locale, each text
// as it showed it: rounding to the shown second, twelve hours, elapsed time, fractions, names,
// literal text, escapes, a second section, brackets; and a day no program can show.
TEST(WorkbookText, DatesShowAsTheirFormatSaysAsLibreOfficeShowsThem)
{
    struct Case {
        double serial;
        const char* code;
        std::string shown;
    };
    const Case cases[] = {
        {46371.5729166667, "m/d/yyyy", "12/15/2026"},
        {46359, "m/d/yyyy", "12/3/2026"},
        {0.25, "m/d/yyyy", "12/30/1899"},
        {61, "m/d/yyyy", "3/1/1900"},
        {60.5, "m/d/yyyy h:mm", "2/28/1900 12:00"},
        {46371.5729166667, "d-mmm-yy", "15-Dec-26"},
        {46371.5729166667, "mmm-yy", "Dec-26"},
        {46371.5729166667, "h:mm AM/PM", "1:45 PM"},
        {46359, "h:mm:ss AM/PM", "12:00:00 AM"},
        {60.5, "h:mm AM/PM", "12:00 PM"},
        {46371.999994, "h:mm:ss", "23:59:59"},
        {46371.999994, "h:mm", "23:59"},
        {46371.999994, "mm:ss.0", "59:59.5"},
        {46371.999994, "m/d/yyyy h:mm:ss.00", "12/15/2026 23:59:59.48"},
        {46371.5729166667, "[h]:mm:ss", "1112917:45:00"},
        {1.75, "[h]:mm:ss", "42:00:00"},
        {46371.5729166667, "[mm]:ss", "66775065:00"},
        {46295, "mmmm d, yyyy", "September 30, 2026"},
        {46295, "dddd", "Wednesday"},
        {46371, "ddd mmm d", "Tue Dec 15"},
        {46371, "mmmmm", "D"},
        {46371.0625, "hh:mm AM/PM", "01:30 AM"},
        {46371.9, "A/P h:mm", "p 9:36"},
        {46371.5, "am/pm h", "PM 12"},
        {46371, "\"Day \"d", "Day 15"},
        {46371.5729166667, "yy-m-d h:mm", "26-12-15 13:45"},
        {46371.5729166667, "d/m/yyyy\\ h:mm", "15/12/2026 13:45"},
        {46371, "[$-409]m/d/yyyy", "12/15/2026"},
        {46371, "yyyy\"년\" m\"월\" d\\일", "2026년 12월 15일"},
        {46359, "dd/mm/yy;@", "03/12/26"},
        {46371.5729166667, "yyyy\\-mm\\-dd", "2026-12-15"},
        {2958466, "yyyy-mm-dd", "2958466"},
        // A date shows the day its number falls in; a time rounded up to midnight takes the next.
        {0.9999999, "yyyy-mm-dd", "1899-12-30"},
        {0.9999999, "yyyy-mm-dd hh:mm:ss", "1899-12-31 00:00:00"},
        // A negative number shows by the section for negatives without its sign, zero by the
        // third; a section for texts is none of those.
        {-0.76, "[h]:mm;[h]:mm;\"none\"", "18:14"},
        {0, "[h]:mm;[h]:mm;\"none\"", "none"},
        {-0.76, "[h]:mm;\\(\\-[h]:mm\\)", "(-18:14)"},
        {-1.5035763888888888, "yyyy-mm-dd;\"neg \"yyyy-mm-dd", "neg 1899-12-31"},
        {-0.76, "[h]:mm:ss;;\"zero\"", ""},
        {0, "[h]:mm:ss;;\"zero\"", "zero"},
        {-0.76, "h:mm;@", "5:45"},
    };
    for (const Case& c : cases) {
        Cell cell;
        cell.kind = CellKind::Date;
        cell.number = c.serial;
        cell.format = std::make_shared<const std::string>(c.code);
        EXPECT_EQ(DateText(cell), Cp949(c.shown.c_str())) << c.code << " of " << c.serial;
    }
    Cell number;
    number.kind = CellKind::Number;
    number.number = 46371;
    EXPECT_EQ(DateText(number), "");
}

// Books of both date systems and both kinds, made by openpyxl and xlwt, with the numbers of
// argv[3] (days, one a row) in the formats of argv[4] (JSON, one a column), as
// <argv[1]>/<argv[2]><0 or 1>.xlsx and .xls; the first format must be the built-in elapsed one
// (46). Prints what openpyxl reads in column A of each .xlsx: the duration in seconds.
const char* kDateSystemBooksScript =
    "import sys, json, warnings, zipfile, openpyxl, xlwt, xlrd\n"
    "from openpyxl.utils.datetime import CALENDAR_MAC_1904\n"
    "warnings.simplefilter(\"ignore\")  # on the dates openpyxl cannot show\n"
    "days = [float(d) for d in sys.argv[3].split(\",\")]; codes = json.loads(sys.argv[4])\n"
    "for from1904 in (0, 1):\n"
    "    x = openpyxl.Workbook(); s = x.active; s.title = \"T\"\n"
    "    if from1904: x.epoch = CALENDAR_MAC_1904\n"
    "    w = xlwt.Workbook(); t = w.add_sheet(\"T\"); w.set_dates_1904(from1904)\n"
    "    for r, d in enumerate(days):\n"
    "        for c, code in enumerate(codes):\n"
    "            s.cell(r + 1, c + 1, d).number_format = code\n"
    "            t.write(r, c, d, xlwt.easyxf(num_format_str=code))\n"
    "    xlsx = \"%s/%s%d.xlsx\" % (sys.argv[1], sys.argv[2], from1904); x.save(xlsx)\n"
    "    xls = \"%s/%s%d.xls\" % (sys.argv[1], sys.argv[2], from1904); w.save(xls)\n"
    "    assert \"numFmtId=\\\"46\\\"\" in zipfile.ZipFile(xlsx).read(\"xl/styles.xml\").decode()\n"
    "    b = xlrd.open_workbook(xls, formatting_info=True); assert b.datemode == from1904\n"
    "    assert b.xf_list[b.sheet_by_index(0).cell_xf_index(0, 0)].format_key == 46\n"
    "    r = openpyxl.load_workbook(xlsx); assert (r.epoch == CALENDAR_MAC_1904) == bool(from1904)\n"
    "    print(\" \".join(str(round(c.value.total_seconds())) for c in r.active[\"A\"]))\n";

// Makes the books by that script, the days of each case in a row; what openpyxl read.
template <typename Cases>
std::string MakeDateSystemBooks(const fs::path& dir, const std::string& name, const Cases& cases, const char* codes)
{
    std::string days;
    for (const auto& c : cases)
        days += std::string(days.empty() ? "" : ",") + c.days;
    return RunPython(kDateSystemBooksScript, dir.string() + " " + name + " " + days + " '" + codes + "'");
}

// Expects every cell of the four books so made to be a date shown as shown(case, from1904) has
// it, column by column.
template <typename Cases>
void ExpectDateSystemBooksShow(const fs::path& dir, const std::string& name, const Cases& cases,
                               const std::function<std::vector<std::string>(std::size_t, bool)>& shown)
{
    const int rows = static_cast<int>(std::size(cases));
    for (const char* kind : {"xlsx", "xls"}) {
        for (const bool from1904 : {false, true}) {
            const std::string path = (dir / (name + (from1904 ? "1." : "0.") + kind)).string();
            SCOPED_TRACE(path);
            std::string error;
            auto book = OpenWorkbook(path, error);
            ASSERT_TRUE(book) << error;
            const int columns = static_cast<int>(shown(0, from1904).size());
            CellGrid cells;
            ASSERT_TRUE(book->ReadRange(0, 0, 0, rows - 1, columns - 1, cells, error)) << error;
            for (int r = 0; r < rows; ++r) {
                const std::vector<std::string> row = shown(static_cast<std::size_t>(r), from1904);
                for (int c = 0; c < columns; ++c) {
                    EXPECT_EQ(cells.At(r, c).kind, CellKind::Date);
                    EXPECT_EQ(DateText(cells.At(r, c)), row[static_cast<std::size_t>(c)])
                        << cases[static_cast<std::size_t>(r)].days << " in column " << c;
                }
            }
        }
    }
}

// Durations in books of both date systems: an elapsed time counts from the book's own first
// day, where 0 is no time at all. Column A has the built-in elapsed format, B to D the book's own.
TEST_F(WorkbookTest, ElapsedTimesCountFromTheBooksOwnFirstDay)
{
    struct Case {
        const char* days;  // as the script writes it
        std::vector<std::string> shown;  // by [h]:mm:ss (46), [hh]:mm:ss, [mm]:ss, [ss]
    };
    const Case cases[] = {
        {"0", {"0:00:00", "00:00:00", "00:00", "00"}},
        {"0.0625", {"1:30:00", "01:30:00", "90:00", "5400"}},
        {"0.5732638888888889", {"13:45:30", "13:45:30", "825:30", "49530"}},
        {"1.75", {"42:00:00", "42:00:00", "2520:00", "151200"}},
    };
    const std::string read =
        MakeDateSystemBooks(m_dir, "durations", cases, "[\"[h]:mm:ss\", \"[hh]:mm:ss\", \"[mm]:ss\", \"[ss]\"]");
    // openpyxl reads the same durations from the books of both date systems.
    ASSERT_EQ(read, "0 5400 49530 151200\n0 5400 49530 151200\n");
    ExpectDateSystemBooksShow(m_dir, "durations", cases, [&](std::size_t r, bool) { return cases[r].shown; });
    // A date and a time of day in a book that counts from 1904 show as they did: only the
    // elapsed count starts at the book's first day.
    Cell day;
    day.kind = CellKind::Date;
    day.from1904 = true;
    day.number = 0.0625;
    day.format = std::make_shared<const std::string>("yyyy-mm-dd h:mm [mm]");
    EXPECT_EQ(DateText(day), "1904-01-01 1:30 90");
}

// Negative durations keep their minutes and seconds; a time of day and a date count back from
// the day the number falls in, before 1582-10-15 by the Julian calendar; each as LibreOffice
// showed these very books. Where it shows no date (before 0001-01-01, past 9999-12-31) or no
// elapsed time (past 2^32 seconds), the cell shows its own number.
TEST_F(WorkbookTest, DurationsAndDatesShowAsLibreOfficeShowsThemInBothDateSystems)
{
    struct Case {
        const char* days;  // as the script writes it
        std::vector<std::string> durations;  // [h]:mm:ss (46), [mm]:ss, [ss], with a negative section
        std::vector<std::string> dates1900, dates1904;  // h:mm:ss, yyyy-mm-dd hh:mm, dddd
    };
    const Case cases[] = {
        {"0.0625", {"1:30:00", "90:00", "5400", "1:30:00"},
         {"1:30:00", "1899-12-30 01:30", "Saturday"}, {"1:30:00", "1904-01-01 01:30", "Friday"}},
        {"-1.5035763888888888", {"-36:05:09", "-2165:09", "-129909", "minus 36:05:09"},
         {"11:54:51", "1899-12-28 11:54", "Thursday"}, {"11:54:51", "1903-12-30 11:54", "Wednesday"}},
        {"-0.76", {"-18:14:24", "-1094:24", "-65664", "minus 18:14:24"},
         {"5:45:36", "1899-12-29 05:45", "Friday"}, {"5:45:36", "1903-12-31 05:45", "Thursday"}},
        {"49710.26", {"1193046:14:24", "71582774:24", "4294966464", "1193046:14:24"},
         {"6:14:24", "2036-02-05 06:14", "Tuesday"}, {"6:14:24", "2040-02-06 06:14", "Monday"}},
        {"-49710.26", {"-1193046:14:24", "-71582774:24", "-4294966464", "minus 1193046:14:24"},
         {"17:45:36", "1763-11-22 17:45", "Tuesday"}, {"17:45:36", "1767-11-23 17:45", "Monday"}},
        {"49710.27", {"49710.27", "49710.27", "49710.27", "49710.27"},
         {"6:28:48", "2036-02-05 06:28", "Tuesday"}, {"6:28:48", "2040-02-06 06:28", "Monday"}},
        {"-115858", {"-115858", "-115858", "-115858", "-115858"},
         {"0:00:00", "1582-10-15 00:00", "Friday"}, {"0:00:00", "1586-10-16 00:00", "Thursday"}},
        {"-115859", {"-115859", "-115859", "-115859", "-115859"},
         {"0:00:00", "1582-10-04 00:00", "Thursday"}, {"0:00:00", "1586-10-15 00:00", "Wednesday"}},
        {"-693594", {"-693594", "-693594", "-693594", "-693594"},
         {"0:00:00", "0001-01-02 00:00", "Sunday"}, {"0:00:00", "0005-01-03 00:00", "Saturday"}},
        {"-695055.5", {"-695055.5", "-695055.5", "-695055.5", "-695055.5"},
         {"-695055.5", "-695055.5", "-695055.5"}, {"12:00:00", "0001-01-02 12:00", "Sunday"}},
        {"2957003.5", {"2957003.5", "2957003.5", "2957003.5", "2957003.5"},
         {"12:00:00", "9995-12-30 12:00", "Saturday"}, {"12:00:00", "9999-12-31 12:00", "Friday"}},
        {"2957004.5", {"2957004.5", "2957004.5", "2957004.5", "2957004.5"},
         {"12:00:00", "9995-12-31 12:00", "Sunday"}, {"2957004.5", "2957004.5", "2957004.5"}},
    };
    // Columns A to D show the number as a duration, E to G as a time of day and a date.
    const std::string read =
        MakeDateSystemBooks(m_dir, "shown", cases,
                            "[\"[h]:mm:ss\", \"[mm]:ss\", \"[ss]\", \"[h]:mm:ss;\\\"minus \\\"[h]:mm:ss\", \"h:mm:ss\", "
                            "\"yyyy-mm-dd hh:mm\", \"dddd\"]");
    // openpyxl reads the same durations from the books of both date systems.
    const std::size_t half = read.find('\n');
    ASSERT_NE(half, std::string::npos) << read;
    EXPECT_EQ(read.substr(half + 1), read.substr(0, half + 1));
    EXPECT_EQ(read.substr(0, 19), "5400 -129909 -65664") << "-36:05:09 and -18:14:24 as openpyxl reads them";
    ExpectDateSystemBooksShow(m_dir, "shown", cases, [&](std::size_t r, bool from1904) {
        std::vector<std::string> shown = cases[r].durations;
        for (const std::string& date : from1904 ? cases[r].dates1904 : cases[r].dates1900)
            shown.push_back(date);
        return shown;
    });
}

TEST_F(WorkbookTest, ASharedStringIndexIsAPlainCountOrTheSheetIsDamaged)
{
    // Blanks around the count are allowed, as around a number.
    for (const auto& [index, text] : {std::pair{" 0", "a"}, std::pair{"1 ", "b"}, std::pair{"\n\t1\r\n", "b"}}) {
        const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook(
            {{"S", std::string("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>") + index + "</v></c></row>"}},
            "<si><t>a</t></si><si><t>b</t></si>"));
        std::string error;
        auto book = OpenBytes(bytes, error);
        ASSERT_TRUE(book) << error;
        CellGrid cells;
        ASSERT_TRUE(book->ReadRange(0, 0, 0, 0, 0, cells, error)) << error;
        EXPECT_EQ(CellText(cells.At(0, 0)), text) << index;
    }
    for (const char* index : {"nan", "NaN", "-0", "+0", "1e0", "0.0", "0 1", "inf", "2", "18446744073709551616"}) {
        const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook(
            {{"S", std::string("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>") + index + "</v></c></row>"}},
            "<si><t>a</t></si><si><t>b</t></si>"));
        std::string error;
        auto book = OpenBytes(bytes, error);
        ASSERT_TRUE(book) << error;
        CellGrid cells;
        EXPECT_FALSE(book->ReadRange(0, 0, 0, 0, 0, cells, error)) << index;
        EXPECT_NE(error.find("damaged: its cell S!A1 cannot be read"), std::string::npos) << index << ": " << error;
    }
}

TEST_F(WorkbookTest, ListsEverySheetInOrderHiddenOnesToo)
{
    const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook({{"PLU", ""},
                                                                       {"Secret", "", "hidden"},
                                                                       {"가격", ""},
                                                                       {"Deep", "", "veryHidden"}}));
    const std::string path = Write("any-name.dat", bytes);
    std::string error;
    auto book = OpenWorkbook(path, error);
    ASSERT_TRUE(book) << error;
    EXPECT_EQ(book->SheetNames(), (std::vector<std::string>{"PLU", "Secret", "가격", "Deep"}));
}

TEST_F(WorkbookTest, ReadsOnlyTheRangeAskedFor)
{
    // Rows and cells without their numbers follow the ones before; a cell outside the range
    // that names a shared string the workbook lacks is never looked at.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\"><v>3</v></c><c r=\"AC1\" t=\"s\"><v>99</v></c></row>"
        "<row><c><v>10</v></c><c><v>11</v></c></row>"
        "<row r=\"5\"><c r=\"B5\"><v>52</v></c></row>"
        "<row r=\"2002\"><c r=\"A2002\" t=\"s\"><v>99</v></c></row>";
    const std::string bytes =
        xlsxfixture::Zip(xlsxfixture::Workbook({{"S", rows}}, "<si><t>head</t></si>"));
    std::string error;
    auto book = OpenBytes(bytes, error);
    ASSERT_TRUE(book) << error;
    CellGrid cells;
    ASSERT_TRUE(book->ReadRange(0, 0, 0, 2000, 27, cells, error)) << error;
    ASSERT_EQ(cells.Rows(), 2001u);
    ASSERT_EQ(cells.Columns(), 28u);
    EXPECT_EQ(CellText(cells.At(0, 0)), "head");
    EXPECT_EQ(CellText(cells.At(0, 1)), "");
    EXPECT_EQ(CellText(cells.At(0, 2)), "3");
    EXPECT_EQ(CellText(cells.At(1, 0)), "10");
    EXPECT_EQ(CellText(cells.At(1, 1)), "11");
    EXPECT_EQ(CellText(cells.At(4, 1)), "52");
    // A window inside the sheet.
    ASSERT_TRUE(book->ReadRange(0, 1, 1, 4, 2, cells, error)) << error;
    ASSERT_EQ(cells.Rows(), 4u);
    EXPECT_EQ(CellText(cells.At(0, 0)), "11");
    EXPECT_EQ(CellText(cells.At(3, 0)), "52");
    // The same bad cell inside the range is one clear message, and the grid stays.
    EXPECT_FALSE(book->ReadRange(0, 0, 0, 0, 28, cells, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_EQ(cells.Rows(), 4u);
}

TEST_F(WorkbookTest, TellsTheKindByContentNotByName)
{
    const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook({{"One", "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"}}));
    std::string error;
    auto book = OpenWorkbook(Write("book.xls", bytes), error);
    ASSERT_TRUE(book) << error;
    EXPECT_EQ(book->SheetNames(), std::vector<std::string>{"One"});
    EXPECT_FALSE(OpenWorkbook(Write("text.xlsx", "just text, no workbook"), error));
    EXPECT_NE(error.find("no workbook"), std::string::npos) << error;
}

TEST_F(WorkbookTest, APathIsOpenedByItsBytes)
{
    // A name in code page 949, which is no UTF-8.
    const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook({{"One", "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"}}));
    std::string error;
    auto book = OpenWorkbook(Write("\xbb\xe7\xb0\xfa.xlsx", bytes), error);
    ASSERT_TRUE(book) << error;
    CellGrid cells;
    ASSERT_TRUE(book->ReadRange(0, 0, 0, 0, 0, cells, error)) << error;
    EXPECT_EQ(CellText(cells.At(0, 0)), "7");
}

TEST_F(WorkbookTest, RecognisesAWorkbookByItsFirstBytes)
{
    const std::string xlsx = xlsxfixture::Zip(xlsxfixture::Workbook({{"One", ""}}));
    struct Case {
        const char* name;
        std::string bytes;
        bool workbook;
    };
    const Case cases[] = {
        {"prices.dat", xlsx, true},
        {"old.bin", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'), true},
        {"text.xlsx", "just text, no workbook", false},
        {"short.xls", "PK", false},
        {"empty.xlsx", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWorkbookFile(Write(c.name, c.bytes)), c.workbook) << c.name;
    EXPECT_FALSE(IsWorkbookFile((m_dir / "missing.xlsx").string()));
    EXPECT_FALSE(IsWorkbookFile(m_dir.string())) << "a folder";
}

TEST_F(WorkbookTest, BadInputGivesOneClearMessage)
{
    const std::string good = xlsxfixture::Zip(xlsxfixture::Workbook({{"S", "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"}}));
    // A workbook part of zeros that inflates to 40 MiB.
    xlsxfixture::Parts bomb = xlsxfixture::Workbook({{"S", ""}});
    for (auto& p : bomb)
        if (p.first == "xl/workbook.xml")
            p.second = std::string(40u << 20, '\0');
    // Damage inside the compressed data of the entries (the CRC no longer matches).
    std::string flipped = good;
    for (std::size_t i = 60; i < flipped.size() / 2; i += 7)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    xlsxfixture::Parts noBook = xlsxfixture::Workbook({{"S", ""}});
    noBook.erase(std::remove_if(noBook.begin(), noBook.end(), [](const auto& p) { return p.first == "xl/workbook.xml"; }),
                 noBook.end());
    xlsxfixture::Parts brokenXml = xlsxfixture::Workbook({{"S", ""}});
    for (auto& p : brokenXml)
        if (p.first == "xl/workbook.xml")
            p.second = "<workbook><sheets><sheet name=";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"zip magic alone", "PK\x03\x04"},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"damaged data", flipped},
        {"zeros inflated", xlsxfixture::Zip(bomb)},
        {"no workbook part", xlsxfixture::Zip(noBook)},
        {"workbook part not XML", xlsxfixture::Zip(brokenXml)},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(OpenWorkbook(Write("bad.xlsx", c.bytes), error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_NE(error.find("bad.xlsx"), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(WorkbookTest, ASheetThatIsNoWorksheetIsRefusedWhenRead)
{
    Sheet chart{"Chart", "", "", "chartsheet"};
    const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook({{"Data", ""}, chart}));
    std::string error;
    auto book = OpenBytes(bytes, error);
    ASSERT_TRUE(book) << error;
    CellGrid cells(3, 1);
    EXPECT_FALSE(book->ReadRange(1, 0, 0, 0, 0, cells, error));
    EXPECT_NE(error.find("not a worksheet"), std::string::npos) << error;
    EXPECT_EQ(cells.Rows(), 3u);
    EXPECT_FALSE(book->ReadRange(2, 0, 0, 0, 0, cells, error));
    EXPECT_TRUE(book->ReadRange(0, 0, 0, 0, 0, cells, error)) << error;
}

// xlwt writes no chart, dialog or macro sheet: four worksheets are made and three of them are
// turned into those kinds in place, by the kind byte of their sheet entry and of their first
// record, and by the dialog flag of their sheet options.
const char* kOtherSheetKindsXlsScript =
    "import sys, struct, xlwt\n"
    "b = xlwt.Workbook()\n"
    "for name in (\"Chart\", \"Dialog\", \"PLU\", \"Macro\"): b.add_sheet(name).write(0, 0, name)\n"
    "b.get_sheet(2).write(1, 0, 42)\n"
    "b.save(sys.argv[1])\n"
    "data = bytearray(open(sys.argv[1], \"rb\").read())\n"
    "bofs = [i for i in range(len(data) - 8) if data[i:i + 8] == b\"\\x09\\x08\\x10\\x00\\x00\\x06\\x10\\x00\"]\n"
    "assert len(bofs) == 4, bofs\n"
    "def sheet_entry(name):\n"
    "    tail = bytes([len(name), 0]) + name.encode()\n"
    "    at = data.find(tail)\n"
    "    assert at > 8 and data[at - 10:at - 8] == b\"\\x85\\x00\", name\n"
    "    return at - 6\n"
    "for name, kind, bof in ((\"Chart\", 2, 0), (\"Macro\", 1, 3)):\n"
    "    data[sheet_entry(name) + 5] = kind\n"
    "    data[bofs[bof] + 6:bofs[bof] + 8] = struct.pack(\"<H\", 0x20 if kind == 2 else 0x40)\n"
    "wsbool = data.find(b\"\\x81\\x00\\x02\\x00\", bofs[1], bofs[2])\n"
    "assert wsbool > 0\n"
    "data[wsbool + 4] |= 0x10\n"
    "open(sys.argv[1], \"wb\").write(data)\n";

TEST_F(WorkbookTest, ChartDialogAndMacroSheetsArePassedOverAlike)
{
    const std::string xlsx = Write(
        "kinds.xlsx", xlsxfixture::Zip(xlsxfixture::Workbook({
                          {"Chart", "", "", "chartsheet", "chartsheet"},
                          {"Dialog", "", "", "dialogsheet", "dialogsheet"},
                          {"PLU", "<row r=\"2\"><c r=\"A2\"><v>42</v></c></row>"},
                          {"Macro", "", "", "macrosheet", "xlMacrosheet"},
                      })));
    const std::string xls = (m_dir / "kinds.xls").string();
    ASSERT_EQ(RunPython(kOtherSheetKindsXlsScript, xls), "");
    const std::string charts = (m_dir / "charts.xlsx").string();
    ASSERT_EQ(RunPython(kChartSheetsAroundScript, charts + " '[[\"A\", \"B\", \"C\"], [42, \"x\", 3]]'"), "");
    for (const std::string& path : {xlsx, xls, charts}) {
        SCOPED_TRACE(path);
        std::string error;
        auto book = OpenWorkbook(path, error);
        ASSERT_TRUE(book) << error;
        EXPECT_EQ(book->SheetNames(), std::vector<std::string>{"PLU"});
        CellGrid cells;
        ASSERT_TRUE(book->ReadRange(0, 0, 0, 1, 0, cells, error)) << error;
        EXPECT_EQ(CellText(cells.At(1, 0)), "42");
    }
    // A workbook of charts alone has no sheet to read.
    std::string error;
    EXPECT_FALSE(OpenBytes(xlsxfixture::Zip(xlsxfixture::Workbook({{"Chart", "", "", "chartsheet", "chartsheet"}})),
                           error));
    EXPECT_NE(error.find("no sheets"), std::string::npos) << error;
}

TEST_F(WorkbookTest, ReadsAnOldXlsMadeByXlwt)
{
    const std::string path = (m_dir / "old.xls").string();
    const std::string script =
        "import sys, datetime, xlwt\n"
        "b = xlwt.Workbook(encoding=\"utf-8\")\n"
        "s = b.add_sheet(\"PLU\")\n"
        "s.write(0, 0, \"품번\"); s.write(0, 1, \"0012\")\n"
        "s.write(1, 0, 12.7); s.write(1, 1, 1234); s.write(1, 2, True); s.write(1, 3, \"0012\")\n"
        "s.write(2, 0, datetime.date(2024, 1, 2), xlwt.easyxf(num_format_str=\"yyyy-mm-dd\"))\n"
        "s.write(2, 3, xlwt.Formula(\"1/0\"))\n"
        "b.add_sheet(\"Second\").write(0, 0, \"x\")\n"
        "h = b.add_sheet(\"Hidden\"); h.visibility = 1\n"
        "b.save(sys.argv[1])\n";
    ASSERT_EQ(RunPython(script, path), "");
    std::string error;
    auto book = OpenWorkbook(path, error);
    ASSERT_TRUE(book) << error;
    EXPECT_EQ(book->SheetNames(), (std::vector<std::string>{"PLU", "Second", "Hidden"}));
    CellGrid cells;
    ASSERT_TRUE(book->ReadRange(0, 0, 0, 2, 3, cells, error)) << error;
    EXPECT_EQ(CellText(cells.At(0, 0)), Cp949("품번"));
    EXPECT_EQ(CellText(cells.At(0, 1)), "0012");
    EXPECT_EQ(CellText(cells.At(1, 0)), "12");
    EXPECT_EQ(CellText(cells.At(1, 1)), "1234");
    // Both cells name one shared string, and hold one text.
    EXPECT_EQ(cells.At(1, 3).text, cells.At(0, 1).text);
    EXPECT_EQ(cells.At(2, 0).kind, CellKind::Date);
    EXPECT_EQ(CellText(cells.At(2, 0)), "");
    EXPECT_EQ(CellText(cells.At(2, 1)), "");
    ASSERT_TRUE(book->ReadRange(1, 0, 0, 0, 0, cells, error)) << error;
    EXPECT_EQ(CellText(cells.At(0, 0)), "x");

    // A file with the old signature, cut short.
    std::string damaged = ReadAll(path);
    damaged.resize(600);
    EXPECT_FALSE(OpenWorkbook(Write("damaged.xls", damaged), error));
    EXPECT_NE(error.find("damaged.xls"), std::string::npos) << error;
}

// An .xls by xlwt whose sheet (named argv[2]) holds A1 "head", C2 a number no RK value holds
// and B3 a shared string; argv[3] damages B3 (its string index past the strings), C2 (a formula
// record too short to be one) or both.
const char* kDamagedXlsCellScript =
    "import sys, struct, xlwt\n"
    "b = xlwt.Workbook(encoding=\"utf-8\"); s = b.add_sheet(sys.argv[2])\n"
    "s.write(0, 0, \"head\"); s.write(1, 2, 0.123456789); s.write(2, 1, \"x\")\n"
    "b.save(sys.argv[1])\n"
    "data = bytearray(open(sys.argv[1], \"rb\").read())\n"
    "def record(head, row, col):\n"
    "    at = data.find(head + struct.pack(\"<HH\", row, col)); assert at > 0; return at\n"
    "if sys.argv[3] in (\"index\", \"both\"):\n"
    "    at = record(b\"\\xfd\\x00\\x0a\\x00\", 2, 1); data[at + 10:at + 14] = struct.pack(\"<I\", 0xFFFF)\n"
    "if sys.argv[3] in (\"short\", \"both\"):\n"
    "    at = record(b\"\\x03\\x02\\x0e\\x00\", 1, 2); data[at:at + 2] = b\"\\x06\\x00\"\n"
    "open(sys.argv[1], \"wb\").write(data)\n";

// An .xls by xlwt whose sheet "PLU" holds A1 "head", B1 7 and one damaged cell at row argv[2],
// column argv[3] (zero-based): argv[4] "index" is a text whose string index lies past the
// strings, "short" a formula record too short to be one.
const char* kDamagedXlsCellAtScript =
    "import sys, struct, xlwt\n"
    "row, col, kind = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]\n"
    "b = xlwt.Workbook(encoding=\"utf-8\"); s = b.add_sheet(\"PLU\")\n"
    "s.write(0, 0, \"head\"); s.write(0, 1, 7)\n"
    "s.write(row, col, \"bad\" if kind == \"index\" else 0.123456789)\n"
    "b.save(sys.argv[1])\n"
    "data = bytearray(open(sys.argv[1], \"rb\").read())\n"
    "head = b\"\\xfd\\x00\\x0a\\x00\" if kind == \"index\" else b\"\\x03\\x02\\x0e\\x00\"\n"
    "at = data.find(head + struct.pack(\"<HH\", row, col)); assert at > 0\n"
    "if kind == \"index\": data[at + 10:at + 14] = struct.pack(\"<I\", 0xFFFF)\n"
    "else: data[at:at + 2] = b\"\\x06\\x00\"\n"
    "open(sys.argv[1], \"wb\").write(data)\n";

// Only the cells of the range asked for are read: a damaged cell elsewhere on the sheet (below
// the header row a column dialog reads, beside or below the keypad) refuses nothing, while one
// inside the range refuses the sheet and is named.
TEST_F(WorkbookTest, AnXlsSheetIsRefusedOnlyForADamagedCellItReads)
{
    struct Case {
        int row, column;  // of the damaged cell
        const char* damage;
        int firstRow, firstColumn, lastRow, lastColumn;  // the range read
        std::string refusal;  // the cell named, or "" when the range reads
    };
    const Case cases[] = {
        {2999, 0, "index", 0, 0, 0, 27, ""},
        {2999, 0, "short", 0, 0, 0, 27, ""},
        {0, 9, "index", 0, 0, 5, 8, ""},
        {6, 0, "short", 0, 0, 5, 8, ""},
        {0, 2, "index", 1, 0, 5, 8, ""},
        {5, 8, "index", 0, 0, 5, 8, "PLU!I6"},
        {2999, 0, "short", 0, 0, 2999, 0, "PLU!A3000"},
        {0, 2, "short", 0, 2, 0, 2, "PLU!C1"},
    };
    for (const Case& c : cases) {
        const std::string path = (m_dir / "damaged-at.xls").string();
        const std::string where = std::to_string(c.row) + " " + std::to_string(c.column) + " " + c.damage;
        SCOPED_TRACE(where + " read from row " + std::to_string(c.firstRow) + " to " + std::to_string(c.lastRow) +
                     ", column " + std::to_string(c.firstColumn) + " to " + std::to_string(c.lastColumn));
        ASSERT_EQ(RunPython(kDamagedXlsCellAtScript, path + " " + where), "");
        std::string error;
        auto book = OpenWorkbook(path, error);
        ASSERT_TRUE(book) << error;
        CellGrid cells;
        const bool read = book->ReadRange(0, c.firstRow, c.firstColumn, c.lastRow, c.lastColumn, cells, error);
        if (!c.refusal.empty()) {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, "The workbook is damaged: its cell " + c.refusal + " cannot be read.");
            continue;
        }
        ASSERT_TRUE(read) << error;
        if (c.firstRow == 0) {
            EXPECT_EQ(CellText(cells.At(0, 0)), "head");
            EXPECT_EQ(CellText(cells.At(0, 1)), "7");
        }
        for (int r = 0; r < cells.Rows(); ++r)
            for (int col = 0; col < cells.Columns(); ++col)
                EXPECT_NE(CellText(cells.At(r, col)), "bad");
    }
}

// A refused .xls sheet names its first cell that cannot be read, as an .xlsx one does, the
// sheet's name quoted where a formula would quote it; an Excel 2 to 4 book is called what it is.
TEST_F(WorkbookTest, RefusalsNameTheirCause)
{
    struct Damage {
        const char* sheet;
        const char* damage;
        std::string words;
    };
    for (const Damage& c : {Damage{"PLU", "index", "its cell PLU!B3 cannot be read."},
                            Damage{"Bob's list", "short", "its cell 'Bob''s list'!C2 cannot be read."},
                            Damage{"PLU", "both", "its cell PLU!C2 cannot be read."}}) {
        SCOPED_TRACE(c.damage);
        const std::string path = (m_dir / "damaged.xls").string();
        ASSERT_EQ(RunPython(kDamagedXlsCellScript, path + " \"" + c.sheet + "\" " + c.damage), "");
        std::string error;
        auto book = OpenWorkbook(path, error);
        ASSERT_TRUE(book) << error;
        CellGrid cells(1, 1);
        EXPECT_FALSE(book->ReadRange(0, 0, 0, 2, 2, cells, error));
        EXPECT_EQ(error, "The workbook is damaged: " + c.words);
        EXPECT_EQ(cells.Rows(), 1) << "the grid stays as it was";
    }
    // Excel 2 to 4 wrote their records bare, each opening with its first record and its kind.
    const std::string number = std::string("\x03\x02\x0e\x00", 4) + std::string(14, '\0');
    const std::string eof("\x0a\x00\x00\x00", 4);
    struct Old {
        const char* what;
        std::string bytes;
        const char* words;
    };
    const Old old[] = {
        {"Excel 2 worksheet", std::string("\x09\x00\x04\x00\x02\x00\x10\x00", 8) + number + eof, "before Excel 5"},
        {"Excel 3 worksheet", std::string("\x09\x02\x06\x00\x00\x00\x10\x00\x00\x00", 10) + number + eof,
         "before Excel 5"},
        {"Excel 3 chart", std::string("\x09\x02\x06\x00\x00\x00\x20\x00\x00\x00", 10) + eof, "before Excel 5"},
        {"Excel 4 worksheet", std::string("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10) + number + eof,
         "before Excel 5"},
        {"Excel 4 workbook", std::string("\x09\x04\x06\x00\x00\x00\x00\x01\x00\x00", 10) + eof, "before Excel 5"},
        {"the same start, no kind of sheet", std::string("\x09\x04\x06\x00\x00\x00\x99\x00\x00\x00", 10) + eof,
         "The file is no workbook"},
        {"too short to say", std::string("\x09\x00\x04\x00", 4), "The file is no workbook"},
    };
    for (const Old& c : old) {
        std::string error;
        EXPECT_FALSE(OpenWorkbook(Write("old.xls", c.bytes), error)) << c.what;
        EXPECT_NE(error.find(c.words), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("old.xls"), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(WorkbookTest, WhatWeWriteOpenpyxlReadsBack)
{
    WorkbookWriter writer("PLU");
    writer.SetData(0, 0, Cp949("품번"));
    writer.SetData(0, 27, "last");
    writer.SetData(1, 0, "12");
    writer.SetData(1, 1, "0012");
    writer.SetData(1, 2, "-5");
    writer.SetData(1, 3, Cp949("사과"));
    writer.SetData(1, 4, "12.34");
    writer.SetData(1, 5, "");
    writer.SetData(1, 6, "2147483648");
    writer.SetNumber(2, 0, 0);
    writer.SetText(2, 1, "7");
    const std::string path = (m_dir / "out.xlsx").string();
    std::string error;
    ASSERT_TRUE(writer.Save(path, error)) << error;
    EXPECT_EQ(RunPython(kDumpWorkbookScript, path),
              "sheet PLU\n"
              "A1 str 품번\n"
              "AB1 str last\n"
              "A2 int 12\n"
              "B2 str 0012\n"
              "C2 int -5\n"
              "D2 str 사과\n"
              "E2 str 12.34\n"
              "G2 str 2147483648\n"
              "A3 int 0\n"
              "B3 str 7\n");
    // A text that looks like an escape comes back as written, here and in openpyxl.
    WorkbookWriter escapes("E");
    const std::vector<std::string> literal = {"_x0041_", "a_x000D_b", "_x005F_x0041_", "_xD83D__xDE00_", "_x12_",
                                              "_X0041_"};
    for (std::size_t i = 0; i < literal.size(); ++i)
        escapes.SetText(static_cast<int>(i), 0, literal[i]);
    const std::string escapesPath = (m_dir / "escapes.xlsx").string();
    ASSERT_TRUE(escapes.Save(escapesPath, error)) << error;
    std::string expected = "sheet E\n";
    for (std::size_t i = 0; i < literal.size(); ++i)
        expected += "A" + std::to_string(i + 1) + " str " + (i == 2 ? "_x0041_" : literal[i]) + "\n";
    // openpyxl takes out every "x005F_" rather than reading escapes, so an escaped escape is
    // shown to it as it is stored.
    EXPECT_EQ(RunPython(kDumpWorkbookScript, escapesPath), expected);
    EXPECT_EQ(RunPython("import sys, zipfile, re\n"
                        "x = zipfile.ZipFile(sys.argv[1]).read(\"xl/sharedStrings.xml\").decode()\n"
                        "print(re.findall(\"<t[^>]*>([^<]*)</t>\", x)[2])\n",
                        escapesPath),
              "_x005F_x005F_x005F_x0041_\n");
    {
        auto back = OpenWorkbook(escapesPath, error);
        ASSERT_TRUE(back) << error;
        CellGrid read;
        ASSERT_TRUE(back->ReadRange(0, 0, 0, static_cast<int>(literal.size()) - 1, 0, read, error)) << error;
        for (std::size_t i = 0; i < literal.size(); ++i)
            EXPECT_EQ(read.At(static_cast<int>(i), 0).Utf8(), literal[i]);
    }
    fs::remove(escapesPath);

    // And we read it back ourselves the same way.
    auto book = OpenWorkbook(path, error);
    ASSERT_TRUE(book) << error;
    CellGrid cells;
    ASSERT_TRUE(book->ReadRange(0, 1, 0, 1, 6, cells, error)) << error;
    std::vector<std::string> texts;
    for (int c = 0; c < cells.Columns(); ++c)
        texts.push_back(CellText(cells.At(0, c)));
    EXPECT_EQ(texts, (std::vector<std::string>{"12", "0012", "-5", Cp949("사과"), "12.34", "", "2147483648"}));
    // Nothing of ours is left beside it.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"out.xlsx"});
}

TEST_F(WorkbookTest, SavingReplacesThroughARenameAndKeepsWhatItCannotReplace)
{
    WorkbookWriter writer("Keypad");
    writer.SetData(0, 0, "5");
    const std::string path = Write("keys.xlsx", "old contents");
    std::string error;
    ASSERT_TRUE(writer.Save(path, error)) << error;
    EXPECT_EQ(ReadAll(path).substr(0, 2), "PK");
    EXPECT_NE(RunPython(kDumpWorkbookScript, path).find("sheet Keypad\nA1 int 5\n"), std::string::npos);

    // A read-only file stays as it was; a missing folder is said so.
    const std::string locked = Write("locked.xlsx", "keep me");
    ::chmod(locked.c_str(), 0444);
    EXPECT_FALSE(writer.Save(locked, error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(locked), "keep me");
    EXPECT_FALSE(writer.Save((m_dir / "no" / "such.xlsx").string(), error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

TEST(WorkbookText, CanonicalIntegers)
{
    const std::pair<const char*, bool> cases[] = {
        {"0", true},      {"12", true},     {"-5", true},          {"2147483647", true}, {"-2147483648", true},
        {"0012", false},  {"-0", false},    {"+5", false},         {"", false},          {"-", false},
        {"1.0", false},   {" 1", false},    {"2147483648", false}, {"99999999999", false}, {"1e3", false},
    };
    for (const auto& [text, canonical] : cases)
        EXPECT_EQ(IsCanonicalInteger(text), canonical) << text;
}

// A character code page 949 cannot hold costs only itself, and the import can say how many
// cells were so changed.
TEST(WorkbookText, CharactersCp949CannotHoldAreCountedNotLost)
{
    CellGrid cells(3, 2);
    const auto text = [&](int row, int column, const char* utf8) {
        Cell& cell = cells.Set(row, column);
        cell.kind = CellKind::Text;
        cell.text = std::make_shared<const CellString>(utf8);
    };
    text(0, 0, "\xE0\xB8\x81 head");         // Thai ko kai, in the header row
    text(1, 0, "사과 \xE0\xB8\x81" "2");
    text(1, 1, "사과");
    text(2, 0, "\xF0\x9F\x8D\x8E apple");    // outside the Basic Multilingual Plane
    cells.Set(2, 1).kind = CellKind::Number;
    EXPECT_EQ(CellText(cells.At(1, 0)), Cp949("사과 ?2"));
    EXPECT_EQ(CellText(cells.At(1, 1)), Cp949("사과"));
    EXPECT_EQ(CellText(cells.At(2, 0)), "? apple");
    EXPECT_EQ(CountCellsChangedByCp949(cells), 3);
    EXPECT_EQ(CountCellsChangedByCp949(cells, 1), 2);
    EXPECT_EQ(Cp949ChangeMessage(2),
              "2 cells hold characters that the scale cannot store; each such character was taken as \"?\".");
    EXPECT_EQ(Cp949ChangeMessage(0), "");
    // The Korean edition's words.
    SetUiLanguage(UiLanguage::Korean);
    const std::string korean = Cp949ChangeMessage(2);
    const std::string noSheets = NoSheetsMessage();
    SetUiLanguage(UiLanguage::English);
    EXPECT_EQ(korean, "2개 셀에 저울이 저장할 수 없는 문자가 있어, 그런 문자는 모두 \"?\"로 바꾸었습니다.");
    EXPECT_EQ(noSheets, "통합 문서에 시트가 없습니다.");
    EXPECT_EQ(NoSheetsMessage(), "The workbook has no sheets.");
}

TEST(WorkbookText, CellNames)
{
    int row = -1, column = -1;
    ASSERT_TRUE(ParseCellName("AB2001", row, column));
    EXPECT_EQ(row, 2000);
    EXPECT_EQ(column, 27);
    ASSERT_TRUE(ParseCellName("a1", row, column));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "A1B"})
        EXPECT_FALSE(ParseCellName(bad, row, column)) << bad;
}

}  // namespace
