#include "platform/library.h"

#include <dlfcn.h>

namespace {
thread_local std::string g_lastError;
}

HMODULE LoadLibrary(const std::string& path)
{
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char* e = dlerror();
        g_lastError = e != nullptr ? e : "";
    }
    return h;
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (module == nullptr)
        return nullptr;
    dlerror();
    return dlsym(module, name);
}

void FreeLibrary(HMODULE module)
{
    if (module != nullptr)
        dlclose(module);
}

std::string LastLibraryError() { return g_lastError; }

std::string PluginFileName(const std::string& baseName) { return baseName + ".so"; }
