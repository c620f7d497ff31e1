#include "common/TextNumbers.h"

#include <algorithm>
#include <limits>

std::int32_t TextToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Held to the 32-bit range, as the compiler's library does on overflow.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), limit);
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string_view CutText(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // A byte of 0x80 or above starts a double-byte character, as the code conversion reads it.
    std::size_t end = 0;
    while (end < maxBytes) {
        const std::size_t next = end + (static_cast<unsigned char>(text[end]) >= 0x80 ? 2 : 1);
        if (next > maxBytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}
