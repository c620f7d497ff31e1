/*
 * Gives the engine its file access: paths under the program directory, a regular-file test,
 * whole-file reads under a size cap, one profile value, and ASCII upper-casing. ReadFileBounded
 * runs the regular-file test itself, so callers need no separate check.
 */
#include "Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/paths.h"
#include "platform/profile.h"

namespace fs = std::filesystem;

namespace glyphor_render {

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string ProgramPath(std::string_view programDir, std::string_view tail)
{
    // The tail is appended with no separator, so it must begin with its own. Resolution is done by
    // ResolvePath.
    return ResolvePath(std::string(programDir) + std::string(tail));
}

bool IsRegularFile(const std::string& path)
{
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool ReadFileBounded(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out)
{
    if (!IsRegularFile(path))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 on failure, which is rejected here together with files over the cap. An empty
    // file returns true with out empty.
    if (size < 0 || static_cast<std::uint64_t>(size) > maxBytes)
        return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        out.clear();
        return false;
    }
    return true;
}

std::string ReadProfileString(const std::string& iniPath, std::string_view section, std::string_view key,
                              std::size_t maxLength)
{
    // One byte more than maxLength leaves room for the terminator. The returned count n excludes
    // it, so the string takes exactly what was copied.
    std::vector<char> buf(maxLength + 1);
    const unsigned n = GetPrivateProfileString(std::string(section).c_str(), std::string(key).c_str(), "",
                                               buf.data(), static_cast<unsigned>(buf.size()), iniPath.c_str());
    return std::string(buf.data(), n);
}

}  // namespace glyphor_render
