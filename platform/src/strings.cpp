#include "platform/strings.h"

const char* StringTable::Find(unsigned id) const
{
    for (std::size_t i = 0; i < count; ++i)
        if (entries[i].id == id)
            return entries[i].text;
    return nullptr;
}
