// .xlsx read as a stream: the zip archive's directory is read when the workbook opens, and
// each part is inflated and parsed by expat only when it is needed, a piece at a time. No part
// becomes a tree, so neither its size nor its nesting costs memory or stack: nesting beyond any
// sound workbook's is refused, and a sheet is read no further than the first row after the
// last one asked for while its rows ascend.
#include "workbookimpl.h"

#include <algorithm>
#include <any>
#include <array>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include <wx/log.h>

#include <expat.h>
#include <locale.h>

#include "zippackage.h"

namespace workbook {

namespace {

// A sound workbook nests its elements a dozen deep; rich text in a cell adds a few.
constexpr int kMaxDepth = 256;
// The longest run of text between two tags, and of markup (a tag with its attributes, a
// comment, a processing instruction, a CDATA section), a part may hold. A cell's text is at most
// 32,767 characters, ten bytes each at worst as character references; a tag's attributes are
// names, styles, paths and ranges. Expat goes back over an unfinished run each time more bytes
// come, so a run without end would cost time growing with the square of its length.
constexpr std::size_t kMaxRunBytes = 1u << 20;
constexpr std::size_t kMaxMarkupBytes = 256u << 10;
// The shared strings are kept whole when they are few, as in most books, so that every range
// read takes its texts at once. A book whose strings pass this is read again for each range, and
// only the texts its cells name are kept: a sheet of long texts may be far larger than memory
// should hold for the few rows an editor takes.
constexpr std::size_t kKeptSharedTextBytes = 16u << 20;
constexpr std::size_t kKeptSharedStrings = 1u << 20;
// A cell names a shared string by a 32-bit index in every writer.
constexpr std::uint64_t kMaxSharedStrings = 0xFFFFFFFFull;
// What is kept of the other parts read whole: the styles, the sheet list.
constexpr std::size_t kMaxStyles = 1u << 20;
constexpr std::size_t kMaxListed = 65536;  // sheets, relations
// Every sheet listed costs the editors a read of its first row and a line in their chooser. A
// real book holds tens; LibreOffice holds at most 10,000.
constexpr std::size_t kMaxSheets = 4096;
// The bytes the sheet list or one part's relations keep, names and targets together; each
// entry counts its bookkeeping as well.
constexpr std::size_t kMaxListedBytes = 8u << 20;
constexpr std::size_t kEntryOverhead = 96;
// Spreadsheet programs keep a sheet's name to 31 characters, but other writers do not; a name
// as long as a screen is wide many times over is no sheet's. Relation ids and types are short
// words, a target is a part's path.
constexpr std::size_t kMaxSheetNameChars = 4096;
constexpr std::size_t kMaxIdBytes = 255;
constexpr std::size_t kMaxTypeBytes = 1024;
constexpr std::size_t kMaxTargetBytes = 2048;
// Number format ids are 16-bit in every file a spreadsheet program writes.
constexpr long kNumberFormats = 0x10000;
// The codes of the date formats are kept, all of them together in far less room than a sound
// book's styles take.
constexpr std::size_t kMaxDateCodesBytes = 1u << 20;
// The most cells a sheet can hold: 1048576 rows of 16384 columns.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// A text of a string item grows no further than a cell can hold (four bytes a character).
constexpr std::size_t kMaxTextBytes = 32767 * 4;

std::string Utf8(const wxString& s)
{
    const wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

// The code of an escape "_xHHHH_" at text[i], or -1 when there is none.
long EscapeAt(const std::string& text, std::size_t i)
{
    unsigned code = 0;
    if (text.compare(i, 2, "_x") != 0 || i + 7 > text.size() || text[i + 6] != '_' ||
        !std::all_of(text.begin() + static_cast<long>(i) + 2, text.begin() + static_cast<long>(i) + 6,
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        return -1;
    std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
    return static_cast<long>(code);
}

// Texts in the file escape characters that XML cannot hold as "_xHHHH_", and a literal
// "_xHHHH_" as "_x005F_xHHHH_". A character beyond the first plane comes as its two halves;
// a half without its partner is no character and stays as it was written.
std::string UnescapeText(const std::string& text)
{
    if (text.find("_x") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        long code = EscapeAt(text, i);
        std::size_t length = 7;
        if (code >= 0xD800 && code <= 0xDBFF) {
            const long low = EscapeAt(text, i + 7);
            code = low >= 0xDC00 && low <= 0xDFFF ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00) : -1;
            length = 14;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            code = -1;
        }
        if (code >= 0) {
            out += Utf8(wxString(wxUniChar(static_cast<wxUint32>(code))));
            i += length;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

// A format of our own shows a date when it has a date or time letter outside quotes,
// escapes and brackets ([Red], [$-409]); elapsed time ([h]) counts too.
bool IsDateFormatCode(const std::string& code)
{
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const std::size_t end = code.find(']', i);
            if (end == std::string::npos)
                return false;
            const std::string inner = code.substr(i + 1, end - i - 1);
            if (!inner.empty() && std::strchr("hHmMsS", inner[0]) != nullptr &&
                inner.find_first_not_of("hHmMsS") == std::string::npos)
                return true;
            i = end;
        } else if (std::strchr("dDmMyYhHsS", c) != nullptr) {
            return true;
        } else if (c == ';') {
            // The first section decides, as for the values we read.
            return false;
        }
    }
    return false;
}

namespace {

// A part's path from a relation's target, relative to the folder of the part that names it.
std::string ResolveTarget(const std::string& folder, const std::string& target)
{
    std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        const std::size_t slash = std::min(joined.find('/', start), joined.size());
        const std::string part = joined.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string path;
    for (const std::string& p : parts)
        path += (path.empty() ? "" : "/") + p;
    return path;
}

std::string FolderOf(const std::string& part)
{
    const std::size_t slash = part.find_last_of('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// "AB12" to zero-based row and column; nothing is set unless the whole name is good.
bool ParseReference(std::string_view name, int& row, int& column)
{
    std::size_t i = 0;
    long col = 0;
    while (i < name.size() && ((name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= 'a' && name[i] <= 'z'))) {
        col = col * 26 + ((name[i] | 0x20) - 'a' + 1);
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    if (col == 0 || i == name.size())
        return false;
    long r = 0;
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
        r = r * 10 + (name[i] - '0');
        if (r > kMaxRows)
            return false;
    }
    if (r == 0)
        return false;
    row = static_cast<int>(r - 1);
    column = static_cast<int>(col - 1);
    return true;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A number only when the whole text is one, as a spreadsheet program writes it: a sign, digits
// with a decimal point, an exponent; blanks around it are allowed. "1,5" and "0x10" are none,
// and nor is one beyond the range of a double ("1e400"), as "INF" is none; below that range it
// is zero, as other readers take it.
bool ParseNumber(std::string_view text, double& value)
{
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t i = 0, digits = 0;
    const auto run = [&] {
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            ++digits;
    };
    run();
    if (i < text.size() && text[i] == '.') {
        ++i;
        run();
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t from = i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        }
        if (i == from)
            return false;
    }
    if (i != text.size())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the C library tells which, rounding as it must,
        // in the C locale whatever the program's.
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
        const std::string copy(text);
        value = ::strtod_l(copy.c_str(), nullptr, c);
        if (!std::isfinite(value))
            return false;
    } else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return false;
    }
    if (negative)
        value = -value;
    return true;
}


// Element and attribute names without a namespace prefix ("x:sheet" is "sheet"). Both run for
// every element and attribute of every part, and so go by hand over names a few bytes long.
const char* LocalName(const char* name)
{
    const char* local = name;
    for (const char* p = name; *p != '\0'; ++p)
        if (*p == ':')
            local = p + 1;
    return local;
}

bool Is(const char* name, const char* local)
{
    const char* n = LocalName(name);
    while (*n != '\0' && *n == *local) {
        ++n;
        ++local;
    }
    return *n == *local;
}

const char* Attribute(const char** attributes, const char* local)
{
    for (int i = 0; attributes[i] != nullptr; i += 2)
        if (Is(attributes[i], local))
            return attributes[i + 1];
    return nullptr;
}

void AppendBounded(std::string& text, const char* data, std::size_t length)
{
    if (text.size() < kMaxTextBytes)
        text.append(data, std::min(length, kMaxTextBytes - text.size()));
}

// Follows the bytes of a part as they come, before expat sees them, and tells when the run of
// markup or text now open has grown beyond its bound. It knows only as much of XML as it
// takes to find where a run ends: quotes inside a tag, and the ends of comments, processing
// instructions and CDATA sections, whose insides may hold '>'.
class RunScanner {
public:
    // False as soon as the open run is too long.
    bool Feed(const char* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            const char c = data[i];
            ++m_length;
            switch (m_state) {
            case State::Text:
                if (c == '<') {
                    m_state = State::Open;
                    m_length = 1;
                }
                break;
            case State::Open:
                m_state = c == '!' ? State::Bang : c == '?' ? State::Pi : State::Tag;
                m_prefix.clear();
                m_tail = 0;
                m_quote = 0;
                if (m_state == State::Tag)
                    Tag(c);
                break;
            case State::Bang:
                // "<!--", "<![CDATA[" or a declaration, told by the bytes after "<!".
                m_prefix += c;
                if (m_prefix == "--") {
                    m_state = State::Comment;
                } else if (m_prefix == "[CDATA[") {
                    m_state = State::CData;
                } else if (std::string_view("--").substr(0, m_prefix.size()) != m_prefix &&
                           std::string_view("[CDATA[").substr(0, m_prefix.size()) != m_prefix) {
                    m_state = State::Tag;
                    for (char p : m_prefix)
                        Tag(p);
                }
                break;
            case State::Tag:
                Tag(c);
                break;
            case State::Comment:
                // Ends at "-->".
                if (c == '>' && m_tail >= 2)
                    m_state = State::Text, m_length = 0;
                m_tail = c == '-' ? m_tail + 1 : 0;
                break;
            case State::Pi:
                if (c == '>' && m_tail >= 1)
                    m_state = State::Text, m_length = 0;
                m_tail = c == '?' ? 1 : 0;
                break;
            case State::CData:
                if (c == '>' && m_tail >= 2)
                    m_state = State::Text, m_length = 0;
                m_tail = c == ']' ? m_tail + 1 : 0;
                break;
            }
            if (m_length > (m_state == State::Text ? kMaxRunBytes : kMaxMarkupBytes))
                return false;
        }
        return true;
    }

private:
    enum class State { Text, Open, Bang, Tag, Comment, Pi, CData };
    void Tag(char c)
    {
        if (m_quote != 0) {
            if (c == m_quote)
                m_quote = 0;
        } else if (c == '"' || c == '\'') {
            m_quote = c;
        } else if (c == '>') {
            m_state = State::Text;
            m_length = 0;
        }
    }

    State m_state = State::Text;
    std::size_t m_length = 0;
    std::string m_prefix;
    int m_tail = 0;
    char m_quote = 0;
};

// What every part's handler shares: the parser, the depth it has reached, and why it stopped.
struct StreamHandler {
    XML_Parser parser = nullptr;
    int depth = 0;
    bool stopped = false;
    bool tooDeep = false;
    bool tooLarge = false;  // the handler kept as much as it may
    bool refused = false;   // a document type declaration: no workbook part has one
    ReadWatch* watch = nullptr;  // a read stopped by its watch stops within an element
    bool cancelled = false;

    void Stop()
    {
        if (!stopped) {
            stopped = true;
            XML_StopParser(parser, XML_FALSE);
        }
    }
    void Start(const char*, const char**) {}
    void End(const char*) {}
    void Text(const char*, std::size_t) {}
};

enum class PartStatus { Ok, Missing, Damaged, TooDeep, TooLarge, Encrypted, Unsupported };

Message MessageOf(PartStatus status)
{
    switch (status) {
    case PartStatus::TooDeep:
        return Message::NestedTooDeeply;
    case PartStatus::TooLarge:
        return Message::TooLargePart;
    case PartStatus::Encrypted:
        return Message::EncryptedPart;
    case PartStatus::Unsupported:
        return Message::UnreadMethodPart;
    default:
        return Message::DamagedPart;
    }
}

// Whether what stopped the reading of a part is told by the part's name (else, of a sheet, by
// the sheet's or the cell's).
bool NamesPart(PartStatus status)
{
    return status == PartStatus::TooDeep || status == PartStatus::TooLarge || status == PartStatus::Encrypted ||
           status == PartStatus::Unsupported;
}

template <class Handler>
void Hook(XML_Parser parser, Handler& handler)
{
    handler.parser = parser;
    XML_SetUserData(parser, &handler);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto* h = static_cast<Handler*>(data);
            if (h->stopped)
                return;
            if (h->watch != nullptr && h->watch->Cancelled()) {
                h->cancelled = true;
                h->Stop();
                return;
            }
            if (++h->depth > kMaxDepth) {
                h->tooDeep = true;
                h->Stop();
                return;
            }
            h->Start(name, attributes);
        },
        [](void* data, const XML_Char* name) {
            auto* h = static_cast<Handler*>(data);
            if (h->stopped)
                return;
            h->End(name);
            --h->depth;
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        auto* h = static_cast<Handler*>(data);
        if (!h->stopped)
            h->Text(text, static_cast<std::size_t>(length));
    });
    // Entities declared in a document type can multiply a small part into a huge one.
    XML_SetStartDoctypeDeclHandler(parser,
                                   [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
                                       auto* h = static_cast<Handler*>(data);
                                       h->refused = true;
                                       h->Stop();
                                   });
}

// The relation types the reader follows; others are not kept.
bool TypeWanted(std::string_view type)
{
    for (const char* end : {"/officeDocument", "/sharedStrings", "/styles"})
        if (type.ends_with(end))
            return true;
    return false;
}

// Relations of a part: id to (target part, type). Only those of a wanted type or id are kept,
// each bounded in length and all of them in count and in bytes.
struct RelationsHandler : StreamHandler {
    std::string folder;
    const std::set<std::string>* ids = nullptr;  // the sheets' relations, wanted whatever their type
    std::map<std::string, std::pair<std::string, std::string>> relations;
    std::size_t bytes = 0;

    bool IdWanted(const char* id) const { return ids != nullptr && ids->count(id) != 0; }

    void Start(const char* name, const char** attributes)
    {
        if (!Is(name, "Relationship"))
            return;
        const char* id = Attribute(attributes, "Id");
        const char* target = Attribute(attributes, "Target");
        const char* type = Attribute(attributes, "Type");
        if (id == nullptr || target == nullptr)
            return;
        const std::string_view typeText = type != nullptr ? type : "";
        if (!TypeWanted(typeText) && !IdWanted(id))
            return;
        const std::size_t idBytes = std::strlen(id), targetBytes = std::strlen(target);
        bytes += kEntryOverhead + idBytes + targetBytes + typeText.size();
        if (relations.size() >= kMaxListed || bytes > kMaxListedBytes || idBytes > kMaxIdBytes ||
            targetBytes > kMaxTargetBytes || typeText.size() > kMaxTypeBytes) {
            tooLarge = true;
            return Stop();
        }
        relations[id] = {ResolveTarget(folder, target), std::string(typeText)};
    }
};

// The characters of UTF-8 text: every byte but the continuing ones.
std::size_t Characters(const char* text)
{
    std::size_t n = 0;
    for (; *text != 0; ++text)
        n += (static_cast<unsigned char>(*text) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The workbook part: the sheets' names and relation ids, in order.
struct WorkbookHandler : StreamHandler {
    bool notWorkbook = false;
    bool dates1904 = false;
    bool inSheets = false;
    std::vector<std::pair<std::string, std::string>> sheets;
    std::size_t bytes = 0;

    void Start(const char* name, const char** attributes)
    {
        if (depth == 1) {
            if (!Is(name, "workbook")) {
                notWorkbook = true;
                Stop();
            }
        } else if (depth == 2 && Is(name, "workbookPr")) {
            const char* date1904 = Attribute(attributes, "date1904");
            dates1904 = date1904 != nullptr && (std::strcmp(date1904, "1") == 0 || std::strcmp(date1904, "true") == 0);
        } else if (depth == 2 && Is(name, "sheets")) {
            inSheets = true;
        } else if (inSheets && depth == 3 && Is(name, "sheet")) {
            const char* sheetName = Attribute(attributes, "name");
            const char* id = Attribute(attributes, "id");
            if (sheetName == nullptr)
                return;
            const std::size_t idBytes = id != nullptr ? std::strlen(id) : 0;
            bytes += kEntryOverhead + std::strlen(sheetName) + idBytes;
            if (sheets.size() >= kMaxListed || bytes > kMaxListedBytes || idBytes > kMaxIdBytes ||
                Characters(sheetName) > kMaxSheetNameChars) {
                tooLarge = true;
                return Stop();
            }
            // Hidden sheets (state="hidden") are sheets as well.
            sheets.emplace_back(sheetName, id != nullptr ? id : "");
        }
    }
    void End(const char* name)
    {
        if (depth == 2 && Is(name, "sheets"))
            inSheets = false;
    }
};

bool ParseLong(const char* text, long& value)
{
    if (text == nullptr)
        return false;
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// The styles part: which cell styles show their number as a date, and by what format.
struct StylesHandler : StreamHandler {
    // By number format id, the workbook's own formats that show a date, by their codes.
    std::map<long, std::shared_ptr<const std::string>> customDates;
    std::set<long> customOthers;
    std::vector<std::int32_t> formats;  // by cell style, its number format (-1: none)
    bool inFormats = false, inCellStyles = false;
    long formatsListed = 0;
    std::size_t dateCodeBytes = 0;

    void Start(const char* name, const char** attributes)
    {
        if (depth == 2) {
            inFormats = Is(name, "numFmts");
            inCellStyles = Is(name, "cellXfs");
        } else if (depth == 3 && inFormats && Is(name, "numFmt")) {
            // More formats than there are ids is no sound workbook.
            if (++formatsListed > kNumberFormats) {
                tooLarge = true;
                return Stop();
            }
            long id = 0;
            const char* code = Attribute(attributes, "formatCode");
            // A format whose id no cell style can name is passed over.
            if (!ParseLong(Attribute(attributes, "numFmtId"), id) || code == nullptr || id < 0 || id >= kNumberFormats)
                return;
            customDates.erase(id);
            customOthers.erase(id);
            const std::size_t bytes = std::strlen(code);
            if (!IsDateFormatCode(code) || bytes > kMaxFormatCodeBytes) {
                customOthers.insert(id);
                return;
            }
            if ((dateCodeBytes += bytes + kEntryOverhead) > kMaxDateCodesBytes) {
                tooLarge = true;
                return Stop();
            }
            customDates[id] = std::make_shared<const std::string>(code);
        } else if (depth == 3 && inCellStyles && Is(name, "xf")) {
            if (formats.size() >= kMaxStyles) {
                tooLarge = true;
                return Stop();
            }
            long id = -1;
            formats.push_back(ParseLong(Attribute(attributes, "numFmtId"), id) && id >= 0 && id < kNumberFormats
                                  ? static_cast<std::int32_t>(id)
                                  : -1);
        }
    }
    void End(const char*)
    {
        if (depth == 2)
            inFormats = inCellStyles = false;
    }

    // By cell style, the code of the date format it shows its number by; null for none.
    std::vector<std::shared_ptr<const std::string>> DateFormats() const
    {
        std::map<long, std::shared_ptr<const std::string>> builtin;
        std::vector<std::shared_ptr<const std::string>> dates;
        dates.reserve(formats.size());
        for (std::int32_t format : formats) {
            const auto custom = customDates.find(format);
            if (custom != customDates.end()) {
                dates.push_back(custom->second);
            } else if (format < 0 || customOthers.count(format) != 0) {
                dates.emplace_back();
            } else {
                std::shared_ptr<const std::string>& code = builtin[format];
                if (!code)
                    code = BuiltinDateFormatCode(format);
                dates.push_back(code);
            }
        }
        return dates;
    }
};

// Shared string items: the plain <t>, or the <t> of each run; phonetic hints are not text. Either
// all texts are kept end to end in one string, as most are short, while they stay within what is
// kept whole; or only the items wanted, which the reading stops after.
struct SharedStringsHandler : StreamHandler {
    std::string* texts = nullptr;
    std::vector<std::uint32_t>* ends = nullptr;
    bool kept = true;  // every text so far is in texts
    const std::vector<std::uint32_t>* wanted = nullptr;  // ascending, without repeats
    std::vector<std::string>* found = nullptr;           // the texts of wanted, in its order
    std::size_t next = 0;                                // in wanted
    std::uint64_t count = 0;                             // items so far
    std::string current;
    bool inItem = false;
    bool taken = false;  // the open item's text is kept
    bool inText = false;
    int phonetic = 0;

    void Start(const char* name, const char**)
    {
        if (Is(name, "si")) {
            inItem = true;
            phonetic = 0;
            current.clear();
            taken = wanted != nullptr ? next < wanted->size() && (*wanted)[next] == count : kept;
        } else if (Is(name, "rPh")) {
            ++phonetic;
        } else if (Is(name, "t")) {
            inText = inItem && phonetic == 0;
        }
    }
    void End(const char* name)
    {
        if (Is(name, "t")) {
            inText = false;
        } else if (Is(name, "rPh")) {
            --phonetic;
        } else if (Is(name, "si") && inItem) {
            inItem = false;
            if (++count > kMaxSharedStrings) {
                tooLarge = true;
                return Stop();
            }
            if (!taken)
                return;
            std::string text = UnescapeText(current);
            if (wanted != nullptr) {
                (*found)[next] = std::move(text);
                if (++next == wanted->size())
                    Stop();
            } else if (texts->size() + text.size() > kKeptSharedTextBytes || ends->size() >= kKeptSharedStrings) {
                kept = false;
                std::string().swap(*texts);
                std::vector<std::uint32_t>().swap(*ends);
            } else {
                texts->append(text);
                ends->push_back(static_cast<std::uint32_t>(texts->size()));
            }
        }
    }
    void Text(const char* data, std::size_t length)
    {
        if (inText && taken)
            AppendBounded(current, data, length);
    }
};

// A cell, by its place in a range's grid, that names a shared string.
struct NamedText {
    int row, column;
    std::uint32_t index;
};

class XlsxWorkbook : public Workbook {
public:
    explicit XlsxWorkbook(std::unique_ptr<ZipPackage> package) : m_package(std::move(package)) {}
    bool Load(std::string& error);
    bool ReadRange(std::size_t sheet, int firstRow, int firstColumn, int lastRow, int lastColumn, CellGrid& cells,
                   std::string& error) override;

private:
    template <class Handler>
    PartStatus StreamPart(const std::string& name, Handler& handler) const;
    template <class Handler>
    PartStatus StreamSheet(const std::string& part, Handler& handler);
    // Relations of the part at path, into relations; a part without relations has none.
    bool Relations(const std::string& part, std::map<std::string, std::pair<std::string, std::string>>& relations,
                   std::string& error, const std::set<std::string>* ids = nullptr) const;
    bool ReadWhole(const std::string& part, StreamHandler& base, PartStatus status, std::string& error) const;
    // The texts of the shared strings those cells name, read from the part, into the grid.
    bool TakeNamedTexts(const std::vector<NamedText>& named, CellGrid& grid, std::string& error);
    // Why the part could not be read, in the user's words.
    std::string PartError(PartStatus status, const std::string& part) const
    {
        return MessageText(MessageOf(status), part, m_method);
    }

    std::unique_ptr<ZipPackage> m_package;
    // What the last read of a part that several sheets name gave: the range, the outcome, the
    // handler as the read left it, and the cells.
    struct SheetRead;
    std::set<std::string> m_partsOfSeveralSheets;
    std::map<std::string, std::shared_ptr<SheetRead>> m_sheetReads;
    std::vector<std::string> m_sheetParts;                        // by sheet, the part of its cells
    std::string m_sharedTexts;
    std::vector<std::uint32_t> m_sharedEnds;  // where each shared string ends in m_sharedTexts
    std::string m_sharedPart;       // the part of the shared strings, when they were not kept
    std::uint64_t m_sharedCount = 0;
    bool m_sharedKept = true;
    std::vector<std::shared_ptr<const std::string>> m_dateFormats;  // by cell style, its date format
    bool m_date1904 = false;  // serial days count from 1904-01-01
    mutable std::string m_method;  // of the last part compressed by a method not read
};

template <class Handler>
PartStatus XlsxWorkbook::StreamPart(const std::string& name, Handler& handler) const
{
    if (!m_package->Has(name))
        return PartStatus::Missing;
    ZipPackage::Status opened;
    const std::unique_ptr<ZipPackage::Part> part = m_package->Open(name, opened, &m_method);
    if (!part)
        return opened == ZipPackage::Status::Encrypted     ? PartStatus::Encrypted
               : opened == ZipPackage::Status::Unsupported ? PartStatus::Unsupported
                                                           : PartStatus::Damaged;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr)
        return PartStatus::TooLarge;
    struct Free {
        XML_Parser p;
        ~Free() { XML_ParserFree(p); }
    } freeParser{parser};
    Hook(parser, handler);
    handler.watch = CurrentReadWatch();
    // Expat goes back over an unfinished run each time it is given more, so it is given the
    // part in pieces larger than the longest run allowed: each run is then gone over at most
    // twice or so, whatever its length. A part that says it is small gets a smaller piece; one
    // that lies about its size costs a few more passes over each run, never more.
    const std::uint64_t declared = part->DeclaredSize();
    std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::uint64_t>(declared + 1, 64 * 1024, kMaxRunBytes)));
    bool malformed = false;
    RunScanner runs;
    while (!handler.stopped) {
        const std::size_t got = part->Read(buffer.data(), buffer.size());
        const bool end = got == 0;
        if (part->State() == ZipPackage::Status::TooLarge)
            return PartStatus::TooLarge;
        if (part->State() != ZipPackage::Status::Ok)
            return PartStatus::Damaged;
        if (!runs.Feed(buffer.data(), got))
            return PartStatus::TooLarge;
        if (XML_Parse(parser, buffer.data(), static_cast<int>(got), end ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR) {
            malformed = XML_GetErrorCode(parser) != XML_ERROR_ABORTED;
            break;
        }
        if (end)
            break;
    }
    if (handler.cancelled)
        return PartStatus::Damaged;
    if (handler.tooDeep)
        return PartStatus::TooDeep;
    if (handler.tooLarge)
        return PartStatus::TooLarge;
    if (malformed || handler.refused)
        return PartStatus::Damaged;
    return PartStatus::Ok;
}

struct XlsxWorkbook::SheetRead {
    std::array<int, 4> range;
    PartStatus status;
    std::any handler;
    CellGrid cells;
};

// A part that several sheets name is read once for a range: a sheet that names it after another
// gets what that read gave, the cells and the outcome alike.
template <class Handler>
PartStatus XlsxWorkbook::StreamSheet(const std::string& part, Handler& handler)
{
    if (m_partsOfSeveralSheets.count(part) == 0)
        return StreamPart(part, handler);
    const std::array<int, 4> range = {handler.firstRow, handler.firstColumn, handler.lastRow, handler.lastColumn};
    std::shared_ptr<SheetRead>& read = m_sheetReads[part];
    if (!read || read->range != range) {
        read = std::make_shared<SheetRead>();
        read->range = range;
        read->status = StreamPart(part, handler);
        if (const ReadWatch* watch = CurrentReadWatch(); watch != nullptr && watch->Cancelled()) {
            // A stopped read is no outcome of the part's.
            const PartStatus status = read->status;
            m_sheetReads.erase(part);
            return status;
        }
        read->cells = *handler.grid;
        read->handler = handler;
        return read->status;
    }
    CellGrid* const grid = handler.grid;
    handler = std::any_cast<const Handler&>(read->handler);
    handler.parser = nullptr;
    handler.grid = grid;
    *grid = read->cells;
    return read->status;
}

bool XlsxWorkbook::Relations(const std::string& part,
                             std::map<std::string, std::pair<std::string, std::string>>& relations,
                             std::string& error, const std::set<std::string>* ids) const
{
    const std::string folder = FolderOf(part);
    const std::string name = folder + "_rels/" + part.substr(folder.size()) + ".rels";
    RelationsHandler handler;
    handler.folder = folder;
    handler.ids = ids;
    const PartStatus status = StreamPart(name, handler);
    if (status != PartStatus::Ok && status != PartStatus::Missing) {
        error = PartError(status, name);
        return false;
    }
    relations = std::move(handler.relations);
    return true;
}

bool XlsxWorkbook::Load(std::string& error)
{
    // The package's own relations name the workbook part; xl/workbook.xml by custom.
    std::map<std::string, std::pair<std::string, std::string>> relations;
    if (!Relations("", relations, error))
        return false;
    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, relation] : relations)
        if (relation.second.ends_with("/officeDocument"))
            workbookPart = relation.first;
    WorkbookHandler book;
    PartStatus status = StreamPart(workbookPart, book);
    if (status != PartStatus::Ok || book.notWorkbook) {
        error = PartError(status, workbookPart);
        return false;
    }
    m_date1904 = book.dates1904;
    std::set<std::string> sheetIds;
    for (const auto& sheet : book.sheets)
        sheetIds.insert(sheet.second);
    if (!Relations(workbookPart, relations, error, &sheetIds))
        return false;
    std::set<std::string> partsRead;
    for (const auto& [id, relation] : relations) {
        // A part that several relations name is read once.
        if ((relation.second.ends_with("/sharedStrings") || relation.second.ends_with("/styles")) &&
            !partsRead.insert(relation.first).second)
            continue;
        if (relation.second.ends_with("/sharedStrings")) {
            SharedStringsHandler strings;
            strings.texts = &m_sharedTexts;
            strings.ends = &m_sharedEnds;
            if ((status = StreamPart(relation.first, strings)) != PartStatus::Ok) {
                error = PartError(status, relation.first);
                return false;
            }
            m_sharedCount = strings.count;
            m_sharedKept = strings.kept;
            m_sharedPart = relation.first;
        } else if (relation.second.ends_with("/styles")) {
            StylesHandler styles;
            if ((status = StreamPart(relation.first, styles)) != PartStatus::Ok) {
                error = PartError(status, relation.first);
                return false;
            }
            m_dateFormats = styles.DateFormats();
        }
    }
    for (const auto& [name, id] : book.sheets) {
        const auto relation = relations.find(id);
        // Chart, dialog and macro sheets hold no cells: they are passed over as the .xls reader
        // does, so that "the first sheet" is the first worksheet in either kind of file. A sheet
        // whose relation is missing stays, so that reading it says the workbook is damaged.
        if (relation != relations.end() && !relation->second.second.ends_with("/worksheet"))
            continue;
        m_sheets.push_back(name);
        m_sheetParts.push_back(relation != relations.end() ? relation->second.first : std::string());
    }
    if (m_sheets.size() > kMaxSheets) {
        error = MessageText(Message::TooLargePart, workbookPart);
        return false;
    }
    std::set<std::string> parts;
    for (const std::string& part : m_sheetParts)
        if (!parts.insert(part).second)
            m_partsOfSeveralSheets.insert(part);
    if (m_sheets.empty()) {
        error = MessageText(Message::NoSheets);
        return false;
    }
    return true;
}


// An integer as other readers take a shared string's index or a boolean: digits with a sign,
// blanks around them.
bool ParseInteger(std::string_view text, std::int64_t& value)
{
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

// The serial day number of a date written as ISO 8601 ("2024-01-02", "2024-01-02T13:45:00",
// "13:45:00"); false for anything else.
bool ParseIsoDate(std::string_view text, double& serial)
{
    text = Trimmed(text);
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0;
    double second = 0;
    const auto number = [&](std::size_t at, std::size_t digits, int& out) {
        if (at + digits > text.size())
            return false;
        const auto r = std::from_chars(text.data() + at, text.data() + at + digits, out);
        return r.ec == std::errc() && r.ptr == text.data() + at + digits;
    };
    std::size_t at = 0;
    if (text.size() >= 10 && text[4] == '-') {
        if (!number(0, 4, year) || text[4] != '-' || !number(5, 2, month) || text[7] != '-' || !number(8, 2, day))
            return false;
        at = 10;
        if (at < text.size() && (text[at] == 'T' || text[at] == ' '))
            ++at;
    }
    if (at < text.size()) {
        if (!number(at, 2, hour) || at + 2 >= text.size() || text[at + 2] != ':' || !number(at + 3, 2, minute))
            return false;
        at += 5;
        if (at < text.size() && text[at] == ':') {
            const char* end = text.data() + text.size();
            if (!text.empty() && text.back() == 'Z')
                --end;
            const auto r = std::from_chars(text.data() + at + 1, end, second);
            if (r.ec != std::errc() || r.ptr != end)
                return false;
            at = text.size();
        }
        if (at < text.size() && !(at + 1 == text.size() && text[at] == 'Z'))
            return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second < 0 || second >= 61)
        return false;
    // Days from 1899-12-30 by the civil calendar.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long days = static_cast<long>(era) * 146097 + dayOfEra - 719468 + 25569;
    serial = static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
}

// The cells of a range of a sheet, streamed: nothing outside the range is kept. A cell is where
// its own name says, even inside another row, as other readers take it; a row or a cell without
// a name follows the one before it; a name that is no cell's refuses the sheet as damaged.
// Rows ascend in every sheet a spreadsheet program writes, so the sheet is read no further than
// the first row after the range. A sheet whose rows or cells have come out of order before that
// point is read to its end, since its rows may come back into the range; one whose rows come
// back only after that point is read as far as they ascended.
struct SheetHandler : StreamHandler {
    SharedCellStrings* shared = nullptr;  // null when the shared strings were not kept
    std::uint64_t sharedCount = 0;
    // The cells that name a shared string not kept: their texts are taken once the sheet is read.
    std::vector<NamedText> named;
    const std::vector<std::shared_ptr<const std::string>>* dateFormats = nullptr;
    bool dates1904 = false;  // the book counts its days from 1904-01-01
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    CellGrid* grid = nullptr;
    bool damaged = false;
    bool notWorksheet = false;
    std::string badCell;  // the name of the first cell that could not be read, when it has one

    bool inData = false;
    int row = -1;
    int column = -1;
    int highest = -1;      // the highest row a row or a cell has named so far
    bool ordered = true;   // no row or cell has named a row below that
    int cellRow = -1;      // the row of the cell now open, by its own name
    bool cellOpen = false; // any cell, in the range or not
    bool inCell = false;
    std::string type;
    std::shared_ptr<const std::string> dateFormat;
    bool hasValue = false, inValue = false;
    bool hasInline = false, inInline = false, inText = false;
    int phonetic = 0;
    std::string value, text;

    void Fail(std::string cell = std::string())
    {
        if (!damaged)
            badCell = std::move(cell);
        damaged = true;
        Stop();
    }
    static constexpr const char* kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string OpenCellName() const { return ColumnName(column) + std::to_string(cellRow + 1); }
    // A name as the file writes it, when it is short and plain enough to show.
    static std::string Shown(const char* written, const char* allowed)
    {
        const std::string_view name(written);
        return name.size() <= 16 && name.find_first_not_of(allowed) == std::string_view::npos ? std::string(name)
                                                                                            : std::string();
    }
    void Saw(int r)
    {
        ordered = ordered && r >= highest;
        highest = std::max(highest, r);
    }

    void Start(const char* name, const char** attributes)
    {
        if (depth == 1) {
            if (!Is(name, "worksheet")) {
                notWorksheet = true;
                Stop();
            }
            return;
        }
        if (Is(name, "sheetData")) {
            inData = true;
        } else if (inData && Is(name, "row")) {
            const char* number = Attribute(attributes, "r");
            long r = 0;
            if (number == nullptr)
                r = row + 2;
            else if (!ParseLong(number, r) || r < 1 || r > kMaxRows)
                return Fail(!Shown(number, kNameCharacters).empty() ? std::string(number) + ":" + number
                                                                    : std::string());
            row = static_cast<int>(r - 1);
            column = -1;
            if (watch != nullptr)
                watch->ReachRow(row + 1);
            // A row that repeats or goes back is out of order as well.
            ordered = ordered && row > highest;
            highest = std::max(highest, row);
            if (ordered && row > lastRow)
                Stop();
        } else if (inData && Is(name, "c")) {
            const char* ref = Attribute(attributes, "r");
            cellRow = row;
            if (ref != nullptr) {
                if (!ParseReference(ref, cellRow, column))
                    return Fail(Shown(ref, kNameCharacters));
                Saw(cellRow);
            } else if (++column >= kMaxColumns || row < 0) {
                return Fail();
            }
            cellOpen = true;
            inCell = cellRow >= firstRow && cellRow <= lastRow && column >= firstColumn && column <= lastColumn;
            if (!inCell)
                return;
            const char* t = Attribute(attributes, "t");
            type = t != nullptr ? t : "";
            long style = -1;
            dateFormat = ParseLong(Attribute(attributes, "s"), style) && style >= 0 &&
                                 static_cast<std::size_t>(style) < dateFormats->size()
                             ? (*dateFormats)[static_cast<std::size_t>(style)]
                             : nullptr;
            hasValue = hasInline = inValue = inInline = inText = false;
            phonetic = 0;
            value.clear();
            text.clear();
        } else if (inCell) {
            if (Is(name, "v")) {
                hasValue = inValue = true;
            } else if (Is(name, "is")) {
                hasInline = inInline = true;
            } else if (Is(name, "rPh")) {
                ++phonetic;
            } else if (Is(name, "t")) {
                inText = inInline && phonetic == 0;
            }
        }
    }

    void End(const char* name)
    {
        if (Is(name, "sheetData")) {
            // Nothing after the cells is read.
            inData = false;
            Stop();
        } else if (cellOpen && Is(name, "c")) {
            if (inCell)
                EndCell();
            inCell = cellOpen = false;
        } else if (inCell) {
            if (Is(name, "v"))
                inValue = false;
            else if (Is(name, "is"))
                inInline = false;
            else if (Is(name, "rPh"))
                --phonetic;
            else if (Is(name, "t"))
                inText = false;
        }
    }

    void Text(const char* data, std::size_t length)
    {
        if (inValue)
            AppendBounded(value, data, length);
        else if (inText)
            AppendBounded(text, data, length);
    }

    // Writers that stream their rows give a text that repeats down a column in every cell
    // anew: cells of one column with the text of the cell above share it, as shared strings do.
    std::vector<std::shared_ptr<const CellString>> lastInline;  // by column of the range
    std::shared_ptr<const CellString> InlineText(std::string utf8)
    {
        const std::size_t at = static_cast<std::size_t>(column - firstColumn);
        if (lastInline.size() <= at)
            lastInline.resize(static_cast<std::size_t>(lastColumn - firstColumn) + 1);
        std::shared_ptr<const CellString>& last = lastInline[at];
        if (!last || last->Utf8() != utf8)
            last = std::make_shared<const CellString>(std::move(utf8));
        return last;
    }

    void EndCell()
    {
        Cell cell;
        std::int64_t integer = 0;
        if (type == "inlineStr") {
            if (hasInline) {
                cell.kind = CellKind::Text;
                cell.text = InlineText(UnescapeText(text));
            }
        } else if (!hasValue || value.empty()) {
            // A cell with a style and no value is empty, and so is a formula written without
            // the value it last had.
        } else if (type == "s") {
            // The index is a count, blanks around it allowed as around a number; "nan", "1e3"
            // or "-0" name no text.
            const std::string_view digits = Trimmed(value);
            std::uint64_t index = 0;
            const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() || index >= sharedCount)
                return Fail(OpenCellName());
            cell.kind = CellKind::Text;
            if (shared != nullptr)
                cell.text = shared->At(static_cast<std::uint32_t>(index));
            else
                named.push_back({cellRow - firstRow, column - firstColumn, static_cast<std::uint32_t>(index)});
        } else if (type == "str") {
            cell.kind = CellKind::Text;
            cell.text = std::make_shared<const CellString>(UnescapeText(value));
        } else if (type == "b") {
            // Other readers agree on integers alone, any but 0 true; "TRUE" is one they part on.
            if (!ParseInteger(value, integer))
                return Fail(OpenCellName());
            cell.kind = CellKind::Boolean;
            cell.number = integer != 0 ? 1 : 0;
        } else if (type == "e") {
            cell.kind = CellKind::Error;
            cell.error = ErrorCodeOf(value);
            cell.text = std::make_shared<const CellString>(value);
        } else if (type == "d") {
            if (!ParseIsoDate(value, cell.number))
                return Fail(OpenCellName());
            // The day's number as the book counts its days.
            cell.kind = CellKind::Date;
            cell.number -= dates1904 ? 1462 : 0;
            cell.from1904 = dates1904;
            cell.format = dateFormat;
        } else if (ParseNumber(value, cell.number)) {
            cell.kind = dateFormat ? CellKind::Date : CellKind::Number;
            if (dateFormat) {
                cell.from1904 = dates1904;
                cell.format = dateFormat;
            }
        } else {
            return Fail(OpenCellName());
        }
        if (cell.kind != CellKind::Empty)
            grid->Set(cellRow - firstRow, column - firstColumn) = std::move(cell);
    }
};

bool XlsxWorkbook::ReadRange(std::size_t sheet, int firstRow, int firstColumn, int lastRow, int lastColumn,
                             CellGrid& cells, std::string& error)
{
    NoteRead();
    if (sheet >= m_sheets.size()) {
        error = MessageText(Message::NoSuchSheet);
        return false;
    }
    const std::string& sheetName = m_sheets[sheet];
    const int rows = lastRow >= firstRow ? lastRow - firstRow + 1 : 0;
    const int columns = lastColumn >= firstColumn ? lastColumn - firstColumn + 1 : 0;
    CellGrid grid(rows, columns);
    SheetHandler handler;
    SharedCellStrings shared(m_sharedTexts, m_sharedEnds);
    handler.shared = m_sharedKept ? &shared : nullptr;
    handler.sharedCount = m_sharedKept ? shared.Count() : m_sharedCount;
    handler.dateFormats = &m_dateFormats;
    handler.dates1904 = m_date1904;
    handler.firstRow = firstRow;
    handler.firstColumn = firstColumn;
    handler.lastRow = lastRow;
    handler.lastColumn = lastColumn;
    handler.grid = &grid;
    const PartStatus status = StreamSheet(m_sheetParts[sheet], handler);
    if (handler.notWorksheet) {
        error = MessageText(Message::NotAWorksheet, sheetName);
        return false;
    }
    if (NamesPart(status)) {
        error = PartError(status, m_sheetParts[sheet]);
        return false;
    }
    if (status != PartStatus::Ok || handler.damaged) {
        // The markup broke inside a cell: that cell is the one that cannot be read.
        const std::string cell = handler.damaged ? handler.badCell
                                 : handler.cellOpen ? handler.OpenCellName()
                                                    : std::string();
        error = cell.empty() ? MessageText(Message::DamagedSheet, sheetName)
                             : MessageText(Message::DamagedCell, CellOnSheet(sheetName, cell));
        return false;
    }
    if (!TakeNamedTexts(handler.named, grid, error))
        return false;
    cells = std::move(grid);
    return true;
}

bool XlsxWorkbook::TakeNamedTexts(const std::vector<NamedText>& named, CellGrid& grid, std::string& error)
{
    if (named.empty())
        return true;
    std::vector<std::uint32_t> wanted;
    wanted.reserve(named.size());
    for (const auto& cell : named)
        wanted.push_back(cell.index);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::vector<std::string> found(wanted.size());
    SharedStringsHandler strings;
    strings.wanted = &wanted;
    strings.found = &found;
    const PartStatus status = StreamPart(m_sharedPart, strings);
    if (status != PartStatus::Ok || strings.next != wanted.size()) {
        error = PartError(status == PartStatus::Ok ? PartStatus::Damaged : status, m_sharedPart);
        return false;
    }
    std::vector<std::shared_ptr<const CellString>> made(wanted.size());
    // A later cell in the same place is the one that stays: the last named goes first, and an
    // earlier one finds its place taken.
    for (auto cell = named.rbegin(); cell != named.rend(); ++cell) {
        Cell& target = grid.Set(cell->row, cell->column);
        if (target.kind != CellKind::Text || target.text)
            continue;
        const std::size_t at =
            static_cast<std::size_t>(std::lower_bound(wanted.begin(), wanted.end(), cell->index) - wanted.begin());
        if (!made[at]) {
            made[at] = std::make_shared<const CellString>(std::move(found[at]));
        }
        target.text = made[at];
    }
    return true;
}

}  // namespace

bool ParseCellName(const std::string& name, int& row, int& column)
{
    int r = 0, c = 0;
    if (!ParseReference(name, r, c))
        return false;
    row = r;
    column = c;
    return true;
}

namespace {

std::unique_ptr<Workbook> OpenXlsx(std::unique_ptr<ZipPackage> package, ZipPackage::Status status, std::string& error)
{
    if (!package) {
        error = MessageText(status == ZipPackage::Status::CannotRead ? Message::CannotRead
                            : status == ZipPackage::Status::TooLarge ? Message::TooLarge
                                                                     : Message::Damaged);
        return nullptr;
    }
    // The toolkit's own complaints would show as boxes of their own; ours is the one message.
    wxLogNull quiet;
    auto book = std::make_unique<XlsxWorkbook>(std::move(package));
    if (!book->Load(error))
        return nullptr;
    return book;
}

}  // namespace

std::unique_ptr<Workbook> OpenXlsxBytes(const void* data, std::size_t size, std::string& error)
{
    ZipPackage::Status status;
    auto package = ZipPackage::FromBytes(std::make_shared<const std::string>(static_cast<const char*>(data), size), status);
    return OpenXlsx(std::move(package), status, error);
}

std::unique_ptr<Workbook> OpenXlsxFile(const std::string& path, std::string& error)
{
    ZipPackage::Status status;
    auto package = ZipPackage::FromFile(path, status);
    return OpenXlsx(std::move(package), status, error);
}

}  // namespace workbook
