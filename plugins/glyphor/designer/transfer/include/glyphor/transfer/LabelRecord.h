// The scale's label record: the 3,040 bytes a scale keeps for one label
// format, built from the label's items, and where records and pictures lie in
// a scale's memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "glyphor/model/LabelItem.h"

namespace LabelRecord {

constexpr int kSize = 3040;
constexpr int kTextSlots = 75;         // field numbers 0..74
constexpr int kBarcodeSlots = 5;       // barcode numbers 0..4
constexpr int kLineRecords = 15;
constexpr int kGraphicRecords = 5;
constexpr int kSlotSize = 32;
constexpr int kBarcodeTextOffset = 2400;
constexpr int kBarcodeBarsOffset = 2560;
constexpr int kLineOffset = 2720;
constexpr int kGraphicOffset = 2960;
constexpr int kSmallRecordSize = 16;

using Bytes = std::array<std::uint8_t, kSize>;

// The record of the items, in item-list order. A text whose field number or a
// barcode whose number has no slot is left out, never written past its area.
Bytes Build(const std::vector<const CLabelItem*>& items);

}  // namespace LabelRecord

// Regions of a scale's memory that label transfers write.
namespace ScaleMemory {

constexpr std::uint32_t kLabelRecords = 0x100020;
constexpr std::uint32_t kPictureRows = 0x15511E;
constexpr std::uint32_t kPictureHeaders = 0x1569FA;
constexpr std::uint32_t kKeyTable = 0x163A98;
constexpr std::uint32_t kPictureRowsSize = 6400;
constexpr std::uint32_t kPictureHeaderSize = 6;

// Label numbers whose record lies wholly below the picture rows.
constexpr int kFirstLabelNumber = 0;
constexpr int kLastLabelNumber = static_cast<int>((kPictureRows - kLabelRecords) / LabelRecord::kSize) - 1;
// Picture numbers whose header lies before the first picture's rows and whose rows
// lie before the key table.
constexpr int kFirstPictureNumber = 1;
constexpr int kLastPictureNumber = 5;

constexpr std::uint32_t LabelAddress(int number) { return kLabelRecords + LabelRecord::kSize * static_cast<std::uint32_t>(number); }
constexpr std::uint32_t PictureHeaderAddress(int number) { return kPictureHeaders + kPictureHeaderSize * static_cast<std::uint32_t>(number); }
constexpr std::uint32_t PictureRowsAddress(int number) { return kPictureRows + kPictureRowsSize * static_cast<std::uint32_t>(number); }

static_assert(LabelAddress(kLastLabelNumber) + LabelRecord::kSize <= kPictureRows);
static_assert(LabelAddress(kLastLabelNumber + 1) + LabelRecord::kSize > kPictureRows);
static_assert(PictureHeaderAddress(kLastPictureNumber) + kPictureHeaderSize <= PictureRowsAddress(1));
static_assert(PictureRowsAddress(kLastPictureNumber) + kPictureRowsSize <= kKeyTable);

}  // namespace ScaleMemory
