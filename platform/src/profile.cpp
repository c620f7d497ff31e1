#include "platform/profile.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

struct Line {
    std::string text;  // without its line end
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed, quotes removed
};

struct Parsed {
    std::vector<Line> lines;
    std::string eol = "\r\n";
    bool endsWithEol = true;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && (IsBlank(s[e - 1]) || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

enum class ReadState { Read, Missing, Unreadable };

// A missing file reads as empty; one that is there but cannot be read is not empty, and a
// write must not take it for so.
ReadState ReadAll(const std::string& path, std::string& out)
{
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return errno == ENOENT ? ReadState::Missing : ReadState::Unreadable;
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        out.append(block, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        out.clear();
    return failed ? ReadState::Unreadable : ReadState::Read;
}

Parsed Parse(const std::string& data)
{
    Parsed p;
    p.eol = data.find("\r\n") != std::string::npos || data.find('\n') == std::string::npos ? "\r\n" : "\n";
    p.endsWithEol = data.empty() || data.back() == '\n';
    size_t pos = 0;
    while (pos < data.size()) {
        size_t nl = data.find('\n', pos);
        std::string raw = data.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? data.size() : nl + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        Line line;
        line.text = raw;
        std::string t = Trim(raw);
        if (!t.empty() && t[0] == '[') {
            size_t close = t.find(']');
            line.kind = Line::Section;
            line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        } else if (!t.empty()) {
            size_t eq = t.find('=');
            line.kind = Line::Key;
            line.name = Trim(t.substr(0, eq));
            if (eq != std::string::npos) {
                std::string v = Trim(t.substr(eq + 1));
                if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
                    v = v.substr(1, v.size() - 2);
                line.value = v;
            }
        }
        p.lines.push_back(std::move(line));
    }
    return p;
}

// Index of the first section header with this name, or -1.
long FindSection(const Parsed& p, const char* section)
{
    for (size_t i = 0; i < p.lines.size(); ++i)
        if (p.lines[i].kind == Line::Section && SameName(p.lines[i].name, section))
            return static_cast<long>(i);
    return -1;
}

// One past the last line that belongs to the section starting at header.
size_t SectionEnd(const Parsed& p, size_t header)
{
    size_t i = header + 1;
    while (i < p.lines.size() && p.lines[i].kind != Line::Section)
        ++i;
    return i;
}

long FindKey(const Parsed& p, long header, const char* key)
{
    if (header < 0)
        return -1;
    size_t end = SectionEnd(p, static_cast<size_t>(header));
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i)
        if (p.lines[i].kind == Line::Key && SameName(p.lines[i].name, key))
            return static_cast<long>(i);
    return -1;
}

unsigned CopyOut(const std::string& s, char* out, unsigned size)
{
    if (out == nullptr || size == 0)
        return 0;
    unsigned n = static_cast<unsigned>(std::min<size_t>(s.size(), size - 1));
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
    return n;
}

// A list of names, each NUL-terminated, the whole ending in a second NUL;
// a list that does not fit is cut and still ends in two NULs.
unsigned CopyList(const std::vector<std::string>& names, char* out, unsigned size)
{
    if (out == nullptr || size == 0)
        return 0;
    if (size == 1) {
        out[0] = '\0';
        return 0;
    }
    std::string all;
    for (const std::string& name : names) {
        all += name;
        all += '\0';
    }
    if (all.size() + 1 <= size) {
        std::memcpy(out, all.data(), all.size());
        out[all.size()] = '\0';
        return static_cast<unsigned>(all.size());
    }
    std::memcpy(out, all.data(), size - 2);
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

bool WriteAtomically(const std::string& path, const std::string& data)
{
    return ReplaceFileContents(path, data.data(), data.size()).ok();
}

// A line break inside a name or value would start new lines of the file (a section or
// key of someone else's choosing); it becomes a space.
std::string OneLine(const char* text)
{
    std::string s = text;
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

std::string Join(const Parsed& p)
{
    std::string out;
    for (size_t i = 0; i < p.lines.size(); ++i) {
        out += p.lines[i].text;
        if (i + 1 < p.lines.size() || p.endsWithEol)
            out += p.eol;
    }
    return out;
}

}  // namespace

unsigned GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* out, unsigned size, const char* fileName)
{
    std::string data;
    bool have = fileName != nullptr && ReadAll(ResolvePath(fileName), data) == ReadState::Read;
    Parsed p = have ? Parse(data) : Parsed();

    if (section == nullptr) {
        std::vector<std::string> names;
        for (const Line& l : p.lines)
            if (l.kind == Line::Section)
                names.push_back(l.name);
        return CopyList(names, out, size);
    }
    long header = FindSection(p, section);
    if (key == nullptr) {
        std::vector<std::string> names;
        if (header >= 0) {
            size_t end = SectionEnd(p, static_cast<size_t>(header));
            for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i)
                if (p.lines[i].kind == Line::Key)
                    names.push_back(p.lines[i].name);
        }
        return CopyList(names, out, size);
    }
    long k = FindKey(p, header, key);
    if (k >= 0)
        return CopyOut(p.lines[static_cast<size_t>(k)].value, out, size);
    // The default loses its trailing blanks, as the system's call does.
    std::string def = defaultValue != nullptr ? defaultValue : "";
    while (!def.empty() && IsBlank(def.back()))
        def.pop_back();
    return CopyOut(def, out, size);
}

unsigned GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName)
{
    char buf[512];
    if (GetPrivateProfileString(section, key, "", buf, sizeof buf, fileName) == 0)
        return static_cast<unsigned>(defaultValue);
    return static_cast<unsigned>(std::strtol(buf, nullptr, 10));
}

