// Workbooks as spreadsheet programs make them, each read cell for cell against an independent
// reader (xlrd for .xls, openpyxl for .xlsx), and workbooks no program makes: parts nested
// beyond reason, damaged compound files, a password.
#include <gtest/gtest.h>

#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <wx/init.h>

#include "BuildPaths.h"
#include "PythonScript.h"
#include "WorkbookFolder.h"
#include "XlsxFixture.h"
#include "platform/strings.h"
#include "platform/workbook.h"

namespace fs = std::filesystem;
using namespace workbook;

namespace {

wxInitializer g_toolkit;

const fs::path kFixtures = xlsxfixture::kFixtures;

// Each cell that holds something, row by row: "B2 text Apples", "C4 error 2007", "A1 date ".
// The arguments come in threes (xlrd or openpyxl, the file, the sheet's index); each workbook's
// cells end with a line "@@". One run of python for them all.
const char* kDumpScript =
    "import sys, datetime, warnings, openpyxl, xlrd\n"
    "warnings.simplefilter(\"ignore\")\n"
    "kinds = {1: \"text\", 2: \"number\", 3: \"date\", 4: \"bool\", 5: \"error\"}\n"
    "codes = {\"#NULL!\": 2000, \"#DIV/0!\": 2007, \"#VALUE!\": 2015, \"#REF!\": 2023, \"#NAME?\": 2029,\n"
    "         \"#NUM!\": 2036, \"#N/A\": 2042}\n"
    "dates = (datetime.datetime, datetime.date, datetime.time, datetime.timedelta)\n"
    "def with_xlrd(path, sheet):\n"
    "    s = xlrd.open_workbook(path).sheet_by_index(sheet)\n"
    "    for r in range(min(s.nrows, 2001)):\n"
    "        for c in range(min(s.ncols, 28)):\n"
    "            x = s.cell(r, c)\n"
    "            if x.ctype not in kinds: continue\n"
    "            v = x.value\n"
    "            out = {1: lambda: v, 2: lambda: \"%.17g\" % v, 3: lambda: \"\", 4: lambda: str(int(v)),\n"
    "                   5: lambda: str(2000 + v)}[x.ctype]()\n"
    "            print(xlrd.cellname(r, c), kinds[x.ctype], out)\n"
    "def with_openpyxl(path, sheet):\n"
    "    s = openpyxl.load_workbook(path, read_only=True, data_only=True).worksheets[sheet]\n"
    "    for row in s.iter_rows(max_row=2001, max_col=28):\n"
    "        for c in row:\n"
    "            v = c.value\n"
    "            if v is None: continue\n"
    "            if c.data_type == \"e\": print(c.coordinate, \"error\", codes.get(v, 2015))\n"
    "            elif isinstance(v, bool): print(c.coordinate, \"bool\", int(v))\n"
    "            elif isinstance(v, dates): print(c.coordinate, \"date\", \"\")\n"
    "            elif isinstance(v, (int, float)): print(c.coordinate, \"number\", \"%.17g\" % v)\n"
    "            else: print(c.coordinate, \"text\", v)\n"
    "def with_openpyxl_whole(path, sheet):\n"
    "    try: s = openpyxl.load_workbook(path, data_only=True).worksheets[sheet]\n"
    "    except Exception as e: print(\"refused\", type(e).__name__); return\n"
    "    for (r, c), x in sorted(s._cells.items()):\n"
    "        v = x.value\n"
    "        if v is None or r > 2001 or c > 28: continue\n"
    "        if x.data_type == \"e\": print(x.coordinate, \"error\", codes.get(v, 2015))\n"
    "        elif isinstance(v, bool): print(x.coordinate, \"bool\", int(v))\n"
    "        elif isinstance(v, (int, float)): print(x.coordinate, \"number\", \"%.17g\" % v)\n"
    "        else: print(x.coordinate, \"text\", v)\n"
    "readers = {\"xlrd\": with_xlrd, \"openpyxl\": with_openpyxl, \"openpyxl-whole\": with_openpyxl_whole}\n"
    "a = sys.argv[1:]\n"
    "for i in range(0, len(a), 3):\n"
    "    readers[a[i]](a[i + 1], int(a[i + 2]))\n"
    "    print(\"@@\")\n";

std::string CellName(int row, int column)
{
    std::string letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

// Our cells in the oracles' form.
std::string Dump(const CellGrid& cells)
{
    std::string out;
    for (int r = 0; r < cells.Rows(); ++r)
        for (int c = 0; c < cells.Columns(); ++c) {
            const Cell& cell = cells.At(r, c);
            std::string kind, value;
            char number[40];
            switch (cell.kind) {
            case CellKind::Empty:
                continue;
            case CellKind::Text:
                kind = "text";
                value = cell.Utf8();
                break;
            case CellKind::Number:
                kind = "number";
                std::snprintf(number, sizeof number, "%.17g", cell.number);
                value = number;
                break;
            case CellKind::Date:
                kind = "date";
                break;
            case CellKind::Boolean:
                kind = "bool";
                value = cell.number != 0 ? "1" : "0";
                break;
            case CellKind::Error:
                kind = "error";
                value = std::to_string(cell.error - 0x800A0000u);
                break;
            }
            out += CellName(r, c) + " " + kind + " " + value + "\n";
        }
    return out;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class WorkbookOracle : public WorkbookFolderTest {
protected:
    void TearDown() override
    {
        SetUiLanguage(UiLanguage::English);
        WorkbookFolderTest::TearDown();
    }
};

// The first line where two dumps differ, rather than the whole of both.
std::string FirstDifference(const std::string& ours, const std::string& theirs)
{
    std::size_t at = 0;
    while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at])
        ++at;
    const std::size_t line = ours.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = line == std::string::npos ? 0 : line + 1;
    return "ours:   " + ours.substr(from, ours.find('\n', from) - from) + "\ntheirs: " +
           theirs.substr(from, std::min<std::size_t>(theirs.find('\n', from) - from, 2000));
}

TEST_F(WorkbookOracle, WorkbooksFromSpreadsheetProgramsReadCellForCell)
{
    // openpyxl writes formulas without the value they had.
    const std::string noCache = (m_dir / "openpyxl.xlsx").string();
    ASSERT_EQ(RunPython("import sys, openpyxl\n"
                        "b = openpyxl.Workbook(); s = b.active; s.title = \"PLU\"\n"
                        "s.append([\"품번\", \"단가\", \"합계\"])\n"
                        "s.append([\"=1+1\", 1200, \"=B2*2\"])\n"
                        "s.append([3, \"=B2+1\", \"=NA()\"])\n"
                        "s.append([4, 800, \"x\"])\n"
                        "b.save(sys.argv[1])\n",
                        noCache),
              "");
    const std::string big = Write("sales.xlsx", xlsxfixture::PluBesideSales());
    // xlwt: shared strings long enough to run over many CONTINUE records, narrow and wide
    // characters split at their boundaries, a formula, a date, an error.
    const std::string xlwt = (m_dir / "xlwt.xls").string();
    ASSERT_EQ(RunPython("import sys, datetime, xlwt\n"
                        "b = xlwt.Workbook(encoding=\"utf-8\"); s = b.add_sheet(\"PLU\")\n"
                        "for r in range(2000):\n"
                        "    s.write(r, 0, r + 1)\n"
                        "    s.write(r, 1, (\"사과 %d \" % r) * (1 + r % 7))\n"
                        "    s.write(r, 2, \"item %d \" % r + \"x\" * (r % 40))\n"
                        "    s.write(r, 3, r * 1.25)\n"
                        "s.write(0, 4, xlwt.Formula(\"A1*2\"))\n"
                        "s.write(1, 4, datetime.date(2024, 1, 2), xlwt.easyxf(num_format_str=\"yyyy-mm-dd\"))\n"
                        "s.write(2, 4, True)\n"
                        "s.write(3, 4, xlwt.Formula(\"1/0\"))\n"
                        "b.save(sys.argv[1])\n",
                        xlwt),
              "");

    // Excel 5/95 books, their texts in code page 949 and 1252, one in a stream named as newer
    // books name theirs.
    const auto biff5 = [&](const std::string& name, int codePage, const std::string& stream, const char* days = "") {
        const std::string path = (m_dir / name).string();
        EXPECT_EQ(RunPython("import runpy, sys; sys.argv = sys.argv[1:]; runpy.run_path(sys.argv[0])",
                            std::string(WORKBOOK_TESTS) + "/make-biff5.py " + path + " " +
                                std::to_string(codePage) + " " + stream + " " + days),
                  "");
        return path;
    };
    const std::string biff5Korean = biff5("korean95.xls", 949, "Book");
    const std::string biff5Western = biff5("western95.xls", 1252, "Workbook", "1904");

    enum class Oracle { Xlrd, Openpyxl, None };
    struct Case {
        std::string what;
        std::string path;
        Oracle oracle;
        std::size_t sheet;
        std::string error;  // when not empty: the words of the message that refuses the book or the sheet
    };
    std::vector<Case> cases = {
        {"LibreOffice .xls, formulas", (kFixtures / "formulas.xls").string(), Oracle::Xlrd, 0, ""},
        {"LibreOffice .xls, keypad", (kFixtures / "formulas.xls").string(), Oracle::Xlrd, 1, ""},
        {"LibreOffice .xls, an empty text", (kFixtures / "formulas.xls").string(), Oracle::Xlrd, 2, ""},
        {"LibreOffice .xls, a date", (kFixtures / "formulas.xls").string(), Oracle::Xlrd, 3, ""},
        {"xlwt, many shared strings", xlwt, Oracle::Xlrd, 0, ""},
        {"Excel 95, code page 949", biff5Korean, Oracle::Xlrd, 0, ""},
        {"Excel 95, code page 1252", biff5Western, Oracle::Xlrd, 0, ""},
        {"LibreOffice .xlsx, formulas", (kFixtures / "formulas.xlsx").string(), Oracle::Openpyxl, 0, ""},
        {"LibreOffice .xlsx, keypad", (kFixtures / "formulas.xlsx").string(), Oracle::Openpyxl, 1, ""},
        {"openpyxl formulas without values", noCache, Oracle::Openpyxl, 0, ""},
        {"PLU sheet beside 120,000 rows", big, Oracle::Openpyxl, 0, ""},
        {"password", (kFixtures / "password.xls").string(), Oracle::None, 0, "protected by a password"},
    };
    for (const std::string& part : xlsxfixture::kNestedParts)
        cases.push_back({"nested deep: " + part,
                         Write("deep" + std::to_string(cases.size()) + ".xlsx",
                               xlsxfixture::DeeplyNested(part)),
                         Oracle::None, 0, "\"" + part + "\" is nested too deeply"});

    std::string args;
    for (const Case& c : cases)
        if (c.error.empty())
            args += std::string(c.oracle == Oracle::Xlrd ? "xlrd " : "openpyxl ") + c.path + " " +
                    std::to_string(c.sheet) + " ";
    const std::string dumps = RunPython(kDumpScript, args);
    std::size_t next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto book = OpenWorkbook(c.path, error);
        CellGrid cells;
        if (book && !book->ReadRange(c.sheet, 0, 0, 2000, 27, cells, error))
            book.reset();
        if (!c.error.empty()) {
            EXPECT_FALSE(book);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        const std::size_t end = dumps.find("@@\n", next);
        ASSERT_NE(end, std::string::npos) << dumps.substr(next, 2000);
        const std::string theirs = dumps.substr(next, end - next);
        next = end + 3;
        ASSERT_TRUE(book) << error;
        const std::string ours = Dump(cells);
        EXPECT_TRUE(ours == theirs) << FirstDifference(ours, theirs);
        EXPECT_FALSE(theirs.empty());
    }

    // What the editors see of the formulas: their values, an error's code, and the rows after it.
    std::string error;
    auto book = OpenWorkbook((kFixtures / "formulas.xls").string(), error);
    ASSERT_TRUE(book) << error;
    CellGrid cells;
    ASSERT_TRUE(book->ReadRange(0, 0, 0, 2000, 27, cells, error)) << error;
    const auto texts = CellTexts(cells);
    const std::vector<std::string> columnA = {*texts[1][0], *texts[2][0], *texts[3][0], *texts[4][0], *texts[5][0],
                                              *texts[6][0]};
    EXPECT_EQ(columnA, (std::vector<std::string>{"2", "3", "4", "800a07fa", "6", "7"}));
    EXPECT_EQ(*texts[1][1], "Apples");
    EXPECT_EQ(*texts[3][2], "800a07d7");
    EXPECT_EQ(cells.At(3, 2).Utf8(), "#DIV/0!");
    EXPECT_EQ(cells.At(4, 0).Utf8(), "#N/A");
    EXPECT_EQ(*texts[2][3], "-1");

    // The sheets' names come in the book's code page too, and the editors get the Korean texts'
    // own bytes.
    for (const auto& [path, name] : {std::pair{biff5Korean, std::string("품목")},
                                     std::pair{biff5Western, std::string("Übersicht")}}) {
        auto old = OpenWorkbook(path, error);
        ASSERT_TRUE(old) << error;
        EXPECT_EQ(old->SheetNames(), std::vector<std::string>{name});
    }
    auto korean = OpenWorkbook(biff5Korean, error);
    ASSERT_TRUE(korean && korean->ReadRange(0, 0, 0, 1, 1, cells, error)) << error;
    EXPECT_EQ(*CellTexts(cells)[1][0], std::string("\xB1\xB9\xBB\xEA \xC7\xD1\xBF\xEC \xB5\xEE\xBD\xC9"));

    // A date shows by its own format, whichever day the book counts from.
    for (const std::string& path : {biff5Korean, biff5Western}) {
        auto book95 = OpenWorkbook(path, error);
        ASSERT_TRUE(book95 && book95->ReadRange(0, 4, 0, 4, 0, cells, error)) << error;
        EXPECT_EQ(DateText(cells.At(0, 0)), "2026-12-15") << path;
    }
}

// Books whose parts compress far better than a hundred to one, as writers make them of a long
// text repeated down a column: shared strings that every row names with its own number in front
// (more of them than are kept whole), and XlsxWriter's streaming mode with a long Latin or Korean
// text inline in every row. Each, and its repacking with bzip2, reads A1:AB2001 cell for cell as
// openpyxl reads it, and so does a range near the end of the book.
TEST_F(WorkbookOracle, BooksOfRepeatedTextsReadCellForCellWhateverTheirRatio)
{
    const char* script =
        "import sys, zipfile, xlsxwriter\n"
        "folder = sys.argv[1]\n"
        "import random\n"
        "random.seed(7)\n"
        "def words(vocabulary, length):\n"
        "    text = \"\"\n"
        "    while len(text) < length: text += random.choice(vocabulary) + random.choice([\" \", \", \", \"; \"])\n"
        "    return text[:length]\n"
        "latin = words(\"wheat flour sugar vegetable oil salt yeast milk egg butter cocoa soy lecithin\".split(), 4000)\n"
        "korean = words(\"국산 햇사과 당도 높음 냉장 보관 산지 직송 밀가루 설탕 식물성 유지 정제염 효모 우유 계란\".split(), 1500)\n"
        "def book(name, memory, text, numbered):\n"
        "    path = folder + \"/\" + name + \".xlsx\"\n"
        "    b = xlsxwriter.Workbook(path, {\"constant_memory\": memory})\n"
        "    s = b.add_worksheet(\"PLU\")\n"
        "    s.write_row(0, 0, [\"PLU_NO\", \"INGREDIENT\"])\n"
        "    for r in range(1, 6001):\n"
        "        s.write_row(r, 0, [r, (\"%d: \" % r if numbered else \"\") + text])\n"
        "    b.close()\n"
        "    z = zipfile.ZipFile(path)\n"
        "    ratio = max(i.file_size / i.compress_size for i in z.infolist() if i.compress_size > 0)\n"
        "    with zipfile.ZipFile(folder + \"/\" + name + \"-bzip2.xlsx\", \"w\", zipfile.ZIP_BZIP2) as out:\n"
        "        for i in z.infolist(): out.writestr(i.filename, z.read(i.filename))\n"
        "    z = zipfile.ZipFile(folder + \"/\" + name + \"-bzip2.xlsx\")\n"
        "    packed = max(i.file_size / i.compress_size for i in z.infolist() if i.compress_size > 0)\n"
        "    print(name, int(ratio), int(packed))\n"
        "book(\"shared\", False, korean, True)\n"
        "book(\"inline\", True, latin, False)\n"
        "book(\"korean\", True, korean, False)\n";
    std::istringstream made(RunPython(script, m_dir.string()));
    std::string name;
    int ratio = 0, packed = 0;
    std::vector<std::string> books;
    while (made >> name >> ratio >> packed) {
        SCOPED_TRACE(name);
        EXPECT_GT(ratio, 100) << "a part compresses beyond what the old bound allowed";
        EXPECT_GT(packed, 100);
        books.push_back(name);
    }
    ASSERT_EQ(books.size(), 3u) << made.str();
    // openpyxl's rows from row 4,001 on, as if they were the first.
    const char* tail =
        "import sys, openpyxl\n"
        "s = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
        "for row in s.iter_rows(min_row=4001, max_row=6001, max_col=28):\n"
        "    for c in row:\n"
        "        v = c.value\n"
        "        if v is None: continue\n"
        "        name = c.coordinate.rstrip(\"0123456789\") + str(c.row - 4000)\n"
        "        print(name, \"number\" if isinstance(v, (int, float)) else \"text\", \"%.17g\" % v if isinstance(v, (int, float)) else v)\n";
    // The repacked book holds the same XML, so openpyxl's reading of the first stands for both.
    std::string args;
    for (const std::string& book : books)
        args += "openpyxl " + (m_dir / (book + ".xlsx")).string() + " 0 ";
    const std::string dumps = RunPython(kDumpScript, args);
    std::size_t next = 0;
    for (const std::string& book : books) {
        const std::size_t end = dumps.find("@@\n", next);
        ASSERT_NE(end, std::string::npos) << dumps.substr(next, 2000);
        const std::string theirs = dumps.substr(next, end - next);
        next = end + 3;
        const std::string theirsTail = RunPython(tail, (m_dir / (book + ".xlsx")).string());
        for (const std::string& packing : {book, book + "-bzip2"}) {
            SCOPED_TRACE(packing);
            const std::string path = (m_dir / (packing + ".xlsx")).string();
            std::string error;
            auto opened = OpenWorkbook(path, error);
            ASSERT_TRUE(opened) << error;
            CellGrid cells;
            ASSERT_TRUE(opened->ReadRange(0, 0, 0, 2000, 27, cells, error)) << error;
            const std::string ours = Dump(cells);
            EXPECT_TRUE(ours == theirs) << FirstDifference(ours, theirs);
            EXPECT_EQ(cells.At(2000, 0).number, 2000);
            ASSERT_TRUE(opened->ReadRange(0, 4000, 0, 6000, 27, cells, error)) << error;
            const std::string oursTail = Dump(cells);
            EXPECT_TRUE(oursTail == theirsTail) << FirstDifference(oursTail, theirsTail);
            EXPECT_EQ(cells.At(2000, 0).number, 6000);
        }
    }
}

// Sheets made by hand, read as openpyxl (not in its read-only mode) reads them: a cell is where
// its own name puts it, a row or cell without a name follows the one before it, rows may come in
// any order before the range's end. What openpyxl cannot read, or reads only by a rule of its
// own, refuses the sheet, and the message names the first cell (or row) that could not be read.
TEST_F(WorkbookOracle, HandMadeSheetsReadAsOpenpyxlReadsThem)
{
    struct Case {
        std::string what;
        std::string rows;
        bool refused;  // damaged, for us; openpyxl's reading is shown but not asked for
        std::string named = "";  // the cell or rows the message names, none for the sheet alone
    };
    const auto number = [](const std::string& text) {
        return "<row r=\"1\"><c r=\"A1\"><v>" + text + "</v></c><c r=\"B1\"><v>1</v></c></row>";
    };
    const std::vector<Case> cases = {
        {"rows out of order", "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"1\"><c r=\"B1\"><v>3</v></c></row>"
                              "<row r=\"3000\"><c r=\"A3000\"><v>1</v></c></row><row r=\"5\"><c r=\"C5\"><v>4</v></c></row>",
         false},
        {"a cell named in another row, then one without a name",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B5\"><v>5</v></c><c><v>6</v></c></row>", false},
        {"rows and cells without names", "<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>"
                                         "<row r=\"7\"><c r=\"C7\"><v>4</v></c><c><v>5</v></c></row><row><c><v>6</v></c></row>",
         false},
        {"a cell named twice", "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>", false},
        {"the last cell a sheet has", "<row r=\"1\"><c r=\"AB2001\"><v>2</v></c><c r=\"XFD1048576\"><v>1</v></c>"
                                      "</row>", false},
        {"a number with blanks and a sign", number(" +12 "), false},
        {"numbers as spreadsheet programs write them", number("1.5E3") + "<row r=\"2\"><c r=\"A2\"><v>.5</v></c>"
                                                                       "<c r=\"B2\"><v>-7.</v></c><c r=\"C2\"><v>1e-400</v></c></row>",
         false},
        // A number too large for a double is no number, as "INF" is none.
        {"a number beyond a double's range", number("1e400"), true, "PLU!A1"},
        {"a negative number beyond a double's range", number("1") + "<row r=\"2\"><c r=\"A2\"><v>-1E+999</v></c></row>",
         true, "PLU!A2"},
        {"infinity", number("INF"), true, "PLU!A1"},
        // LibreOffice reads "TRUE" as false and "1.0" as true; openpyxl refuses both.
        {"booleans as integers", "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v> 0 </v></c>"
                                 "<c r=\"C1\" t=\"b\"><v>2</v></c><c r=\"D1\" t=\"b\"><v>-1</v></c><c r=\"E1\" t=\"b\">"
                                 "<v>+1</v></c><c r=\"F1\" t=\"b\"><v>01</v></c></row>", false},
        {"a boolean written as a word", "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c></row><row r=\"2\"><c r=\"C2\" "
                                        "t=\"b\"><v>TRUE</v></c></row>", true, "PLU!C2"},
        {"a boolean written as a decimal", "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1.0</v></c></row>", true, "PLU!A1"},
        {"error values", "<row r=\"1\"><c r=\"A1\" t=\"e\"><v>#N/A</v></c><c r=\"B1\" t=\"e\"><v>#REF!</v></c></row>",
         false},
        {"a decimal comma", number("1,5"), true, "PLU!A1"},
        {"a hexadecimal number", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"7\"><c r=\"B7\"><v>0x10</v>"
                                 "</c><c r=\"C7\"><v>x</v></c></row>", true, "PLU!B7"},
        {"a number with a letter after it", number("12abc"), true, "PLU!A1"},
        {"not a number", number("nan"), true, "PLU!A1"},
        {"digits parted by an underscore", number("1_000"), true, "PLU!A1"},
        {"row 0 in a cell's name", "<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>", true, "PLU!A0"},
        {"a row past the last", "<row r=\"1\"><c r=\"A1048577\"><v>1</v></c></row>", true, "PLU!A1048577"},
        {"a column past the last", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", true, "PLU!XFE1"},
        {"a name with no column", "<row r=\"1\"><c r=\"12\"><v>1</v></c></row>", true, "PLU!12"},
        {"a name past what can be shown", "<row r=\"1\"><c r=\"A1<\"><v>1</v></c></row>", true},
        {"a row numbered 0", "<row r=\"0\"><c><v>1</v></c></row>", true, "PLU!0:0"},
        {"a row numbered with letters", "<row r=\"x\"><c><v>1</v></c></row>", true, "PLU!x:x"},
        {"a row past the last, by its number", "<row r=\"1048577\"><c><v>1</v></c></row>", true,
         "PLU!1048577:1048577"},
    };
    std::string args;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        paths.push_back(Write("hand" + std::to_string(i) + ".xlsx",
                              xlsxfixture::Zip(xlsxfixture::ForOpenpyxl(xlsxfixture::Workbook({{"PLU", cases[i].rows}})))));
        args += "openpyxl-whole " + paths.back() + " 0 ";
    }
    const std::string dumps = RunPython(kDumpScript, args);
    std::size_t next = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::size_t end = dumps.find("@@\n", next);
        ASSERT_NE(end, std::string::npos) << dumps.substr(next, 2000);
        const std::string theirs = dumps.substr(next, end - next);
        next = end + 3;
        std::string error;
        auto book = OpenWorkbook(paths[i], error);
        ASSERT_TRUE(book) << error;
        CellGrid cells(2, 2);
        const bool read = book->ReadRange(0, 0, 0, 2000, 27, cells, error);
        if (c.refused) {
            EXPECT_FALSE(read) << "openpyxl: " << theirs;
            const std::string named = c.named.empty() ? "its sheet \"PLU\"" : "its cell " + c.named;
            EXPECT_NE(error.find("The workbook is damaged: " + named + " cannot be read."), std::string::npos) << error;
            EXPECT_EQ(cells.Rows(), 2) << "the grid stays as it was";
            continue;
        }
        ASSERT_TRUE(read) << error;
        EXPECT_FALSE(theirs.empty());
        EXPECT_EQ(Dump(cells), theirs);
    }
}

