// Loading plug-in libraries and binding their entry points by name.
#pragma once

#include <string>

typedef void* HMODULE;

// Loads a library by path; null on failure.
HMODULE LoadLibrary(const std::string& path);
// The address of an exported entry point, or null.
void* GetProcAddress(HMODULE module, const char* name);
void FreeLibrary(HMODULE module);
// The loader's last error text, for diagnostics.
std::string LastLibraryError();
// The file name of a plug-in with the given base name ("<Base>.so").
std::string PluginFileName(const std::string& baseName);
