// The sum that seals every frame on a scale link, requests and data replies alike:
// the bytes from the address up to the ":" before the trailer, plus 0x3A, modulo 256.
#pragma once

#include <cstddef>
#include <cstdint>

inline std::uint8_t FrameChecksum(const std::uint8_t* bytes, std::size_t count)
{
    unsigned sum = 0x3A;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}
