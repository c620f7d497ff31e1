// The plain pair: the field is copied as it is, without code conversion.
#include "common/ScaleText.h"

#include <cstring>

namespace {
int CopyField(char* dst, const char* src, int length)
{
    if (dst == nullptr || length <= 0)
        return 0;
    std::memset(dst, 0, static_cast<std::size_t>(length));
    if (src == nullptr)
        return 0;
    int n = 0;
    while (n < length && src[n] != '\0') {
        dst[n] = src[n];
        ++n;
    }
    return n;
}
}  // namespace

extern "C" int ToScaleText(char* dst, const char* src, int length) { return CopyField(dst, src, length); }
extern "C" int FromScaleText(const char* src, char* dst, int length) { return CopyField(dst, src, length); }
