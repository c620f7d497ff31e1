#include "PluSelectDlg.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "PadrixIds.h"
#include "platform/textconv.h"

namespace {
wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }
}  // namespace

CPluSelectDlg::CPluSelectDlg(wxWindow* parent, int key, std::int32_t plu)
    : wxDialog(parent, IDD_PLU_SELECT, U("PLU 선택"), wxDefaultPosition, wxSize(240, 150))
{
    SetFont(wxFont(wxFontInfo(kDialogFontPoints).FaceName(U(kDialogFontFace))));
    new wxStaticText(this, wxID_ANY, U("단축키 :"), wxPoint(15, 15));
    new wxStaticText(this, IDC_SELECT_KEY, wxString::Format("%d", key), wxPoint(100, 15), wxSize(60, 20));
    new wxStaticText(this, wxID_ANY, U("PLU 번호"), wxPoint(15, 47));
    // A key read from a file may hold more than the edit takes, or a sign: it is shown whole
    // and stays as it is unless the user edits it.
    m_shown = wxString::Format("%d", plu);
    m_plu = new wxTextCtrl(this, IDC_SELECT_PLU, m_shown, wxPoint(100, 42), wxSize(110, 28));
    m_plu->SetMaxLength(std::max<unsigned long>(kPluDigits, m_shown.length()));
    m_plu->Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
        // Digits only; the keys that move, delete and confirm pass.
        const wxChar ch = event.GetUnicodeKey();
        if (ch == WXK_NONE || ch < WXK_SPACE || ch == WXK_DELETE || (ch >= '0' && ch <= '9') ||
            event.HasAnyModifiers())
            event.Skip();
    });
    // Enter acts as OK and Esc as Cancel.
    auto* ok = new wxButton(this, wxID_OK, U("확인"), wxPoint(30, 80), wxSize(80, 28));
    new wxButton(this, wxID_CANCEL, U("취소"), wxPoint(125, 80), wxSize(80, 28));
    ok->SetDefault();
    m_plu->SetFocus();
    m_plu->SelectAll();
    m_original = plu;
}

std::int32_t CPluSelectDlg::PluNumber() const
{
    const wxString value = m_plu->GetValue();
    if (value == m_shown)
        return m_original;
    // The leading digits, as many as the edit shows, held to the key's range.
    const std::string text = ToCp949(value);
    std::int64_t plu = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        plu = std::min<std::int64_t>(plu * 10 + (text[i] - '0'), INT32_MAX);
    return static_cast<std::int32_t>(plu);
}
