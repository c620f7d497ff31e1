// .xlsx read with the toolkit's zip and XML classes: the workbook part names the sheets,
// its relations lead to their parts, shared strings and styles give texts and date formats.
#include "workbookimpl.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <string_view>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <expat.h>

namespace workbook {

namespace {

// A part of a workbook holds a sheet of XML, never more than this once inflated; an entry
// that inflates beyond it is taken for damage (or malice), as is a workbook beyond the total.
constexpr std::size_t kMaxEntryBytes = 32u << 20;
constexpr std::size_t kMaxTotalBytes = 128u << 20;
// The most cells a sheet can hold: 1048576 rows of 16384 columns.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

const char kDamaged[] = "The workbook is damaged: ";

// Element and attribute names without a namespace prefix ("x:sheet" is "sheet").
wxString LocalName(const wxString& name)
{
    const int colon = name.Find(':', true);
    return colon == wxNOT_FOUND ? name : name.Mid(static_cast<size_t>(colon) + 1);
}

bool Is(const wxXmlNode* node, const char* local)
{
    return node->GetType() == wxXML_ELEMENT_NODE && LocalName(node->GetName()) == local;
}

const wxXmlNode* FirstChild(const wxXmlNode* node, const char* local)
{
    for (const wxXmlNode* n = node->GetChildren(); n != nullptr; n = n->GetNext())
        if (Is(n, local))
            return n;
    return nullptr;
}

// An attribute by local name, whatever its prefix.
bool Attribute(const wxXmlNode* node, const char* local, wxString& value)
{
    for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext())
        if (LocalName(a->GetName()) == local) {
            value = a->GetValue();
            return true;
        }
    return false;
}

std::string Utf8(const wxString& s)
{
    const wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

// Texts in the file escape characters that XML cannot hold as "_xHHHH_".
std::string UnescapeText(const std::string& text)
{
    if (text.find("_x") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned code = 0;
        if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_' &&
            std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16).ptr == text.data() + i + 6) {
            out += Utf8(wxString(1, wxUniChar(code)));
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The parts that grow with the data (the cells of a sheet, the shared strings) are streamed
// through expat, the parser beneath the toolkit's XML classes: a document tree of every cell
// costs several times what reading them does.
const char* LocalName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

bool Is(const char* name, const char* local) { return std::strcmp(LocalName(name), local) == 0; }

const char* Attribute(const char** attributes, const char* local)
{
    for (int i = 0; attributes[i] != nullptr; i += 2)
        if (Is(attributes[i], local))
            return attributes[i + 1];
    return nullptr;
}

// Runs a handler (Start, End, Text, and stop() to end early) over a part's bytes. False when
// the XML is not well-formed.
template <class Handler>
bool Stream(const std::string& bytes, Handler& handler)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr)
        return false;
    handler.parser = parser;
    XML_SetUserData(parser, &handler);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            static_cast<Handler*>(data)->Start(name, attributes);
        },
        [](void* data, const XML_Char* name) { static_cast<Handler*>(data)->End(name); });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        static_cast<Handler*>(data)->Text(text, static_cast<std::size_t>(length));
    });
    bool ok = true;
    // Parts are capped far below what a length of int can count.
    if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_ERROR)
        ok = XML_GetErrorCode(parser) == XML_ERROR_ABORTED;
    XML_ParserFree(parser);
    return ok;
}

struct StreamHandler {
    XML_Parser parser = nullptr;
    void Stop() { XML_StopParser(parser, XML_FALSE); }
};

// A text of a string item grows no further than a cell can hold (four bytes a character).
constexpr std::size_t kMaxTextBytes = 32767 * 4;

void AppendBounded(std::string& text, const char* data, std::size_t length)
{
    if (text.size() < kMaxTextBytes)
        text.append(data, std::min(length, kMaxTextBytes - text.size()));
}

// Shared string items: the plain <t>, or the <t> of each run; phonetic hints are not text.
struct SharedStringsHandler : StreamHandler {
    std::vector<std::string>* strings = nullptr;
    std::string current;
    bool inItem = false;
    bool inText = false;
    int phonetic = 0;

    void Start(const char* name, const char**)
    {
        if (Is(name, "si")) {
            inItem = true;
            current.clear();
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
            strings->push_back(UnescapeText(current));
            inItem = false;
        }
    }
    void Text(const char* data, std::size_t length)
    {
        if (inText)
            AppendBounded(current, data, length);
    }
};

