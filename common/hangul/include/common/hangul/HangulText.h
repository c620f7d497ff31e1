// Scale text code: item names are code page 949 on the PC and Johab on the scale.
// The table variant of ToScaleText/FromScaleText: Hangul syllables are converted,
// bytes below 0x80 are copied.
#pragma once

#include <cstdint>

extern "C" {

// Converts length bytes of PC text at src into scale code at dst (length bytes, zero-filled
// first). A double-byte code that is not one of the 11172 modern Hangul syllables becomes
// "??"; a byte of 0x80 or above followed by a byte below 0x41 (no syllable has such a second
// byte, NUL included) is a stray byte: it alone becomes "?" and the next byte is taken on its
// own. A lead byte in the field's last position is copied as it is. Returns length.
int ToScaleText(char* dst, const char* src, int length);

// The same from scale code at src into PC text at dst. Note the argument order.
int FromScaleText(const char* src, char* dst, int length);

// Removes leading and trailing bytes of value 0x01 to 0x20 in place; bytes of 0x80 and
// above are text.
void TrimBoth(char* text);

}  // extern "C"

namespace hangul {

// One syllable: its codes, high byte first.
struct CodePair {
    std::uint16_t pc;     // code page 949
    std::uint16_t scale;  // Johab
};

inline constexpr int kSyllableCount = 11172;

// Entry i is syllable U+AC00 + i; built at build time from the C library's converters.
extern const CodePair kCodeTable[kSyllableCount];

// The index into kCodeTable of the syllable with this code, or -1.
int FindPcCode(std::uint16_t code);
int FindScaleCode(std::uint16_t code);

}  // namespace hangul
