// Itemora's delimited and fixed-width text imports. The file is read and checked
// whole before the rows are replaced, so that a failed import changes nothing.
#include <string>

#include "ItemoraIds.h"
#include "ItemoraStrings.h"
#include "PluListDlg.h"
#include "TextImportDlgs.h"
#include "platform/ui.h"

using itemora::PluRow;
using itemora::PluRows;

namespace {

// The file's lines, or a message and false.
bool ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    switch (textimport::ReadTextLines(path, lines)) {
    case textimport::ReadError::None:
        return true;
    case textimport::ReadError::CannotOpen:
        AfxMessageBox(ItemoraText(IDS_FILE_NOT_FOUND), MB_OK);
        return false;
    default:
        AfxMessageBox(ItemoraText(IDS_NOT_TEXT), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
}

PluRow ToRow(const textimport::Row& texts)
{
    PluRow row;
    for (std::size_t c = 0; c < row.size() && c < texts.size(); ++c)
        row[c] = texts[c];
    return row;
}

std::string TrimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

}  // namespace

void CPluListDlg::BindTextImports()
{
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ImportDelimitedText(); }, IDM_IMPORT_DELIMITED_TEXT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ImportFixedWidthText(); }, IDM_IMPORT_FIXED_WIDTH_TEXT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ImportExcelFromFolder(); }, IDM_IMPORT_EXCEL_FROM_FOLDER);
}

void CPluListDlg::ImportDelimitedText()
{
    FileDialogRequest request;
    request.open = true;
    request.fileName = "*.plu";
    request.defaultExt = "PLU";
    request.filter = "PLUFile (*.plu)|*.plu|All File (*.*)|*.*||";
    request.folder = PluFolder();
    request.owner = m_parentHwnd;
    std::string path;
    if (!RunFileDialog(request, path))
        return;
    // A name typed without an extension gets ".PLU".
    const std::size_t slash = path.find_last_of("/\\");
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        path += ".PLU";
    CDelimitedImportDlg dlg(this);
    dlg.SetPaths(m_root, path);
    if (dlg.ShowModal() != wxID_OK)
        return;
    ImportDelimitedFile(path, dlg.GetDelimiter(), dlg.Positions());
}

bool CPluListDlg::ImportDelimitedFile(const std::string& path, int delimiter, const std::array<int, 9>& positions)
{
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return false;
    const char separator = delimiter == 0 ? '\t' : ',';
    PluRows rows;
    rows.reserve(lines.size());
    for (const std::string& line : lines)
        rows.push_back(ToRow(textimport::DelimitedRow(line, separator, positions)));
    if (!MayImportRows(rows))
        return false;
    m_rows = std::move(rows);
    ShowRows();
    m_changed = true;
    ShowCount();
    return true;
}

int CPluListDlg::ImportFixedWidthText()
{
    CFixedWidthImportDlg dlg(this);
    dlg.SetRoot(m_root);
    if (dlg.ShowModal() != wxID_OK || dlg.GetDataPath().empty())
        return 0;
    return ImportFixedWidthFile(TrimRight(dlg.GetDataPath()), dlg.GetDefinitions()) ? 1 : 0;
}

bool CPluListDlg::ImportFixedWidthFile(const std::string& path, const std::vector<textimport::FieldDefinition>& definitions)
{
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return false;
    PluRows rows;
    rows.reserve(lines.size());
    for (const std::string& line : lines)
        rows.push_back(ToRow(textimport::FixedWidthRow(line, definitions)));
    if (!MayImportRows(rows))
        return false;
    m_rows = std::move(rows);
    ShowRows();
    m_changed = true;
    ShowCount();
    return true;
}
