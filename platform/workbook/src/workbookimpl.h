// Inside the workbook layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/workbook.h"

namespace workbook {

// The messages of the workbook layer; each has an English and a Korean text, and "%s" in it
// stands for the name of a part or a sheet.
enum class Message {
    NotFound,
    CannotRead,
    NotAWorkbook,
    Damaged,
    DamagedPart,
    DamagedSheet,
    DamagedCell,  // "%s" is the cell on its sheet, "Sheet1!B7"
    NestedTooDeeply,
    EncryptedPart,
    UnreadMethodPart,  // the second "%s" is the method's name
    TooLarge,
    TooLargePart,
    Password,
    OldKind,
    NoSheets,
    NoSuchSheet,
    NotAWorksheet,
    CannotMake,
    CannotReadBack,
    CannotMakeTemporary,
    CellChanged,   // "%s" is the count of cells
    CellsChanged,
};

// The text in the program's language, with "%s" replaced by what, and a second "%s" by second.
std::string MessageText(Message message, const std::string& what = std::string(),
                        const std::string& second = std::string());

// Tells the platform's watch (a test's) that a workbook is being opened or read.
void NoteRead();

// The file at path, read a part at a time as it is needed.
std::unique_ptr<Workbook> OpenXlsxFile(const std::string& path, std::string& error);
// An old .xls (a compound file holding BIFF8 records), read a piece at a time from the file.
std::unique_ptr<Workbook> OpenXlsFile(const std::string& path, std::string& error);

// A column's letters: 0 is "A", 27 is "AB".
std::string ColumnName(int column);
// A cell's name as a formula names it on its sheet: "Sheet1!B7", "'My Sheet'!B7".
std::string CellOnSheet(const std::string& sheet, const std::string& cell);

// A workbook's shared strings, kept end to end in one string as most are short, handed to the
// cells of a range: every cell that names one string gets the same text, made when the first does.
class SharedCellStrings {
public:
    SharedCellStrings(const std::string& texts, const std::vector<std::uint32_t>& ends) : m_texts(texts), m_ends(ends) {}
    std::size_t Count() const { return m_ends.size(); }
    // The text of string index, which must be below Count().
    std::shared_ptr<const CellString> At(std::uint32_t index);

private:
    const std::string& m_texts;
    const std::vector<std::uint32_t>& m_ends;  // where each string ends in m_texts
    std::unordered_map<std::uint32_t, std::shared_ptr<const CellString>> m_made;
};

// The codes a spreadsheet program reports for its error values: 0x800A0000 and 2000 plus the
// code the .xls file gives (7 for #DIV/0!, 42 for #N/A).
constexpr std::uint32_t ErrorValueCode(unsigned biffCode) { return 0x800A0000u | (2000u + biffCode); }
// The code of an error value by its text ("#SPILL!"); #VALUE!'s for one a spreadsheet program
// does not know.
std::uint32_t ErrorCodeOf(std::string_view text);
// The text of an error value by the code an .xls file gives it; "#VALUE!" for one it does not know.
const char* ErrorTextOf(unsigned biffCode);

// A format's code is at most 255 characters in every spreadsheet program; a longer one is taken
// for no date format, so that showing a date costs little whatever the file says.
constexpr std::size_t kMaxFormatCodeBytes = 255 * 4;

// Number formats that show a date or a time: the built-in ones by number, ours by their code.
bool IsBuiltinDateFormat(long id);
bool IsDateFormatCode(const std::string& code);
// The code a built-in date or time format is shown by; null for any other format.
std::shared_ptr<const std::string> BuiltinDateFormatCode(long id);
// A serial day number shown by a date or time format's code (UTF-8). Elapsed times count from
// the book's own first day: 1462 for a book that counts from 1904, whose 0 is serial 1462.
std::string FormatDate(double serial, const std::string& code, long long epochDay = 0);

}  // namespace workbook
