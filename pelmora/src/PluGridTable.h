// The PLU grid's cells: kept as the data's own code page 949 bytes and turned into the
// toolkit's text only when a cell is shown or read, so that a file of many records fills
// the grid at the cost of reading it.
#pragma once

#include <string>
#include <vector>

#include <wx/grid.h>

namespace pelmora {

class CPluGridTable : public wxGridTableBase {
public:
    explicit CPluGridTable(int columns);

    int GetNumberRows() override { return static_cast<int>(m_rows.size()); }
    int GetNumberCols() override { return m_columns; }
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    bool IsEmptyCell(int row, int col) override;
    void Clear() override;
    bool InsertRows(size_t pos, size_t count) override;
    bool AppendRows(size_t count) override;
    bool DeleteRows(size_t pos, size_t count) override;
    wxString GetColLabelValue(int col) override;
    void SetColLabelValue(int col, const wxString& label) override;

    // The bytes of a cell; empty for one outside the table.
    const std::string& Bytes(int row, int col) const;
    // Every row's cell bytes, labels and check marks included.
    const std::vector<std::vector<std::string>>& AllRowBytes() const { return m_rows; }
    // Appends rows of cell bytes (each cut or padded to the column count) in one step.
    void AppendRowBytes(std::vector<std::vector<std::string>> rows);

    // Whether the rows differ from what was last loaded or saved: a field's text changed, or
    // rows were added or taken away. Labels and check marks are no part of the file.
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

private:
    void Notify(int message, int position, int count);

    int m_columns;
    std::vector<std::vector<std::string>> m_rows;
    std::vector<wxString> m_labels;
    bool m_modified = false;
};

}  // namespace pelmora
