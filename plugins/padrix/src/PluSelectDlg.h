// "PLU 선택": the PLU number one speed key calls up.
#pragma once

#include <cstdint>

#include <wx/dialog.h>
#include <wx/string.h>

class wxTextCtrl;

// The scale takes PLU numbers of at most four digits here.
inline constexpr int kPluDigits = 4;

class CPluSelectDlg : public wxDialog {
public:
    CPluSelectDlg(wxWindow* parent, int key, std::int32_t plu);

    // The key's number as it came when the edit was left as shown; else the edit's leading
    // digits, 0 when there are none.
    std::int32_t PluNumber() const;

private:
    wxTextCtrl* m_plu = nullptr;
    wxString m_shown;
    std::int32_t m_original = 0;
};
