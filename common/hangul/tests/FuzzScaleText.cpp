// Scale records come from outside: both conversions must stay inside their fields.
#include "common/hangul/HangulText.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const int length = static_cast<int>(size);
    std::vector<char> src(data, data + size), dst(size + 1, 0), back(size + 1, 0);
    FromScaleText(src.data(), dst.data(), length);
    ToScaleText(back.data(), dst.data(), length);
    dst.back() = '\0';
    TrimBoth(dst.data());
    return 0;
}
