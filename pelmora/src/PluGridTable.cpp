#include "PluGridTable.h"

#include <algorithm>

#include "platform/textconv.h"

namespace pelmora {

CPluGridTable::CPluGridTable(int columns) : m_columns(columns), m_labels(static_cast<std::size_t>(columns)) {}

const std::string& CPluGridTable::Bytes(int row, int col) const
{
    static const std::string empty;
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || col < 0 || col >= m_columns)
        return empty;
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

wxString CPluGridTable::GetValue(int row, int col) { return FromCp949(Bytes(row, col)); }

void CPluGridTable::SetValue(int row, int col, const wxString& value)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || col < 0 || col >= m_columns)
        return;
    std::string& cell = m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    std::string bytes = ToCp949(value);
    if (col >= 2 && bytes != cell)
        m_modified = true;
    cell = std::move(bytes);
}

bool CPluGridTable::IsEmptyCell(int row, int col) { return Bytes(row, col).empty(); }

void CPluGridTable::Clear()
{
    for (auto& row : m_rows)
        for (std::string& cell : row)
            cell.clear();
}

void CPluGridTable::Notify(int message, int position, int count)
{
    if (wxGrid* grid = GetView()) {
        wxGridTableMessage msg(this, message, position, count);
        grid->ProcessTableMessage(msg);
    }
}

bool CPluGridTable::InsertRows(size_t pos, size_t count)
{
    pos = std::min(pos, m_rows.size());
    m_rows.insert(m_rows.begin() + static_cast<long>(pos), count,
                  std::vector<std::string>(static_cast<std::size_t>(m_columns)));
    m_modified = m_modified || count > 0;
    Notify(wxGRIDTABLE_NOTIFY_ROWS_INSERTED, static_cast<int>(pos), static_cast<int>(count));
    return true;
}

bool CPluGridTable::AppendRows(size_t count)
{
    m_rows.resize(m_rows.size() + count, std::vector<std::string>(static_cast<std::size_t>(m_columns)));
    m_modified = m_modified || count > 0;
    Notify(wxGRIDTABLE_NOTIFY_ROWS_APPENDED, static_cast<int>(count), 0);
    return true;
}

void CPluGridTable::AppendRowBytes(std::vector<std::vector<std::string>> rows)
{
    m_rows.reserve(m_rows.size() + rows.size());
    for (auto& row : rows) {
        row.resize(static_cast<std::size_t>(m_columns));
        m_rows.push_back(std::move(row));
    }
    Notify(wxGRIDTABLE_NOTIFY_ROWS_APPENDED, static_cast<int>(rows.size()), 0);
}

bool CPluGridTable::DeleteRows(size_t pos, size_t count)
{
    if (pos >= m_rows.size())
        return false;
    count = std::min(count, m_rows.size() - pos);
    m_rows.erase(m_rows.begin() + static_cast<long>(pos), m_rows.begin() + static_cast<long>(pos + count));
    m_modified = m_modified || count > 0;
    Notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, static_cast<int>(pos), static_cast<int>(count));
    return true;
}

wxString CPluGridTable::GetColLabelValue(int col)
{
    return col >= 0 && col < m_columns ? m_labels[static_cast<std::size_t>(col)] : wxString();
}

void CPluGridTable::SetColLabelValue(int col, const wxString& label)
{
    if (col >= 0 && col < m_columns)
        m_labels[static_cast<std::size_t>(col)] = label;
}

}  // namespace pelmora
