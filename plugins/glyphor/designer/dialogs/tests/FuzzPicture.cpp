// The picture picker's loader on any bytes: the first byte picks one of the six formats and
// the rest gets that format's signature, so that every decoder behind the size check is reached.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <wx/init.h>

#include "glyphor/dialogs/ImageCodec.h"

namespace icl = ImageCodecLibrary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer init;
    if (size < 1)
        return 0;
    static const struct {
        int format;
        const char* magic;
        std::size_t length;
    } kFormats[] = {
        {icl::FORMAT_BMP, "BM", 2},          {icl::FORMAT_ICO, "\0\0\1\0", 4},
        {icl::FORMAT_GIF, "GIF89a", 6},      {icl::FORMAT_JPG, "\xFF\xD8\xFF", 3},
        {icl::FORMAT_PCX, "\x0A\x05\x01", 3}, {icl::FORMAT_PNG, "\x89PNG\r\n\x1a\n", 8},
    };
    const auto& f = kFormats[data[0] % 6];
    // A file that already carries its signature is taken as it is.
    std::vector<std::uint8_t> file;
    if (size - 1 < f.length || std::memcmp(data + 1, f.magic, f.length) != 0)
        file.assign(f.magic, f.magic + f.length);
    file.insert(file.end(), data + 1, data + size);
    icl::Picture picture = icl::Convert(icl::LoadMemory(f.format, file.data(), file.size()));
    if (picture != nullptr) {
        icl::Release(icl::Threshold(picture, data[0]));
        icl::Release(icl::Dither(picture, data[0] % 7 - 1));
    }
    icl::Release(picture);
    return 0;
}
