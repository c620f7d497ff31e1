/*
 * Builds font file images in the layout that FontRomFile reads. BuildBlock lays out one font's
 * header, width table and glyph bitmaps, and BuildFile writes the header text and directory and
 * appends the blocks one after another.
 */
#include "glyphor/render/FontRomWriter.h"

#include "glyphor/render/FontRomFile.h"

#include <algorithm>
#include <cstring>

namespace FontRomFile {
namespace {

// Multi-byte fields are little-endian.
void Put16(std::vector<std::uint8_t>& v, std::size_t at, std::uint16_t x)
{
    v[at] = static_cast<std::uint8_t>(x);
    v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}

void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}

std::vector<std::uint8_t> Header(const std::string& name)
{
    std::vector<std::uint8_t> b(kBlockHeaderSize, 0);
    b[0] = 'F';
    b[1] = 'T';
    // At most 19 name bytes are copied after the 'F', 'T' mark; the rest of the header stays zero.
    std::memcpy(b.data() + Block::kName, name.data(), std::min<std::size_t>(name.size(), 19));
    return b;
}

}  // namespace

std::vector<std::uint8_t> BuildBlock(const SingleByteFontSpec& s)
{
    std::vector<std::uint8_t> b = Header(s.name);
    std::size_t widthOffset = b.size();
    b.insert(b.end(), s.widths.begin(), s.widths.end());
    // Pads the width table to an even length so the glyphs start on an even offset.
    if (b.size() & 1)
        b.push_back(0);
    std::size_t glyphOffset = b.size();
    b.insert(b.end(), s.glyphs.begin(), s.glyphs.end());
    // Both offsets are counted from the block's start and stored in 16 bits, as ParseFontHeader
    // reads them.
    Put16(b, Block::kGlyphOffset, static_cast<std::uint16_t>(glyphOffset));
    Put16(b, Block::kWidthOffset, static_cast<std::uint16_t>(widthOffset));
    b[Block::kRowsStored] = s.rowsStored;
    b[Block::kBytesPerRow] = s.bytesPerRow;
    b[Block::kHeightDrawn] = s.heightDrawn;
    b[Block::kCellWidth] = s.fixedCell;
    b[Block::kDescent] = s.descent;
    b[Block::kKind] = s.kind;
    b[Block::kFontType] = 0;
    b[Block::kFirstCode] = s.firstCode;
    b[Block::kTurned] = s.turnedOffset;
    b[Block::kAdvance] = s.advance;
    return b;
}

std::vector<std::uint8_t> BuildBlock(const DoubleByteFontSpec& s)
{
    std::vector<std::uint8_t> b = Header(s.name);
    std::size_t glyphOffset = b.size();
    b.insert(b.end(), s.glyphs.begin(), s.glyphs.end());
    Put16(b, Block::kGlyphOffset, static_cast<std::uint16_t>(glyphOffset));
    b[Block::kRowsStored] = s.rowsStored;
    b[Block::kBytesPerRow] = s.bytesPerRow;
    b[Block::kHeightDrawn] = s.heightDrawn;
    b[Block::kCellWidth] = s.glyphWidth;
    b[Block::kDescent] = s.descent;
    b[Block::kKind] = s.kind;
    b[Block::kFontType] = s.fontType;
    Put16(b, Block::kFirstCode, s.firstCode);
    // A double-byte block keeps a 16-bit first code at kFirstCode and its glyph count in the
    // kTurned field, which ParseFontHeader reads back as 16-bit values.
    Put16(b, Block::kTurned, static_cast<std::uint16_t>(s.glyphCount));
    return b;
}

std::vector<std::uint8_t> BuildFile(const std::vector<FileEntry>& entries, const std::string& headerText)
{
    std::vector<std::uint8_t> f(kBlocksStart, 0);
    std::memcpy(f.data(), headerText.data(), std::min<std::size_t>(headerText.size(), kHeaderSize));
    // Entries past kMaxEntries are left out of both the directory and the file.
    std::size_t n = std::min<std::size_t>(entries.size(), kMaxEntries);
    f[kDirectoryOffset] = static_cast<std::uint8_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = kDirectoryOffset + 6 + i * kEntrySize;
        f[at] = entries[i].code;
        f[at + 1] = entries[i].flags;
        // Each offset is the length of the blocks written so far, so the first block sits at 0 and
        // the blocks follow back to back.
        Put32(f, at + 2, static_cast<std::uint32_t>(f.size() - kBlocksStart));
        f.insert(f.end(), entries[i].block.begin(), entries[i].block.end());
    }
    // The total length of the blocks, which ReadDirectory takes as the end of the last block.
    Put32(f, kDirectoryOffset + 2, static_cast<std::uint32_t>(f.size() - kBlocksStart));
    return f;
}

}  // namespace FontRomFile
