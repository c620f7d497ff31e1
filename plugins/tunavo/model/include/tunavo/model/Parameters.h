// Tunavo's parameters: the words and lines that the scale prints, kept in [Parameter] of the
// shared settings file, and the 515-byte parameter image that carries them to the scale in
// five blocks. No windows here; the editor dialog is a view over it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tunavo {

inline constexpr int kMonthCount = 12;
inline constexpr int kWeekdayCount = 7;
inline constexpr int kSymbolCount = 10;
// Bytes of code page 949 an edit takes for a line, and for a list value in the Input dialog.
inline constexpr int kLineBytes = 30;
inline constexpr int kSymbolBytes = 9;
inline constexpr int kWordBytes = 14;
// Values are read through a buffer of this size (at most one byte less).
inline constexpr int kValueBuffer = 256;

// Keys of [Parameter]; the month and weekday keys are also their rows' default words.
extern const char* const kMonthKeys[kMonthCount];
extern const char* const kWeekdayKeys[kWeekdayCount];
inline constexpr char kParameterSection[] = "Parameter";

// Every text is code page 949 bytes, as the settings file and the scale have them.
struct ParameterSettings {
    std::array<std::string, kMonthCount> months;
    std::array<std::string, kWeekdayCount> weekdays;
    std::array<std::string, kSymbolCount> symbols;
    std::string head1;
    std::string head2;
    std::string shop1;
    std::string shop2;

    bool operator==(const ParameterSettings&) const = default;
};

// What a settings file without [Parameter] gives: the month and weekday words their keys,
// everything else empty.
ParameterSettings DefaultParameterSettings();

// Reads [Parameter] of the settings file at path (a path spelt the system's way); a missing
// file or key gives the defaults.
ParameterSettings LoadParameterSettings(const std::string& path);
// Writes the 33 keys, months first, then weekdays, symbols, heads and shops. False when the
// file could not be written; the keys written before the failure stay.
bool SaveParameterSettings(const ParameterSettings& settings, const std::string& path);
// [TIME] TIME_RETRY of the settings file, trimmed; 0 when empty or missing.
int ReadRetryTick(const std::string& path);

// The image as it lies in the scale from kImageAddress.
inline constexpr std::size_t kImageSize = 515;
inline constexpr std::uint32_t kImageAddress = 0x163EFE;
using ParameterImage = std::array<std::uint8_t, kImageSize>;

// Fields of the image: offset and size.
inline constexpr std::size_t kSymbolOffset = 0, kSymbolSize = 10;
inline constexpr std::size_t kHead1Offset = 100, kHead2Offset = 130, kShop1Offset = 160, kShop2Offset = 190;
inline constexpr std::size_t kLineSize = 30;
inline constexpr std::size_t kMonthOffset = 230, kWeekdayOffset = 410, kWordSize = 15;

// Each text is cut to its field, zero-filled, and has no NUL when it fills the field; bytes go
// as they are, with no code conversion. Bytes 220 to 229 stay 0.
ParameterImage BuildParameterImage(const ParameterSettings& settings);

enum Block : int { BLOCK_HEADS = 0, BLOCK_SHOPS, BLOCK_SYMBOLS, BLOCK_MONTHS, BLOCK_WEEKDAYS, kBlockCount };
inline constexpr unsigned kAllBlocks = (1u << kBlockCount) - 1;

struct ParameterBlock {
    std::uint32_t address;  // in the scale
    int length;
    std::size_t offset;     // in the image
    int progress;           // where the progress bar stands while it travels
};
// Indexed by Block, which is also the block's bit in a mask.
extern const ParameterBlock kBlocks[kBlockCount];

// The block of the lowest set bit (blocks travel lowest first), or -1 for an empty mask.
int LowestBlock(unsigned mask);

// A write frame of the block's bytes of the image, in a buffer with room for the tag behind
// it; the frame's length is the block's length + 13.
std::vector<std::uint8_t> BlockWriteFrame(const ParameterImage& image, int block);
// The 12-byte read request for the block, with the tag's room behind it.
std::vector<std::uint8_t> BlockReadFrame(int block);
int FrameLength(const std::vector<std::uint8_t>& buffer);

// Takes a block that the scale sent into the settings. False, and nothing changed, when the
// block is unknown or length is not the block's length.
bool TakeBlock(ParameterSettings& settings, int block, const void* data, int length);

}  // namespace tunavo
