#pragma once

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/control.h>
#include <wx/dc.h>

// A centred static text with a background and a text colour of its own.
class CColorStatic : public wxControl {
public:
    CColorStatic(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size);

    void SetBkColor(const wxColour& color);
    void SetTextColor(const wxColour& color);
    void SetLabel(const wxString& label) override;
    // What the control-colour message does: colours into the DC, the brush back.
    const wxBrush& CtlColor(wxDC& dc);

    wxColour BkColor() const { return m_bkColor; }
    wxColour TextColor() const { return m_textColor; }
    const wxBrush& BkBrush() const { return m_brush; }

protected:
    wxSize DoGetBestSize() const override { return GetSize(); }

private:
    void OnPaint(wxPaintEvent&);
    void OnEraseBackground(wxEraseEvent&) {}

    wxBrush m_brush;
    wxColour m_bkColor;
    wxColour m_textColor{0, 0, 0};

    wxDECLARE_EVENT_TABLE();
};
