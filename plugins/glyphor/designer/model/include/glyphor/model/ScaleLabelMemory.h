// Where a scale keeps label formats and pictures in its memory, and so which
// label numbers it can hold. The label name dialog, the design canvas and
// the label transfer all take the number range from here.
#pragma once

#include <cstdint>

namespace ScaleLabelMemory {

constexpr std::uint32_t kLabelRecordBase = 0x100020;
constexpr std::uint32_t kLabelRecordSize = 3040;
constexpr std::uint32_t kPictureRowsBase = 0x15511E;  // the label records end before the pictures
constexpr std::uint32_t kPictureRowsSize = 6400;
constexpr std::uint32_t kPictureHeaderBase = 0x1569FA;
constexpr std::uint32_t kPictureHeaderSize = 6;
constexpr std::uint32_t kKeyTableBase = 0x163A98;  // the speed keys follow the pictures

constexpr int kFirstLabelNumber = 0;
// The last record that ends before the picture rows.
constexpr int kLastLabelNumber =
    static_cast<int>((kPictureRowsBase - kLabelRecordBase) / kLabelRecordSize) - 1;
constexpr int kDefaultLabelNumber = 11;

constexpr std::uint32_t LabelRecordAddress(int number)
{
    return kLabelRecordBase + kLabelRecordSize * static_cast<std::uint32_t>(number);
}

constexpr bool IsLabelNumber(long long number)
{
    return number >= kFirstLabelNumber && number <= kLastLabelNumber;
}

// Picture numbers whose header lies before the first picture's rows and whose rows
// lie before the key table.
constexpr int kFirstPictureNumber = 1;
constexpr int kLastPictureNumber = 5;

constexpr std::uint32_t PictureHeaderAddress(int number)
{
    return kPictureHeaderBase + kPictureHeaderSize * static_cast<std::uint32_t>(number);
}
constexpr std::uint32_t PictureRowsAddress(int number)
{
    return kPictureRowsBase + kPictureRowsSize * static_cast<std::uint32_t>(number);
}

static_assert(kLastLabelNumber == 113);
static_assert(LabelRecordAddress(kLastLabelNumber) + kLabelRecordSize <= kPictureRowsBase);
static_assert(LabelRecordAddress(kLastLabelNumber + 1) + kLabelRecordSize > kPictureRowsBase);
static_assert(IsLabelNumber(kDefaultLabelNumber));
static_assert(PictureHeaderAddress(kLastPictureNumber) + kPictureHeaderSize <= PictureRowsAddress(1));
static_assert(PictureRowsAddress(kLastPictureNumber) + kPictureRowsSize <= kKeyTableBase);

}  // namespace ScaleLabelMemory
