// Itemora loaded into the real host in-process: the fixture installs the built library in
// the host's program directory and reaches the editor through its windows and entry points.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

#include "DialogScript.h"
#include "ItemoraIds.h"
#include "Resources.h"
#include "HostFixture.h"
#include "itemora/model/PluRecord.h"

class ItemoraFixture : public EditorFixture {
protected:
    ItemoraFixture() : EditorFixture("Itemora.so", 1, IDD_PLU_LIST) {}

    // Starts the host with Itemora as the last editor and these extra settings lines.
    void StartItemora(const std::string& extraSettings = "") { StartEditor(extraSettings); }

    wxWindow* Dlg() const { return EditorWindow(); }
    wxListCtrl* PluList() const;
    wxListCtrl* ScaleList() const;
    void ClickHeader(wxListCtrl* list, int column);
    void Activate(long row);
    // Every row as code page 949 bytes, column by column.
    std::vector<itemora::PluRow> Rows() const;
    std::vector<bool> Checks(wxListCtrl* list) const;
    std::string CountText() const;

    // Writes rows into a .plu file (through the model) and opens it with File, Open.
    std::string WriteRows(const std::string& name, const itemora::PluRows& rows) const;
    void OpenRows(const itemora::PluRows& rows);
};

// What the editor asks before rows that are not saved go.
inline const std::string kAskSaveText = "데이터가 변경 되었습니다. 저장 하시겠습니까?";

// Rows with PLU number, names and department; other columns empty.
itemora::PluRow MakeRow(int plu, const std::string& name1 = "", int department = 0, const std::string& price = "");
