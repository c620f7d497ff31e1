/*
 * Builds the PLU editing panel, its filter panel and the sales report panel on wxWidgets grids.
 * Cplu_edit owns two grids: the PLU grid, backed by a CPluGridTable that keeps each cell's CP949
 * bytes, and an ingredient grid. ShowEditMode hides the grid GetActiveGrid returns, sets m_mode
 * and shows the grid it then returns. The constructor loads the PLU file into the table, and later
 * calls read rows back as PluRow values for packing, saving and sending. Edits pass through grid
 * events: a container code that does not fit is vetoed and raises m_editRefused, which
 * CommitOpenEdits checks before rows are replaced. Clipboard, drag and drop all go through
 * SelectionText and PasteText, so a dropped text meets the same checks as a paste. Cplu_report
 * decodes each sale frame into a read-only row and appends it to the sales file.
 */
#include "Views.h"

#include <wx/dcclient.h>
#include <wx/dnd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valtext.h>
#include <wx/statusbr.h>

#include "Controls.h"
#include "PelmoraApp.h"
#include "PluGridTable.h"
#include "Resources.h"
#include "pelmora/model/PluFiles.h"
#include "pelmora/model/SaleRecords.h"
#include "common/TextNumbers.h"
#include "platform/textconv.h"
#include "platform/ui.h"

