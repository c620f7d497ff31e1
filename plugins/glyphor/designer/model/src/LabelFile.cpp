// The label file's layout, written in one pass and read with every offset
// checked against the file; and the .RVX picture built from a bitmap.
#include "glyphor/model/LabelFile.h"

#include <glyphor/render/MonoImage.h>

#include <algorithm>
#include <cstring>

namespace LabelFile {

namespace {

// Builds and reads the label file, and turns a bitmap into a picture block. Build writes a zeroed
// header placeholder, then the command stream, zero padding up to kBodyEnd, one picture block per
// graphic item, and a trailer of three 16-bit values per written item. The header is written last,
// once the offsets are known. Parse reads that layout back, little-endian, and keeps only the
// parts that fit in the buffer. RestoreTrailer and PictureBlock then take a successful ReadResult
// together with the same data.
constexpr std::uint8_t GS = 29;
constexpr char kMagic[] = ".lblh";

// Stores the low byte first, so 0x1234 becomes 34 12.
void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reverses Put16, so bytes 34 12 read back as 0x1234.
std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

// Zeroes the whole header first, so byte 5 and every gap between fields stay zero. The 14-byte
// picture entries start at 58, so entry 2 lands at 86.
void WriteHeader(const Header& h, std::uint8_t* out)
{
    std::memset(out, 0, kHeaderSize);
    std::memcpy(out, kMagic, 5);
    out[6] = h.major;
    out[7] = h.minor;
    std::memcpy(out + 8, "DOV", 3);
    std::memcpy(out + 22, "RAZ", 3);
    Put16(out + 26, h.number);
    Put16(out + 28, h.width);
    Put16(out + 30, h.height);
    std::memcpy(out + 32, h.name.data(), std::min(h.name.size(), kNameSize - 1));
    Put32(out + 48, h.bodyLength);
    Put32(out + 52, h.trailerOffset);
    Put16(out + 56, h.itemCount);
    for (int i = 0; i < kPictures; ++i) {
        std::uint8_t* e = out + 58 + 14 * i;
        Put32(e, h.pictures[i].offset);
        Put32(e + 4, h.pictures[i].size);
        Put16(e + 8, h.pictures[i].number);
        Put16(e + 10, h.pictures[i].width);
        Put16(e + 12, h.pictures[i].height);
    }
}

// An item counts as placing nothing when its serialized record is empty. An item with a nonzero
// FieldNumber always counts as placing something, even with empty text.
bool PlacesNothing(const CLabelItem& item)
{
    std::vector<std::uint8_t> record;
    if (item.Serialize(record) == 0)
        return true;
    // The interpreter builds no item from an empty text.
    if (item.GetPropertyInt("FieldNumber") != 0)
        return false;
    if (item.m_kind == ITEM_FIXED_TEXT || item.m_kind == ITEM_FIELD_TEXT)
        return item.GetPropertyString("Text").c_str()[0] == 0;
    if (item.m_kind == ITEM_BARCODE)
        return item.GetPropertyString("BarcodeData").c_str()[0] == 0;
    return false;
}

// Stops at the stream length check with out cleared and TooLarge returned. Otherwise it returns
// None and out holds the complete file.
WriteError Build(const LabelContents& label, const PictureRows& pictures, std::vector<std::uint8_t>& out)
{
    out.assign(kHeaderSize, 0);
    Header h;
    h.number = label.number;
    h.width = label.width;
    h.height = label.height;
    h.name = label.name;

    // The label page, its margins, then the defaults every record relies on.
    const std::uint8_t page[] = {GS, 'S', 0, GS, 'T', 0, 0, GS, 'B', 0, 0, GS, 'L', 0, 0, GS, 'R', 0, 0};
    out.insert(out.end(), std::begin(page), std::end(page));
    WriteTextDefaults(out);
    WriteBarcodeDefaults(out);
    // written keeps the order of the trailer entries. graphics is capped at kPictures because the
    // header has only that many picture slots; later graphic items are still serialized but get no
    // block.
    std::vector<const CLabelItem*> written, graphics;
    for (const CLabelItem* item : label.items) {
        if (item == nullptr || PlacesNothing(*item))
            continue;
        item->Serialize(out);
        written.push_back(item);
        if (item->m_kind == ITEM_GRAPHIC && graphics.size() < kPictures)
            graphics.push_back(item);
    }
    out.push_back(GS);
    out.push_back('E');
    h.bodyLength = static_cast<std::uint32_t>(out.size() - kHeaderSize);
    // bodyLength counts the stream from the page commands through GS 'E', and excludes the header.
    if (h.bodyLength > kBodySize) {
        out.clear();
        return WriteError::TooLarge;
    }
    // Zero padding here puts the first picture block at kBodyEnd whatever the stream's length.
    out.resize(kBodyEnd, 0);

    for (std::size_t i = 0; i < graphics.size(); ++i) {
        PictureEntry& e = h.pictures[i];
        const int number = graphics[i]->GetPropertyInt("ImageNumber");
        // With no callback, or a callback that returns nothing, the entry still records an offset
        // and number but has size 0, and PictureBlock skips it.
        const std::vector<std::uint8_t> rows = pictures ? pictures(number) : std::vector<std::uint8_t>{};
        e.offset = static_cast<std::uint32_t>(out.size());
        e.size = static_cast<std::uint32_t>(rows.size());
        e.number = static_cast<std::uint16_t>(number);
        e.width = static_cast<std::uint16_t>(graphics[i]->m_drawnWidth);
        e.height = static_cast<std::uint16_t>(graphics[i]->m_drawnHeight);
        out.insert(out.end(), rows.begin(), rows.end());
    }

    // The trailer follows the last picture block, or sits at kBodyEnd if there are none.
    h.trailerOffset = static_cast<std::uint32_t>(out.size());
    h.itemCount = static_cast<std::uint16_t>(written.size());
    for (const CLabelItem* item : written) {
        std::uint8_t entry[kTrailerEntrySize];
        // The id, kind and group are each cut to 16 bits.
        Put16(entry, static_cast<std::uint16_t>(item->m_itemId));
        Put16(entry + 2, static_cast<std::uint16_t>(item->m_kind));
        Put16(entry + 4, static_cast<std::uint16_t>(item->m_groupId));
        out.insert(out.end(), std::begin(entry), std::end(entry));
    }
    WriteHeader(h, out.data());
    return WriteError::None;
}

// The header must be at least kHeaderSize bytes and start with the magic. Every other field is
// taken as read and checked only where it is used.
ReadResult Parse(const std::uint8_t* data, std::size_t size)
{
    ReadResult r;
    if (data == nullptr || size < kHeaderSize) {
        r.error = ReadError::TooShort;
        return r;
    }
    if (std::memcmp(data, kMagic, 5) != 0) {
        r.error = ReadError::NotALabel;
        return r;
    }
    Header& h = r.header;
    h.major = data[6];
    h.minor = data[7];
    // Only major version 1 restricts the minor, to 2 or 7; any other major passes.
    if (h.major == 1 && h.minor != 2 && h.minor != 7) {
        r.error = ReadError::BadVersion;
        return r;
    }
    h.number = Get16(data + 26);
    h.width = Get16(data + 28);
    h.height = Get16(data + 30);
    const char* name = reinterpret_cast<const char*>(data + 32);
    h.name.assign(name, strnlen(name, kNameSize - 1));
    h.bodyLength = Get32(data + 48);
    h.trailerOffset = Get32(data + 52);
    h.itemCount = Get16(data + 56);
    for (int i = 0; i < kPictures; ++i) {
        const std::uint8_t* e = data + 58 + 14 * i;
        // A picture entry whose block would run past the end keeps its default value. The 64-bit
        // sum stops offset plus size from wrapping.
        PictureEntry p{Get32(e), Get32(e + 4), Get16(e + 8), Get16(e + 10), Get16(e + 12)};
        // A block must lie within the file.
        if (static_cast<std::uint64_t>(p.offset) + p.size <= size)
            h.pictures[i] = p;
    }
    // Version 1 carries the stream; the zero padding after it reads as nothing.
    if (h.major == 1) {
        // The body copy ignores the stored bodyLength and takes up to kBodySize bytes after the
        // header.
        const std::size_t body = std::min(kBodySize, size - kHeaderSize);
        r.body.assign(data + kHeaderSize, data + kHeaderSize + body);
    }
    const std::uint64_t trailerEnd =
        static_cast<std::uint64_t>(h.trailerOffset) + static_cast<std::uint64_t>(h.itemCount) * kTrailerEntrySize;
    // A trailer that would overrun the buffer is dropped whole, not cut short.
    if (h.itemCount > 0 && trailerEnd <= size) {
        for (std::size_t i = 0; i < h.itemCount; ++i) {
            const std::uint8_t* e = data + h.trailerOffset + i * kTrailerEntrySize;
            r.trailer.push_back({Get16(e), Get16(e + 2), Get16(e + 4)});
        }
    }
    return r;
}

// Trailer entry i applies to items[i], so the items must be in the order Build wrote them. Any
// count mismatch returns false and changes nothing.
bool RestoreTrailer(const ReadResult& file, const std::vector<CLabelItem*>& items)
{
    if (!file.ok() || items.size() != file.header.itemCount || file.trailer.size() != items.size())
        return false;
    // Ids are applied only if every one lies in 1..kMaxTrailerItemId and none repeats. For
    // example, ids 3, 5, 3 leave every item's id unchanged.
    std::vector<bool> seen(kMaxTrailerItemId + 1, false);
    bool idsUsable = true;
    for (const TrailerEntry& t : file.trailer) {
        if (t.id < 1 || t.id > kMaxTrailerItemId || seen[t.id]) {
            idsUsable = false;
            break;
        }
        seen[t.id] = true;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        CLabelItem& item = *items[i];
        const TrailerEntry& t = file.trailer[i];
        // Groups of 1000 or less leave the item's group untouched.
        if (t.group > 1000)
            item.m_groupId = t.group;
        if (idsUsable)
            item.m_itemId = t.id;
        // A text item becomes fixed text only when the trailer says fixed text and the item has no
        // field number.
        const bool text = item.m_kind == ITEM_FIXED_TEXT || item.m_kind == ITEM_FIELD_TEXT;
        if (text && t.kind == ITEM_FIXED_TEXT && item.GetPropertyInt("FieldNumber") == 0)
            item.m_kind = ITEM_FIXED_TEXT;
    }
    return true;
}

// Returns a copy of the first in-range, nonempty block with that number, or an empty vector.
std::vector<std::uint8_t> PictureBlock(const ReadResult& file, const std::uint8_t* data, std::size_t size,
                                       int number)
{
    for (const PictureEntry& e : file.header.pictures) {
        if (e.size == 0 || e.number != number || static_cast<std::uint64_t>(e.offset) + e.size > size)
            continue;
        return std::vector<std::uint8_t>(data + e.offset, data + e.offset + e.size);
    }
    return {};
}

}  // namespace LabelFile

// Returns empty on bad arguments or short input. Otherwise it returns a MonoImage header followed
// by height rows of RowBytes(width) bytes each.
std::vector<std::uint8_t> LabelImage::BitsToRvx(int number, int width, int height, const std::uint8_t* bits,
                                                std::size_t bitsSize)
{
    if (bits == nullptr || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return {};
    // Source rows are padded to whole 32-bit words. For example, width 33 needs 2 words, so the
    // stride is 8 bytes.
    const std::size_t stride = static_cast<std::size_t>((width - 1) / 32 + 1) * 4;
    // Dividing rather than multiplying stride by height avoids overflow.
    if (bitsSize / stride < static_cast<std::size_t>(height))
        return {};
    const std::size_t n = static_cast<std::size_t>(MonoImage::RowBytes(width));
    std::vector<std::uint8_t> out(MonoImage::kHeaderSize + n * static_cast<std::size_t>(height), 0);
    MonoImage::WriteHeader(out.data(), static_cast<std::uint16_t>(number), static_cast<std::uint16_t>(width),
                           static_cast<std::uint16_t>(height));
    // Clears the bits past the width in each row's last byte. For example, width 10 gives 10 % 8 =
    // 2, and 0xFF << 6 cut to 8 bits is 0xC0.
    const std::uint8_t tailMask = width % 8 == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - width % 8));
    for (int r = 0; r < height; ++r) {
        // Bottom row first in the bitmap, top row first in the picture.
        const std::uint8_t* src = bits + stride * static_cast<std::size_t>(r);
        std::uint8_t* dst = out.data() + MonoImage::kHeaderSize + n * static_cast<std::size_t>(height - 1 - r);
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = static_cast<std::uint8_t>(~src[i]);
        dst[n - 1] &= tailMask;
    }
    return out;
}