// A book of every kind of cell in two sheets, written again byte by byte in the zip layouts of
// other writers (zip-layouts.py beside this file: Apache POI 5's Zip64 fields and 64-bit data
// descriptors, stored entries followed by a descriptor), read cell for cell as openpyxl reads it.
TEST_F(WorkbookOracle, ZipLayoutsOfOtherWritersReadAsOpenpyxlReadsThem)
{
    std::string plu = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                      "<c r=\"C1\" t=\"inlineStr\"><is><t>이름 name</t></is></c><c r=\"D1\" t=\"b\"><v>1</v></c>"
                      "<c r=\"E1\" t=\"e\"><v>#N/A</v></c><c r=\"F1\" s=\"1\"><v>45000.5</v></c></row>";
    for (int r = 2; r <= 300; ++r) {
        const std::string n = std::to_string(r);
        plu += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + std::to_string(1000 + r) + "</v></c><c r=\"B" + n +
               "\"><v>" + std::to_string(r * 12.25) + "</v></c><c r=\"C" + n + "\" t=\"s\"><v>" + std::to_string(r % 3) +
               "</v></c></row>";
    }
    const std::string source =
        Write("source.xlsx", xlsxfixture::Zip(xlsxfixture::ForOpenpyxl(xlsxfixture::Workbook(
                                 {{"PLU", plu}, {"키", "<row r=\"2\"><c r=\"B2\"><v>-7.5</v></c></row>"}},
                                 "<si><t>품번</t></si><si><t>단가</t></si><si><t>사과</t></si>",
                                 "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>"))));
    const fs::path script = kFixtures.parent_path() / "zip-layouts.py";
    const std::string printed = RunPython("import runpy, sys\n"
                                          "sys.argv = sys.argv[1:]\n"
                                          "runpy.run_path(sys.argv[0], run_name=\"__main__\")\n",
                                          script.string() + " " + source + " " + m_dir.string());
    std::vector<std::string> layouts;
    for (std::size_t at = 0; at < printed.size();) {
        const std::size_t end = printed.find('\n', at);
        layouts.push_back(printed.substr(at, end - at));
        at = end == std::string::npos ? printed.size() : end + 1;
    }
    ASSERT_EQ(layouts.size(), 6u) << printed;
    std::string args;
    for (const std::string& layout : layouts)
        for (int sheet = 0; sheet < 2; ++sheet)
            args += "openpyxl " + (m_dir / (layout + ".xlsx")).string() + " " + std::to_string(sheet) + " ";
    const std::string dumps = RunPython(kDumpScript, args);
    std::size_t next = 0;
    for (const std::string& layout : layouts) {
        SCOPED_TRACE(layout);
        std::string error;
        auto book = OpenWorkbook((m_dir / (layout + ".xlsx")).string(), error);
        ASSERT_TRUE(book) << error;
        EXPECT_EQ(book->SheetNames(), (std::vector<std::string>{"PLU", "키"}));
        for (std::size_t sheet = 0; sheet < 2; ++sheet) {
            const std::size_t end = dumps.find("@@\n", next);
            ASSERT_NE(end, std::string::npos) << dumps.substr(next, 2000);
            const std::string theirs = dumps.substr(next, end - next);
            next = end + 3;
            CellGrid cells;
            ASSERT_TRUE(book->ReadRange(sheet, 0, 0, 2000, 27, cells, error)) << error;
            const std::string ours = Dump(cells);
            EXPECT_TRUE(ours == theirs) << FirstDifference(ours, theirs);
            EXPECT_FALSE(theirs.empty());
        }
    }
}

