// The first page of the keypad (keys 1 to 54) exchanged with a workbook laid out like it:
// six rows of nine cells, A1 for key 1 and I6 for key 54. Workbooks are read and written
// here; no spreadsheet program is started.
#include <string>

#include <wx/utils.h>

#include "PadrixIds.h"
#include "PadrixStrings.h"
#include "PresetKeyDlg.h"
#include "common/TextNumbers.h"
#include "common/progress/WorkbookRead.h"
#include "platform/textconv.h"
#include "platform/ui.h"
#include "platform/workbook.h"

using padrix::kKeyColumns;
using padrix::kKeyRows;

void CPresetKeyDlg::ImportKeypadExcel()
{
    FileDialogRequest request;
    request.open = true;
    // The name is the first entry's pattern, which the list opens filtered by: the .xlsx books
    // this editor writes show beside the older .xls ones.
    request.fileName = "*.xlsx;*.xls";
    request.filter =
        "Keypad excel file (*.xlsx;*.xls)|*.xlsx;*.xls|Keypad excel file.xls|*.xls|Keypad excel file.xlsx|*.xlsx||";
    request.owner = m_parentHwnd;
    std::string path;
    if (!RunFileDialog(request, path))
        return;
    std::string error;
    workbook::CellGrid cells;
    bool ok = false;
    // Read off the window's thread; a read the user stopped leaves the keys as they are.
    const bool finished = workbookread::Run(this, [&] {
        std::unique_ptr<workbook::Workbook> book = workbook::OpenWorkbook(path, error);
        // A1 to I6 of the first sheet: no cell beyond the keypad is read.
        ok = book && !book->SheetNames().empty() &&
             book->ReadRange(0, 0, 0, kKeyRows - 1, kKeyColumns - 1, cells, error);
    });
    if (!finished)
        return;
    if (!ok) {
        AfxMessageBox(error.empty() ? PadrixText(IDS_NO_SHEET) : error, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ImportKeypadCells(cells);
}

void CPresetKeyDlg::ImportKeypadCells(const workbook::CellGrid& cells)
{
    for (int row = 0; row < kKeyRows; ++row) {
        for (int column = 0; column < kKeyColumns; ++column) {
            const int key = row * kKeyColumns + column + 1;
            const std::string text = workbook::CellText(cells.At(row, column));
            wxString label = "[no]";
            // An empty cell leaves its key as it was.
            if (!text.empty()) {
                const std::int32_t plu = TextToInt(text);
                m_keys[static_cast<std::size_t>(key - 1)] = plu;
                label = wxString::Format("%d", plu);
            }
            if (m_page == 0)
                if (wxWindow* w = FindWindow(IDC_KEY_LABEL + key - 1))
                    w->SetLabel(label);
        }
    }
    // An import does not mark the table as changed.
}

void CPresetKeyDlg::ExportKeypadExcel()
{
    FileDialogRequest request;
    request.open = false;
    request.fileName = "expdata.xlsx";
    request.defaultExt = "xlsx";
    // A book typed with either extension is written under that name.
    request.filter = "*.xlsx|*.xlsx|*.xls|*.xls||";
    request.owner = m_parentHwnd;
    std::string path;
    // The dialog has asked before a file of that name may be replaced.
    if (!RunFileDialog(request, path))
        return;
    wxBusyCursor wait;
    workbook::WorkbookWriter writer("Keypad");
    for (int row = 0; row < kKeyRows; ++row)
        for (int column = 0; column < kKeyColumns; ++column)
            writer.SetData(row, column, std::to_string(m_keys[static_cast<std::size_t>(row * kKeyColumns + column)]));
    std::string error;
    if (!writer.Save(path, error))
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
}
