// MonoImage (.RVX) and the picture entries of a LabelFormatFile, as the
// engine reads them (the designer writes them).
#pragma once

#include <cstddef>
#include <cstdint>

namespace MonoImage {
constexpr int kHeaderSize = 32;
constexpr int kNumberOffset = 26;
constexpr int kWidthOffset = 28;
constexpr int kHeightOffset = 30;
inline int RowBytes(int width) { return (width + 7) / 8; }
// Fills a 32-byte header: ".RVX.", version 1.0, "DOV", "RAZ", number, size.
void WriteHeader(std::uint8_t* header, std::uint16_t number, std::uint16_t width, std::uint16_t height);
}  // namespace MonoImage

namespace LabelFormatFile {
constexpr int kHeaderSize = 128;
constexpr int kPictureEntries = 58;   // five entries of 14 bytes
constexpr int kPictureEntrySize = 14;
constexpr int kPictureCount = 5;
}  // namespace LabelFormatFile