// Built-in number formats that show a date or a time.
bool IsBuiltinDateFormat(long id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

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

class XlsxWorkbook : public Workbook {
public:
    bool Load(const void* data, std::size_t size, std::string& error);
    bool ReadRange(std::size_t sheet, int firstRow, int firstColumn, int lastRow, int lastColumn, CellGrid& cells,
                   std::string& error) override;

private:
    bool Inflate(const void* data, std::size_t size, std::string& error);
    bool ParsePart(const std::string& name, wxXmlDocument& doc, std::string& error) const;
    // Relation id to target part, for the part at path.
    std::map<std::string, std::pair<std::string, std::string>> Relations(const std::string& part) const;
    bool LoadSharedStrings(const std::string& part, std::string& error);
    bool LoadStyles(const std::string& part, std::string& error);

    std::map<std::string, std::string> m_parts;  // zip entry name to its bytes
    std::vector<std::string> m_sheetParts;       // by sheet, the part of its cells
    std::vector<std::string> m_sharedStrings;
    std::vector<bool> m_dateStyles;              // by cell style index
};

bool XlsxWorkbook::Inflate(const void* data, std::size_t size, std::string& error)
{
    wxMemoryInputStream in(data, size);
    wxZipInputStream zip(in);
    if (!zip.IsOk()) {
        error = "The file is not a workbook (no zip archive).";
        return false;
    }
    std::size_t total = 0;
    std::vector<char> buffer(64 * 1024);
    while (true) {
        std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
        if (!entry)
            break;
        if (entry->IsDir())
            continue;
        const std::string name = Utf8(entry->GetName(wxPATH_UNIX));
        std::string bytes;
        // The size the archive declares is a hint only; the cap counts what really comes.
        if (entry->GetSize() > 0)
            bytes.reserve(static_cast<std::size_t>(std::min<wxFileOffset>(entry->GetSize(), kMaxEntryBytes)));
        while (true) {
            zip.Read(buffer.data(), buffer.size());
            const std::size_t got = zip.LastRead();
            if (got == 0)
                break;
            if (bytes.size() + got > kMaxEntryBytes || total + got > kMaxTotalBytes) {
                error = std::string(kDamaged) + "the part \"" + name + "\" is larger than a workbook can be.";
                return false;
            }
            bytes.append(buffer.data(), got);
            total += got;
        }
        if (zip.GetLastError() != wxSTREAM_EOF && zip.GetLastError() != wxSTREAM_NO_ERROR) {
            error = std::string(kDamaged) + "the part \"" + name + "\" cannot be unpacked.";
            return false;
        }
        m_parts[name] = std::move(bytes);
    }
    if (zip.GetLastError() == wxSTREAM_READ_ERROR || m_parts.empty()) {
        error = std::string(kDamaged) + "its zip archive cannot be read.";
        return false;
    }
    return true;
}

bool XlsxWorkbook::ParsePart(const std::string& name, wxXmlDocument& doc, std::string& error) const
{
    const auto it = m_parts.find(name);
    if (it == m_parts.end()) {
        error = std::string(kDamaged) + "the part \"" + name + "\" is missing.";
        return false;
    }
    wxMemoryInputStream in(it->second.data(), it->second.size());
    if (!doc.Load(in, "UTF-8", wxXMLDOC_KEEP_WHITESPACE_NODES) || doc.GetRoot() == nullptr) {
        error = std::string(kDamaged) + "the part \"" + name + "\" is not well-formed XML.";
        return false;
    }
    return true;
}

std::map<std::string, std::pair<std::string, std::string>> XlsxWorkbook::Relations(const std::string& part) const
{
    std::map<std::string, std::pair<std::string, std::string>> relations;
    const std::string folder = FolderOf(part);
    const std::string file = part.substr(folder.size());
    wxXmlDocument doc;
    std::string ignored;
    if (!ParsePart(folder + "_rels/" + file + ".rels", doc, ignored))
        return relations;
    for (const wxXmlNode* n = doc.GetRoot()->GetChildren(); n != nullptr; n = n->GetNext()) {
        wxString id, target, type;
        if (!Is(n, "Relationship") || !Attribute(n, "Id", id) || !Attribute(n, "Target", target))
            continue;
        Attribute(n, "Type", type);
        relations[Utf8(id)] = {ResolveTarget(folder, Utf8(target)), Utf8(type)};
    }
    return relations;
}

bool XlsxWorkbook::LoadSharedStrings(const std::string& part, std::string& error)
{
    const auto it = m_parts.find(part);
    SharedStringsHandler handler;
    handler.strings = &m_sharedStrings;
    if (it == m_parts.end() || !Stream(it->second, handler)) {
        error = std::string(kDamaged) + "the part \"" + part + "\" is " +
                (it == m_parts.end() ? "missing." : "not well-formed XML.");
        return false;
    }
    return true;
}

bool XlsxWorkbook::LoadStyles(const std::string& part, std::string& error)
{
    wxXmlDocument doc;
    if (!ParsePart(part, doc, error))
        return false;
    std::map<long, bool> customDates;
    if (const wxXmlNode* formats = FirstChild(doc.GetRoot(), "numFmts"))
        for (const wxXmlNode* n = formats->GetChildren(); n != nullptr; n = n->GetNext()) {
            wxString id, code;
            long value = 0;
            if (Is(n, "numFmt") && Attribute(n, "numFmtId", id) && Attribute(n, "formatCode", code) &&
                id.ToLong(&value))
                customDates[value] = IsDateFormatCode(Utf8(code));
        }
    if (const wxXmlNode* xfs = FirstChild(doc.GetRoot(), "cellXfs"))
        for (const wxXmlNode* n = xfs->GetChildren(); n != nullptr; n = n->GetNext()) {
            if (!Is(n, "xf"))
                continue;
            wxString id;
            long value = 0;
            bool date = false;
            if (Attribute(n, "numFmtId", id) && id.ToLong(&value)) {
                const auto custom = customDates.find(value);
                date = custom != customDates.end() ? custom->second : IsBuiltinDateFormat(value);
            }
            m_dateStyles.push_back(date);
        }
    return true;
}

bool XlsxWorkbook::Load(const void* data, std::size_t size, std::string& error)
{
    if (!Inflate(data, size, error))
        return false;
    // The package's own relations name the workbook part; xl/workbook.xml by custom.
    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, relation] : Relations(""))
        if (relation.second.ends_with("/officeDocument"))
            workbookPart = relation.first;
    wxXmlDocument doc;
    if (!ParsePart(workbookPart, doc, error))
        return false;
    if (!Is(doc.GetRoot(), "workbook")) {
        error = std::string(kDamaged) + "\"" + workbookPart + "\" is no workbook part.";
        return false;
    }
    const auto relations = Relations(workbookPart);
    for (const auto& [id, relation] : relations) {
        if (relation.second.ends_with("/sharedStrings") && !LoadSharedStrings(relation.first, error))
            return false;
        if (relation.second.ends_with("/styles") && !LoadStyles(relation.first, error))
            return false;
    }
    const wxXmlNode* sheets = FirstChild(doc.GetRoot(), "sheets");
    if (sheets != nullptr)
        for (const wxXmlNode* n = sheets->GetChildren(); n != nullptr; n = n->GetNext()) {
            wxString name, id;
            if (!Is(n, "sheet") || !Attribute(n, "name", name))
                continue;
            // Hidden sheets (state="hidden") are sheets as well.
            Attribute(n, "id", id);
            const auto relation = relations.find(Utf8(id));
            m_sheets.push_back(Utf8(name));
            m_sheetParts.push_back(relation != relations.end() ? relation->second.first : std::string());
        }
    if (m_sheets.empty()) {
        error = std::string(kDamaged) + "it has no sheets.";
        return false;
    }
    return true;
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

