// The small name=value text file: Padrix's keypad column titles (Config/VKkey.cfg) and
// Pelmora's error texts (Config/Pelmora_err.lst). Names upper-cased and trimmed, values
// trimmed, lines beginning with "." continuing the last value. Texts are code page 949 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CKeyTextFile {
public:
    // Names live in slots of this many bytes, the last one a NUL.
    static constexpr std::size_t kNameSlot = 40;
    // The longest piece of a line taken at once; a longer line goes on as the next one.
    static constexpr std::size_t kLineBytes = 4047;
    // The most of a file that is read: these files hold a few lines, and a name that leads
    // to something endless (a device, a huge file) must not take the memory with it.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    // Reads the file, its first kMaxFileBytes at most; the list is empty when it is missing
    // or cannot be read (false).
    bool Load(const std::string& path);
    // The same from bytes in memory; the list starts empty.
    void Parse(const char* data, std::size_t size);
    // The value of the first entry of exactly this name (names are stored upper-case);
    // empty when there is none.
    std::string Find(const std::string& name) const;
    void Free() { m_entries.clear(); }
    std::size_t Count() const { return m_entries.size(); }

private:
    void TakeLine(std::string line);

    struct Entry {
        std::string name;
        std::string value;
    };
    std::vector<Entry> m_entries;
    // The entry that continuation lines extend, or -1 before the first name=value line.
    long m_last = -1;
};
