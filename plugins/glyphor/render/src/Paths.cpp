#include "Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace glyphor_render {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string ProgramPath(std::string_view programDir, std::string_view tail)
{
    std::string base(programDir);
    std::replace(base.begin(), base.end(), '\\', '/');
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string rest(tail);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    std::size_t pos = 0;
    bool matching = true;
    while (pos <= rest.size()) {
        std::size_t next = rest.find('/', pos);
        if (next == std::string::npos)
            next = rest.size();
        std::string comp = rest.substr(pos, next - pos);
        pos = next + 1;
        if (comp.empty())
            continue;
        std::string candidate = base + "/" + comp;
        std::error_code ec;
        if (matching && !fs::exists(candidate, ec)) {
            bool found = false;
            for (fs::directory_iterator it(base.empty() ? "." : base, ec), end; !ec && it != end; it.increment(ec)) {
                std::string name = it->path().filename().string();
                if (EqualNoCase(name, comp)) {
                    candidate = base + "/" + name;
                    found = true;
                    break;
                }
            }
            if (!found)
                matching = false;
        }
        base = candidate;
    }
    return base;
}

bool IsRegularFile(const std::string& path)
{
    std::error_code ec;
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
    std::vector<std::uint8_t> data;
    if (!ReadFileBounded(iniPath, 1u << 20, data))
        return {};
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        std::string_view line = Trim(text.substr(pos, eol - pos));
        pos = eol + 1;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            std::size_t close = line.find(']');
            inSection = close != std::string_view::npos && EqualNoCase(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection)
            continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !EqualNoCase(Trim(line.substr(0, eq)), key))
            continue;
        std::string_view value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value.substr(0, maxLength));
    }
    return {};
}

}  // namespace glyphor_render