bool WritePrivateProfileString(const char* sectionName, const char* keyName, const char* valueText,
                               const char* fileName)
{
    if (sectionName == nullptr || fileName == nullptr)
        return false;
    const std::string sectionLine = OneLine(sectionName);
    const std::string keyLine = keyName != nullptr ? OneLine(keyName) : std::string();
    const std::string valueLine = valueText != nullptr ? OneLine(valueText) : std::string();
    const char* section = sectionLine.c_str();
    const char* key = keyName != nullptr ? keyLine.c_str() : nullptr;
    const char* value = valueText != nullptr ? valueLine.c_str() : nullptr;
    const std::string path = ResolvePath(fileName);
    std::string data;
    if (ReadAll(path, data) == ReadState::Unreadable)
        return false;
    Parsed p = Parse(data);

    long header = FindSection(p, section);
    if (key == nullptr) {
        if (header < 0)
            return true;
        size_t end = SectionEnd(p, static_cast<size_t>(header));
        p.lines.erase(p.lines.begin() + header, p.lines.begin() + static_cast<long>(end));
        return WriteAtomically(path, Join(p));
    }
    long k = FindKey(p, header, key);
    if (value == nullptr) {
        if (k < 0)
            return true;
        p.lines.erase(p.lines.begin() + k);
        return WriteAtomically(path, Join(p));
    }
    if (k >= 0) {
        Line& l = p.lines[static_cast<size_t>(k)];
        l.text = l.name + "=" + value;
    } else if (header >= 0) {
        // After the section's last non-blank line.
        size_t end = SectionEnd(p, static_cast<size_t>(header));
        size_t at = end;
        while (at > static_cast<size_t>(header) + 1 && p.lines[at - 1].kind == Line::Other)
            --at;
        Line l;
        l.text = std::string(key) + "=" + value;
        l.kind = Line::Key;
        p.lines.insert(p.lines.begin() + static_cast<long>(at), l);
    } else {
        if (!p.endsWithEol)
            p.endsWithEol = true;
        Line h;
        h.text = std::string("[") + section + "]";
        h.kind = Line::Section;
        Line l;
        l.text = std::string(key) + "=" + value;
        l.kind = Line::Key;
        p.lines.push_back(h);
        p.lines.push_back(l);
    }
    p.endsWithEol = true;
    return WriteAtomically(path, Join(p));
}
