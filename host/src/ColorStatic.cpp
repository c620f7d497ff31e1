/*
 * A borderless control paints its own label centred on its background colour. The setters store
 * the colour, rebuild the brush when the background changes, and repaint. OnPaint takes its
 * colours and brush from CtlColor, so painting and any caller of CtlColor share one source.
 */
#include "ColorStatic.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

wxBEGIN_EVENT_TABLE(CColorStatic, wxControl)
    EVT_PAINT(CColorStatic::OnPaint)
    EVT_ERASE_BACKGROUND(CColorStatic::OnEraseBackground)
wxEND_EVENT_TABLE()

CColorStatic::CColorStatic(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE),
      m_bkColor(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))
{
    // With a paint-style background and an empty erase handler, the whole client area is drawn
    // only in OnPaint, with no separate erase pass.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_brush = wxBrush(m_bkColor);
    wxControl::SetLabel(label);
}

void CColorStatic::SetBkColor(const wxColour& color)
{
    m_bkColor = color;
    m_brush = wxBrush(color);  // the old brush goes with its last reference
    Refresh();
    // Update repaints at once rather than waiting for the next idle paint.
    Update();
}

void CColorStatic::SetTextColor(const wxColour& color)
{
    m_textColor = color;
    Refresh();
    Update();
}

void CColorStatic::SetLabel(const wxString& label)
{
    wxControl::SetLabel(label);
    Refresh();
}

const wxBrush& CColorStatic::CtlColor(wxDC& dc)
{
    dc.SetTextBackground(m_bkColor);
    dc.SetTextForeground(m_textColor);
    return m_brush;
}

void CColorStatic::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxBrush& brush = CtlColor(dc);
    dc.SetBackground(brush);
    dc.Clear();
    dc.SetFont(GetFont());
    // A transparent text background lets the label sit directly on the area just cleared with the
    // brush.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawLabel(GetLabel(), wxRect(GetClientSize()), wxALIGN_CENTER);
}
