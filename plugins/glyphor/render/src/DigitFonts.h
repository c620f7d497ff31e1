// The three built-in digit fonts of the human-readable text of barcodes:
// ten glyphs of 16 rows x 2 bytes each for "0".."9".
#pragma once

#include <cstdint>

namespace DigitFonts {

struct DigitFont {
    std::uint8_t glyphs[320];
    std::uint8_t widths[10];
    std::uint8_t height;
};

// Font 0: advance 12, 16 rows; font 1: 11, 14 rows; font 2: 7, 10 rows.
const DigitFont& Font(int index);

}  // namespace DigitFonts