namespace pelmora {

namespace {

const wxColour kCellBackground(0xFF, 0xFF, 0xE0);  // 0xE0FFFF in the system's BGR order
constexpr int kCheckColumn = 1;

// Field texts are kept as CP949 bytes; a cell shows them converted to a wxString.
wxString Cell(const std::string& cp949) { return FromCp949(cp949); }

// columns 0: the grid has its table already.
void SetupGrid(wxGrid* grid, int columns)
{
    // With a column count the grid builds its own one-row table; with 0, one row is appended to
    // the table already set by SetTable.
    if (columns > 0)
        grid->CreateGrid(1, columns);
    else
        grid->AppendRows(1);
    grid->SetDefaultCellBackgroundColour(kCellBackground);
    grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid->SetColLabelSize(22);
    grid->SetRowLabelSize(0);  // column 0 holds the row label
    // 40 as designed, or wider when this system's font does not fit the row label in it.
    grid->SetColSize(0, std::max(40, grid->GetTextExtent("00000").x + 8));
    // Column 1 is the check column; FitColumnsToLabels may widen it later, never narrow it.
    grid->SetColSize(1, 30);
}

// Column 0 holds the row label, column 1 the check box: every row, added when it may be.
void SetupFixedColumns(wxGrid* grid)
{
    // The grid takes ownership of each attribute passed to SetColAttr, and a column attribute
    // covers rows appended or inserted later without further setup.
    auto* label = new wxGridCellAttr;
    label->SetReadOnly();
    grid->SetColAttr(0, label);
    auto* check = new wxGridCellAttr;
    // The bool renderer and editor treat "1" as checked and an empty value as unchecked, the same
    // values CheckAll and OnCellLeftClick write.
    check->SetRenderer(new wxGridCellBoolRenderer);
    check->SetEditor(new wxGridCellBoolEditor);
    check->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->SetColAttr(kCheckColumn, check);
}

// A column narrower than its label (the check column's "ALL", the report's "SCALEID" at this
// toolkit's font) widens to it; the check column also holds the check box.
void FitColumnsToLabels(wxGrid* grid)
{
    for (int c = 0; c < grid->GetNumberCols(); ++c) {
        // Measures the label twice, once in the grid's font and once in the label font on the
        // label window, and keeps the wider plus a 10-pixel margin. For example, 30 and 34 pixels
        // give a need of 44.
        int need = grid->GetTextExtent(grid->GetColLabelValue(c)).x;
        wxClientDC dc(grid->GetGridColLabelWindow());
        dc.SetFont(grid->GetLabelFont());
        need = std::max(need, dc.GetTextExtent(grid->GetColLabelValue(c)).x) + 10;
        if (c == kCheckColumn)
            need = std::max(need, wxRendererNative::Get().GetCheckBoxSize(grid).x + 10);
        // Columns only grow, so a width set earlier, such as 150 for text fields, survives
        // whenever it is already wide enough.
        if (grid->GetColSize(c) < need)
            grid->SetColSize(c, need);
    }
}

// A column narrower than what a row's cells hold widens to it, measured in the font that draws
// each cell, with the labels' margin: a name shows whole, trailing spaces and all.
void FitColumnsToRow(wxGrid* grid, int row)
{
    // One client DC serves every column; its font is set again for each cell because a cell may
    // carry its own font.
    wxClientDC dc(grid->GetGridWindow());
    for (int c = 0; c < grid->GetNumberCols(); ++c) {
        dc.SetFont(grid->GetCellFont(row, c));
        // For example, text 57 pixels wide needs 67: a 60-pixel column grows to 67, while a
        // 70-pixel column stays as it is.
        const int need = dc.GetTextExtent(grid->GetCellValue(row, c)).x + 10;
        if (grid->GetColSize(c) < need)
            grid->SetColSize(c, need);
    }
}

}  // namespace

// Builds the filter panel: two read-only, sorted combo boxes and a Find button, stacked in a
// vertical sizer with 6-pixel margins.
Cplu_edit_left::Cplu_edit_left(wxWindow* parent) : wxPanel(parent, 133)
{
    SetBackgroundColour(*wxWHITE);
    SetFont(wxFont(wxFontInfo(8).FaceName("Arial Narrow")));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, FromUtf8("그룹 ID")), 0, wxLEFT | wxTOP, 6);
    m_groups = new wxComboBox(this, IDC_GROUP_ID, "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                              wxCB_READONLY | wxCB_SORT);
    top->Add(m_groups, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    top->Add(new wxStaticText(this, wxID_ANY, FromUtf8("아이템 코드")), 0, wxLEFT | wxTOP, 6);
    m_itemCodes = new wxComboBox(this, IDC_ITEM_CODE, "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY | wxCB_SORT);
    top->Add(m_itemCodes, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    m_find = new CHoverColorButton(this, IDC_FIND, FromUtf8("찾기"));
    m_find->SetColors(*wxBLACK, wxColour(0xF0, 0xF0, 0xF0), wxColour(0, 0, 0xFF), wxColour(0x80, 0x80, 0x80));
    top->Add(m_find, 0, wxALL, 6);
    SetSizer(top);
    // Each list starts with "ALL" selected, and the matching text set records "ALL" so
    // AddUnlessThere treats it like any other entry.
    for (wxComboBox* list : {m_groups, m_itemCodes}) {
        list->Append("ALL");
        list->SetSelection(0);
    }
    m_groupTexts.insert("ALL");
    m_itemCodeTexts.insert("ALL");
    // The three controls come disabled, and nothing enables them: a narrower load is not offered.
    m_groups->Disable();
    m_itemCodes->Disable();
    m_find->Disable();
}

void Cplu_edit_left::AddUnlessThere(wxComboBox* list, std::set<std::string>& texts, int value)
{
    char text[16];
    // Pads the value to four characters with leading spaces, so 7 becomes "   7". Values of five
    // or more digits are written whole.
    std::snprintf(text, sizeof text, "%4d", value);
    // An entry beginning with the text sorts at or right after it.
    const auto at = texts.lower_bound(text);
    if (at != texts.end() && at->starts_with(text))
        return;
    // The set mirrors what the combo box holds, so a duplicate is found without searching the
    // control. A duplicate leaves both unchanged.
    texts.insert(text);
    list->Append(text);
}

void Cplu_edit_left::AddGroupId(int value) { AddUnlessThere(m_groups, m_groupTexts, value); }
void Cplu_edit_left::AddItemCode(int value) { AddUnlessThere(m_itemCodes, m_itemCodeTexts, value); }

Cplu_edit::Cplu_edit(wxWindow* parent, wxStatusBar* status, Cplu_edit_left* filter)
    : wxPanel(parent, 131), m_status(status), m_filter(filter)
{
    SetBackgroundColour(*wxWHITE);
    // m_table describes the PLU fields as they are loaded, shown and saved; m_uploadTable
    // describes the records StoreUploadedPlu decodes.
    m_table = GetPluFieldTable();
    m_uploadTable = GetPluFieldTable2();
    if (m_status != nullptr)
        m_status->SetStatusText(wxString::Format("Struct=%d", m_table.count), 0);
    m_plu = new wxGrid(this, 1000, wxPoint(0, 0), GetClientSize());
    m_plu->SetName("Plu");
    m_plu->SetFont(wxFont(wxFontInfo(10).FaceName("Arial Narrow")));
    // Sized as the report's grid is, with the fields plus two: the row label and the check box.
    // Field k therefore sits in FieldColumn(k).
    m_pluTable = new CPluGridTable(m_table.count + 2);
    // true hands the table to the grid, which deletes it; the grid selects whole rows.
    m_plu->SetTable(m_pluTable, true, wxGrid::wxGridSelectRows);
    // Passing 0 means the table already exists, so SetupGrid only appends a row to it.
    SetupGrid(m_plu, 0);
    SetupPluColumns();
    m_ingredient = new wxGrid(this, 1001, wxPoint(0, 0), GetClientSize());
    m_ingredient->SetName("Ingredient");
    SetupIngredientGrid();
    // Only one grid shows at a time; ShowEditMode swaps them.
    m_ingredient->Hide();
    Bind(wxEVT_SIZE, &Cplu_edit::OnSize, this);
    // OnEditorShown marks the row as edited and may add a row; OnEditorCreated limits text length
    // in both grids.
    m_plu->Bind(wxEVT_GRID_EDITOR_SHOWN, &Cplu_edit::OnEditorShown, this);
    m_plu->Bind(wxEVT_GRID_EDITOR_CREATED, &Cplu_edit::OnEditorCreated, this);
    m_ingredient->Bind(wxEVT_GRID_EDITOR_CREATED, &Cplu_edit::OnEditorCreated, this);
    // The check runs before the value is stored, so a refused container code never reaches the
    // table.
    m_plu->Bind(wxEVT_GRID_CELL_CHANGING, &Cplu_edit::OnCellChanging, this);
    m_plu->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &Cplu_edit::OnLabelClick, this);
    m_plu->Bind(wxEVT_GRID_COL_SORT, &Cplu_edit::OnColumnSort, this);
    m_ingredient->Bind(wxEVT_GRID_COL_SORT, &Cplu_edit::OnColumnSort, this);
    SetupDragAndTips(m_plu);
    SetupDragAndTips(m_ingredient);
    m_plu->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &Cplu_edit::OnRightClick, this);
    // Clicks on the check column toggle the box at once, in both grids.
    m_plu->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &Cplu_edit::OnCellLeftClick, this);
    m_ingredient->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &Cplu_edit::OnCellLeftClick, this);
    // A second click soon after the first is a click on the box too.
    m_plu->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &Cplu_edit::OnCellLeftClick, this);
    m_ingredient->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &Cplu_edit::OnCellLeftClick, this);
    // Loading comes last, once both grids and every handler are in place, so the filter lists and
    // the oversize warning see a complete view.
    LoadPluFile();
}

void Cplu_edit::SetupPluColumns()
{
    m_plu->SetColLabelValue(0, "");
    m_plu->SetColLabelValue(kCheckColumn, "ALL");
    SetupFixedColumns(m_plu);
    for (int k = 0; k < m_table.count; ++k) {
        const PluFieldDesc& f = m_table[k];
        m_plu->SetColLabelValue(FieldColumn(k), Cell(f.caption));
        // Text fields ('S') start 150 pixels wide and the others 70; FitColumnsToLabels may widen
        // either.
        m_plu->SetColSize(FieldColumn(k), f.type == 'S' ? 150 : 70);
        // By column, so that rows added or inserted later get the same limits.
        auto* attr = new wxGridCellAttr;
        // The editor stops typing at the field's length in characters; OnEditorCreated narrows
        // text fields further to a byte count.
        auto* editor = new wxGridCellTextEditor(f.length);
        // Fields of types 'l' and 'w' accept digits only, so they take no sign or decimal point
        // either.
        if (f.type == 'l' || f.type == 'w')
            editor->SetValidator(wxTextValidator(wxFILTER_DIGITS));
        attr->SetEditor(editor);
        m_plu->SetColAttr(FieldColumn(k), attr);
    }
    FitColumnsToLabels(m_plu);
}

