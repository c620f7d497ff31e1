/*
 * Draws a label from its own settings rather than from the window font. The background comes
 * first: the parent's colour when transparent or flashed off, otherwise a banded gradient or a
 * solid brush. Next come an optional sunken edge or black border, then the centred text with an
 * optional highlight copy and rotation. Each setter stores its value, refreshes and returns *this,
 * so calls chain. A 500 ms timer toggles m_flashOn, which hides the text or the background
 * depending on the flash mode, and a left-button release acts according to the link mode.
 */
#include "LinkLabel.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "RenderClient.h"

wxBEGIN_EVENT_TABLE(CLinkLabel, wxControl)
    EVT_PAINT(CLinkLabel::OnPaint)
    EVT_ERASE_BACKGROUND(CLinkLabel::OnEraseBackground)
    EVT_TIMER(CLinkLabel::FLASH_TIMER, CLinkLabel::OnFlashTimer)
    EVT_LEFT_UP(CLinkLabel::OnLeftUp)
wxEND_EVENT_TABLE()

CLinkLabel::CLinkLabel(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE),
      m_bkColor(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
      m_bkBrush(m_bkColor),
      m_fontName(wxNORMAL_FONT->GetFaceName()),
      m_flashTimer(this, FLASH_TIMER)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::SetLabel(text);
}

CLinkLabel& CLinkLabel::SetTextColor(const wxColour& color)
{
    m_textColor = color;
    Refresh();
    return *this;
}

CLinkLabel& CLinkLabel::SetBkColor(const wxColour& color)
{
    m_bkColor = color;
    m_bkBrush = wxBrush(color);
    // Only this setter turns the gradient off; SetGradient leaves the brush alone.
    m_gradient = false;
    Refresh();
    return *this;
}

CLinkLabel& CLinkLabel::SetGradient(const wxColour& top, const wxColour& bottom)
{
    m_gradient = true;
    m_gradientTop = top;
    m_gradientBottom = bottom;
    Refresh();
    return *this;
}

#define LINKLABEL_SETTER(Name, Type, member) \
    CLinkLabel& CLinkLabel::Name(Type v)     \
    {                                        \
        member = v;                          \
        Refresh();                           \
        return *this;                        \
    }
// Each setter generated here stores the value, refreshes and returns *this.
LINKLABEL_SETTER(SetTransparent, bool, m_transparent)
LINKLABEL_SETTER(SetFontName, const wxString&, m_fontName)
LINKLABEL_SETTER(SetFontSize, int, m_fontSize)
LINKLABEL_SETTER(SetFontBold, bool, m_bold)
LINKLABEL_SETTER(SetFontItalic, bool, m_italic)
LINKLABEL_SETTER(SetFontUnderline, bool, m_underline)
LINKLABEL_SETTER(SetRotationAngle, int, m_rotation)
LINKLABEL_SETTER(SetSunken, bool, m_sunken)
LINKLABEL_SETTER(SetBorder, bool, m_border)
#undef LINKLABEL_SETTER

CLinkLabel& CLinkLabel::Set3DText(bool on, const wxColour& highlight)
{
    m_3d = on;
    m_highlight = highlight;
    Refresh();
    return *this;
}

CLinkLabel& CLinkLabel::SetFlash(FlashMode mode)
{
    m_flash = mode;
    // Every mode change starts in the shown phase so the label appears at once, and with
    // FLASH_NONE the timer stops with m_flashOn left true.
    m_flashOn = true;
    if (mode == FLASH_NONE)
        m_flashTimer.Stop();
    else
        m_flashTimer.Start(FLASH_PERIOD);
    Refresh();
    return *this;
}

CLinkLabel& CLinkLabel::SetLinkCursor(const wxCursor& cursor)
{
    SetCursor(cursor);
    return *this;
}

CLinkLabel& CLinkLabel::SetLink(LinkMode mode, const wxString& target)
{
    m_link = mode;
    m_linkTarget = target;
    return *this;
}

