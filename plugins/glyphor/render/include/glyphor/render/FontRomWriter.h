// Builds printer font files (FontRomFile) in memory: used by the
// font-file builder tool and by tests that make small synthetic fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace FontRomFile {

struct SingleByteFontSpec {
    std::string name;
    std::uint8_t rowsStored = 16;
    std::uint8_t bytesPerRow = 2;
    std::uint8_t heightDrawn = 16;
    std::uint8_t fixedCell = 0;     // offset 31: 0 proportional, else fixed pitch and cell width
    std::uint8_t descent = 0;
    std::uint8_t kind = 0;          // 0 plain, 1 with turned glyphs, 2 not selectable
    std::uint8_t firstCode = 0x20;
    std::uint8_t turnedOffset = 0;  // offset 42
    std::uint8_t advance = 8;       // offset 44
    std::vector<std::uint8_t> widths;  // one a character from firstCode
    std::vector<std::uint8_t> glyphs;  // rowsStored x bytesPerRow each
};

struct DoubleByteFontSpec {
    std::string name;
    std::uint8_t fontType = 1;      // 1 syllables, 2 jamo 8-4-4, 3 jamo 7-2-2
    std::uint8_t rowsStored = 16;
    std::uint8_t bytesPerRow = 2;
    std::uint8_t heightDrawn = 16;
    std::uint8_t glyphWidth = 0;    // offset 31: 0 = 8 x bytes per row
    std::uint8_t descent = 0;
    std::uint8_t kind = 0;
    std::uint16_t firstCode = 0xB0A1;
    std::int16_t glyphCount = 0;
    std::vector<std::uint8_t> glyphs;
};

std::vector<std::uint8_t> BuildBlock(const SingleByteFontSpec& spec);
std::vector<std::uint8_t> BuildBlock(const DoubleByteFontSpec& spec);

struct FileEntry {
    std::uint8_t code = 0;
    std::uint8_t flags = 0;  // kFlagPresent | kFlagDoubleByte
    std::vector<std::uint8_t> block;
};

// Header text (up to 76 bytes), directory and blocks, one after another.
std::vector<std::uint8_t> BuildFile(const std::vector<FileEntry>& entries, const std::string& headerText);

}  // namespace FontRomFile
