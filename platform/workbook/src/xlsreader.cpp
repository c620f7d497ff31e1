// Old .xls workbooks: a compound file (a small file system of sectors chained through a
// table) whose stream "Workbook" holds BIFF8 records, or whose stream "Book" (Excel 5 and 95)
// holds BIFF5/7 records with their texts in the book's code page. The file is read where it is needed:
// the sector tables and the directory when it opens, the records of the global part (sheet
// names, shared strings, formats) once, and a sheet's records only when that sheet is read.
// Every count and offset comes from the file, so each is checked against what the file holds
// before it is used, and every chain of sectors against loops.
#include "platform/textconv.h"
#include "workbookimpl.h"

#include <iconv.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace workbook {

namespace {

// Where the bytes come from: the file, read where they are needed, or memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const void* data, std::size_t size) : m_bytes(static_cast<const char*>(data), size) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const override
    {
        if (offset > m_bytes.size() || n > m_bytes.size() - offset)
            return false;
        std::memcpy(out, m_bytes.data() + offset, n);
        return true;
    }

private:
    std::string m_bytes;
};

class FileSource : public ByteSource {
public:
    ~FileSource() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Open(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
            return false;
        m_size = static_cast<std::uint64_t>(st.st_size);
        return true;
    }
    std::uint64_t Size() const override { return m_size; }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const override
    {
        if (offset > m_size || n > m_size - offset)
            return false;
        auto* p = static_cast<char*>(out);
        while (n > 0) {
            const ssize_t got = ::pread(m_fd, p, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            p += got;
            offset += static_cast<std::uint64_t>(got);
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

enum class Fault { None, Damaged, TooLarge, Password, OldKind, NotWorksheet };

std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
double LeDouble(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::size_t kDirEntryBytes = 128;
constexpr std::uint32_t kMiniCutoff = 4096;
constexpr std::size_t kMiniSectorBytes = 64;

// One stream of the compound file: its sectors in order, or, for a small stream kept in the
// mini stream, its bytes.
struct Stream {
    const ByteSource* source = nullptr;
    unsigned shift = 9;
    std::uint64_t size = 0;
    std::vector<std::uint32_t> sectors;
    std::string bytes;
    bool inMemory = false;

    bool Read(std::uint64_t pos, void* out, std::size_t n) const
    {
        if (pos > size || n > size - pos)
            return false;
        if (ReadWatch* watch = CurrentReadWatch()) {
            if (watch->Cancelled())
                return false;
            watch->AddBytes(n);
        }
        if (inMemory) {
            std::memcpy(out, bytes.data() + pos, n);
            return true;
        }
        auto* p = static_cast<char*>(out);
        const std::uint64_t sectorBytes = 1ull << shift;
        while (n > 0) {
            std::size_t index = static_cast<std::size_t>(pos >> shift);
            const std::uint64_t within = pos & (sectorBytes - 1);
            // Sectors that follow one another in the file are read in one go.
            std::size_t run = 1;
            while (index + run < sectors.size() && sectors[index + run] == sectors[index] + run &&
                   (run << shift) - within < n)
                ++run;
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, (run << shift) - within));
            const std::uint64_t offset = ((static_cast<std::uint64_t>(sectors[index]) + 1) << shift) + within;
            if (!source->ReadAt(offset, p, take))
                return false;
            p += take;
            pos += take;
            n -= take;
        }
        return true;
    }
};

struct DirEntry {
    std::string name;  // ASCII letters as they are, anything else as '?'
    std::uint8_t type = 0;
    std::uint32_t left = kNoEntry, right = kNoEntry, child = kNoEntry;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
};

class CompoundFile {
public:
    Fault Open(const ByteSource& source)
    {
        m_source = &source;
        unsigned char header[512];
        if (!source.ReadAt(0, header, sizeof header))
            return Fault::Damaged;
        const std::uint16_t major = Le16(header + 0x1A);
        m_shift = Le16(header + 0x1E);
        if (Le16(header + 0x1C) != 0xFFFE || !((major == 3 && m_shift == 9) || (major == 4 && m_shift == 12)) ||
            Le16(header + 0x20) != 6 || Le32(header + 0x38) != kMiniCutoff)
            return Fault::Damaged;
        const std::uint64_t sectorBytes = 1ull << m_shift;
        if (source.Size() <= sectorBytes)
            return Fault::Damaged;
        // The last sector may be cut short by the writer; what a stream needs of it is checked
        // when it is read.
        m_sectorCount = (source.Size() - sectorBytes + sectorBytes - 1) >> m_shift;
        if (m_sectorCount > kLastRegularSector)
            return Fault::TooLarge;

        // The sectors of the allocation table: 109 in the header, the rest in a chain of
        // DIFAT sectors whose last entry is the next one.
        const std::uint32_t fatSectors = Le32(header + 0x2C);
        if (fatSectors == 0 || fatSectors > m_sectorCount)
            return Fault::Damaged;
        std::vector<std::uint32_t> fatList;
        for (std::size_t i = 0; i < 109 && fatList.size() < fatSectors; ++i)
            fatList.push_back(Le32(header + 0x4C + 4 * i));
        std::uint32_t difat = Le32(header + 0x44);
        std::uint32_t difatCount = Le32(header + 0x48);
        const std::size_t perDifat = (sectorBytes / 4) - 1;
        std::vector<unsigned char> sector(static_cast<std::size_t>(sectorBytes));
        std::vector<bool> seenDifat;
        while (fatList.size() < fatSectors) {
            if (difatCount-- == 0 || difat >= m_sectorCount)
                return Fault::Damaged;
            if (seenDifat.empty())
                seenDifat.resize(static_cast<std::size_t>(m_sectorCount));
            if (seenDifat[difat])
                return Fault::Damaged;
            seenDifat[difat] = true;
            if (!ReadSector(difat, sector.data()))
                return Fault::Damaged;
            for (std::size_t i = 0; i < perDifat && fatList.size() < fatSectors; ++i)
                fatList.push_back(Le32(sector.data() + 4 * i));
            difat = Le32(sector.data() + 4 * perDifat);
        }
        // Entries for sectors beyond the end of the file are of no use.
        const std::size_t wanted = static_cast<std::size_t>(m_sectorCount);
        m_fat.reserve(std::min<std::size_t>(wanted, fatList.size() * (sectorBytes / 4)));
        for (std::uint32_t s : fatList) {
            if (m_fat.size() >= wanted)
                break;
            if (s >= m_sectorCount || !ReadSector(s, sector.data()))
                return Fault::Damaged;
            for (std::size_t i = 0; i < sectorBytes / 4 && m_fat.size() < wanted; ++i)
                m_fat.push_back(Le32(sector.data() + 4 * i));
        }

        // The directory: a chain of sectors of 128-byte entries.
        std::vector<std::uint32_t> dirChain;
        if (!Chain(Le32(header + 0x30), std::numeric_limits<std::uint64_t>::max(), dirChain) || dirChain.empty())
            return Fault::Damaged;
        for (std::uint32_t s : dirChain) {
            if (!ReadSector(s, sector.data()))
                return Fault::Damaged;
            for (std::size_t i = 0; i + kDirEntryBytes <= sectorBytes; i += kDirEntryBytes)
                m_dir.push_back(ParseEntry(sector.data() + i));
        }
        if (m_dir[0].type != 5)
            return Fault::Damaged;
        m_miniFatStart = Le32(header + 0x3C);
        return Fault::None;
    }

    // The streams directly under the root, by name.
    std::vector<const DirEntry*> RootStreams() const
    {
        std::vector<const DirEntry*> streams;
        std::vector<bool> seen(m_dir.size());
        std::vector<std::uint32_t> pending{m_dir[0].child};
        while (!pending.empty()) {
            const std::uint32_t i = pending.back();
            pending.pop_back();
            if (i >= m_dir.size() || seen[i])
                continue;
            seen[i] = true;
            const DirEntry& e = m_dir[i];
            if (e.type == 2)
                streams.push_back(&e);
            pending.push_back(e.left);
            pending.push_back(e.right);
        }
        return streams;
    }

    Fault OpenStream(const DirEntry& entry, Stream& stream) const
    {
        stream = Stream();
        stream.source = m_source;
        stream.shift = m_shift;
        stream.size = m_shift == 9 ? (entry.size & 0xFFFFFFFFu) : entry.size;  // version 3 keeps 32 bits
        if (stream.size >= kMiniCutoff) {
            if (stream.size > m_sectorCount << m_shift)
                return Fault::Damaged;
            const std::uint64_t needed = (stream.size + (1ull << m_shift) - 1) >> m_shift;
            if (!Chain(entry.start, needed, stream.sectors) || stream.sectors.size() < needed)
                return Fault::Damaged;
            return Fault::None;
        }
        // A small stream lies in the mini stream (the root's own stream) in 64-byte pieces,
        // chained through the mini table.
        Stream mini;
        mini.source = m_source;
        mini.shift = m_shift;
        mini.size = m_dir[0].size & (m_shift == 9 ? 0xFFFFFFFFu : ~0ull);
        if (mini.size > m_sectorCount << m_shift)
            return Fault::Damaged;
        const std::uint64_t miniNeeded = (mini.size + (1ull << m_shift) - 1) >> m_shift;
        if (!Chain(m_dir[0].start, miniNeeded, mini.sectors) || mini.sectors.size() < miniNeeded)
            return Fault::Damaged;
        std::vector<std::uint32_t> miniFatChain;
        if (!Chain(m_miniFatStart, std::numeric_limits<std::uint64_t>::max(), miniFatChain))
            return Fault::Damaged;
        const std::uint64_t miniCount = mini.size / kMiniSectorBytes;
        const std::size_t needed = static_cast<std::size_t>((stream.size + kMiniSectorBytes - 1) / kMiniSectorBytes);
        stream.inMemory = true;
        stream.bytes.resize(needed * kMiniSectorBytes);
        std::vector<bool> seen;
        std::uint32_t m = entry.start;
        for (std::size_t k = 0; k < needed; ++k) {
            if (m >= miniCount)
                return Fault::Damaged;
            if (seen.empty())
                seen.resize(static_cast<std::size_t>(miniCount));
            if (seen[m])
                return Fault::Damaged;
            seen[m] = true;
            if (!mini.Read(static_cast<std::uint64_t>(m) * kMiniSectorBytes, stream.bytes.data() + k * kMiniSectorBytes,
                           kMiniSectorBytes))
                return Fault::Damaged;
            // The next mini sector's number, from the mini table (itself a chain of sectors).
            const std::uint64_t at = static_cast<std::uint64_t>(m) * 4;
            const std::size_t perSector = static_cast<std::size_t>(1ull << m_shift);
            if (k + 1 < needed) {
                const std::size_t which = static_cast<std::size_t>(at / perSector);
                unsigned char next[4];
                if (which >= miniFatChain.size() ||
                    !m_source->ReadAt(((static_cast<std::uint64_t>(miniFatChain[which]) + 1) << m_shift) + at % perSector,
                                      next, sizeof next))
                    return Fault::Damaged;
                m = Le32(next);
            }
        }
        stream.bytes.resize(static_cast<std::size_t>(stream.size));
        return Fault::None;
    }

private:
    bool ReadSector(std::uint32_t s, unsigned char* out) const
    {
        const std::uint64_t bytes = 1ull << m_shift;
        const std::uint64_t offset = (static_cast<std::uint64_t>(s) + 1) << m_shift;
        if (offset >= m_source->Size())
            return false;
        // A last sector cut short reads as zeros beyond the end.
        const std::uint64_t have = std::min(bytes, m_source->Size() - offset);
        std::memset(out, 0, static_cast<std::size_t>(bytes));
        return m_source->ReadAt(offset, out, static_cast<std::size_t>(have));
    }

    // The chain from start, at most limit sectors of it; false when it leaves the file or the
    // table, or comes back to a sector it has passed.
    bool Chain(std::uint32_t start, std::uint64_t limit, std::vector<std::uint32_t>& out) const
    {
        out.clear();
        std::vector<bool> seen;
        for (std::uint32_t s = start; s != kEndOfChain && out.size() < limit;) {
            if (s >= m_fat.size())
                return false;
            if (seen.empty())
                seen.resize(m_fat.size());
            if (seen[s])
                return false;
            seen[s] = true;
            out.push_back(s);
            s = m_fat[s];
        }
        return true;
    }

    static DirEntry ParseEntry(const unsigned char* p)
    {
        DirEntry e;
        const std::size_t nameBytes = std::min<std::size_t>(Le16(p + 0x40), 64);
        for (std::size_t i = 0; i + 1 < nameBytes; i += 2) {
            const std::uint16_t c = Le16(p + i);
            if (c == 0)
                break;
            e.name += c < 0x80 ? static_cast<char>(c) : '?';
        }
        e.type = p[0x42];
        e.left = Le32(p + 0x44);
        e.right = Le32(p + 0x48);
        e.child = Le32(p + 0x4C);
        e.start = Le32(p + 0x74);
        e.size = Le32(p + 0x78) | (static_cast<std::uint64_t>(Le32(p + 0x7C)) << 32);
        return e;
    }

    const ByteSource* m_source = nullptr;
    unsigned m_shift = 9;
    std::uint64_t m_sectorCount = 0;
    std::vector<std::uint32_t> m_fat;
    std::vector<DirEntry> m_dir;
    std::uint32_t m_miniFatStart = kEndOfChain;
};

bool SameName(const std::string& a, const char* b)
{
    return a.size() == std::strlen(b) &&
           std::equal(a.begin(), a.end(), b, [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// BIFF records: a type, a length of at most 8224 and that many bytes.
enum : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kDateMode = 0x0022,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
    kWsBool = 0x0081,
    kDimensions = 0x0200,
};
// The kinds of substream a BOF record opens, and the sheet option that makes a dialog sheet.
constexpr std::uint16_t kBofChart = 0x0020;
constexpr std::uint16_t kBofMacro = 0x0040;
constexpr unsigned char kWsBoolDialog = 0x10;
constexpr std::size_t kMaxRecordBytes = 8224;

class RecordReader {
public:
    RecordReader(const Stream& stream, std::uint64_t pos) : m_stream(stream), m_pos(pos) {}

    // The next record; false at the end of the stream, with damaged set when the stream ends
    // inside a record.
    bool Next(std::uint16_t& type, std::string& data, bool& damaged)
    {
        unsigned char head[4];
        if (!Read(head, sizeof head)) {
            damaged = m_pos != m_stream.size;
            return false;
        }
        type = Le16(head);
        const std::size_t length = Le16(head + 2);
        if (length > kMaxRecordBytes) {
            damaged = true;
            return false;
        }
        data.resize(length);
        if (!Read(data.data(), length)) {
            damaged = true;
            return false;
        }
        return true;
    }

    // The type of the record that follows, without reading it; 0 at the end.
    std::uint16_t PeekType()
    {
        unsigned char head[2];
        const std::uint64_t pos = m_pos;
        const bool ok = Read(head, sizeof head);
        m_pos = pos;
        return ok ? Le16(head) : 0;
    }

private:
    bool Read(void* out, std::size_t n)
    {
        if (m_pos < m_bufferStart || m_pos + n > m_bufferStart + m_buffer.size()) {
            if (m_pos > m_stream.size)
                return false;
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(64 * 1024, m_stream.size - m_pos));
            if (take < n)
                return false;
            m_buffer.resize(take);
            if (!m_stream.Read(m_pos, m_buffer.data(), take)) {
                m_buffer.clear();
                return false;
            }
            m_bufferStart = m_pos;
        }
        std::memcpy(out, m_buffer.data() + (m_pos - m_bufferStart), n);
        m_pos += n;
        return true;
    }

    const Stream& m_stream;
    std::uint64_t m_pos;
    std::uint64_t m_bufferStart = 0;
    std::string m_buffer;
};

// A record with its CONTINUE records, read as one run of bytes, except that a string's
// characters carry their width again at the start of each continuation.
class Segments {
public:
    void Add(std::string data) { m_segments.push_back(std::move(data)); }
    bool AtEnd() const { return m_segment >= m_segments.size() || (m_segment + 1 == m_segments.size() && Left() == 0); }

    bool Take(void* out, std::size_t n)
    {
        auto* p = static_cast<unsigned char*>(out);
        while (n > 0) {
            if (m_segment >= m_segments.size())
                return false;
            const std::size_t take = std::min(n, Left());
            if (take == 0) {
                ++m_segment;
                m_pos = 0;
                continue;
            }
            if (p != nullptr) {
                std::memcpy(p, m_segments[m_segment].data() + m_pos, take);
                p += take;
            }
            m_pos += take;
            n -= take;
        }
        return true;
    }
    bool Skip(std::uint64_t n)
    {
        while (n > 0) {
            const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, 1 << 20));
            if (!Take(nullptr, step))
                return false;
            n -= step;
        }
        return true;
    }
    template <class T>
    bool Get(T& value)
    {
        unsigned char b[sizeof(T)];
        if (!Take(b, sizeof b))
            return false;
        value = 0;
        for (std::size_t i = sizeof b; i > 0; --i)
            value = static_cast<T>((value << 8) | b[i - 1]);
        return true;
    }

    // count characters, one or two bytes each as wide says, into UTF-8.
    bool Characters(std::size_t count, bool wide, std::string& utf8)
    {
        std::u16string units;
        while (count > 0) {
            if (Left() == 0) {
                if (m_segment + 1 >= m_segments.size())
                    return false;
                ++m_segment;
                m_pos = 0;
                std::uint8_t flags = 0;
                if (!Get(flags))
                    return false;
                wide = (flags & 1) != 0;
            }
            const std::size_t width = wide ? 2 : 1;
            const std::size_t n = std::min(count, Left() / width);
            if (n == 0)
                return false;
            const unsigned char* p = Bytes(m_segments[m_segment]) + m_pos;
            for (std::size_t i = 0; i < n; ++i)
                units.push_back(wide ? Le16(p + 2 * i) : p[i]);
            m_pos += n * width;
            count -= n;
        }
        AppendUtf8(units, utf8);
        return true;
    }

private:
    std::size_t Left() const { return m_segments[m_segment].size() - m_pos; }

    static void AppendUtf8(const std::u16string& units, std::string& out)
    {
        for (std::size_t i = 0; i < units.size(); ++i) {
            std::uint32_t c = units[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
            else if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xFFFD;
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }

    std::vector<std::string> m_segments;
    std::size_t m_segment = 0;
    std::size_t m_pos = 0;
};

// A string as cells and formats hold it: a count of characters (16 bits), their width, and
// the characters.
bool UnicodeString(Segments& in, std::string& utf8)
{
    std::uint16_t count = 0;
    std::uint8_t flags = 0;
    return in.Get(count) && in.Get(flags) && in.Characters(count, (flags & 1) != 0, utf8);
}

// What the shared strings and the formats may hold at most.
constexpr std::size_t kMaxSharedTextBytes = 128u << 20;
constexpr std::uint64_t kMaxSharedRecordBytes = 256u << 20;

// Byte strings of an Excel 5 or 95 book, in the code page its CODEPAGE record names, as UTF-8.
class CodePageTexts {
public:
    CodePageTexts() = default;
    CodePageTexts(const CodePageTexts&) = delete;
    CodePageTexts& operator=(const CodePageTexts&) = delete;
    ~CodePageTexts()
    {
        if (m_iconv != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_iconv);
    }

    // A book that names no code page, or one the system has no table for, is read as Windows'
    // Western one, the code page Excel itself assumes.
    void Use(std::uint16_t codePage)
    {
        if (m_iconv != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_iconv);
        m_iconv = reinterpret_cast<iconv_t>(-1);
        m_cp949 = codePage == 949;
        if (m_cp949)
            return;
        std::string name;
        switch (codePage) {
        case 367:
            name = "ASCII";
            break;
        case 1361:
            name = "JOHAB";
            break;
        case 10000:
        case 32768:
            name = "MACINTOSH";
            break;
        case 0:
        case 1200:  // names BIFF8's own texts, never a byte string's
        case 32769:
            name = "CP1252";
            break;
        default:
            name = "CP" + std::to_string(codePage);
            break;
        }
        m_iconv = iconv_open("UTF-8", name.c_str());
        if (m_iconv == reinterpret_cast<iconv_t>(-1))
            m_iconv = iconv_open("UTF-8", "CP1252");
    }

    std::string Utf8(const unsigned char* bytes, std::size_t n) const
    {
        std::string in(reinterpret_cast<const char*>(bytes), n);
        if (std::all_of(in.begin(), in.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return in;
        // Code page 949 goes through the program's own conversion, so that a byte that is no
        // character's comes back to the editors as it was.
        if (m_cp949)
            return FromCp949(in).utf8_string();
        std::string out;
        if (m_iconv == reinterpret_cast<iconv_t>(-1))
            return out;
        iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);
        char* from = in.data();
        std::size_t left = in.size();
        char buffer[256];
        while (left > 0) {
            char* to = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t done = iconv(m_iconv, &from, &left, &to, &room);
            out.append(buffer, static_cast<std::size_t>(to - buffer));
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // A byte no character of the code page begins with.
                out += "\xEF\xBF\xBD";
                ++from;
                --left;
                iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t m_iconv = reinterpret_cast<iconv_t>(-1);
    bool m_cp949 = false;
};

struct Globals {
    bool biff5 = false;  // Excel 5 and 95: byte strings in the book's code page, no shared strings
    std::vector<std::pair<std::string, std::uint32_t>> sheets;  // name, where its records begin
    std::string sharedTexts;
    std::vector<std::uint32_t> sharedEnds;
    std::vector<std::shared_ptr<const std::string>> dateFormats;  // by cell format (XF) index; null: no date
    bool dates1904 = false;  // serial days count from 1904-01-01
    CodePageTexts texts;

    // An Excel 5 string: a count of bytes (lengthBytes wide) and the bytes; false when the
    // record holds fewer.
    bool ByteString(const unsigned char* p, std::size_t n, std::size_t lengthBytes, std::string& utf8) const
    {
        if (n < lengthBytes)
            return false;
        const std::size_t count = lengthBytes == 1 ? p[0] : Le16(p);
        if (count > n - lengthBytes)
            return false;
        utf8 = texts.Utf8(p + lengthBytes, count);
        return true;
    }
};

Fault ReadSharedStrings(Segments& in, Globals& globals)
{
    std::uint32_t total = 0, unique = 0;
    if (!in.Get(total) || !in.Get(unique))
        return Fault::Damaged;
    for (std::uint32_t i = 0; i < unique && !in.AtEnd(); ++i) {
        std::uint16_t count = 0;
        std::uint8_t flags = 0;
        std::uint16_t runs = 0;
        std::uint32_t extra = 0;
        if (!in.Get(count) || !in.Get(flags) || ((flags & 8) != 0 && !in.Get(runs)) ||
            ((flags & 4) != 0 && !in.Get(extra)))
            return Fault::Damaged;
        std::string text;
        // Formatting runs and phonetic data follow the characters; neither is text.
        if (!in.Characters(count, (flags & 1) != 0, text) || !in.Skip(static_cast<std::uint64_t>(runs) * 4 + extra))
            return Fault::Damaged;
        if (globals.sharedTexts.size() + text.size() > kMaxSharedTextBytes)
            return Fault::TooLarge;
        globals.sharedTexts += text;
        globals.sharedEnds.push_back(static_cast<std::uint32_t>(globals.sharedTexts.size()));
    }
    return Fault::None;
}

// The record's data with the CONTINUE records that follow it.
bool WithContinues(RecordReader& reader, std::string first, Segments& out, std::uint64_t limit, bool& damaged)
{
    std::uint64_t total = first.size();
    out.Add(std::move(first));
    std::uint16_t type = 0;
    std::string data;
    while (reader.PeekType() == kContinue) {
        if (!reader.Next(type, data, damaged))
            return false;
        total += data.size();
        if (total > limit)
            return false;
        out.Add(std::move(data));
    }
    return true;
}

Fault ReadGlobals(const Stream& stream, Globals& globals)
{
    RecordReader reader(stream, 0);
    std::uint16_t type = 0;
    std::string data;
    bool damaged = false;
    if (!reader.Next(type, data, damaged))
        return Fault::Damaged;
    if (type != kBof)
        return (type & 0xFF) == 0x09 ? Fault::OldKind : Fault::Damaged;
    if (data.size() < 4 || (Le16(Bytes(data)) != 0x0600 && Le16(Bytes(data)) != 0x0500))
        return Fault::OldKind;
    globals.biff5 = Le16(Bytes(data)) == 0x0500;
    if (globals.biff5)
        globals.texts.Use(0);
    // The book's own formats by number: the code of one that shows a date, null for another.
    std::unordered_map<std::uint16_t, std::shared_ptr<const std::string>> custom;
    std::vector<std::uint16_t> xfFormats;
    while (reader.Next(type, data, damaged)) {
        const unsigned char* p = Bytes(data);
        switch (type) {
        case kEof: {
            // Every cell of one format shares its code.
            std::unordered_map<std::uint16_t, std::shared_ptr<const std::string>> builtin;
            globals.dateFormats.reserve(xfFormats.size());
            for (std::uint16_t f : xfFormats) {
                const auto own = custom.find(f);
                if (own != custom.end()) {
                    globals.dateFormats.push_back(own->second);
                    continue;
                }
                auto [code, made] = builtin.try_emplace(f);
                if (made)
                    code->second = BuiltinDateFormatCode(f);
                globals.dateFormats.push_back(code->second);
            }
            return Fault::None;
        }
        case kDateMode:
            if (data.size() < 2)
                return Fault::Damaged;
            globals.dates1904 = Le16(p) == 1;
            break;
        case kFilePass:
            return Fault::Password;
        case kBoundSheet: {
            if (data.size() < 8)
                return Fault::Damaged;
            // Chart sheets and macro modules hold no cells.
            if (p[5] != 0)
                break;
            if (globals.biff5) {
                std::string utf8;
                if (!globals.ByteString(p + 6, data.size() - 6, 1, utf8))
                    return Fault::Damaged;
                globals.sheets.emplace_back(std::move(utf8), Le32(p));
                break;
            }
            Segments name;
            name.Add(data.substr(8));
            std::string utf8;
            if (!name.Characters(p[6], (p[7] & 1) != 0, utf8))
                return Fault::Damaged;
            globals.sheets.emplace_back(std::move(utf8), Le32(p));
            break;
        }
        case kSst: {
            Segments strings;
            if (!WithContinues(reader, data, strings, kMaxSharedRecordBytes, damaged))
                return damaged ? Fault::Damaged : Fault::TooLarge;
            const Fault fault = ReadSharedStrings(strings, globals);
            if (fault != Fault::None)
                return fault;
            break;
        }
        case kCodePage:
            if (data.size() < 2)
                return Fault::Damaged;
            // BIFF8 keeps its texts in Unicode whatever code page it names.
            if (globals.biff5)
                globals.texts.Use(Le16(p));
            break;
        case kFormat: {
            if (data.size() < 2)
                return Fault::Damaged;
            std::string utf8;
            if (globals.biff5) {
                if (!globals.ByteString(p + 2, data.size() - 2, 1, utf8))
                    return Fault::Damaged;
                custom[Le16(p)] = IsDateFormatCode(utf8) && utf8.size() <= kMaxFormatCodeBytes
                                      ? std::make_shared<const std::string>(utf8)
                                      : nullptr;
                break;
            }
            Segments code;
            code.Add(data.substr(2));
            if (!UnicodeString(code, utf8))
                return Fault::Damaged;
            custom[Le16(p)] = IsDateFormatCode(utf8) && utf8.size() <= kMaxFormatCodeBytes
                                  ? std::make_shared<const std::string>(std::move(utf8))
                                  : nullptr;
            break;
        }
        case kXf:
            if (data.size() < 4)
                return Fault::Damaged;
            if (xfFormats.size() < 0x10000)
                xfFormats.push_back(Le16(p + 2));
            break;
        default:
            break;
        }
    }
    return Fault::Damaged;
}

// An RK value: a number of 30 bits, an integer or the top of a double, perhaps in hundredths.
double RkValue(std::uint32_t rk)
{
    double value;
    if ((rk & 2) != 0) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) != 0 ? value / 100 : value;
}

class XlsWorkbook : public Workbook {
public:
    explicit XlsWorkbook(std::unique_ptr<ByteSource> source) : m_source(std::move(source)) {}

    bool Load(std::string& error)
    {
        Fault fault = m_file.Open(*m_source);
        const DirEntry* book = nullptr;
        bool encrypted = false;
        if (fault == Fault::None) {
            for (const DirEntry* e : m_file.RootStreams()) {
                // Excel 5 and 95 name the stream "Book"; a book that has both is read as the newer.
                if (SameName(e->name, "Workbook"))
                    book = e;
                else if (SameName(e->name, "Book") && book == nullptr)
                    book = e;
                // A password-protected .xlsx is a compound file holding the encrypted package.
                encrypted = encrypted || SameName(e->name, "EncryptedPackage");
            }
            if (book != nullptr)
                fault = m_file.OpenStream(*book, m_stream);
            else
                fault = encrypted ? Fault::Password : Fault::Damaged;
        }
        if (fault == Fault::None)
            fault = ReadGlobals(m_stream, m_globals);
        if (fault != Fault::None) {
            error = Text(fault, std::string());
            return false;
        }
        // A dialog sheet is listed as a worksheet; only its own records tell it apart.
        std::erase_if(m_globals.sheets, [&](const auto& sheet) { return !HoldsCells(sheet.second); });
        for (const auto& [name, pos] : m_globals.sheets)
            m_sheets.push_back(name);
        if (m_sheets.empty()) {
            error = MessageText(Message::NoSheets);
            return false;
        }
        return true;
    }

    bool ReadRange(std::size_t sheet, int firstRow, int firstColumn, int lastRow, int lastColumn, CellGrid& cells,
                   std::string& error) override
    {
        NoteRead();
        if (sheet >= m_sheets.size()) {
            error = MessageText(Message::NoSuchSheet);
            return false;
        }
        const int rows = lastRow >= firstRow ? lastRow - firstRow + 1 : 0;
        const int columns = lastColumn >= firstColumn ? lastColumn - firstColumn + 1 : 0;
        CellGrid grid(rows, columns);
        SharedCellStrings shared(m_globals.sharedTexts, m_globals.sharedEnds);
        Range range{firstRow, firstColumn, lastRow, lastColumn, &grid, &shared};
        std::string badCell;
        const Fault fault = ReadSheet(m_globals.sheets[sheet].second, range, badCell);
        if (fault != Fault::None) {
            error = fault == Fault::Damaged && !badCell.empty()
                        ? MessageText(Message::DamagedCell, CellOnSheet(m_sheets[sheet], badCell))
                        : Text(fault, m_sheets[sheet]);
            return false;
        }
        cells = std::move(grid);
        return true;
    }

private:
    // Whether the substream at pos is a worksheet: not a chart, a macro sheet or a dialog
    // sheet. One that cannot be told is kept, so that reading it says what is wrong.
    bool HoldsCells(std::uint64_t pos) const
    {
        RecordReader reader(m_stream, pos);
        std::uint16_t type = 0;
        std::string data;
        bool damaged = false;
        if (!reader.Next(type, data, damaged) || type != kBof || data.size() < 4)
            return true;
        const std::uint16_t kind = Le16(Bytes(data) + 2);
        if (kind == kBofChart || kind == kBofMacro)
            return false;
        // The sheet options come before the first cell and before the dimensions.
        for (int records = 0; records < 256 && reader.Next(type, data, damaged); ++records) {
            if (type == kWsBool)
                return data.empty() || (Bytes(data)[0] & kWsBoolDialog) == 0;
            if (type == kEof || type == kDimensions || type == kBof)
                break;
        }
        return true;
    }

    struct Range {
        int firstRow, firstColumn, lastRow, lastColumn;
        CellGrid* grid;
        SharedCellStrings* shared;
        Cell* Place(unsigned row, unsigned column) const
        {
            const int r = static_cast<int>(row), c = static_cast<int>(column);
            if (r < firstRow || r > lastRow || c < firstColumn || c > lastColumn)
                return nullptr;
            if (ReadWatch* watch = CurrentReadWatch())
                watch->ReachRow(r + 1);
            return &grid->Set(r - firstRow, c - firstColumn);
        }
    };

    static std::string Text(Fault fault, const std::string& sheet)
    {
        switch (fault) {
        case Fault::Password:
            return MessageText(Message::Password);
        case Fault::OldKind:
            return MessageText(Message::OldKind);
        case Fault::TooLarge:
            return MessageText(Message::TooLarge);
        case Fault::NotWorksheet:
            return MessageText(Message::NotAWorksheet, sheet);
        default:
            return sheet.empty() ? MessageText(Message::Damaged) : MessageText(Message::DamagedSheet, sheet);
        }
    }

    void SetNumber(const Range& range, unsigned row, unsigned column, std::uint16_t xf, double value) const
    {
        if (Cell* cell = range.Place(row, column)) {
            const bool date = xf < m_globals.dateFormats.size() && m_globals.dateFormats[xf] != nullptr;
            cell->kind = date ? CellKind::Date : CellKind::Number;
            cell->number = value;
            if (date) {
                cell->from1904 = m_globals.dates1904;
                cell->format = m_globals.dateFormats[xf];
            }
        }
    }

    void SetBoolOrError(const Range& range, unsigned row, unsigned column, std::uint8_t value, bool isError) const
    {
        if (Cell* cell = range.Place(row, column)) {
            cell->kind = isError ? CellKind::Error : CellKind::Boolean;
            if (isError) {
                cell->error = ErrorValueCode(value);
                cell->text = std::make_shared<const CellString>(ErrorTextOf(value));
            } else {
                cell->number = value != 0 ? 1 : 0;
            }
        }
    }

    // A cell record that cannot be read names its cell in badCell ("B7"), as the .xlsx reader does.
    // Only the cells of the range are read: a damaged one elsewhere on the sheet is passed over.
    Fault ReadSheet(std::uint32_t pos, const Range& range, std::string& badCell) const
    {
        const auto damagedCell = [&](unsigned row, unsigned column, unsigned lastColumn) {
            const bool read = static_cast<int>(row) >= range.firstRow && static_cast<int>(row) <= range.lastRow &&
                              static_cast<int>(lastColumn) >= range.firstColumn &&
                              static_cast<int>(column) <= range.lastColumn;
            if (!read)
                return Fault::None;
            badCell = ColumnName(static_cast<int>(column)) + std::to_string(row + 1);
            return Fault::Damaged;
        };
        if (pos >= m_stream.size)
            return Fault::Damaged;
        RecordReader reader(m_stream, pos);
        std::uint16_t type = 0;
        std::string data;
        bool damaged = false;
        if (!reader.Next(type, data, damaged) || type != kBof || data.size() < 4)
            return Fault::Damaged;
        if (Le16(Bytes(data) + 2) != 0x0010)
            return Fault::NotWorksheet;
        int depth = 1;
        // A formula whose value is a text gives it in the STRING record that follows.
        bool pendingText = false;
        unsigned pendingRow = 0, pendingColumn = 0;
        while (reader.Next(type, data, damaged)) {
            const unsigned char* p = Bytes(data);
            const std::size_t n = data.size();
            if (type == kBof) {
                ++depth;  // a chart inside the sheet, with records of its own
                continue;
            }
            if (type == kEof) {
                if (--depth == 0)
                    return Fault::None;
                continue;
            }
            if (depth != 1)
                continue;
            const unsigned row = n >= 4 ? Le16(p) : 0, column = n >= 4 ? Le16(p + 2) : 0;
            // A record too short to say where its cell is names none. A damaged row of numbers
            // (MULRK) may reach any column after its first.
            const auto badRecord = [&](unsigned lastColumn) {
                return n >= 4 ? damagedCell(row, column, lastColumn) : Fault::Damaged;
            };
            Fault bad = Fault::None;
            switch (type) {
            case kNumber:
                if (n < 14)
                    bad = badRecord(column);
                else
                    SetNumber(range, row, column, Le16(p + 4), LeDouble(p + 6));
                break;
            case kRk:
                if (n < 10)
                    bad = badRecord(column);
                else
                    SetNumber(range, row, column, Le16(p + 4), RkValue(Le32(p + 6)));
                break;
            case kMulRk: {
                if (n < 6 || (n - 6) % 6 != 0) {
                    bad = badRecord(0xFFFF);
                    break;
                }
                for (std::size_t i = 0; i < (n - 6) / 6; ++i)
                    SetNumber(range, row, column + static_cast<unsigned>(i), Le16(p + 4 + 6 * i),
                              RkValue(Le32(p + 6 + 6 * i)));
                break;
            }
            case kLabelSst: {
                if (n < 10) {
                    bad = badRecord(column);
                    break;
                }
                const std::uint32_t index = Le32(p + 6);
                if (index >= m_globals.sharedEnds.size()) {
                    bad = badRecord(column);
                    break;
                }
                if (Cell* cell = range.Place(row, column)) {
                    cell->kind = CellKind::Text;
                    cell->text = range.shared->At(index);
                }
                break;
            }
            case kLabel:
            case kRString: {
                if (n < 6) {
                    bad = badRecord(column);
                    break;
                }
                std::string text;
                bool read = true;
                if (m_globals.biff5) {
                    read = m_globals.ByteString(p + 6, n - 6, 2, text);
                } else {
                    Segments in;
                    in.Add(data.substr(6));
                    read = UnicodeString(in, text);
                }
                if (!read) {
                    bad = badRecord(column);
                    break;
                }
                if (Cell* cell = range.Place(row, column)) {
                    cell->kind = CellKind::Text;
                    cell->text = std::make_shared<const CellString>(std::move(text));
                }
                break;
            }
            case kBoolErr:
                if (n < 8)
                    bad = badRecord(column);
                else
                    SetBoolOrError(range, row, column, p[6], p[7] != 0);
                break;
            case kFormula: {
                pendingText = false;
                if (n < 20) {
                    bad = badRecord(column);
                    break;
                }
                // The value the formula had when the file was saved.
                if (Le16(p + 12) != 0xFFFF) {
                    SetNumber(range, row, column, Le16(p + 4), LeDouble(p + 6));
                } else if (p[6] == 0) {
                    pendingText = true;
                    pendingRow = row;
                    pendingColumn = column;
                } else if (p[6] == 1 || p[6] == 2) {
                    SetBoolOrError(range, row, column, p[8], p[6] == 2);
                } else if (p[6] == 3) {
                    if (Cell* cell = range.Place(row, column))
                        cell->kind = CellKind::Text;
                }
                break;
            }
            case kString: {
                if (!pendingText)
                    break;
                pendingText = false;
                std::string text;
                bool read = true;
                if (m_globals.biff5) {
                    read = m_globals.ByteString(p, n, 2, text);
                } else {
                    Segments in;
                    read = WithContinues(reader, data, in, 1u << 20, damaged) && UnicodeString(in, text);
                }
                if (!read) {
                    bad = damagedCell(pendingRow, pendingColumn, pendingColumn);
                    break;
                }
                if (Cell* cell = range.Place(pendingRow, pendingColumn)) {
                    cell->kind = CellKind::Text;
                    cell->text = std::make_shared<const CellString>(std::move(text));
                }
                break;
            }
            default:
                break;
            }
            if (bad != Fault::None)
                return bad;
        }
        return Fault::Damaged;
    }

    std::unique_ptr<ByteSource> m_source;
    CompoundFile m_file;
    Stream m_stream;
    Globals m_globals;
};

std::unique_ptr<Workbook> OpenXls(std::unique_ptr<ByteSource> source, std::string& error)
{
    auto book = std::make_unique<XlsWorkbook>(std::move(source));
    if (!book->Load(error))
        return nullptr;
    return book;
}

}  // namespace

std::unique_ptr<Workbook> OpenXlsFile(const std::string& path, std::string& error)
{
    auto source = std::make_unique<FileSource>();
    if (!source->Open(path)) {
        error = MessageText(Message::CannotRead);
        return nullptr;
    }
    return OpenXls(std::move(source), error);
}

std::unique_ptr<Workbook> OpenXlsBytes(const void* data, std::size_t size, std::string& error)
{
    return OpenXls(std::make_unique<MemorySource>(data, size), error);
}

}  // namespace workbook
