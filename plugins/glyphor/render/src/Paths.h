// Files of the engine: program-directory paths, bounded reads, the profile
// value the engine reads. Kept inside the library so that it depends on
// nothing but the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glyphor_render {

// The program directory plus a tail such as "\Fonts\X.rom": separators become
// "/", and each component that exists is matched without regard to case.
std::string ProgramPath(std::string_view programDir, std::string_view tail);
bool IsRegularFile(const std::string& path);
// Reads a whole regular file of at most maxBytes; false otherwise.
bool ReadFileBounded(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);
// A value of a profile (INI) file, Windows rules: names without regard to
// case, value trimmed; at most maxLength bytes; empty when missing.
std::string ReadProfileString(const std::string& iniPath, std::string_view section, std::string_view key,
                              std::size_t maxLength);
std::string UpperAscii(std::string s);

}  // namespace glyphor_render
