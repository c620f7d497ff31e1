// Profile (INI) files with the semantics of the Windows profile functions:
// every call reads the file anew, section and key names match without regard
// to case, values are raw bytes, a write keeps every other line as it was.
// File names may be built the system's way (program directory + "\Config\x.ini").
#pragma once

#include <string>

// Copies the value (or the default) into out, at most size - 1 bytes and a NUL;
// returns the number of bytes copied without the NUL.
unsigned GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* out, unsigned size, const char* fileName);
// The value's leading decimal number, or the default when the key is missing.
unsigned GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                              const char* fileName);
// Writes key=value into the section (created as needed); a null value deletes the key,
// a null key deletes the section. Returns false when the file could not be written, is
// read-only, or is there but could not be read (its other lines would be lost).
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);