bool ParseNumber(std::string_view text, double& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && *begin == ' ')
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr != begin;
}

// The codes a spreadsheet program reports for its error values.
std::uint32_t ErrorCode(const std::string& text)
{
    static const std::pair<const char*, std::uint32_t> codes[] = {
        {"#NULL!", 2000}, {"#DIV/0!", 2007}, {"#VALUE!", 2015}, {"#REF!", 2023},
        {"#NAME?", 2029}, {"#NUM!", 2036},   {"#N/A", 2042},    {"#GETTING_DATA", 2043},
    };
    for (const auto& [name, code] : codes)
        if (text == name)
            return 0x800A0000u | code;
    return 0x800A0000u | 2015;
}

// The cells of a range of a sheet, streamed: rows before the range are passed over, the first
// row after it ends the reading, and nothing outside the range is looked at.
struct SheetHandler : StreamHandler {
    const std::vector<std::string>* sharedStrings = nullptr;
    const std::vector<bool>* dateStyles = nullptr;
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    CellGrid* grid = nullptr;
    std::string failure;     // set when the sheet is damaged
    bool notWorksheet = false;

    int depth = 0;
    bool inData = false;
    int row = -1;
    int column = -1;
    bool rowInRange = false;
    bool inCell = false;
    std::string type;
    bool dateStyle = false;
    bool hasValue = false, inValue = false;
    bool hasInline = false, inInline = false, inText = false;
    int phonetic = 0;
    std::string value, text;

    void Fail(std::string why)
    {
        failure = std::move(why);
        Stop();
    }

