// FontRomFile, the printer font file: layout constants and a
// bounded reader of its directory, shared by the engine, the font-file
// builder (tools/mkfontrom) and the designer's font dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace FontRomFile {

constexpr int kHeaderSize = 76;
constexpr int kDirectoryOffset = 76;
constexpr int kDirectorySize = 78;
constexpr int kBlocksStart = 154;
constexpr int kMaxEntries = 12;
constexpr int kEntrySize = 6;
constexpr int kBlockHeaderSize = 46;
constexpr std::uint8_t kFlagDoubleByte = 0x01;
constexpr std::uint8_t kFlagPresent = 0x04;

// Offsets within a font block header.
namespace Block {
constexpr int kMagic = 0;        // "FT"
constexpr int kName = 4;         // up to 20 bytes, NUL-terminated
constexpr int kGlyphOffset = 24; // u16
constexpr int kWidthOffset = 26; // u16, single-byte fonts
constexpr int kRowsStored = 28;
constexpr int kBytesPerRow = 29;
constexpr int kHeightDrawn = 30;
constexpr int kCellWidth = 31;   // single: fixed pitch cell; double: glyph width
constexpr int kDescent = 32;
constexpr int kKind = 33;        // 0 plain, 1 with turned glyphs, 2 not selectable
constexpr int kFontType = 35;    // 0 single, 1 syllables, 2 jamo 8-4-4, 3 jamo 7-2-2
constexpr int kFirstCode = 40;   // u8 / i16
constexpr int kTurned = 42;      // u8 turned-set offset / i16 glyph count
constexpr int kAdvance = 44;     // single-byte fixed advance and proportional cell
}  // namespace Block

struct Entry {
    int index = 0;               // position in the directory
    int code = 0;                // font code byte
    std::uint8_t flags = 0;
    std::int32_t offset = 0;     // relative to kBlocksStart
    std::size_t blockStart = 0;  // file offsets of the block, valid only when `valid`
    std::size_t blockEnd = 0;
    bool valid = false;          // present, and its block lies in the file
    bool doubleByte() const { return (flags & kFlagDoubleByte) != 0; }
    bool present() const { return (flags & kFlagPresent) != 0; }
};

// Entries of the directory of a font file held in memory (at most 12). A
// block ends where the next block begins (the smallest larger offset of
// another entry) or at the end offset, and never beyond the file.
std::vector<Entry> ReadDirectory(const std::uint8_t* data, std::size_t size);

// The font name of a block (byte 4 up to its NUL, at most 20 bytes).
std::string BlockName(const std::uint8_t* block, std::size_t size);

inline std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::int32_t I32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

}  // namespace FontRomFile
