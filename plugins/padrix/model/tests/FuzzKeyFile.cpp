// A .key file and a caption file are outside input: read whatever comes.
#include "common/KeyTextFile.h"
#include "padrix/model/KeyTable.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace padrix;
    KeyTable table = DecodeKeyTable(data, size);
    TakeKeyTableReply(data, static_cast<int>(size), table);
    std::uint8_t frame[kKeyTableWriteSize + 4];
    BuildKeyTableWrite(table, frame, sizeof frame);
    CKeyTextFile captions;
    captions.Parse(reinterpret_cast<const char*>(data), size);
    for (int k = 1; k <= 9; ++k)
        captions.Find("KEY" + std::to_string(k));
    return 0;
}
