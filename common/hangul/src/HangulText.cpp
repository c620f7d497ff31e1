#include "common/hangul/HangulText.h"

#include <array>
#include <cstring>

namespace hangul {

constexpr CodePair kCodeTable[kSyllableCount] = {
#include "HangulCodeTable.inc"
};

namespace {

// Direct index by code: slot (code - 0x8000) holds the table index + 1, 0 for no syllable.
// Built by the compiler; a code that is single-byte or used twice stops the build.
using CodeIndex = std::array<std::uint16_t, 0x8000>;

constexpr CodeIndex BuildIndex(std::uint16_t CodePair::*side)
{
    CodeIndex index{};
    for (int i = 0; i < kSyllableCount; ++i) {
        const std::uint16_t code = kCodeTable[i].*side;
        if (code < 0x8000 || index[code - 0x8000] != 0)
            throw "Hangul code table: a code is single-byte or used twice";
        index[code - 0x8000] = static_cast<std::uint16_t>(i + 1);
    }
    return index;
}

constexpr CodeIndex kPcIndex = BuildIndex(&CodePair::pc);
constexpr CodeIndex kScaleIndex = BuildIndex(&CodePair::scale);

int Find(const CodeIndex& index, std::uint16_t code)
{
    return code < 0x8000 ? -1 : index[code - 0x8000] - 1;
}

// The walk both directions share; only the index and the side written differ.
int Convert(char* dst, const char* src, int length, const CodeIndex& index, std::uint16_t CodePair::*target)
{
    if (!dst || !src || length <= 0)
        return 0;
    std::memset(dst, 0, static_cast<std::size_t>(length));
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    int i = 0;
    while (i < length) {
        const unsigned char lead = in[i];
        if (lead < 0x80 || i + 1 >= length) {
            dst[i] = static_cast<char>(lead);
            ++i;
            continue;
        }
        const unsigned char trail = in[i + 1];
        if (trail < 0x41) {
            // Not a character's second byte: keep it (it may be the NUL that ends the text).
            dst[i] = '?';
            ++i;
            continue;
        }
        const int entry = Find(index, static_cast<std::uint16_t>(lead << 8 | trail));
        if (entry < 0) {
            dst[i] = '?';
            dst[i + 1] = '?';
        } else {
            const std::uint16_t code = kCodeTable[entry].*target;
            dst[i] = static_cast<char>(code >> 8);
            dst[i + 1] = static_cast<char>(code & 0xFF);
        }
        i += 2;
    }
    return length;
}

}  // namespace

int FindPcCode(std::uint16_t code) { return Find(kPcIndex, code); }
int FindScaleCode(std::uint16_t code) { return Find(kScaleIndex, code); }

}  // namespace hangul

extern "C" int ToScaleText(char* dst, const char* src, int length)
{
    return hangul::Convert(dst, src, length, hangul::kPcIndex, &hangul::CodePair::scale);
}

extern "C" int FromScaleText(const char* src, char* dst, int length)
{
    return hangul::Convert(dst, src, length, hangul::kScaleIndex, &hangul::CodePair::pc);
}

extern "C" void TrimBoth(char* text)
{
    if (!text)
        return;
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    std::size_t end = std::strlen(text);
    while (end > 0 && bytes[end - 1] <= 0x20)
        bytes[--end] = 0;
    std::size_t start = 0;
    while (start < end && bytes[start] <= 0x20)
        ++start;
    if (start > 0)
        std::memmove(bytes, bytes + start, end - start + 1);
}
