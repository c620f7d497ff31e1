/*
 * The shared core of the workbook layer. It tells a zip package from a compound file by the first
 * bytes, hands the file to the matching reader, and keeps a grid of the cells a read range fills.
 * It turns those cells into the CP949 texts the program works with, and writes one sheet through
 * libxlsxwriter. Readers fill a CellGrid through Set; CellText, CellTexts and the change counts
 * then read it through At. WorkbookWriter only collects entries, and Save writes them all at once
 * to a temporary file that replaces the target only after writing and reading back succeed. A
 * thread-local pointer carries the current ReadWatch to the readers while a WatchedReads lives.
 */
#include "workbookimpl.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <wx/log.h>
#include <xlsxwriter.h>

#include "platform/files.h"
#include "platform/textconv.h"
#include "platform/ui.h"

namespace workbook {

namespace {

// The widest text a spreadsheet cell holds.
constexpr std::size_t kMaxCellChars = 32767;

// OpenWorkbook and IsWorkbookFile compare a file's first bytes with these two signatures; the
// longer one sets how many bytes are read.
const unsigned char kZipMagic[] = {'P', 'K', 3, 4};
const unsigned char kOleMagic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Excel 2 to 4 wrote a bare record stream, not a compound file: it opens with the first record
// of a sheet or (Excel 4) a workbook, its kind after the version.
bool IsBeforeExcel5(const char* head, std::size_t got)
{
    // Fewer than 8 bytes cannot hold a record head, a version and a kind word.
    if (got < 8)
        return false;
    // Each byte goes through unsigned char first, so one above 0x7F is not sign-extended into the
    // upper bits.
    const auto le16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(head[at]) | static_cast<unsigned char>(head[at + 1]) << 8);
    };
    // Record type at offset 0, record length at 2, and the kind word at 6, after the version at 4;
    // all three must take one of the listed values.
    const unsigned type = le16(0), length = le16(2), kind = le16(6);
    return (type == 0x0009 || type == 0x0209 || type == 0x0409) && length >= 4 && length <= 16 &&
           (kind == 0x0010 || kind == 0x0020 || kind == 0x0040 || kind == 0x0100);
}


// A literal "_xHHHH_" would be read back as the character it names, by us and by spreadsheet
// programs alike: its underscore is escaped ("_x005F_") so that the text comes back as written.
std::string EscapeLiteralEscapes(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A match needs "_x", four hex digits and '_' at i + 6; the bound i + 7 keeps that index
        // inside the text. "_x005F" is then written before the '_' at i, so "_x0041_" becomes
        // "_x005F_x0041_".
        if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_' &&
            std::all_of(text.begin() + static_cast<long>(i) + 2, text.begin() + static_cast<long>(i) + 6,
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
            out += "_x005F";
        out += text[i];
    }
    return out;
}

std::string WriteMessage(const FileWriteResult& result)
{
    // Empty on success; otherwise the platform's failure text with a closing period.
    return result.ok() ? std::string() : WriteFailureText(result, FileKind::File) + ".";
}

}  // namespace

CellString::CellString(std::string utf8) : m_utf8(std::move(utf8))
{
    // Only text with a byte at or above 0x80 is converted to CP949, and m_changed records whether
    // the conversion replaced any character. For pure ASCII, m_cp949 is not set.
    m_ascii = std::all_of(m_utf8.begin(), m_utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!m_ascii) {
        const wxString wide = wxString::FromUTF8(m_utf8.data(), m_utf8.size());
        m_cp949 = ToCp949(wide, m_changed);
    }
}

const std::string& Cell::Utf8() const
{
    // A cell without text returns one static empty string, so the reference stays valid after the
    // call.
    static const std::string none;
    return text ? text->Utf8() : none;
}

// Negative sizes become 0; every index slot starts at 0, which means no cell is stored there.
CellGrid::CellGrid(int rows, int columns)
    : m_rows(std::max(rows, 0)),
      m_columns(std::max(columns, 0)),
      m_index(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_columns), 0)
{
}

namespace {

// The error values and the codes an .xls file gives them.
const std::pair<const char*, unsigned> kErrorValues[] = {
    {"#NULL!", 0},     {"#DIV/0!", 7},    {"#VALUE!", 15},       {"#REF!", 23},   {"#NAME?", 29},
    {"#NUM!", 36},     {"#N/A", 42},      {"#GETTING_DATA", 43}, {"#SPILL!", 45}, {"#CONNECT!", 46},
    {"#BLOCKED!", 47}, {"#UNKNOWN!", 48}, {"#FIELD!", 49},       {"#CALC!", 50},  {"#BUSY!", 51},
};

}  // namespace

