// The scale's label record: the 3,040 bytes a scale keeps for one label
// format, built from the label's items.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "glyphor/model/LabelItem.h"
#include "glyphor/model/ScaleLabelMemory.h"

namespace LabelRecord {

constexpr int kSize = static_cast<int>(ScaleLabelMemory::kLabelRecordSize);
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
