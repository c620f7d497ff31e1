#include "platform/mocatalog.h"

#include <cstdint>
#include <cstring>

#include "platform/files.h"

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::size_t kHeaderBytes = 28;

struct Reader {
    const unsigned char* data;
    std::size_t size;
    bool swap;

    std::uint32_t Word(std::size_t at) const
    {
        const unsigned char* p = data + at;
        return swap ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                    : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
    }
};

bool Fail(MoEntries& entries, std::string* why, const char* text)
{
    entries.clear();
    if (why != nullptr)
        *why = text;
    return false;
}

void PutWord(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

}  // namespace

bool ParseMoCatalog(const unsigned char* data, std::size_t size, MoEntries& entries, std::string* why)
{
    entries.clear();
    if (data == nullptr || size < kHeaderBytes)
        return Fail(entries, why, "shorter than the catalog's header");
    if (size > kMoCatalogMaxBytes)
        return Fail(entries, why, "larger than a catalog can be");
    Reader r{data, size, false};
    if (r.Word(0) != kMagic) {
        r.swap = true;
        if (r.Word(0) != kMagic)
            return Fail(entries, why, "not a message catalog");
    }
    // Major revisions 0 and 1 share the layout read here.
    if ((r.Word(4) >> 16) > 1)
        return Fail(entries, why, "a revision of the format that is not known");
    const std::uint64_t count = r.Word(8), originals = r.Word(12), translations = r.Word(16);
    if (originals + count * 8 > size || translations + count * 8 > size)
        return Fail(entries, why, "its tables reach past its end");
    // Texts may share bytes; more text than the file holds would only be a way to make the
    // reader copy the same bytes over and over.
    std::uint64_t copied = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string texts[2];
        for (int t = 0; t < 2; ++t) {
            const std::size_t at = static_cast<std::size_t>((t == 0 ? originals : translations) + i * 8);
            const std::uint64_t length = r.Word(at), offset = r.Word(at + 4);
            if (offset + length >= size || data[offset + length] != 0)
                return Fail(entries, why, "a text reaches past its end or is not ended");
            copied += length;
            if (copied > size)
                return Fail(entries, why, "its texts hold more than the file");
            const char* text = reinterpret_cast<const char*>(data + offset);
            // A plural entry's forms follow the first, each after a zero byte.
            texts[t].assign(text, strnlen(text, static_cast<std::size_t>(length)));
        }
        entries[texts[0]] = texts[1];
    }
    return true;
}

bool ReadMoCatalogFile(const std::string& path, MoEntries& entries, std::string* why)
{
    entries.clear();
    std::vector<unsigned char> data;
    const FileReadResult read = ReadFileStart(path, kMoCatalogMaxBytes + 1, data, kMoCatalogMaxBytes);
    if (!read.ok())
        return Fail(entries, why, read.error == FileReadError::TooLong ? "larger than a catalog can be"
                                                                         : "the file cannot be read");
    return ParseMoCatalog(data.data(), data.size(), entries, why);
}

std::vector<unsigned char> WriteMoCatalog(const MoEntries& entries)
{
    const auto count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = kHeaderBytes, translations = originals + 8 * count;
    std::uint32_t textAt = translations + 8 * count;
    std::vector<unsigned char> out;
    PutWord(out, kMagic);
    PutWord(out, 0);
    PutWord(out, count);
    PutWord(out, originals);
    PutWord(out, translations);
    PutWord(out, 0);  // no hash table
    PutWord(out, textAt);
    std::string texts;
    std::vector<unsigned char> tables[2];
    for (int t = 0; t < 2; ++t)
        for (const auto& [original, translation] : entries) {
            const std::string& text = t == 0 ? original : translation;
            PutWord(tables[t], static_cast<std::uint32_t>(text.size()));
            PutWord(tables[t], textAt + static_cast<std::uint32_t>(texts.size()));
            texts += text;
            texts += '\0';
        }
    out.insert(out.end(), tables[0].begin(), tables[0].end());
    out.insert(out.end(), tables[1].begin(), tables[1].end());
    out.insert(out.end(), texts.begin(), texts.end());
    return out;
}
