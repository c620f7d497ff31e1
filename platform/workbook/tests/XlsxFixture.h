// .xlsx fixtures written by the tests: parts given as XML texts, zipped as a spreadsheet
// program would, so that every kind of cell can be put exactly where a test wants it; and the
// workbooks that once brought a reader down or were refused for their size.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <wx/mstream.h>
#include <wx/zipstrm.h>

#ifdef WORKBOOK_FIXTURES
#include "BuildPaths.h"
#endif

namespace xlsxfixture {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Bytes written straight into a string, which grows as strings do (the toolkit's memory
// stream grows by its own small steps, slow for a large archive).
class StringOutput : public wxOutputStream {
public:
    std::string bytes;

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        bytes.append(static_cast<const char*>(buffer), size);
        return size;
    }
    wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(bytes.size()); }
};

inline std::string Zip(const Parts& parts, int level = -1)
{
    StringOutput out;
    {
        wxZipOutputStream zip(out, level);
        for (const auto& [name, data] : parts) {
            zip.PutNextEntry(wxString::FromUTF8(name));
            zip.Write(data.data(), data.size());
        }
        zip.Close();
    }
    return std::move(out.bytes);
}

struct Sheet {
    std::string name;
    std::string sheetData = {};  // the rows, "<row r=\"1\">...</row>..."
    std::string state = {};      // "", "hidden" or "veryHidden"
    std::string root = "worksheet";
    std::string type = "worksheet";  // the relation's type: "chartsheet", "dialogsheet", ...
};

inline const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parts of a workbook: its sheets, the shared strings (the <si> items) and the styles
// (the <numFmts> and <cellXfs> elements).
inline Parts Workbook(const std::vector<Sheet>& sheets, const std::string& sharedItems = "",
                      const std::string& styles = "")
{
    Parts parts;
    parts.push_back({"[Content_Types].xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    parts.push_back({"_rels/.rels",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                     "Type=\"" + std::string(kRel) + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    std::string book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + std::string(kMain) +
                       "\" xmlns:r=\"" + kRel + "\"><sheets>";
    std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        book += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"" +
                (sheets[i].state.empty() ? "" : " state=\"" + sheets[i].state + "\"") + "/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + std::string(kRel) +
                "/" + sheets[i].type + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts.push_back({"xl/worksheets/sheet" + n + ".xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + sheets[i].root + " xmlns=\"" + kMain +
                             "\"><sheetData>" + sheets[i].sheetData + "</sheetData></" + sheets[i].root + ">"});
    }
    book += "</sheets></workbook>";
    rels += "<Relationship Id=\"rIdS\" Type=\"" + std::string(kRel) +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rIdT\" Type=\"" + kRel +
            "/styles\" Target=\"styles.xml\"/></Relationships>";
    parts.push_back({"xl/workbook.xml", book});
    parts.push_back({"xl/_rels/workbook.xml.rels", rels});
    parts.push_back({"xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" +
                                                 std::string(kMain) + "\">" + sharedItems + "</sst>"});
    parts.push_back({"xl/styles.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" +
                                          std::string(kMain) + "\">" + styles + "</styleSheet>"});
    return parts;
}

// The parts with content types as a spreadsheet program writes them, which openpyxl needs to
// find the parts.
inline Parts ForOpenpyxl(Parts parts)
{
    const std::string sml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + sml + "sheet.main+xml\"/>";
    for (const auto& [name, data] : parts)
        if (name.starts_with("xl/worksheets/"))
            types += "<Override PartName=\"/" + name + "\" ContentType=\"" + sml + "worksheet+xml\"/>";
    types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + sml + "sharedStrings+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + sml + "styles+xml\"/></Types>";
    parts[0].second = types;
    return parts;
}

#ifdef WORKBOOK_FIXTURES
// The workbooks only LibreOffice makes, committed with the script that made them.
inline const std::string kFixtures = WORKBOOK_FIXTURES;
#endif

// The parts of an .xlsx that are XML, as the reader meets them.
inline const std::vector<std::string> kNestedParts = {"_rels/.rels",   "xl/workbook.xml",      "xl/_rels/workbook.xml.rels",
                                                      "xl/styles.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"};

// A part whose elements nest 300,000 deep inside its proper root.
inline std::string Nested(const std::string& open, const std::string& close)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + open;
    xml.reserve(2400000);
    for (int i = 0; i < 300000; ++i)
        xml += "<a>";
    for (int i = 0; i < 300000; ++i)
        xml += "</a>";
    return xml + close;
}

inline std::string WithPart(const std::string& name, const std::string& xml)
{
    Parts parts =
        Workbook({{"PLU", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}}, "<si><t>a</t></si>");
    for (auto& p : parts)
        if (p.first == name)
            p.second = xml;
    return Zip(parts);
}

// A workbook of one sheet whose part (one of kNestedParts) nests 300,000 elements deep.
inline std::string DeeplyNested(const std::string& part)
{
    const std::pair<const char*, const char*> roots[] = {
        {"<Relationships>", "</Relationships>"},       {"<workbook><sheets>", "</sheets></workbook>"},
        {"<Relationships>", "</Relationships>"},       {"<styleSheet><cellXfs>", "</cellXfs></styleSheet>"},
        {"<sst><si>", "</si></sst>"},                  {"<worksheet><sheetData>", "</sheetData></worksheet>"}};
    for (std::size_t i = 0; i < kNestedParts.size(); ++i)
        if (kNestedParts[i] == part)
            return WithPart(part, Nested(roots[i].first, roots[i].second));
    return std::string();
}

// A PLU sheet beside a sales sheet of 120,000 rows whose part inflates to about 50 MiB; made
// once for the tests that use it.
inline std::string MakePluBesideSales();
inline const std::string& PluBesideSales()
{
    static const std::string bytes = MakePluBesideSales();
    return bytes;
}

inline std::string MakePluBesideSales()
{
    std::string plu = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>품번</t></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is><t>단가</t></is></c></row>";
    for (int r = 2; r <= 40; ++r)
        plu += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r * 3) +
               "</v></c><c r=\"B" + std::to_string(r) + "\"><v>" + std::to_string(r * 100 + 0.5) + "</v></c></row>";
    // Appended piece by piece: no temporaries, which the sanitizers make slow.
    std::string sales;
    sales.reserve(120000 * 440);
    for (int r = 1; r <= 120000; ++r) {
        const std::string n = std::to_string(r);
        sales.append("<row r=\"").append(n).append("\">");
        for (char c = 'A'; c <= 'F'; ++c)
            sales.append("<c r=\"")
                .append(1, c)
                .append(n)
                .append("\" t=\"inlineStr\"><is><t>receipt ")
                .append(n)
                .append(" line of the day's sales</t></is></c>");
        sales.append("<c r=\"G").append(n).append("\"><v>").append(n).append(".25</v></c></row>");
    }
    return Zip(ForOpenpyxl(Workbook({{"PLU", plu}, {"Sales", sales}})), 1);
}

}  // namespace xlsxfixture