// An exact, case-sensitive match on the text. "#DIV/0!" gives 0x800A0000 | 2007, which is
// 0x800A07D7; any text not in the table gets #VALUE!'s code, 15.
std::uint32_t ErrorCodeOf(std::string_view text)
{
    for (const auto& [name, code] : kErrorValues)
        if (text == name)
            return ErrorValueCode(code);
    return ErrorValueCode(15);
}

// A code not in the table, 8 for one, gives "#VALUE!".
const char* ErrorTextOf(unsigned biffCode)
{
    for (const auto& [name, code] : kErrorValues)
        if (code == biffCode)
            return name;
    return "#VALUE!";
}

// A column's letters: 0 is "A", 27 is "AB".
std::string ColumnName(int column)
{
    std::string name;
    // c runs one above the column, and each step puts (c - 1) % 26 in front. For column 27: c = 28
    // gives 'B', then c = 27 / 26 = 1 gives 'A', so the name is "AB". A negative column gives "".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
    return name;
}

// A cell's name as a formula names it on its sheet: "Sheet1!B7", "'My Sheet'!B7".
std::string CellOnSheet(const std::string& sheet, const std::string& cell)
{
    // A name is plain only when it is not empty, does not start with a digit, and every byte is a
    // letter, a digit, '_' or part of a non-ASCII character. "Sheet 1" is quoted because of its
    // space.
    const bool plain = !sheet.empty() && !std::isdigit(static_cast<unsigned char>(sheet[0])) &&
                       std::all_of(sheet.begin(), sheet.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
                                  static_cast<unsigned char>(c) >= 0x80;
                       });
    if (plain)
        return sheet + "!" + cell;
    std::string quoted = "'";
    // A quote inside the name is doubled: "Bob's" gives "'Bob''s'!B7".
    for (char c : sheet)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'!" + cell;
}

std::shared_ptr<const CellString> SharedCellStrings::At(std::uint32_t index)
{
    // operator[] adds an empty slot on the first call, so each string is built once and later
    // cells naming it share the same pointer.
    std::shared_ptr<const CellString>& text = m_made[index];
    if (!text) {
        // String index runs from the end of the one before it (0 for the first) to its own end.
        // With ends {3, 7}, index 1 is bytes 3 to 6; the index is not checked against Count().
        const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
        text = std::make_shared<const CellString>(m_texts.substr(begin, m_ends[index] - begin));
    }
    return text;
}

const Cell& CellGrid::At(int row, int column) const
{
    static const Cell empty;
    // Coordinates outside the grid and unset slots both give one static empty Cell, so reading
    // never fails.
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return empty;
    const std::uint32_t i = m_index[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
                                    static_cast<std::size_t>(column)];
    // Indexes are one-based into m_cells, because 0 marks an empty slot.
    return i == 0 ? empty : m_cells[i - 1];
}

Cell& CellGrid::Set(int row, int column)
{
    // Row and column are not checked, so the caller must keep them inside the grid. A later Set
    // that grows m_cells can leave an earlier returned reference dangling.
    std::uint32_t& i = m_index[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
                               static_cast<std::size_t>(column)];
    if (i == 0) {
        m_cells.emplace_back();
        // The new index is m_cells' size after the append, so the first cell stored gets 1.
        i = static_cast<std::uint32_t>(m_cells.size());
    }
    return m_cells[i - 1];
}

std::string CellText(const Cell& cell)
{
    switch (cell.kind) {
    case CellKind::Number: {
        // A NaN or an infinity gives an empty text. Otherwise 3.9 gives "3", -3.9 gives "-3", and
        // 1e12 is held to "2147483647".
        if (!std::isfinite(cell.number))
            return std::string();
        // Truncated toward zero into a 32-bit long, held to its range.
        const double t = std::trunc(cell.number);
        const double lo = std::numeric_limits<std::int32_t>::min();
        const double hi = std::numeric_limits<std::int32_t>::max();
        return std::to_string(static_cast<std::int32_t>(t < lo ? lo : (t > hi ? hi : t)));
    }
    case CellKind::Boolean:
        return cell.number != 0 ? "-1" : "0";
    case CellKind::Text:
        return cell.text ? cell.text->Cp949() : std::string();
    case CellKind::Error: {
        char code[9];
        // Eight lowercase hex digits plus the terminator fill code exactly: #N/A, code 42, gives
        // 0x800A07FA, so "800a07fa".
        std::snprintf(code, sizeof code, "%08x", static_cast<unsigned>(cell.error));
        return code;
    }
    case CellKind::Empty:
    // Dates and empty cells give an empty text.
    case CellKind::Date:
        break;
    }
    return std::string();
}

bool CellChangedByCp949(const Cell& cell)
{
    // Error cells also carry a CellString, but the kind check leaves them out.
    return cell.kind == CellKind::Text && cell.text && cell.text->ChangedByCp949();
}

