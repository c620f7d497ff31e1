// "PLU Edit": edits one PLU list row as a record.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "itemora/model/PluRecord.h"

class wxTextCtrl;
class wxButton;

class CPluRecordDlg : public wxDialog {
public:
    using FieldTable = std::array<itemora::PluFieldDef, itemora::kPluFieldCount>;

    // pluNumbers: the numbers of every row of the list, this one's included.
    CPluRecordDlg(wxWindow* parent, const itemora::PluRecord& record, const FieldTable& fields,
                  std::vector<int> pluNumbers);

    // The record as stored by the last successful OK.
    const itemora::PluRecord& Record() const { return m_record; }

    // OK: the edits are checked and, when they pass, stored and the dialog closed.
    void OnOk();
    void OnCancel();
    // Esc cancels; Enter confirms only on a control whose text is "OK", elsewhere it moves on.
    // Returns whether the key was used.
    bool HandleKey(int keyCode, wxWindow* focus);

private:
    struct Edit {
        int id;
        int field;
        wxTextCtrl* ctrl = nullptr;
    };

    wxTextCtrl* AddEdit(wxWindow* parent, int id, int field);
    // Reads every edit in order; the first bad one gets the framework's message and the focus.
    bool Exchange(std::array<long long, itemora::kPluFieldCount>& numbers,
                  std::array<std::string, itemora::kPluFieldCount>& names);
    void EndWith(int code);
    void OnCharHook(wxKeyEvent& event);

    itemora::PluRecord m_record;
    FieldTable m_fields;
    std::vector<int> m_pluNumbers;
    std::vector<Edit> m_edits;
};

// Numbers of a record by field number: u8 and u16 unsigned, u32 signed.
long long GetRecordNumber(const itemora::PluRecord& record, int field);
void SetRecordNumber(itemora::PluRecord& record, int field, long long value);
