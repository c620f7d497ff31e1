// Workbooks in place of a running spreadsheet program: open an .xlsx or an old .xls (told
// apart by their first bytes, not by the name), list the sheets, read a range of cells, and
// write a new one-sheet .xlsx. Cell texts for the data are code page 949, as everywhere else.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace workbook {

enum class CellKind : std::uint8_t { Empty, Number, Text, Boolean, Error, Date };

// A text of the workbook, made once and shared by every cell that holds it, so that a long
// text in many cells costs its length once: as written (UTF-8) and as the editors take it
// (code page 949, each character that code page lacks as "?").
class CellString {
public:
    explicit CellString(std::string utf8);
    const std::string& Utf8() const { return m_utf8; }
    const std::string& Cp949() const { return m_ascii ? m_utf8 : m_cp949; }
    // Whether a character had to be taken as "?".
    bool ChangedByCp949() const { return m_changed; }

private:
    std::string m_utf8;
    std::string m_cp949;  // only when the text is not plain ASCII, which is the same in both
    bool m_ascii = true;
    bool m_changed = false;
};

struct Cell {
    CellKind kind = CellKind::Empty;
    std::uint32_t error = 0;  // Error: the code a spreadsheet program reports, 0x800A07D7 for #DIV/0!
    double number = 0;        // Number, Date (the serial day number as the book counts), Boolean (1 or 0)
    // Text: the text; Error: the value as the file writes it ("#SPILL!").
    std::shared_ptr<const CellString> text;
    // Date: the code of the number format it is shown by ("yyyy-mm-dd", "h:mm AM/PM"); a built-in
    // format gets the code an English (United States) spreadsheet program shows it by.
    std::shared_ptr<const std::string> format;
    // Date: the book counts its days from 1904-01-01 (its 0 is that day), not from 1899-12-30.
    bool from1904 = false;

    // The text as written; "" when there is none.
    const std::string& Utf8() const;
};

// The cells of a range, by row and column from its top left corner. Only the cells that hold
// something take room: a range of 2001 rows of 28 columns is mostly empty.
class CellGrid {
public:
    CellGrid() = default;
    CellGrid(int rows, int columns);
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    // The cell at row and column; an empty one outside the range.
    const Cell& At(int row, int column) const;
    // The cell at row and column, made when it was empty; the range must hold it.
    Cell& Set(int row, int column);

private:
    int m_rows = 0;
    int m_columns = 0;
    std::vector<std::uint32_t> m_index;  // 0: empty, else 1 + the cell's place in m_cells
    std::vector<Cell> m_cells;
};

// The text of a cell as the editors want it (code page 949): nothing for an empty cell, a
// number truncated toward zero as a decimal integer (12.7 gives 12), -1 and 0 for true and false,
// a text as it stands, an error its code as eight hexadecimal digits ("800a07fa" for #N/A).
// Dates give nothing: they are no value the editors can use.
std::string CellText(const Cell& cell);
// A date or time cell as a spreadsheet program shows it by its number format ("2026-12-15",
// "12/15/26", "13:45", "3-Dec"), month and day names in English; "" for any other cell.
std::string DateText(const Cell& cell);

// True for a text cell with a character that code page 949 cannot hold; CellText gives each
// such character as "?".
bool CellChangedByCp949(const Cell& cell);
// How many cells of the range from firstRow on are so changed.
int CountCellsChangedByCp949(const CellGrid& cells, int firstRow = 0);
// What an import says about them, or "" for none (UTF-8).
std::string Cp949ChangeMessage(int cells);
// What an import says of a workbook that holds no sheet (UTF-8).
std::string NoSheetsMessage();

// The texts of a range's cells by those rules, row by row; a row ends at its last cell that
// holds something, and an empty cell has no text (null). Cells that share a workbook text
// share it here too.
using SharedText = std::shared_ptr<const std::string>;
std::vector<std::vector<SharedText>> CellTexts(const CellGrid& cells);