int CountCellsChangedByCp949(const CellGrid& cells, int firstRow)
{
    int count = 0;
    // A negative firstRow counts from row 0; one past the grid counts nothing.
    for (int r = std::max(firstRow, 0); r < cells.Rows(); ++r)
        for (int c = 0; c < cells.Columns(); ++c)
            count += CellChangedByCp949(cells.At(r, c)) ? 1 : 0;
    return count;
}

std::string Cp949ChangeMessage(int cells)
{
    // Zero or fewer changed cells give no message; exactly 1 takes the singular text.
    if (cells <= 0)
        return std::string();
    return MessageText(cells == 1 ? Message::CellChanged : Message::CellsChanged, std::to_string(cells));
}

std::string NoSheetsMessage() { return MessageText(Message::NoSheets); }

std::vector<std::vector<SharedText>> CellTexts(const CellGrid& cells)
{
    std::vector<std::vector<SharedText>> texts(static_cast<std::size_t>(cells.Rows()));
    for (int r = 0; r < cells.Rows(); ++r) {
        int width = cells.Columns();
        // Trailing empty cells are dropped, so a row with no filled cell gives an empty line.
        // Empty cells before the last filled one stay default-constructed.
        while (width > 0 && cells.At(r, width - 1).kind == CellKind::Empty)
            --width;
        std::vector<SharedText>& line = texts[static_cast<std::size_t>(r)];
        line.resize(static_cast<std::size_t>(width));
        for (int c = 0; c < width; ++c) {
            const Cell& cell = cells.At(r, c);
            if (cell.kind == CellKind::Text && cell.text)
                line[static_cast<std::size_t>(c)] = SharedText(cell.text, &cell.text->Cp949());
            else if (cell.kind != CellKind::Empty)
                line[static_cast<std::size_t>(c)] = std::make_shared<const std::string>(CellText(cell));
        }
    }
    return texts;
}

bool IsCanonicalInteger(const std::string& text)
{
    // Accepts just what printing an int32 gives: an optional '-', then 1 to 10 digits with no
    // leading zero. "0" and "-2147483648" pass; "-0", "007", "+5" and "2147483648" fail. The
    // 10-digit cap keeps stoll within range.
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const std::size_t digits = text.size() - i;
    if (digits == 0 || digits > 10 || text.find_first_not_of("0123456789", i) != std::string::npos)
        return false;
    if (text[i] == '0')
        return digits == 1 && i == 0;
    const long long value = std::stoll(text);
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

bool IsWorkbookFile(const std::string& path)
{
    std::error_code ec;
    // The error_code overload turns a missing path or a failed check into false instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    // The buffer is zero-filled and only got bytes are compared, so a file shorter than a
    // signature matches neither.
    char head[sizeof kOleMagic] = {};
    in.read(head, sizeof head);
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    return (got >= sizeof kZipMagic && std::memcmp(head, kZipMagic, sizeof kZipMagic) == 0) ||
           (got >= sizeof kOleMagic && std::memcmp(head, kOleMagic, sizeof kOleMagic) == 0);
}

void NoteRead() { NoteWorkbookRead(); }

namespace {
// There is one watch pointer per thread. Each WatchedReads installs its watch and restores the
// previous one when destroyed, so scoped watches nest.
thread_local ReadWatch* t_watch = nullptr;
}

WatchedReads::WatchedReads(ReadWatch& watch) : m_previous(t_watch) { t_watch = &watch; }
WatchedReads::~WatchedReads() { t_watch = m_previous; }
ReadWatch* CurrentReadWatch() { return t_watch; }

std::unique_ptr<Workbook> OpenWorkbook(const std::string& path, std::string& error)
{
    // The read is noted before the path is checked, so a missing file counts as well.
    NoteRead();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = MessageText(Message::NotFound) + "\n" + path;
        return nullptr;
    }
    // Only the first bytes tell the kind; the readers take what they need of the rest.
    std::ifstream in(path, std::ios::binary);
    char head[sizeof kOleMagic] = {};
    in.read(head, sizeof head);
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    // A short read sets failbit together with eofbit. Only a failure without end of file is a read
    // error, so a file shorter than 8 bytes still reaches the kind checks.
    if (!in && !in.eof()) {
        error = MessageText(Message::CannotRead) + "\n" + path;
        return nullptr;
    }
    std::unique_ptr<Workbook> book;
    // The zip signature is checked first. A file matching neither signature only gets an error
    // message, and book stays null.
    if (got >= sizeof kZipMagic && std::memcmp(head, kZipMagic, sizeof kZipMagic) == 0)
        book = OpenXlsxFile(path, error);
    else if (got >= sizeof kOleMagic && std::memcmp(head, kOleMagic, sizeof kOleMagic) == 0)
        book = OpenXlsFile(path, error);
    else if (IsBeforeExcel5(head, got))
        error = MessageText(Message::OldKind);
    else
        error = MessageText(Message::NotAWorkbook);
    // Every failure from here, including the readers' own, gets the path on a line of its own.
    if (!book)
        error += "\n" + path;
    return book;
}

