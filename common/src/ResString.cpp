#include "common/ResString.h"

// A deliverable without messages of its own gets an empty table.
__attribute__((weak)) const StringTable& ModuleStringTable()
{
    static const StringTable empty;
    return empty;
}

std::string* LoadResString(std::string* out, unsigned id)
{
    const char* text = ModuleStringTable().Find(id);
    out->assign(text != nullptr ? text : "");
    return out;
}

std::string LoadResString(unsigned id)
{
    std::string s;
    LoadResString(&s, id);
    return s;
}