void Cplu_edit::SetupIngredientGrid()
{
    SetupGrid(m_ingredient, 7);
    m_ingredient->SetColLabelValue(0, "");
    m_ingredient->SetColLabelValue(1, "ALL");
    m_ingredient->SetColLabelValue(2, FromUtf8("번호"));
    m_ingredient->SetColSize(2, 100);
    for (int i = 1; i <= 4; ++i) {
        m_ingredient->SetColLabelValue(2 + i, FromUtf8("성분 ") + wxString::Format("%d", i));
        m_ingredient->SetColSize(2 + i, 160);
    }
    SetupFixedColumns(m_ingredient);
    FitColumnsToLabels(m_ingredient);
    // Labels the single row SetupGrid created, in the same five-digit form AppendIngredientRow
    // uses.
    m_ingredient->SetCellValue(0, 0, "00001");
}

void Cplu_edit::OnSize(wxSizeEvent& event)
{
    // Skip lets the panel's default size handling run too. Only the visible grid is resized here;
    // ShowEditMode resizes the other grid when it is shown.
    event.Skip();
    GetActiveGrid()->SetSize(GetClientSize());
}

void Cplu_edit::ShowEditMode(int mode)
{
    GetActiveGrid()->Hide();
    // Any mode other than 1 falls back to 0, so m_mode only ever holds 0 or 1.
    m_mode = mode == 1 ? 1 : 0;
    GetActiveGrid()->Show();
    // The grid just shown may have missed resizes while it was hidden.
    GetActiveGrid()->SetSize(GetClientSize());
}

int Cplu_edit::AppendPluRow()
{
    m_plu->AppendRows(1);
    const int row = m_plu->GetNumberRows() - 1;
    // Labels are 1-based and zero-padded: the row at index 11 gets "00012".
    m_plu->SetCellValue(row, 0, wxString::Format("%05d", row + 1));
    return row;
}

void Cplu_edit::ClearPluGrid()
{
    // DeleteRows is not called on an empty grid.
    if (m_plu->GetNumberRows() > 0)
        m_plu->DeleteRows(0, m_plu->GetNumberRows());
}

int Cplu_edit::AppendIngredientRow()
{
    m_ingredient->AppendRows(1);
    const int row = m_ingredient->GetNumberRows() - 1;
    m_ingredient->SetCellValue(row, 0, wxString::Format("%05d", row + 1));
    return row;
}

void Cplu_edit::ClearIngredientGrid()
{
    if (m_ingredient->GetNumberRows() > 0)
        m_ingredient->DeleteRows(0, m_ingredient->GetNumberRows());
}

