/*
 * A text control keeps a background colour, a brush made from it and a text colour. Every setter
 * stores its value and calls Apply, which shows the stored background only while the control is
 * read-only.
 */
#include "ColorEdit.h"

#include <wx/settings.h>

CColorEdit::CColorEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTextCtrl(parent, id, wxString(), pos, size), m_bkColor(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))
{
    m_brush = wxBrush(m_bkColor);
    Apply();
}

void CColorEdit::SetBkColor(const wxColour& color)
{
    m_bkColor = color;
    m_brush = wxBrush(color);
    Apply();
}

void CColorEdit::SetTextColor(const wxColour& color)
{
    m_textColor = color;
    Apply();
}

// The text colour is stored first so that the single Apply inside SetBkColor uses both new
// colours.
void CColorEdit::SetColors(const wxColour& background, const wxColour& text)
{
    m_textColor = text;
    SetBkColor(background);
}

void CColorEdit::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    SetEditable(!readOnly);
    Apply();
}

void CColorEdit::Apply()
{
    // Read-only shows the background colour; editable text sits on white.
    SetBackgroundColour(m_readOnly ? m_bkColor : *wxWHITE);
    SetForegroundColour(m_textColor);
    Refresh();
}