// Zero-based cell position from a name such as "AB12"; false for anything else.
bool ParseCellName(const std::string& name, int& row, int& column);

class Workbook {
public:
    virtual ~Workbook() = default;
    // Every sheet, hidden ones too, in the workbook's order.
    const std::vector<std::string>& SheetNames() const { return m_sheets; }
    // The cells of rows firstRow to lastRow and columns firstColumn to lastColumn (zero-based,
    // inclusive) of a sheet; nothing outside that range is kept. Rows ascend in a sound sheet, so
    // it is read no further than the first row after the range unless its rows have already
    // come out of order. False with a message when the sheet cannot be read (naming the first
    // cell that cannot be, where there is one); the grid is then left as it was.
    virtual bool ReadRange(std::size_t sheet, int firstRow, int firstColumn, int lastRow, int lastColumn,
                           CellGrid& cells, std::string& error) = 0;

protected:
    std::vector<std::string> m_sheets;
};

// A read that the window's thread follows while another thread does it: how far it has come,
// and whether the user asked it to stop. A read that was stopped fails, whatever it says.
class ReadWatch {
public:
    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // Bytes taken from the file (as they inflate), and the sheet row reached (one-based; 0 for none).
    std::uint64_t Bytes() const { return m_bytes.load(std::memory_order_relaxed); }
    int Row() const { return m_row.load(std::memory_order_relaxed); }
    void AddBytes(std::uint64_t bytes) { m_bytes.fetch_add(bytes, std::memory_order_relaxed); }
    void ReachRow(int row) { m_row.store(row, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::uint64_t> m_bytes{0};
    std::atomic<int> m_row{0};
};

// While it lives, the workbook reads of the thread that made it report to watch and stop once
// it is cancelled.
class WatchedReads {
public:
    explicit WatchedReads(ReadWatch& watch);
    ~WatchedReads();
    WatchedReads(const WatchedReads&) = delete;
    WatchedReads& operator=(const WatchedReads&) = delete;

private:
    ReadWatch* m_previous;
};
// The watch of this thread's reads; null when none follows them.
ReadWatch* CurrentReadWatch();

// Opens the file at path. Null, with one message for the user, when it is no workbook we can read.
std::unique_ptr<Workbook> OpenWorkbook(const std::string& path, std::string& error);
// Whether the file's first bytes are those of a workbook OpenWorkbook reads (.xlsx or .xls),
// whatever its name; a file that cannot be read is none.
bool IsWorkbookFile(const std::string& path);
// The same for the bytes of an .xlsx or an .xls file held in memory.
std::unique_ptr<Workbook> OpenXlsxBytes(const void* data, std::size_t size, std::string& error);
std::unique_ptr<Workbook> OpenXlsBytes(const void* data, std::size_t size, std::string& error);

// A new workbook of one named sheet, saved as .xlsx.
class WorkbookWriter {
public:
    // The sheet's name as UTF-8.
    explicit WorkbookWriter(std::string sheetName);

    // A data text (code page 949). A canonical integer ("12", "-3", "0", within 32 bits) is
    // stored as a number, as a spreadsheet program would take it; anything else, "0012" among
    // them, stays a text.
    void SetData(int row, int column, const std::string& cp949);
    void SetText(int row, int column, const std::string& utf8);
    void SetNumber(int row, int column, double value);

    // Writes the workbook to a temporary file beside path and renames it over path. False,
    // with a message for the user, when it could not be written; a file at path then stays as
    // it was.
    bool Save(const std::string& path, std::string& error) const;

private:
    struct Entry {
        int row = 0;
        int column = 0;
        bool isNumber = false;
        double number = 0;
        std::string text;  // UTF-8
    };
    std::string m_sheetName;
    std::vector<Entry> m_cells;
};

// Whether text is a canonical decimal integer within 32 bits.
bool IsCanonicalInteger(const std::string& text);

}  // namespace workbook
