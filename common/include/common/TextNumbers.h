// Small text helpers that the PLU editors share: cutting code page 949 text and reading
// numbers out of cell texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The C library's string-to-integer conversion (leading blanks, a sign, the digits up to the
// first other byte; 0 when there are none), held to the 32-bit range.
std::int32_t TextToInt(std::string_view text);

// At most maxBytes of text without splitting a double-byte character.
std::string_view CutText(std::string_view text, std::size_t maxBytes);
