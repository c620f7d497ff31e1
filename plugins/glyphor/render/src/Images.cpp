// Picture slots: LoadImageFile and DrawImage.
#include "glyphor/render/LabelPrintEngine.h"
#include "glyphor/render/MonoImage.h"
#include "Paths.h"

#include <algorithm>
#include <cstring>
#include <fstream>

using namespace glyphor_render;

namespace {
// Size cap for picture data: 4 << 20 = 4194304 bytes. It applies both to a whole .RVX file and to
// a block taken from a label file.
constexpr std::size_t kMaxPictureFile = 4u << 20;

// Little-endian read: the bytes 01 02 03 04 give 0x04030201. U16 reads two bytes the same way.
std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

// Builds the picture header that DrawImage reads in the first kHeaderSize bytes of h. It zeroes
// the header, writes the fixed marker bytes, then stores number, width and height little-endian at
// offsets 26, 28 and 30. For example, width 300 gives h[28] = 0x2C and h[29] = 0x01.
void MonoImage::WriteHeader(std::uint8_t* h, std::uint16_t number, std::uint16_t width, std::uint16_t height)
{
    std::memset(h, 0, kHeaderSize);
    std::memcpy(h, ".RVX.", 5);
    h[6] = 1;
    h[7] = 0;
    std::memcpy(h + 8, "DOV", 3);
    std::memcpy(h + 22, "RAZ", 3);
    h[26] = static_cast<std::uint8_t>(number);
    h[27] = static_cast<std::uint8_t>(number >> 8);
    h[28] = static_cast<std::uint8_t>(width);
    h[29] = static_cast<std::uint8_t>(width >> 8);
    h[30] = static_cast<std::uint8_t>(height);
    h[31] = static_cast<std::uint8_t>(height >> 8);
}

// Returns the new byte size of picture slot 1, or 0 on any failure, in which case slot 1 keeps its
// old contents. A name ending in .RVX (any case) is taken whole as an already headed picture. Any
// other file is read as a label file whose header lists picture entries.
std::uint32_t CLabelPrintEngine::LoadImageFile(const std::string& path, std::uint16_t number)
{
    if (!IsRegularFile(path))
        return 0;
    std::string upper = UpperAscii(path);
    if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".RVX") == 0) {
        std::vector<std::uint8_t> data;
        // A file without a whole header is no picture: slot 1 keeps its own.
        if (!ReadFileBounded(path, kMaxPictureFile, data) || data.size() < MonoImage::kHeaderSize)
            return 0;
        m_imageSlots[1] = std::move(data);
        return static_cast<std::uint32_t>(m_imageSlots[1].size());
    }
    // A label file: its header's picture entries, then the block.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    in.seekg(0, std::ios::end);
    std::streamoff fileSize = in.tellg();
    in.seekg(0, std::ios::beg);
    std::uint8_t header[LabelFormatFile::kHeaderSize];
    if (fileSize < LabelFormatFile::kHeaderSize || !in.read(reinterpret_cast<char*>(header), sizeof header))
        return 0;
    // Entries are tried in order. The first one with a matching number and a nonzero size decides
    // the result: if its offset or size is bad, the call returns 0 and later entries are not
    // tried.
    for (int i = 0; i < LabelFormatFile::kPictureCount; ++i) {
        const std::uint8_t* e = header + LabelFormatFile::kPictureEntries + i * LabelFormatFile::kPictureEntrySize;
        std::uint32_t offset = U32(e), size = U32(e + 4);
        std::uint16_t num = U16(e + 8), width = U16(e + 10), height = U16(e + 12);
        // Unused entries are zero: an entry without a block is not the picture.
        if (num != number || size == 0)
            continue;
        // The sum is taken in 64 bits, so an offset near 4 GiB plus a size cannot wrap around and
        // slip under the file size.
        if (static_cast<std::uint64_t>(offset) + size > static_cast<std::uint64_t>(fileSize) ||
            size > kMaxPictureFile)
            return 0;
        // The block is placed behind room for a header, so the slot has the same layout as an .RVX
        // file and DrawImage treats both alike.
        std::vector<std::uint8_t> slot(MonoImage::kHeaderSize + static_cast<std::size_t>(size));
        in.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
        if (!in.read(reinterpret_cast<char*>(slot.data() + MonoImage::kHeaderSize), size))
            return 0;
        MonoImage::WriteHeader(slot.data(), number, width, height);
        m_imageSlots[1] = std::move(slot);
        return size + MonoImage::kHeaderSize;
    }
    return 0;
}

// Draws the picture in a slot at the current position; slot numbers 10 and above fall back to slot
// 0. The recorded drawn size stays 0 x 0 when the slot is too short for its header or for the rows
// its header claims.
void CLabelPrintEngine::DrawImage(std::uint16_t slot)
{
    m_drawnImageWidth = m_drawnImageHeight = 0;
    if (slot >= 10)
        slot = 0;
    const std::vector<std::uint8_t>& img = m_imageSlots[slot];
    if (img.size() < MonoImage::kHeaderSize)
        return;
    int width = U16(img.data() + MonoImage::kWidthOffset);
    int height = U16(img.data() + MonoImage::kHeightOffset);
    // Sizes beyond 16-bit signed dots are not a picture of a label.
    if (width > 32767 || height > 32767)
        return;
    // The row size is cast to size_t before multiplying. With both sides capped at 32767, the
    // product cannot overflow.
    std::size_t need = MonoImage::kHeaderSize + static_cast<std::size_t>(MonoImage::RowBytes(width)) * height;
    if (img.size() < need)
        return;
    // The size is recorded even for a zero width or height, although nothing is drawn then.
    m_drawnImageWidth = static_cast<std::int16_t>(width);
    m_drawnImageHeight = static_cast<std::int16_t>(height);
    if (width == 0 || height == 0)
        return;
    // In line mode the picture is placed across the print width by m_justify: 0 is left, 1 is
    // right with one dot spare, and anything else is centred. For example, width 100, magnify 2,
    // print width 400 and justify 2 give x = (400 - 200) / 2 = 100.
    if (m_lineMode) {
        int w = m_magnifyX * width;
        int x = m_justify == 0 ? 0 : m_justify == 1 ? m_printWidth - w - 1 : (m_printWidth - w) / 2;
        SetPosition(static_cast<std::int16_t>(std::clamp(x, -32768, 32767)), 0);
        // The picture's magnified height becomes the line height, capped at 32767.
        m_pictureLineHeight = static_cast<std::int16_t>(std::min(32767, m_magnifyY * height));
    }
    BlitGlyph(img.data() + MonoImage::kHeaderSize, MonoImage::RowBytes(width), width, height, m_rotation);
}
