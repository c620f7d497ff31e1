// Inside the workbook layer.
#pragma once

#include <string>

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
    NestedTooDeeply,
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

// The text in the program's language, with "%s" replaced by what.
std::string MessageText(Message message, const std::string& what = std::string());

// The file at path, read a part at a time as it is needed.
std::unique_ptr<Workbook> OpenXlsxFile(const std::string& path, std::string& error);
// An old .xls (a compound file holding BIFF8 records), read a piece at a time from the file.
std::unique_ptr<Workbook> OpenXlsFile(const std::string& path, std::string& error);

// The codes a spreadsheet program reports for its error values: 0x800A0000 and 2000 plus the
// code the .xls file gives (7 for #DIV/0!, 42 for #N/A).
constexpr std::uint32_t ErrorValueCode(unsigned biffCode) { return 0x800A0000u | (2000u + biffCode); }

// Number formats that show a date or a time: the built-in ones by number, ours by their code.
bool IsBuiltinDateFormat(long id);
bool IsDateFormatCode(const std::string& code);

}  // namespace workbook
