// A VK1000 text file is outside input: read whatever comes, and build records of what it gave.
#include "itemora/model/Vk1000Text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace itemora;
    const PluRows rows = ReadVk1000Text(std::string_view(reinterpret_cast<const char*>(data), size), {2, 3});
    for (const PluRow& row : rows)
        RowToRecord(row, {2, 3});
    return 0;
}
