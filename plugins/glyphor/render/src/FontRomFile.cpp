/*
 * Reads the font file's entry directory into a list of entries and works out where each entry's
 * block begins and ends in the file.
 */
#include "glyphor/render/FontRomFile.h"

#include <algorithm>

namespace FontRomFile {

std::vector<Entry> ReadDirectory(const std::uint8_t* data, std::size_t size)
{
    std::vector<Entry> entries;
    if (data == nullptr || size < static_cast<std::size_t>(kBlocksStart))
        return entries;
    const std::uint8_t* dir = data + kDirectoryOffset;
    // At most kMaxEntries entries are read, whatever the count byte says.
    int count = std::min<int>(dir[0], kMaxEntries);
    std::int32_t endOffset = I32(dir + 2);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* e = dir + 6 + i * kEntrySize;
        Entry entry;
        entry.index = i;
        entry.code = e[0];
        entry.flags = e[1];
        entry.offset = I32(e + 2);
        entries.push_back(entry);
    }
    std::size_t blocksSize = size - kBlocksStart;
    // A block ends at the nearest larger offset of another present entry, else at the directory's
    // end offset, never past the file; offsets 0, 300 and 120 make the block at 120 end at 300.
    for (Entry& entry : entries) {
        if (!entry.present() || entry.offset < 0 || static_cast<std::size_t>(entry.offset) >= blocksSize)
            continue;
        std::int64_t end = -1;
        for (const Entry& other : entries)
            if (&other != &entry && other.present() && other.offset > entry.offset && (end < 0 || other.offset < end))
                end = other.offset;
        if (end < 0 && endOffset > entry.offset)
            end = endOffset;
        if (end < 0 || static_cast<std::uint64_t>(end) > blocksSize)
            end = static_cast<std::int64_t>(blocksSize);
        entry.blockStart = kBlocksStart + static_cast<std::size_t>(entry.offset);
        entry.blockEnd = kBlocksStart + static_cast<std::size_t>(end);
        entry.valid = entry.blockEnd > entry.blockStart;
    }
    return entries;
}

std::string BlockName(const std::uint8_t* block, std::size_t size)
{
    std::string name;
    // Up to 20 name bytes, stopping at a zero byte or the block's end.
    for (std::size_t i = Block::kName; i < size && i < Block::kName + 20 && block[i] != 0; ++i)
        name.push_back(static_cast<char>(block[i]));
    return name;
}

}  // namespace FontRomFile
