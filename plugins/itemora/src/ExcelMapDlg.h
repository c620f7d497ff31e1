// "Excel information": which sheet to import, and for each PLU field the column (by its
// header) it takes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "itemora/model/PluExcel.h"

class wxChoice;

class CExcelMapDlg : public wxDialog {
public:
    using FieldTable = std::array<itemora::PluFieldDef, itemora::kPluFieldCount>;

    // fileName: name and extension of the workbook, UTF-8.
    CExcelMapDlg(wxWindow* parent, const std::string& fileName, const FieldTable& fields, int fieldCount,
                 const itemora::ExcelSheetInfo& info);

    // The choices the lists show now: the sheet's name, and the header chosen for each field
    // (none where "NONE" is chosen).
    itemora::ColumnChoices Choices() const;

    // A new sheet: every field list shows that sheet's headers and "NONE" is chosen in all.
    void SelectSheet(int sheet);
    // "Default Setting": each field list chooses its default among its entries.
    void SelectDefaults();

private:
    void FillFieldLists(int sheet);
    void EndWith(int code);

    FieldTable m_fields;
    int m_fieldCount = 0;
    const itemora::ExcelSheetInfo& m_info;
    // The headers that the field lists show after "NONE", as the workbook has them.
    std::vector<std::string> m_headers;
    wxChoice* m_sheetList = nullptr;
    std::array<wxChoice*, itemora::kPluFieldCount> m_lists{};
};
