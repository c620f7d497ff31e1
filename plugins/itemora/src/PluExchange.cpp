// The PLU list and the world outside: workbooks (import through the column-mapping dialog,
// export of the visible fields) and the VK1000's text file.
#include "PluListDlg.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <wx/utils.h>

#include "ExcelMapDlg.h"
#include "FileImportDlg.h"
#include "ItemoraIds.h"
#include "ItemoraStrings.h"
#include "common/progress/WorkbookRead.h"
#include "itemora/model/Vk1000Text.h"
#include "platform/textconv.h"
#include "platform/ui.h"
#include "platform/workbook.h"

using namespace itemora;

namespace {

// What the spreadsheet program's automation reported when a call failed, shown with the
// kind as caption. Nothing here runs that program any more, so neither can occur; a workbook
// that cannot be read or written says why in one box of its own.
[[maybe_unused]] constexpr char kOleException[] = "COleException. SCODE: %08lx.";
[[maybe_unused]] constexpr char kOleDispatchException[] = "COleDispatchException. SCODE: %08lx,Description: \"%s\".";

// A VK1000 file is a few hundred bytes a PLU; anything this large is no such file.
constexpr std::streamoff kMaxTextFileBytes = 16 << 20;

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ShowWorkbookError(const std::string& error) { AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

void CPluListDlg::ImportExcel()
{
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "xlsx";
    // The name is the first entry's pattern, which the list opens filtered by: both kinds of
    // workbook show, the older .xls files a shop keeps among them.
    request.fileName = "*.xlsx;*.xls";
    request.filter = "PLUFile (*.xlsx;*.xls)|*.xlsx;*.xls|PLUFile.xlsx|*.xlsx|PLUFile.xls|*.xls|All File (*.*)|*.*||";
    request.folder = PluFolder();
    request.owner = m_parentHwnd;
    std::string path;
    if (!RunFileDialog(request, path))
        return;
    ExcelSheetInfo info;
    if (ReadWorkbookSheets(path, info) < 0)
        return;
    CExcelMapDlg dlg(this, FileNameOf(path), m_fields, m_fieldCount, info);
    if (dlg.ShowModal() != wxID_OK)
        return;
    const ColumnChoices choices = dlg.Choices();
    if (!choices.sheet.empty())
        ImportSheet(path, choices);
    FillDepartmentCombo();
}

void CPluListDlg::ImportExcelFromFolder()
{
    CFileImportDlg dlg(this, m_root);
    if (dlg.ShowModal() != wxID_OK || dlg.SheetName().empty())
        return;
    ImportSheet(dlg.WorkbookPath(), dlg.Choices());
    FillDepartmentCombo();
}

int CPluListDlg::ReadWorkbookSheets(const std::string& path, ExcelSheetInfo& info)
{
    std::string error;
    ExcelSheetInfo read;
    bool ok = false;
    // A large book takes a while: it is read off the window's thread, and a stopped read
    // leaves everything as it was, with no box.
    const bool finished = workbookread::Run(this, [&] {
        std::unique_ptr<workbook::Workbook> book = workbook::OpenWorkbook(path, error);
        ok = book != nullptr;
        for (std::size_t i = 0; ok && i < book->SheetNames().size(); ++i) {
            workbook::CellGrid cells;
            // A1 to AB1.
            if (!book->ReadRange(i, 0, 0, 0, kSheetColumns - 1, cells, error)) {
                error += "\n" + path;
                ok = false;
                break;
            }
            read.names.push_back(book->SheetNames()[i]);
            std::vector<std::string> headers = RowTexts(workbook::CellTexts(cells).front());
            headers.resize(kSheetColumns);
            read.headers.push_back(std::move(headers));
        }
    });
    if (!finished)
        return -1;
    if (!ok) {
        ShowWorkbookError(error);
        return -1;
    }
    info = std::move(read);
    return 1;
}

void CPluListDlg::ImportSheet(const std::string& path, const ColumnChoices& choices)
{
    // Whatever follows, the next Save asks for a name: these rows did not come from a .plu file.
    // Only a mapping that feeds no field, or rows the user chose to keep, leave everything as
    // it was.
    const bool wasExcel = m_excel;
    m_excel = true;
    std::string error;
    workbook::CellGrid cells;
    bool found = true;
    bool ok = false;
    const bool finished = workbookread::Run(this, [&] {
        std::unique_ptr<workbook::Workbook> book = workbook::OpenWorkbook(path, error);
        if (book) {
            const auto& names = book->SheetNames();
            const auto sheet = std::find(names.begin(), names.end(), choices.sheet);
            found = sheet != names.end();
            // A1 to AB2001: the headers and at most 2000 rows, all read before any row is replaced.
            ok = found && book->ReadRange(static_cast<std::size_t>(sheet - names.begin()), 0, 0, kSheetRows - 1,
                                          kSheetColumns - 1, cells, error);
            if (found && !ok)
                error += "\n" + path;
        }
    });
    // A read the user stopped leaves everything as it was.
    if (!finished) {
        m_excel = wasExcel;
        return;
    }
    // A sheet that is gone under that name leaves the rows as they are.
    if (!found)
        return;
    if (!ok) {
        ShowWorkbookError(error);
        return;
    }
    const SheetTexts texts = workbook::CellTexts(cells);
    if (!AnyColumnMapped(texts.empty() ? std::vector<std::string>() : RowTexts(texts.front()), choices)) {
        m_excel = wasExcel;
        AfxMessageBox(ItemoraText(IDS_NOTHING_MAPPED), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::vector<SheetCell> taken;
    PluRows rows = ImportSheetRows(texts, choices, m_decimals, &taken);
    // A Yes to the question saves the rows shown now, which are not the workbook's.
    m_excel = wasExcel;
    if (!MayImportRows(rows))
        return;
    m_excel = true;
    m_rows = std::move(rows);
    SortRowsByPluNumber();
    m_changed = true;
    ShowCount();
    // Only the cells that went into rows: what the import passed over was never stored.
    int unstorable = 0;
    for (const SheetCell& cell : taken)
        unstorable += workbook::CellChangedByCp949(cells.At(cell.row, cell.column)) ? 1 : 0;
    const std::string changed = workbook::Cp949ChangeMessage(unstorable);
    if (!changed.empty())
        AfxMessageBox(changed, MB_OK | MB_ICONINFORMATION);
}

void CPluListDlg::ExportExcel()
{
    SortRowsByPluNumber();
    ShowCount();
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "xlsx";
    request.fileName = "expdata.xlsx";
    // A book typed with either extension is written under that name.
    request.filter = "PLUFile (*.xlsx)|*.xlsx|PLUFile.xls|*.xls||";
    request.folder = PluFolder();
    request.owner = m_parentHwnd;
    std::string path;
    // The dialog has asked before a file of that name may be replaced.
    if (!RunFileDialog(request, path))
        return;
    wxBusyCursor wait;
    const ExportSheet sheet = BuildExportSheet(m_rows, m_decimals);
    workbook::WorkbookWriter writer("PLU");
    for (int k = 0; k < kSheetColumns; ++k)
        if (sheet.fields[k] != nullptr)
            writer.SetText(0, k, sheet.fields[k]->name);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r)
        for (int k = 0; k < kSheetColumns; ++k)
            if (!sheet.rows[r][k].empty())
                writer.SetData(static_cast<int>(r) + 1, k, sheet.rows[r][k]);
    std::string error;
    if (!writer.Save(path, error))
        ShowWorkbookError(error);
}

void CPluListDlg::ReadVk1000TextFile()
{
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "PLU";
    request.fileName = "*.plu";
    request.filter = "PLUFile (*.plu)|*.plu|All File (*.*)|*.*||";
    request.folder = PluFolder();
    request.owner = m_parentHwnd;
    std::string path;
    if (!RunFileDialog(request, path))
        return;
    // A name typed without an extension gets the default one.
    if (FileNameOf(path).find('.') == std::string::npos)
        path += ".PLU";
    // The file is read before anything is cleared: one that cannot be read leaves the rows.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || size > kMaxTextFileBytes)
        return;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), size))
        return;
    PluRows rows = ReadVk1000Text(bytes, m_decimals);
    if (!MayImportRows(rows))
        return;
    m_rows = std::move(rows);
    ShowRows();
    m_changed = true;
    ShowCount();
}