void CLinkLabel::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    // The background is hidden only in the off phase of a background flash; then the parent's
    // colour is painted, just as for transparency.
    const bool showBackground = !(m_flash == FLASH_BACKGROUND && !m_flashOn);
    if (m_transparent || !showBackground) {
        dc.SetBackground(wxBrush(GetParent() != nullptr ? GetParent()->GetBackgroundColour() : m_bkColor));
        dc.Clear();
    } else if (m_gradient) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        for (int band = 0; band < GRADIENT_BANDS; ++band) {
            // Band 0 gets the top colour and band 99 the bottom one; for example, a red going from
            // 0 to 255 gives band 50 a red of 255*50/99 = 128.
            const auto mix = [&](int a, int b) { return a + (b - a) * band / (GRADIENT_BANDS - 1); };
            dc.SetBrush(wxBrush(wxColour(mix(m_gradientTop.Red(), m_gradientBottom.Red()),
                                         mix(m_gradientTop.Green(), m_gradientBottom.Green()),
                                         mix(m_gradientTop.Blue(), m_gradientBottom.Blue()))));
            // With a 40-pixel height, bands 0 to 2 all give y0 = y1 = 0 and are skipped, so on
            // short labels the colour jumps between the bands that do land on a row.
            const int y0 = size.y * band / GRADIENT_BANDS;
            const int y1 = size.y * (band + 1) / GRADIENT_BANDS;
            if (y1 > y0)
                dc.DrawRectangle(0, y0, size.x, y1 - y0);
        }
    } else {
        dc.SetBackground(m_bkBrush);
        dc.Clear();
    }
    // A sunken edge takes precedence over the border, and only one of the two is drawn.
    if (m_sunken) {
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.DrawLine(0, 0, size.x, 0);
        dc.DrawLine(0, 0, 0, size.y);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
        dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
        dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
    } else if (m_border) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(0, 0, size.x, size.y);
    }
    // In the off phase of a text flash only the background and frame are drawn.
    if (m_flash == FLASH_TEXT && !m_flashOn)
        return;
    // The font is built on every paint from the stored fields, so the window's own font is not
    // used.
    wxFontInfo info(m_fontSize);
    info.FaceName(m_fontName).Bold(m_bold).Italic(m_italic).Underlined(m_underline);
    dc.SetFont(wxFont(info));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString text = GetLabel();
    const wxSize ext = dc.GetTextExtent(text);
    // Text wider than the client gives a negative x and is cut off evenly on both sides.
    const int x = (size.x - ext.x) / 2, y = (size.y - ext.y) / 2;
    const auto drawAt = [&](int px, int py) {
        if (m_rotation != 0)
            dc.DrawRotatedText(text, px, py + ext.y, m_rotation);
        else
            dc.DrawText(text, px, py);
    };
    // The highlight copy is drawn first so the main text lies over it.
    if (m_3d) {
        dc.SetTextForeground(m_highlight);
        drawAt(x - 1, y - 1);
    }
    dc.SetTextForeground(m_textColor);
    drawAt(x, y);
}

wxBitmap CLinkLabel::Render()
{
    return RenderClient(*this, [this](wxDC& dc) { Draw(dc); });
}

void CLinkLabel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void CLinkLabel::OnFlashTimer(wxTimerEvent&)
{
    m_flashOn = !m_flashOn;
    Refresh();
}

void CLinkLabel::OnLeftUp(wxMouseEvent&)
{
    switch (m_link) {
    case LINK_NOTIFY:
        // The command goes straight to the parent's handler, not through this control's handler.
        if (wxWindow* parent = GetParent()) {
            wxCommandEvent event(wxEVT_BUTTON, GetId());
            event.SetEventObject(this);
            parent->GetEventHandler()->ProcessEvent(event);
        }
        break;
    case LINK_OPEN:
        wxLaunchDefaultBrowser(m_linkTarget.empty() ? GetLabel() : m_linkTarget);
        break;
    case LINK_MAIL:
        // The mailto: prefix hands the address, or the label when no target is set, to the
        // system's default handler.
        wxLaunchDefaultBrowser("mailto:" + (m_linkTarget.empty() ? GetLabel() : m_linkTarget));
        break;
    case LINK_NONE:
        break;
    }
}
