// Byte rules of code page 949 text, without the toolkit: where a character ends, and how
// far a text may be cut so that a field's byte limit never splits a character.
#pragma once

#include <cstddef>
#include <string>

namespace cp949 {

inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline bool IsTrailByte(unsigned char c)
{
    return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0x81 && c <= 0xFE);
}

// Bytes of the character that starts at pos: 2 for a lead byte with its trail byte, else 1
// (a stray byte stands alone).
inline std::size_t CharLength(const char* bytes, std::size_t size, std::size_t pos)
{
    if (pos + 1 < size && IsLeadByte(static_cast<unsigned char>(bytes[pos])) &&
        IsTrailByte(static_cast<unsigned char>(bytes[pos + 1])))
        return 2;
    return 1;
}

// The longest start of bytes that holds at most limit bytes and ends on a character's end.
inline std::size_t FitLength(const char* bytes, std::size_t size, std::size_t limit)
{
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t n = CharLength(bytes, size, pos);
        if (pos + n > limit)
            break;
        pos += n;
    }
    return pos;
}

inline std::string Fit(const std::string& bytes, std::size_t limit)
{
    return bytes.substr(0, FitLength(bytes.data(), bytes.size(), limit));
}

}  // namespace cp949
