// The label file (.lfm): a 128-byte header, the label-format command stream
// padded to 4,096 bytes, up to five picture blocks and a trailer of 6 bytes
// an item. And the monochrome picture (.RVX) built from a 1-bit bitmap.
#pragma once

#include "glyphor/model/LabelItem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace LabelFile {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kBodySize = 4096;
constexpr std::size_t kBodyEnd = kHeaderSize + kBodySize;  // 4,224: the first picture block
constexpr std::size_t kTrailerEntrySize = 6;
// Item ids run from 1 to 1,000 within a label.
constexpr int kMaxTrailerItemId = 1000;
constexpr int kPictures = 5;
constexpr std::size_t kNameSize = 16;  // 15 characters and a zero

struct PictureEntry {
    std::uint32_t offset = 0, size = 0;
    std::uint16_t number = 0, width = 0, height = 0;
};

struct Header {
    std::uint8_t major = 1, minor = 7;
    std::uint16_t number = 0, width = 0, height = 0;
    std::string name;
    std::uint32_t bodyLength = 0, trailerOffset = 0;
    std::uint16_t itemCount = 0;
    PictureEntry pictures[kPictures];
};

struct TrailerEntry {
    std::uint16_t id = 0, kind = 0, group = 0;
};

void WriteHeader(const Header& header, std::uint8_t* out);

// What a label file is written from: the label-level values and the items,
// back to front.
struct LabelContents {
    std::uint16_t number = 0, width = 0, height = 0;
    std::string name;
    std::vector<const CLabelItem*> items;
};

// The rows of picture `number` (a MonoImage without its header); empty when
// there is no such picture.
using PictureRows = std::function<std::vector<std::uint8_t>(int number)>;

// An item that places nothing (a text or barcode without text or field)
// is left out of the body and the trailer alike.
bool PlacesNothing(const CLabelItem& item);

enum class WriteError { None, TooLarge };

// The whole file. TooLarge (and nothing in `out`) when the body passes
// 4,096 bytes.
WriteError Build(const LabelContents& label, const PictureRows& pictures, std::vector<std::uint8_t>& out);

enum class ReadError {
    None,
    TooShort,    // not even a header
    NotALabel,   // no label file magic
    BadVersion,  // version 1 with a minor version other than 2 or 7
};

struct ReadResult {
    Header header;
    std::vector<std::uint8_t> body;     // the command stream up to its length
    std::vector<TrailerEntry> trailer;  // empty when it does not lie within the file
    ReadError error = ReadError::None;
    bool ok() const { return error == ReadError::None; }
};

// Reads a file's bytes; every offset, size and count is checked against the
// file and the fields' room. Picture entries whose block lies outside the
// file are dropped.
ReadResult Parse(const std::uint8_t* data, std::size_t size);

// Gives the items built from a file's body (in body order) what its trailer
// records: their groups, a fixed text its kind (the body cannot tell it from
// a data-field text), and their ids when the trailer's are all distinct and
// within 1 to 1,000, so that a label saved unchanged is the same file. Only
// when the counts agree: otherwise the trailer belongs to other items and
// nothing changes. Returns whether it did.
bool RestoreTrailer(const ReadResult& file, const std::vector<CLabelItem*>& items);

// A picture's block of a parsed file; empty when the file has no entry
// with that number.
std::vector<std::uint8_t> PictureBlock(const ReadResult& file, const std::uint8_t* data, std::size_t size,
                                       int number);

}  // namespace LabelFile

namespace LabelImage {
// A MonoImage from a 1-bit bitmap in memory: rows of ((width - 1) / 32 + 1)
// x 4 bytes, bottom row first, palette entry 0 drawn black. Empty when the
// size or the bits do not add up.
std::vector<std::uint8_t> BitsToRvx(int number, int width, int height, const std::uint8_t* bits,
                                    std::size_t bitsSize);
}  // namespace LabelImage
