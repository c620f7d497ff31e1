// The PCX decoder on any bytes behind a PCX mark: the header's fields come from the input, so
// that every check, line layout and run reaches the decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/init.h>

#include "glyphor/dialogs/ImageCodec.h"

namespace icl = ImageCodecLibrary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer init;
    std::vector<std::uint8_t> file(data, data + size);
    if (file.size() < 128)
        file.resize(128, 0);
    file[0] = 0x0A;
    file[1] %= 6;
    file[2] &= 1;
    icl::Picture picture = icl::Convert(icl::LoadMemory(icl::FORMAT_PCX, file.data(), file.size()));
    if (picture != nullptr) {
        const int w = icl::GetWidth(picture), h = icl::GetHeight(picture);
        if (w < 1 || h < 1 || w > icl::kMaxSide || h > icl::kMaxSide)
            __builtin_trap();  // a picture larger than its header check lets through
        icl::Release(icl::Dither(picture, static_cast<int>(size % 7) - 1));
    }
    icl::Release(picture);
    return 0;
}