WorkbookWriter::WorkbookWriter(std::string sheetName) : m_sheetName(std::move(sheetName)) {}

void WorkbookWriter::SetData(int row, int column, const std::string& cp949)
{
    // Only canonical integers become numbers, so "007" or "1.5" is written as text and reads back
    // as written. Everything else is converted from CP949 to UTF-8.
    if (IsCanonicalInteger(cp949))
        SetNumber(row, column, static_cast<double>(std::stoll(cp949)));
    else
        SetText(row, column, FromCp949(cp949).utf8_string());
}

void WorkbookWriter::SetText(int row, int column, const std::string& utf8)
{
    Entry e;
    e.row = row;
    e.column = column;
    e.text = utf8;
    // Entries are only collected here; ranges and texts are checked when Save runs.
    m_cells.push_back(std::move(e));
}

void WorkbookWriter::SetNumber(int row, int column, double value)
{
    Entry e;
    e.row = row;
    e.column = column;
    e.isNumber = true;
    e.number = value;
    m_cells.push_back(std::move(e));
}

bool WorkbookWriter::Save(const std::string& path, std::string& error) const
{
    // The library writes a file of its own; it is made in the temporary folder, read back and
    // only then put in place of the chosen one, so that a failure leaves that one as it was.
    std::string scratch = (std::filesystem::temp_directory_path() / "morvane-workbook-XXXXXX").string();
    // mkstemp fills in the XXXXXX and creates the file. It is closed at once because the library
    // opens the path itself.
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0) {
        error = MessageText(Message::CannotMakeTemporary) + " (" + SystemErrorText(errno) + ")";
        return false;
    }
    ::close(fd);
    struct Scratch {
        std::string path;
        // Removes the temporary file on every return from here on, after success as well as
        // failure.
        ~Scratch() { ::unlink(path.c_str()); }
    } cleanup{scratch};

    lxw_workbook* book = workbook_new(scratch.c_str());
    if (book == nullptr) {
        error = MessageText(Message::CannotMake);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, m_sheetName.c_str());
    bool ok = sheet != nullptr;
    for (const Entry& e : m_cells) {
        // The first failed cell stops the writing, but workbook_close below still runs and frees
        // the library's workbook.
        if (!ok)
            break;
        // A negative cell, or one beyond the library's row or column limit, fails the whole save
        // as "bad cell".
        if (e.row < 0 || e.column < 0 || e.row >= LXW_ROW_MAX || e.column >= LXW_COL_MAX) {
            ok = false;
            break;
        }
        const auto row = static_cast<lxw_row_t>(e.row);
        const auto col = static_cast<lxw_col_t>(e.column);
        if (e.isNumber) {
            ok = worksheet_write_number(sheet, row, col, e.number, nullptr) == LXW_NO_ERROR;
        } else if (!e.text.empty()) {
            std::string text = e.text;
            // Length is counted in wxString characters, and the text is cut to its first
            // kMaxCellChars of them.
            if (wxString::FromUTF8(text.data(), text.size()).length() > kMaxCellChars)
                text = wxString::FromUTF8(text.data(), text.size()).Left(kMaxCellChars).utf8_string();
            ok = worksheet_write_string(sheet, row, col, EscapeLiteralEscapes(text).c_str(), nullptr) ==
                 LXW_NO_ERROR;
        }
    }
    const lxw_error closed = workbook_close(book);
    if (!ok || closed != LXW_NO_ERROR) {
        // The library's error text is preferred; "bad cell" appears only when a cell failed and
        // closing succeeded.
        error = MessageText(Message::CannotMake) + " (" + (closed != LXW_NO_ERROR ? lxw_strerror(closed) : "bad cell") +
                ")";
        return false;
    }
    std::ifstream in(scratch, std::ios::binary);
    // The whole file is read into memory so that ReplaceFileContents can write the chosen path
    // itself.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eofbit and clears good(), so only a failure without end of file
    // counts.
    if (!in.good() && !in.eof()) {
        error = MessageText(Message::CannotReadBack);
        return false;
    }
    const FileWriteResult written = ReplaceFileContents(path, bytes.data(), bytes.size());
    if (!written.ok()) {
        // The write failure's text comes first, then the path on a line of its own.
        error = WriteMessage(written) + "\n" + path;
        return false;
    }
    return true;
}

}  // namespace workbook
