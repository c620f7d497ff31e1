// The VK1000's PLU text file: one PLU a line, fields separated by TABs, names in the DOS
// Turkish code page 857.
#pragma once

#include <string_view>

#include "itemora/model/PluRecord.h"

namespace itemora {

// Mode 1 turns the twelve Turkish letters of code page 857 into those of code page 1254, in
// place; any other mode changes nothing. A length of 0 means up to the first NUL.
void MapTurkishLetters(int mode, char* buffer, int length);
// Clears every trailing byte of 32 or less.
void TrimRight(char* text);

// The rows of a file's bytes, read as text (a carriage return before a line feed goes), in
// pieces of at most 255 bytes up to a line feed: one row a piece, until the bytes end or a
// piece is empty.
PluRows ReadVk1000Text(std::string_view bytes, const DecimalSettings& decimals);

}  // namespace itemora