    void Start(const char* name, const char** attributes)
    {
        if (depth++ == 0) {
            if (!Is(name, "worksheet")) {
                notWorksheet = true;
                Stop();
            }
            return;
        }
        if (Is(name, "sheetData")) {
            inData = true;
        } else if (inData && Is(name, "row")) {
            // A row without its number follows the one before.
            const char* number = Attribute(attributes, "r");
            int r = 0, ignored = 0;
            const bool numbered = number != nullptr &&
                                  ParseReference("A" + std::string(number), r, ignored);
            row = numbered ? r : row + 1;
            column = -1;
            if (row > lastRow) {
                Stop();
                return;
            }
            rowInRange = row >= firstRow;
        } else if (inData && Is(name, "c")) {
            const char* ref = Attribute(attributes, "r");
            int refRow = row;
            if (ref == nullptr || !ParseReference(ref, refRow, column))
                ++column;
            inCell = rowInRange && column >= firstColumn && column <= lastColumn;
            if (!inCell)
                return;
            const char* t = Attribute(attributes, "t");
            type = t != nullptr ? t : "";
            const char* s = Attribute(attributes, "s");
            char* end = nullptr;
            const long style = s != nullptr ? std::strtol(s, &end, 10) : -1;
            dateStyle = s != nullptr && end != s && style >= 0 && static_cast<std::size_t>(style) < dateStyles->size() &&
                        (*dateStyles)[static_cast<std::size_t>(style)];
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
        --depth;
        if (Is(name, "sheetData")) {
            inData = false;
        } else if (inCell && Is(name, "c")) {
            EndCell();
            inCell = false;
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

    void EndCell()
    {
        Cell cell;
        if (type == "inlineStr") {
            if (hasInline) {
                cell.kind = CellKind::Text;
                cell.text = UnescapeText(text);
            }
        } else if (!hasValue) {
            // A cell with a style and no value is empty.
        } else if (type == "s") {
            double index = -1;
            if (!ParseNumber(value, index) || index < 0 || index >= static_cast<double>(sharedStrings->size()))
                return Fail("it names a text it does not have.");
            cell.kind = CellKind::Text;
            cell.text = (*sharedStrings)[static_cast<std::size_t>(index)];
        } else if (type == "str") {
            cell.kind = CellKind::Text;
            cell.text = UnescapeText(value);
        } else if (type == "b") {
            cell.kind = CellKind::Boolean;
            cell.number = value == "1" || value == "true" ? 1 : 0;
        } else if (type == "e") {
            cell.kind = CellKind::Error;
            cell.error = ErrorCode(value);
        } else if (type == "d") {
            cell.kind = CellKind::Date;
        } else if (ParseNumber(value, cell.number)) {
            cell.kind = dateStyle ? CellKind::Date : CellKind::Number;
        } else {
            return Fail("it holds a number that is none.");
        }
        if (cell.kind != CellKind::Empty)
            grid->Set(row - firstRow, column - firstColumn) = std::move(cell);
    }
};

bool XlsxWorkbook::ReadRange(std::size_t sheet, int firstRow, int firstColumn, int lastRow, int lastColumn,
                             CellGrid& cells, std::string& error)
{
    if (sheet >= m_sheets.size()) {
        error = "The workbook has no such sheet.";
        return false;
    }
    const std::string& sheetName = m_sheets[sheet];
    const auto part = m_parts.find(m_sheetParts[sheet]);
    if (part == m_parts.end()) {
        error = std::string(kDamaged) + "the sheet \"" + sheetName + "\" has no part.";
        return false;
    }
    const int rows = lastRow >= firstRow ? lastRow - firstRow + 1 : 0;
    const int columns = lastColumn >= firstColumn ? lastColumn - firstColumn + 1 : 0;
    CellGrid grid(rows, columns);
    SheetHandler handler;
    handler.sharedStrings = &m_sharedStrings;
    handler.dateStyles = &m_dateStyles;
    handler.firstRow = firstRow;
    handler.firstColumn = firstColumn;
    handler.lastRow = lastRow;
    handler.lastColumn = lastColumn;
    handler.grid = &grid;
    if (!Stream(part->second, handler)) {
        error = std::string(kDamaged) + "the sheet \"" + sheetName + "\" is not well-formed XML.";
        return false;
    }
    if (handler.notWorksheet) {
        error = "The sheet \"" + sheetName + "\" is not a worksheet.";
        return false;
    }
    if (!handler.failure.empty()) {
        error = std::string(kDamaged) + "the sheet \"" + sheetName + "\": " + handler.failure;
        return false;
    }
    cells = std::move(grid);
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

std::unique_ptr<Workbook> OpenXlsxBytes(const void* data, std::size_t size, std::string& error)
{
    // The toolkit's own complaints would show as boxes of their own; ours is the one message.
    wxLogNull quiet;
    auto book = std::make_unique<XlsxWorkbook>();
    if (!book->Load(data, size, error))
        return nullptr;
    return book;
}

}  // namespace workbook
