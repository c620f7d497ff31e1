/*
 * Declares the text control that remembers its colours and read-only state and repaints itself
 * with them.
 */
#pragma once

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/textctrl.h>

// An edit control with the same colours; white while editable.
class CColorEdit : public wxTextCtrl {
public:
    CColorEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    void SetBkColor(const wxColour& color);
    void SetTextColor(const wxColour& color);
    void SetColors(const wxColour& background, const wxColour& text);
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }
    wxColour BkColor() const { return m_bkColor; }
    const wxBrush& BkBrush() const { return m_brush; }

private:
    void Apply();

    // Rebuilt from m_bkColor by the constructor and SetBkColor, so BkBrush always matches BkColor.
    wxBrush m_brush;
    wxColour m_bkColor;
    wxColour m_textColor{0, 0, 0};
    bool m_readOnly = false;
};
