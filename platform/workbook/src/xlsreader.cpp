// Old .xls workbooks through libfreexl, which reads the whole file when it opens it.
#include "workbookimpl.h"

#include <freexl.h>

namespace workbook {

namespace {

class XlsWorkbook : public Workbook {
public:
    ~XlsWorkbook() override
    {
        if (m_handle != nullptr)
            freexl_close(m_handle);
    }

    bool Load(const std::string& path, std::string& error)
    {
        const int rc = freexl_open(path.c_str(), &m_handle);
        if (rc != FREEXL_OK) {
            error = "The workbook is damaged or of a kind that cannot be read (" + std::to_string(rc) + ").";
            return false;
        }
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0) {
            error = "The workbook is damaged: it has no sheets.";
            return false;
        }
        for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
                name = nullptr;
            m_sheets.push_back(name != nullptr ? name : "");
        }
        return true;
    }

    bool ReadRange(std::size_t sheet, int firstRow, int firstColumn, int lastRow, int lastColumn, CellGrid& cells,
                   std::string& error) override
    {
        if (sheet >= m_sheets.size() || freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheet)) !=
                                            FREEXL_OK) {
            error = "The workbook has no such sheet.";
            return false;
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
            error = "The sheet \"" + m_sheets[sheet] + "\" cannot be read.";
            return false;
        }
        const int height = lastRow >= firstRow ? lastRow - firstRow + 1 : 0;
        const int width = lastColumn >= firstColumn ? lastColumn - firstColumn + 1 : 0;
        CellGrid grid(height, width);
        // Only the cells the sheet has and the caller asked for.
        for (int r = firstRow; r <= lastRow && r >= 0 && static_cast<unsigned int>(r) < rows; ++r)
            for (int c = firstColumn; c <= lastColumn && c >= 0 && c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(m_handle, static_cast<unsigned int>(r), static_cast<unsigned short>(c),
                                          &value) != FREEXL_OK)
                    continue;
                Cell cell;
                switch (value.type) {
                case FREEXL_CELL_INT:
                    cell.kind = CellKind::Number;
                    cell.number = value.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = CellKind::Number;
                    cell.number = value.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.kind = CellKind::Text;
                    cell.text = value.value.text_value != nullptr ? value.value.text_value : "";
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell.kind = CellKind::Date;
                    break;
                default:
                    break;
                }
                if (cell.kind != CellKind::Empty)
                    grid.Set(r - firstRow, c - firstColumn) = std::move(cell);
            }
        cells = std::move(grid);
        return true;
    }

private:
    const void* m_handle = nullptr;
};

}  // namespace

std::unique_ptr<Workbook> OpenXlsFile(const std::string& path, std::string& error)
{
    auto book = std::make_unique<XlsWorkbook>();
    if (!book->Load(path, error))
        return nullptr;
    return book;
}

}  // namespace workbook