TEST_F(WorkbookOracle, ASheetBesideAHugeOneCostsOnlyItsOwnRows)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's quarantine keeps what was freed";
#else
    const std::string path = Write("sales.xlsx", xlsxfixture::PluBesideSales());
    // Measured in a child, so that what the parent once held does not count.
    const auto peakGrowth = [&](std::size_t sheet) {
        long base = 0;
        {
            std::ifstream statm("/proc/self/statm");
            long size = 0;
            statm >> size >> base;
            base *= ::sysconf(_SC_PAGESIZE) / 1024;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            std::string error;
            auto book = OpenWorkbook(path, error);
            CellGrid cells;
            const bool ok = book && book->ReadRange(sheet, 0, 0, 2000, 27, cells, error) &&
                            CellText(cells.At(1, 0)) == (sheet == 0 ? "6" : "receipt 2 line of the day's sales");
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        struct rusage usage {};
        ::wait4(child, &status, 0, &usage);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return usage.ru_maxrss - base;  // KiB
    };
    // The sales sheet inflates to about 50 MiB; neither read comes near holding it.
    EXPECT_LT(peakGrowth(0), 16 * 1024);
    EXPECT_LT(peakGrowth(1), 16 * 1024);
#endif
}

TEST_F(WorkbookOracle, DamagedCompoundFilesGiveAMessage)
{
    const std::string good = ReadAll(kFixtures / "formulas.xls");
    ASSERT_GT(good.size(), 4096u);
    const auto le32 = [](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(v >> (8 * i));
    };
    const auto sector = [&](std::size_t n) { return 512 * (n + 1); };
    const auto fatSector = [&]() {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(good[0x4C]) |
                                          (static_cast<unsigned char>(good[0x4D]) << 8));
    };
    struct Case {
        std::string what;
        std::function<void(std::string&)> damage;
        std::string words;
    };
    const Case cases[] = {
        {"cut short", [](std::string& s) { s.resize(s.size() / 2); }, "damaged"},
        {"header only", [](std::string& s) { s.resize(512); }, "damaged"},
        {"sector size", [](std::string& s) { s[0x1E] = 20; }, "damaged"},
        {"FAT sector outside the file", [&](std::string& s) { le32(s, 0x4C, 0x00FFFFFF); }, "damaged"},
        {"FAT sectors beyond the file", [&](std::string& s) { le32(s, 0x2C, 0x7FFFFFFF); }, "damaged"},
        {"directory loops on itself",
         [&](std::string& s) {
             // The directory's first sector names itself as the next one.
             const std::uint32_t dir = static_cast<unsigned char>(s[0x30]) | (static_cast<unsigned char>(s[0x31]) << 8);
             le32(s, sector(fatSector()) + 4 * dir, dir);
         },
         "damaged"},
        {"every chain loops",
         [&](std::string& s) {
             for (std::size_t i = 0; i < 128; ++i)
                 le32(s, sector(fatSector()) + 4 * i, static_cast<std::uint32_t>(i));
         },
         "damaged"},
        {"BIFF4", [](std::string& s) {
             const std::size_t bof = s.find(std::string("\x09\x08\x10\x00\x00\x06", 6));
             if (bof != std::string::npos)
                 s[bof + 5] = 0x04;
         }, "old kind"},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        std::string error;
        auto book = OpenWorkbook(Write("bad.xls", bytes), error);
        CellGrid cells;
        if (book && !book->ReadRange(0, 0, 0, 2000, 27, cells, error))
            book.reset();
        EXPECT_FALSE(book) << c.what;
        EXPECT_NE(error.find(c.words), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("bad.xls"), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(WorkbookOracle, MessagesInTheProgramsLanguage)
{
    struct Case {
        UiLanguage language;
        std::string file;
        std::string words;
    };
    const Case cases[] = {
        {UiLanguage::English, (kFixtures / "password.xls").string(), "The workbook is protected by a password."},
        {UiLanguage::Korean, (kFixtures / "password.xls").string(), "통합 문서가 암호로 보호되어 있습니다."},
        {UiLanguage::English, Write("cut.xls", ReadAll(kFixtures / "formulas.xls").substr(0, 3000)),
         "The workbook is damaged"},
        {UiLanguage::Korean, Write("cut.xls", ReadAll(kFixtures / "formulas.xls").substr(0, 3000)),
         "통합 문서가 손상되었습니다"},
        {UiLanguage::Korean, Write("text.xlsx", "no workbook"), "통합 문서(.xlsx 또는 .xls) 파일이 아닙니다."},
    };
    for (const Case& c : cases) {
        SetUiLanguage(c.language);
        std::string error;
        EXPECT_FALSE(OpenWorkbook(c.file, error));
        EXPECT_EQ(error.rfind(c.words, 0), 0u) << error;
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
    }
}

}  // namespace
