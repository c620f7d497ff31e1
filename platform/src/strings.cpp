#include "platform/strings.h"

const char* StringTable::Find(unsigned id) const
{
    for (std::size_t i = 0; i < count; ++i)
        if (entries[i].id == id)
            return entries[i].text;
    return nullptr;
}

namespace {
// Held in the one shared copy of this layer, so plug-ins see what the host set.
UiLanguage g_language = UiLanguage::English;
}  // namespace

void SetUiLanguage(UiLanguage language) { g_language = language; }

UiLanguage CurrentUiLanguage() { return g_language; }
