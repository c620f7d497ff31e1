// .xlsx fixtures written by the tests: parts given as XML texts, zipped as a spreadsheet
// program would, so that every kind of cell can be put exactly where a test wants it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <wx/mstream.h>
#include <wx/zipstrm.h>

namespace xlsxfixture {

using Parts = std::vector<std::pair<std::string, std::string>>;

inline std::string Zip(const Parts& parts, int level = -1)
{
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory, level);
        for (const auto& [name, data] : parts) {
            zip.PutNextEntry(wxString::FromUTF8(name));
            zip.Write(data.data(), data.size());
        }
        zip.Close();
    }
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

struct Sheet {
    std::string name;
    std::string sheetData = {};  // the rows, "<row r=\"1\">...</row>..."
    std::string state = {};      // "", "hidden" or "veryHidden"
    std::string root = "worksheet";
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
                "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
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

}  // namespace xlsxfixture
