// The settings file is outside input: whatever it holds, [Parameter] is read within its
// buffers, and the image and the blocks built from it stay within theirs.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tunavo/model/Parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tunavo;
    static const std::string path = "/tmp/fuzz_parameter_settings_" + std::to_string(::getpid()) + ".ini";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    ParameterSettings settings = LoadParameterSettings(path);
    ReadRetryTick(path);
    const ParameterImage image = BuildParameterImage(settings);
    for (int b = 0; b < kBlockCount; ++b) {
        BlockWriteFrame(image, b);
        TakeBlock(settings, b, image.data() + kBlocks[b].offset, kBlocks[b].length);
    }
    // The scale's bytes too, cut at every length.
    for (int b = 0; b < kBlockCount; ++b)
        TakeBlock(settings, b, data, static_cast<int>(size));
    std::remove(path.c_str());
    return 0;
}
