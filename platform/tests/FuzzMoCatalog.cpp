// Any bytes as a message catalog: read or refused, never outside the data.
#include <cstddef>
#include <cstdint>

#include "platform/mocatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MoEntries entries;
    std::string why;
    if (ParseMoCatalog(data, size, entries, &why)) {
        // What was read is written and read back the same.
        const std::vector<unsigned char> again = WriteMoCatalog(entries);
        MoEntries reread;
        if (!ParseMoCatalog(again.data(), again.size(), reread) || reread != entries)
            __builtin_trap();
    }
    return 0;
}