std::vector<std::vector<std::string>> Cplu_edit::SlotTexts(ExchangeGrid which) const
{
    wxGrid* grid = which == ExchangeGrid::Plu ? m_plu : m_ingredient;
    // A cell being typed into counts with what it shows.
    if (grid->IsCellEditControlEnabled())
        grid->SaveEditControlValue();
    // For the PLU grid, each slot comes from the table's stored bytes. For the ingredient grid,
    // the shown text is converted to CP949.
    const int slots = static_cast<int>(SlotCount(which));
    std::vector<std::vector<std::string>> rows;
    // One vector per grid row, each holding SlotCount slots from FieldColumn(0) on, so the label
    // and check columns are left out.
    rows.reserve(static_cast<std::size_t>(grid->GetNumberRows()));
    for (int r = 0; r < grid->GetNumberRows(); ++r) {
        std::vector<std::string> row;
        for (int k = 0; k < slots; ++k)
            row.push_back(which == ExchangeGrid::Plu ? m_pluTable->Bytes(r, FieldColumn(k))
                                                     : ToCp949(grid->GetCellValue(r, FieldColumn(k))));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::vector<std::string>> Cplu_edit::PluGridCells() const
{
    if (m_plu->IsCellEditControlEnabled())
        m_plu->SaveEditControlValue();
    // Unlike SlotTexts, this returns every column, label and check box included, in the form
    // RestorePluGrid hands back to AppendRowBytes.
    return m_pluTable->AllRowBytes();
}

void Cplu_edit::RestorePluGrid(std::vector<std::vector<std::string>> cells)
{
    ClearPluGrid();
    // The saved cells go back in one AppendRowBytes call, labels and checks as they were.
    m_pluTable->AppendRowBytes(std::move(cells));
}

void Cplu_edit::ReplacePluRows(const std::vector<std::vector<std::string>>& rows)
{
    ClearPluGrid();
    // In one step, as a file's rows: each row its label, an unchecked box and the slots.
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        char label[16];
        // Labels restart at "00001" for the new rows.
        std::snprintf(label, sizeof label, "%05d", static_cast<int>(i) + 1);
        std::vector<std::string> row{label, ""};
        row.insert(row.end(), rows[i].begin(), rows[i].end());
        cells.push_back(std::move(row));
    }
    m_pluTable->AppendRowBytes(std::move(cells));
    // Replacing rows counts as an edit, so IsModified reports true until the next save.
    m_pluTable->SetModified(true);
}

void Cplu_edit::ReplaceIngredientRows(const std::vector<std::vector<std::string>>& rows)
{
    ClearIngredientGrid();
    for (const std::vector<std::string>& texts : rows) {
        const int row = AppendIngredientRow();
        // Texts past kIngredientSlots are ignored, and a row given fewer texts leaves the rest of
        // its cells empty.
        for (std::size_t k = 0; k < texts.size() && k < kIngredientSlots; ++k) {
            const int column = FieldColumn(static_cast<int>(k));
            m_ingredient->SetCellValue(row, column, Cell(texts[k]));
            // Each filled cell becomes read-only, so typing, Cut and PasteText all leave it alone.
            m_ingredient->SetReadOnly(row, column);
        }
    }
}

void Cplu_edit::LoadPluFile()
{
    ClearPluGrid();
    PluFileContents contents;
    // Without a file the empty grid holds what the file would: nothing to ask about.
    m_pluTable->SetModified(false);
    // On success, pelmora::LoadPluFile fills contents with each row's field bytes and with the
    // group ids and item codes it saw.
    if (!pelmora::LoadPluFile(ProgramFolder(), m_table, contents))
        return;
    // All rows at once, as the file has them: the grid lays itself out after every append,
    // and converts a cell's text only when it shows it.
    const int first = m_plu->GetNumberRows();
    std::vector<std::vector<std::string>> rows;
    rows.reserve(contents.rows.size());
    for (std::size_t i = 0; i < contents.rows.size(); ++i) {
        std::vector<std::string> row;
        row.reserve(static_cast<std::size_t>(FieldColumn(m_table.count)));
        char label[16];
        std::snprintf(label, sizeof label, "%05d", first + static_cast<int>(i) + 1);
        row.emplace_back(label);
        // An empty check cell: every loaded row starts unchecked.
        row.emplace_back();
        // Cells are moved out of contents; its rows are not read again.
        for (std::string& cell : contents.rows[i])
            row.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    m_pluTable->AppendRowBytes(std::move(rows));
    // The filter lists only grow, and AddUnlessThere skips values already present.
    if (m_filter != nullptr) {
        for (int id : contents.groupIds)
            m_filter->AddGroupId(id);
        for (int code : contents.itemCodes)
            m_filter->AddItemCode(code);
    }
    // Cleared again after the append, so a load never leaves the view marked as modified.
    m_pluTable->SetModified(false);
    // Said once the window is up; the row keeps its code for the user to correct.
    if (FirstOversizeContainerRow(false) >= 0)
        CallAfter([] { AfxMessageBox(PelmoraText(IDS_CONTAINER_RANGE), MB_OK | MB_ICONEXCLAMATION); });
}

bool Cplu_edit::IsModified() const { return m_pluTable->Modified(); }

void Cplu_edit::SetModified(bool modified) { m_pluTable->SetModified(modified); }

bool Cplu_edit::IngredientsHoldText() const
{
    if (m_ingredient->IsCellEditControlEnabled())
        m_ingredient->SaveEditControlValue();
    // Only columns from 2 on count, not the label or check box; the first non-empty cell ends the
    // scan.
    for (int r = 0; r < m_ingredient->GetNumberRows(); ++r)
        for (int c = 2; c < m_ingredient->GetNumberCols(); ++c)
            if (!m_ingredient->GetCellValue(r, c).empty())
                return true;
    return false;
}

int Cplu_edit::FirstOversizeContainerRow(bool sentOnly) const
{
    // Returns the first 0-based grid row holding an out-of-range container field, or -1. With
    // sentOnly, a row counts only if its PLU number is 1 to kUploadLastNumber, so a row numbered 0
    // is skipped.
    for (int r = 0; r < m_plu->GetNumberRows(); ++r) {
        const PluRow row = RowOf(r);
        if (sentOnly) {
            const int number = pelmora::GetRowPluNumber(row, m_table);
            if (number < 1 || number > kUploadLastNumber)
                continue;
        }
        if (OversizeContainerField(row, m_table) >= 0)
            return r;
    }
    return -1;
}

PluRow Cplu_edit::RowOf(int gridRow) const
{
    PluRow row;
    // A row is checked only when its stored bytes are exactly "1"; an empty or any other value
    // reads as unchecked.
    row.checked = m_pluTable->Bytes(gridRow, kCheckColumn) == "1";
    for (int k = 0; k < m_table.count; ++k)
        row.cells.push_back(m_pluTable->Bytes(gridRow, FieldColumn(k)));
    return row;
}

std::vector<PluRow> Cplu_edit::PluRows() const
{
    std::vector<PluRow> rows;
    for (int r = 0; r < m_plu->GetNumberRows(); ++r)
        rows.push_back(RowOf(r));
    return rows;
}

int Cplu_edit::RowInRange(const wxGrid* grid, int row) const
{
    // Rows here are 1-based. The result is 0 below row 1, -1 past the last row, and 1 when row-1
    // is a grid row. With 3 rows, 3 gives 1 and 4 gives -1.
    if (row < 1)
        return 0;
    return row > grid->GetNumberRows() ? -1 : 1;
}

int Cplu_edit::GetRowPluNumber(int row) const
{
    const int range = RowInRange(m_plu, row);
    // An out-of-range 0 or -1 is returned as if it were the number.
    return range != 1 ? range : pelmora::GetRowPluNumber(RowOf(row - 1), m_table);
}

int Cplu_edit::PackPluRecord(int row, std::uint8_t* buffer, std::size_t size) const
{
    const int range = RowInRange(m_plu, row);
    if (range != 1) {
        // An out-of-range row still fills the buffer's size bytes with spaces before returning 0
        // or -1.
        std::memset(buffer, ' ', size);
        return range;
    }
    return pelmora::PackPluRecord(RowOf(row - 1), buffer, size, m_table);
}

int Cplu_edit::GetIngredientLines(int row, IngredientLines& lines) const
{
    const int range = RowInRange(m_ingredient, row);
    // On an out-of-range row, lines is left as it was.
    if (range != 1)
        return range;
    std::vector<std::string> cells;
    // Reads columns 2 to 6 of row-1: the number column and the four lines. The result is the
    // number GetIngredientLines parsed.
    for (int c = 2; c <= 6; ++c)
        cells.push_back(ToCp949(m_ingredient->GetCellValue(row - 1, c)));
    lines = pelmora::GetIngredientLines(cells);
    return lines.number;
}

void Cplu_edit::StoreUploadedPlu(const std::uint8_t* record, std::size_t length)
{
    // The decoded record is kept in m_lastUpload; AppendUploadedPlu writes only this latest one.
    m_lastUpload = DecodeUploadedPlu(record, length, m_uploadTable);
    const int row = AppendPluRow();
    // m_uploadTable's count of fields fills the new row from FieldColumn(0) on.
    for (int k = 0; k < m_uploadTable.count; ++k)
        m_plu->SetCellValue(row, FieldColumn(k), Cell(m_lastUpload.cells[static_cast<std::size_t>(k)]));
}

bool Cplu_edit::AppendUploadedPlu()
{
    const bool ok = pelmora::AppendUploadedPlu(ProgramFolder(), m_lastUpload, m_uploadTable).ok();
    // On failure the status bar names the file, and the caller still gets false.
    if (!ok && m_status != nullptr)
        m_status->SetStatusText(wxString::Format(FromUtf8(PelmoraText(IDS_FILE_WRITE_FAILED)), "Pelmora_up.txt"), 0);
    return ok;
}

bool Cplu_edit::CommitOpenEdits()
{
    // Reset first; OnCellChanging sets it again if one of the saves below is vetoed.
    m_editRefused = false;
    for (wxGrid* grid : {m_plu, m_ingredient}) {
        if (!grid->IsCellEditControlEnabled())
            continue;
        // Saving fires OnCellChanging, which may veto the value and set m_editRefused.
        grid->SaveEditControlValue();
        // A refused value is dropped with the editor, so that the cell shows what it holds.
        grid->DisableCellEditControl();
        // The PLU grid comes before the ingredient grid, so a refusal in the PLU grid returns
        // before the ingredient grid's editor is touched.
        if (m_editRefused)
            return false;
    }
    return true;
}

void Cplu_edit::OnEditorCreated(wxGridEditorCreatedEvent& event)
{
    event.Skip();
    // Only text editors are limited; the check column's bool editor creates no wxTextCtrl and is
    // left alone.
    auto* edit = dynamic_cast<wxTextCtrl*>(event.GetControl());
    if (edit == nullptr)
        return;
    // Text cells take the bytes of their field, a Hangul character counting two.
    const int column = event.GetCol();
    if (event.GetEventObject() == m_ingredient) {
        // Line columns 3 to 6 take kIngredientLineSize bytes each; column 2 gets no byte limit
        // here.
        if (column >= 3 && column <= 6)
            LimitCp949(edit, kIngredientLineSize);
        return;
    }
    const int k = column - FieldColumn(0);
    // Only 'S' fields get a byte limit; the other fields keep the character limit set in
    // SetupPluColumns.
    if (k >= 0 && k < m_table.count && m_table[k].type == 'S')
        LimitCp949(edit, m_table[k].length);
}

void Cplu_edit::OnCellChanging(wxGridEvent& event)
{
    // The scale keeps the container code in one byte.
    const int k = event.GetCol() - FieldColumn(0);
    // Columns outside the fields, and values ContainerCodeFits accepts, pass unchanged. The
    // pending text is checked as UTF-8.
    if (k < 0 || k >= m_table.count || ContainerCodeFits(m_table[k], event.GetString().utf8_string()))
        return;
    // The veto keeps the cell's old value, and the flag tells CommitOpenEdits that the save was
    // refused.
    event.Veto();
    m_editRefused = true;
    AfxMessageBox(PelmoraText(IDS_CONTAINER_RANGE), MB_OK | MB_ICONEXCLAMATION);
}

bool Cplu_edit::SavePluFile(bool listStays)
{
    if (m_plu->IsCellEditControlEnabled())
        m_plu->SaveEditControlValue();
    PluFileCuts cuts;
    // On failure nothing changes: the grid stays modified and the caller reports the failure.
    if (!pelmora::SavePluFile(ProgramFolder(), PluRows(), m_table, &cuts).ok())
        return false;
    m_pluTable->SetModified(false);
    // Only the file holds less: the grid keeps the whole name unless it is about to be replaced.
    // The row is named by its number, as its label counts when it holds no mark of an edit.
    if (cuts.names > 0)
        AfxMessageBox(wxString::Format(FromUtf8(PelmoraText(listStays ? IDS_SAVE_CUT_NAMES : IDS_SAVE_CUT_NAMES_REPLACED)),
                                       cuts.names, cuts.firstRow + 1,
                                       FromCp949(m_pluTable->Bytes(cuts.firstRow, FieldColumn(0))))
                          .utf8_string(),
                      MB_OK | MB_ICONINFORMATION);
    return true;
}

bool Cplu_edit::MayReplacePluRows()
{
    // A cell still being typed into counts; one it refuses keeps the rows (a box said why).
    if (!CommitOpenEdits())
        return false;
    // true means the caller may replace the rows: nothing was unsaved, the save succeeded, or the
    // user chose not to save. Cancel or a failed save returns false.
    if (!IsModified())
        return true;
    switch (AfxMessageBox(PelmoraText(IDS_ASK_SAVE_PLU), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        if (SavePluFile(false))
            return true;
        AfxMessageBox(PelmoraText(IDS_SAVE_FAILED), MB_OK | MB_ICONSTOP);
        return false;
    case IDNO: return true;
    default: return false;
    }
}

void Cplu_edit::CheckAll(bool checked)
{
    for (int r = 0; r < m_plu->GetNumberRows(); ++r)
        m_plu->SetCellValue(r, kCheckColumn, checked ? "1" : "");
    m_allChecked = checked;
    // m_allChecked keeps the state the label shows; while every row is checked, a checked box mark
    // precedes "ALL".
    m_plu->SetColLabelValue(kCheckColumn, checked ? wxString::FromUTF8("\u2611ALL") : wxString("ALL"));
}

void Cplu_edit::OnEditorShown(wxGridEvent& event)
{
    event.Skip();
    const int row = event.GetRow();
    // Rows InsertRow added keep their "New" label. Any other row's label becomes "Edt" once
    // editing begins, replacing its number.
    if (!m_plu->GetCellValue(row, 0).StartsWith("New"))
        m_plu->SetCellValue(row, 0, "Edt");
    // Typing into the last cell makes room for the next PLU.
    if (row == m_plu->GetNumberRows() - 1 && event.GetCol() == m_plu->GetNumberCols() - 1)
        AppendPluRow();
    m_plu->ForceRefresh();
}

// A row's check box turns at the first click, as a check box does: left to itself the grid
// would only make the cell current and turn it at the next click.
void Cplu_edit::OnCellLeftClick(wxGridEvent& event)
{
    auto* grid = dynamic_cast<wxGrid*>(event.GetEventObject());
    const int row = event.GetRow();
    // Shift or Control clicks, other columns, out-of-range rows and read-only check cells go to
    // the grid's normal handling.
    if (grid == nullptr || event.GetCol() != kCheckColumn || row < 0 || row >= grid->GetNumberRows() ||
        event.ShiftDown() || event.ControlDown() || grid->IsReadOnly(row, kCheckColumn)) {
        event.Skip();
        return;
    }
    grid->SetGridCursor(row, kCheckColumn);
    grid->SelectRow(row);
    // Toggles between "1" and empty. The event is not skipped, so the grid does not also run its
    // own click handling.
    grid->SetCellValue(row, kCheckColumn, grid->GetCellValue(row, kCheckColumn) == "1" ? "" : "1");
}

void Cplu_edit::OnLabelClick(wxGridEvent& event)
{
    // Row -1 with the check column means the column's label was clicked.
    if (event.GetRow() < 0 && event.GetCol() == kCheckColumn) {
        ToggleAll();
        return;
    }
    event.Skip();  // sorting and selecting stay the grid's
}

void Cplu_edit::OnColumnSort(wxGridEvent& event)
{
    auto* grid = dynamic_cast<wxGrid*>(event.GetEventObject());
    const int column = event.GetCol();
    if (grid == nullptr || column < 0 || column >= grid->GetNumberCols()) {
        event.Veto();
        return;
    }
    // A first click, or a click on a column sorted descending, sorts ascending; a column sorted
    // ascending flips to descending.
    const bool ascending = !(grid->IsSortingBy(column) && grid->IsSortOrderAscending());
    SortRows(grid, column, ascending);
    // Not vetoed: the grid then shows the column as sorted, the other way at the next click.
}

namespace {

// Text dropped on a grid's cell window goes to its view.
class GridDropTarget : public wxTextDropTarget {
public:
    GridDropTarget(Cplu_edit* view, wxGrid* grid) : m_view(view), m_grid(grid) {}
    bool OnDropText(wxCoord x, wxCoord y, const wxString& text) override
    {
        // The coordinates are relative to the cell window the target sits on; DropText turns them
        // into a cell.
        return m_view->DropText(m_grid, wxPoint(x, y), text);
    }

private:
    Cplu_edit* m_view;
    wxGrid* m_grid;
};

}  // namespace

void Cplu_edit::SetupDragAndTips(wxGrid* grid)
{
    wxWindow* cells = grid->GetGridWindow();
    cells->Bind(wxEVT_MOTION, [grid, cells](wxMouseEvent& event) {
        // A tip shows only when a cell's text does not fit. It is set again only when its text
        // changes, so moving within one cell does not reset it.
        const wxString tip = TitleTip(grid, event.GetPosition());
        if (tip.empty())
            cells->UnsetToolTip();
        else if (cells->GetToolTipText() != tip)
            cells->SetToolTip(tip);
        event.Skip();
    });
    // Cells dragged out go as text, the way Copy puts them on the clipboard.
    grid->EnableDragCell();
    grid->Bind(wxEVT_GRID_CELL_BEGIN_DRAG, [this, grid](wxGridEvent&) {
        // Only the shown grid starts a drag, since SelectionText reads the active grid.
        if (grid != GetActiveGrid())
            return;
        wxTextDataObject data(SelectionText());
        wxDropSource source(data, grid->GetGridWindow());
        // Copy only: a drag never clears the source cells.
        source.DoDragDrop(wxDrag_CopyOnly);
    });
    // The window takes ownership of the drop target.
    cells->SetDropTarget(new GridDropTarget(this, grid));
}

wxString Cplu_edit::TitleTip(wxGrid* grid, const wxPoint& point)
{
    // Mouse positions are in the scrolled window's coordinates; unscrolling maps them to grid
    // coordinates before XYToCell.
    const wxGridCellCoords cell = grid->XYToCell(grid->CalcUnscrolledPosition(point));
    if (cell.GetRow() < 0 || cell.GetCol() < 0)
        return wxString();
    const wxString text = grid->GetCellValue(cell);
    if (text.empty())
        return wxString();
    wxClientDC dc(grid->GetGridWindow());
    dc.SetFont(grid->GetCellFont(cell.GetRow(), cell.GetCol()));
    // The tip shows when the text plus 4 pixels exceeds the column: 98 pixels of text in a
    // 100-pixel column shows it.
    return dc.GetTextExtent(text).x + 4 > grid->GetColSize(cell.GetCol()) ? text : wxString();
}

bool Cplu_edit::DropText(wxGrid* grid, const wxPoint& point, const wxString& text)
{
    // A drop on the hidden grid is refused, so the drag source reports that nothing was dropped.
    if (grid != GetActiveGrid())
        return false;
    const wxGridCellCoords cell = grid->XYToCell(grid->CalcUnscrolledPosition(point));
    if (cell.GetRow() < 0 || cell.GetCol() < 0)
        return false;
    // Moving the cursor first makes PasteText start at the drop cell.
    grid->SetGridCursor(cell);
    PasteText(text);
    return true;
}

void Cplu_edit::SortRows(wxGrid* grid, int column, bool ascending)
{
    wxGridTableBase* table = grid->GetTable();
    const int rows = grid->GetNumberRows(), columns = grid->GetNumberCols();
    // Nothing to sort with fewer than two rows or no table.
    if (table == nullptr || column < 0 || column >= columns || rows < 2)
        return;
    // Pending editor text is saved first, so it sorts with its row.
    grid->SaveEditControlValue();
    std::vector<std::vector<wxString>> cells(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells[static_cast<std::size_t>(r)].push_back(table->GetValue(r, c));
    const auto key = static_cast<std::size_t>(column);
    // Plain string comparison of the shown text, so "10" sorts before "9". The stable sort keeps
    // equal rows in their current order.
    std::stable_sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) {
        const int order = a[key].compare(b[key]);
        return ascending ? order < 0 : order > 0;
    });
    // Batching holds repaints until every cell has been written back.
    grid->BeginBatch();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            table->SetValue(r, c, cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    grid->EndBatch();
    grid->ForceRefresh();
}

wxMenu* Cplu_edit::MakePluPopupMenu()
{
    auto* menu = new wxMenu;
    menu->Append(ID_EDIT_ROW_ADD, FromUtf8("열 추가"));
    menu->Append(ID_EDIT_ROW_DELETE, FromUtf8("열 삭제"));
    menu->Append(ID_EDIT_ROW_CLEAR, FromUtf8("열 지우기"));
    menu->AppendSeparator();
    menu->Append(ID_EDIT_CHECK_ALL, FromUtf8("전체 선택"));
    menu->Append(ID_EDIT_UNCHECK_ALL, FromUtf8("전체 해제"));
    return menu;
}

void Cplu_edit::OnRightClick(wxGridEvent& event)
{
    m_plu->SetGridCursor(event.GetRow(), event.GetCol());
    // unique_ptr deletes the menu after PopupMenu returns, which happens once the menu closes.
    std::unique_ptr<wxMenu> menu(MakePluPopupMenu());
    // The commands go up to the main window like the menu bar's.
    PopupMenu(menu.get(), ScreenToClient(m_plu->GetGridWindow()->ClientToScreen(event.GetPosition())));
}

// The row commands act on the grid that is shown.
void Cplu_edit::InsertRow()
{
    wxGrid* grid = m_plu;
    const int at = grid->GetGridCursorRow();
    // With no current row, a row with a number label is appended at the end. Otherwise a row
    // labeled "New" is inserted at the cursor, and OnEditorShown keeps that label.
    if (at < 0 || at >= grid->GetNumberRows()) {
        grid->AppendRows(1);
        const int row = grid->GetNumberRows() - 1;
        grid->SetCellValue(row, 0, wxString::Format("%05d", row + 1));
        return;
    }
    grid->InsertRows(at, 1);
    grid->SetCellValue(at, 0, "New");
}

void Cplu_edit::DeleteRow()
{
    wxGrid* grid = m_plu;
    const int at = grid->GetGridCursorRow();
    // Without a current row, nothing is deleted.
    if (at >= 0 && at < grid->GetNumberRows())
        grid->DeleteRows(at, 1);
}

void Cplu_edit::ClearRow()
{
    wxGrid* grid = m_plu;
    const int at = grid->GetGridCursorRow();
    if (at < 0 || at >= grid->GetNumberRows())
        return;
    // Clears column 1 onward, check box included; the label in column 0 stays.
    for (int c = 1; c < grid->GetNumberCols(); ++c)
        grid->SetCellValue(at, c, "");
}

bool Cplu_edit::HasSelection() const
{
    const wxGrid* grid = GetActiveGrid();
    // A cursor inside the grid counts as a selection even with no rows selected.
    return grid->IsSelection() || (grid->GetGridCursorRow() >= 0 && grid->GetGridCursorRow() < grid->GetNumberRows());
}

namespace {
// The rows the selection covers, or the cursor's row with only its cell.
struct Block {
    // Rows are sorted ascending. With nothing selected, firstCol 0 and lastCol -1 make an empty
    // column range.
    std::vector<int> rows;
    int firstCol = 0;
    int lastCol = -1;
};

Block SelectedBlock(const wxGrid* grid)
{
    Block b;
    const wxArrayInt selected = grid->GetSelectedRows();
    if (!selected.empty()) {
        for (int r : selected)
            b.rows.push_back(r);
        std::sort(b.rows.begin(), b.rows.end());
        // Whole selected rows span column 1 to the last column: label left out, check box
        // included.
        b.firstCol = 1;
        b.lastCol = grid->GetNumberCols() - 1;
    } else if (grid->GetGridCursorRow() >= 0 && grid->GetGridCursorRow() < grid->GetNumberRows()) {
        b.rows.push_back(grid->GetGridCursorRow());
        // Only the cursor's cell, a one-column block.
        b.firstCol = b.lastCol = grid->GetGridCursorCol();
    }
    return b;
}
}  // namespace

wxString Cplu_edit::SelectionText() const
{
    const wxGrid* grid = GetActiveGrid();
    const Block b = SelectedBlock(grid);
    wxString text;
    // Cells in a row are joined by tabs and each row ends with CR LF, so a two-column row of "A"
    // and "B" gives "A\tB\r\n".
    for (int r : b.rows) {
        for (int c = b.firstCol; c <= b.lastCol; ++c) {
            if (c > b.firstCol)
                text += '\t';
            text += grid->GetCellValue(r, c);
        }
        text += "\r\n";
    }
    return text;
}

void Cplu_edit::PasteText(const wxString& text)
{
    wxGrid* grid = GetActiveGrid();
    // Pasting starts at the cursor, or at row 0. Column 0 is never written, so labels stay.
    const int top = std::max(0, grid->GetGridCursorRow());
    const int left = std::max(1, grid->GetGridCursorCol());
    bool refused = false;
    // Lines split on LF with no escape character; a tab split then gives each line's cells.
    wxArrayString lines = wxSplit(text, '\n', '\0');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();  // the line end of the last row
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = top + static_cast<int>(i);
        // Rows past the grid's last row are dropped, not appended.
        if (row >= grid->GetNumberRows())
            break;
        wxString line = lines[i];
        // The CR of a CR LF ending is removed, so rows copied from these grids paste back
        // unchanged.
        if (line.EndsWith("\r"))
            line.RemoveLast();
        const wxArrayString cells = wxSplit(line, '\t', '\0');
        for (std::size_t j = 0; j < cells.size(); ++j) {
            const int col = left + static_cast<int>(j);
            // Cells past the last column are dropped.
            if (col >= grid->GetNumberCols())
                break;
            if (grid->IsReadOnly(row, col))
                continue;
            const int k = col - FieldColumn(0);
            if (grid == m_plu && k >= 0 && k < m_table.count) {
                std::string bytes = ToCp949(cells[j]);
                if (!ContainerCodeFits(m_table[k], bytes)) {
                    refused = true;  // the cell keeps what it held
                    continue;
                }
                // A name holds what its field holds, as typing allows; never half a character.
                if (m_table[k].type == 'S')
                    bytes = std::string(CutText(bytes, m_table[k].length));
                // Stored through FromCp949, so the cell shows what the truncated bytes hold.
                grid->SetCellValue(row, col, FromCp949(bytes));
                continue;
            }
            // Other columns, and the ingredient grid, take the text as it is.
            grid->SetCellValue(row, col, cells[j]);
        }
    }
    // One message covers the whole paste, shown after every cell is done.
    if (refused)
        AfxMessageBox(PelmoraText(IDS_CONTAINER_RANGE), MB_OK | MB_ICONEXCLAMATION);
}

void Cplu_edit::Copy()
{
    if (!HasSelection() || !wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object; Close follows at once.
    wxTheClipboard->SetData(new wxTextDataObject(SelectionText()));
    wxTheClipboard->Close();
}

void Cplu_edit::Cut()
{
    if (!HasSelection())
        return;
    // Copies first, then clears the same block; read-only cells keep their text.
    Copy();
    wxGrid* grid = GetActiveGrid();
    const Block b = SelectedBlock(grid);
    for (int r : b.rows)
        for (int c = b.firstCol; c <= b.lastCol; ++c)
            if (!grid->IsReadOnly(r, c))
                grid->SetCellValue(r, c, "");
}

void Cplu_edit::Paste()
{
    if (!wxTheClipboard->Open())
        return;
    wxTextDataObject data;
    // Only Unicode text is read. The clipboard closes before pasting, so it is not held open while
    // PasteText shows a message box.
    const bool got = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    if (got)
        PasteText(data.GetText());
}

Cplu_report::Cplu_report(wxWindow* parent, wxStatusBar* status) : wxPanel(parent, 139), m_status(status)
{
    SetBackgroundColour(*wxWHITE);
    m_table = GetReportFieldTable();
    const FieldTable& table = m_table;
    m_grid = new wxGrid(this, 1000, wxPoint(0, 0), GetClientSize());
    m_grid->SetFont(wxFont(wxFontInfo(10).FaceName("Arial Narrow")));
    // Columns are the label, the scale id, then the fields.
    SetupGrid(m_grid, table.count + 2);
    // The report's cells cannot be dragged out.
    m_grid->EnableDragCell(false);
    m_grid->SetColLabelValue(0, "");
    m_grid->SetColLabelValue(1, "SCALEID");
    m_grid->SetColSize(1, 60);
    for (int k = 0; k < table.count; ++k)
        m_grid->SetColLabelValue(FieldColumn(k), Cell(table[k].caption));
    m_dropped = new wxStaticText(this, wxID_ANY, "");
    // Starts by showing a count of 0.
    ShowDroppedSales(0);
    FitColumnsToLabels(m_grid);
    Bind(wxEVT_SIZE, &Cplu_report::OnSize, this);
}

void Cplu_report::ShowDroppedSales(std::size_t total)
{
    // The count is passed as unsigned long, a fixed type through the variadic Format.
    m_dropped->SetLabel(wxString::Format(FromUtf8(PelmoraText(IDS_SALES_DROPPED)), static_cast<unsigned long>(total)));
}

void Cplu_report::AddSaleRecord(int scaleId, const std::uint8_t* frame, std::size_t length)
{
    const DecodedSale sale = DecodeSaleFrame(frame, length, m_table);
    // Above the empty last row, so that the rows keep their arrival order.
    const int row = std::max(0, m_grid->GetNumberRows() - 1);
    m_grid->InsertRows(row, 1);
    // The label numbers the row by its index: the first sale in a one-row grid goes at index 0 as
    // "00001", pushing the empty row down to index 1.
    m_grid->SetCellValue(row, 0, wxString::Format("%05d", row + 1));
    // The scale id is padded to three characters, so 7 becomes "  7".
    m_grid->SetCellValue(row, 1, wxString::Format("%3d", scaleId));
    for (int c = 0; c < m_grid->GetNumberCols(); ++c)
        m_grid->SetReadOnly(row, c);
    for (int k = 0; k < m_table.count; ++k) {
        m_grid->SetCellValue(row, FieldColumn(k), Cell(sale.cells[static_cast<std::size_t>(k)]));
        // Texts begin at the left as in the other grids, wherever the column ends.
        m_grid->SetCellAlignment(row, FieldColumn(k), wxALIGN_LEFT, wxALIGN_CENTRE);
    }
    // Columns grow to fit this row, so long values show whole.
    FitColumnsToRow(m_grid, row);
    // The record takes its time from m_clock(). A failed append only shows in the status bar, and
    // the row stays in the grid.
    const SaleRecord record = MakeSaleRecord(scaleId, sale, m_table, m_clock());
    if (!AppendSaleRecord(ProgramFolder(), record).ok() && m_status != nullptr)
        m_status->SetStatusText(wxString::Format(FromUtf8(PelmoraText(IDS_FILE_WRITE_FAILED)), "Data\\Pelmora_up.txt"), 0);
}

void Cplu_report::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // The grid takes the view but for the line of dropped frames under it.
    const wxSize size = GetClientSize();
    // Reserves the label's best height plus 4; a 15-pixel label reserves 19 pixels, and the grid
    // gets the rest.
    const int line = m_dropped->GetBestSize().GetHeight() + 4;
    m_grid->SetSize(0, 0, size.GetWidth(), std::max(0, size.GetHeight() - line));
    // The label sits 2 pixels below the grid, inset 4 pixels at each side.
    m_dropped->SetSize(4, std::max(0, size.GetHeight() - line) + 2, std::max(0, size.GetWidth() - 8), line - 4);
}

}  // namespace pelmora
