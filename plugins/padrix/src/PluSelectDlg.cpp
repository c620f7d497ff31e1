#include "PluSelectDlg.h"

#include <string>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "PadrixIds.h"
#include "platform/textconv.h"

namespace {
wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }
// The scale takes PLU numbers of at most four digits here.
constexpr int kPluDigits = 4;
}  // namespace

CPluSelectDlg::CPluSelectDlg(wxWindow* parent, int key, std::int32_t plu)
    : wxDialog(parent, IDD_PLU_SELECT, U("PLU 선택"), wxDefaultPosition, wxSize(240, 150))
{
    SetFont(wxFont(wxFontInfo(kDialogFontPoints).FaceName(U(kDialogFontFace))));
    new wxStaticText(this, wxID_ANY, U("단축키 :"), wxPoint(15, 15));
    new wxStaticText(this, IDC_SELECT_KEY, wxString::Format("%d", key), wxPoint(100, 15), wxSize(60, 20));
    new wxStaticText(this, wxID_ANY, U("PLU 번호"), wxPoint(15, 47));
    m_plu = new wxTextCtrl(this, IDC_SELECT_PLU, wxString::Format("%d", plu), wxPoint(100, 42), wxSize(110, 28),
                           0, wxTextValidator(wxFILTER_DIGITS));
    m_plu->SetMaxLength(kPluDigits);
    // Enter acts as OK and Esc as Cancel.
    auto* ok = new wxButton(this, wxID_OK, U("확인"), wxPoint(30, 80), wxSize(80, 28));
    new wxButton(this, wxID_CANCEL, U("취소"), wxPoint(125, 80), wxSize(80, 28));
    ok->SetDefault();
    m_plu->SetFocus();
    m_plu->SelectAll();
}

std::int32_t CPluSelectDlg::PluNumber() const
{
    // The edit holds four digits at most; text put there by other means is read the same way.
    const std::string text = ToCp949(m_plu->GetValue());
    std::int32_t plu = 0;
    for (std::size_t i = 0; i < text.size() && i < kPluDigits && text[i] >= '0' && text[i] <= '9'; ++i)
        plu = plu * 10 + (text[i] - '0');
    return plu;
}
