// "PLU 선택": the PLU number one speed key calls up.
#pragma once

#include <cstdint>

#include <wx/dialog.h>

class wxTextCtrl;

class CPluSelectDlg : public wxDialog {
public:
    CPluSelectDlg(wxWindow* parent, int key, std::int32_t plu);

    // The edit's number: its leading digits (four at most), 0 when there are none.
    std::int32_t PluNumber() const;

private:
    wxTextCtrl* m_plu = nullptr;
};
