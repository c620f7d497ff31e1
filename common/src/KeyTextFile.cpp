/*
 * Reads a name=value text file into an ordered list of entries and looks values up by exact name.
 * Load reads at most kMaxFileBytes and passes the bytes to Parse. Parse cuts them into lines of at
 * most kLineBytes and hands each line to TakeLine. TakeLine stores names trimmed, upper-cased and
 * cut to the name slot; a repeated name replaces the value in place. m_last marks the entry that a
 * line starting with '.' extends, so Load and Parse both call Free and reset it before reading.
 */
#include "common/KeyTextFile.h"

#include <algorithm>
#include <cstdio>

#include "common/TextNumbers.h"

namespace {

// Only spaces can remain at the ends once a control byte has ended the line; bytes of 0x80
// and above are text, never trimmed.
std::string Trimmed(const std::string& text)
{
    const auto blank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= 0x20; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// ASCII letters only: the second byte of a double-byte character may fall among them.
std::string UpperCased(std::string text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A byte of 0x81 or above is skipped together with the byte after it. For example, in
        // "k\xb0\x61y" the 0x61 stays lower case.
        if (c >= 0x81) {
            ++i;
            continue;
        }
        if (c >= 'a' && c <= 'z')
            text[i] = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

bool CKeyTextFile::Load(const std::string& path)
{
    Free();
    m_last = -1;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::string data;
    char block[65536];
    std::size_t n = 0;
    // Each read is capped by what remains of the bound, so an endless source such as /dev/zero
    // stops at kMaxFileBytes.
    while (data.size() < kMaxFileBytes &&
           (n = std::fread(block, 1, std::min(sizeof block, kMaxFileBytes - data.size()), f)) > 0)
        data.append(block, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // On a read error nothing is parsed, and the list stays as emptied by Free above.
    if (failed)
        return false;
    Parse(data.data(), data.size());
    return true;
}

void CKeyTextFile::Parse(const char* data, std::size_t size)
{
    Free();
    m_last = -1;
    if (data == nullptr)
        return;
    std::size_t pos = 0;
    while (pos < size) {
        // One line, or the next piece of a long one.
        std::size_t end = pos;
        // A line longer than kLineBytes is cut at that length, and its rest is parsed as a line of
        // its own.
        while (end < size && end - pos < kLineBytes && data[end] != '\n')
            ++end;
        if (end < size && end - pos < kLineBytes)
            ++end;  // the line feed belongs to its line
        TakeLine(std::string(data + pos, end - pos));
        pos = end;
    }
}

void CKeyTextFile::TakeLine(std::string line)
{
    // Cutting at the first control byte also drops the '\r' and '\n' of each line.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (static_cast<unsigned char>(line[i]) < 0x20) {
            line.resize(i);
            break;
        }
    if (line.empty() || line[0] == ';')
        return;
    if (line[0] == '.') {
        // A continuation line that comes before any entry is dropped. Otherwise its text after the
        // dot is appended untrimmed, after "\r\n".
        if (m_last >= 0)
            m_entries[static_cast<std::size_t>(m_last)].value += "\r\n" + line.substr(1);
        return;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return;
    std::string name = UpperCased(Trimmed(line.substr(0, equals)));
    // CutText never splits a double-byte character. Two names that agree in their first kNameSlot
    // - 1 bytes become one entry.
    name.resize(CutText(name, kNameSlot - 1).size());
    std::string value = Trimmed(line.substr(equals + 1));
    // A repeated name keeps its original position, and m_last moves to it so later continuation
    // lines extend that entry.
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name) {
            m_entries[i].value = std::move(value);
            m_last = static_cast<long>(i);
            return;
        }
    m_entries.push_back({std::move(name), std::move(value)});
    m_last = static_cast<long>(m_entries.size()) - 1;
}

std::string CKeyTextFile::Find(const std::string& name) const
{
    for (const Entry& e : m_entries)
        if (e.name == name)
            return e.value;
    return std::string();
}
