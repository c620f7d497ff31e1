#pragma once

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/control.h>
#include <wx/cursor.h>
#include <wx/dc.h>
#include <wx/timer.h>

// A label that draws itself double-buffered, with gradients, flashing and link behaviour.
class CLinkLabel : public wxControl {
public:
    enum LinkMode { LINK_NONE, LINK_NOTIFY, LINK_OPEN, LINK_MAIL };
    enum FlashMode { FLASH_NONE, FLASH_TEXT, FLASH_BACKGROUND };
    static constexpr int FLASH_TIMER = 1;
    static constexpr int FLASH_PERIOD = 500;
    static constexpr int GRADIENT_BANDS = 100;

    CLinkLabel(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size);

    CLinkLabel& SetTextColor(const wxColour& color);
    CLinkLabel& SetBkColor(const wxColour& color);
    // A vertical gradient in 100 bands from the top colour to the bottom one.
    CLinkLabel& SetGradient(const wxColour& top, const wxColour& bottom);
    CLinkLabel& SetTransparent(bool transparent);
    // The window's own alpha setter stays callable beside ours.
    using wxControl::SetTransparent;
    CLinkLabel& SetFontName(const wxString& name);
    CLinkLabel& SetFontSize(int points);
    CLinkLabel& SetFontBold(bool bold);
    CLinkLabel& SetFontItalic(bool italic);
    CLinkLabel& SetFontUnderline(bool underline);
    CLinkLabel& SetRotationAngle(int degrees);
    // The text drawn a second time, one pixel up and left, in the highlight colour.
    CLinkLabel& Set3DText(bool on, const wxColour& highlight = *wxWHITE);
    CLinkLabel& SetSunken(bool sunken);
    CLinkLabel& SetBorder(bool border);
    CLinkLabel& SetFlash(FlashMode mode);
    CLinkLabel& SetLinkCursor(const wxCursor& cursor);
    // What a left click does; an empty target opens the label's own text.
    CLinkLabel& SetLink(LinkMode mode, const wxString& target = wxString());

    bool FlashOn() const { return m_flashOn; }
    wxBitmap Render();

protected:
    wxSize DoGetBestSize() const override { return GetSize(); }

private:
    void Draw(wxDC& dc);
    void OnPaint(wxPaintEvent&);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnFlashTimer(wxTimerEvent&);
    void OnLeftUp(wxMouseEvent&);

    wxColour m_textColor{0, 0, 0};
    wxColour m_bkColor;
    wxBrush m_bkBrush;
    bool m_gradient = false;
    wxColour m_gradientTop, m_gradientBottom;
    bool m_transparent = false;
    wxString m_fontName;
    int m_fontSize = 9;
    bool m_bold = false, m_italic = false, m_underline = false;
    int m_rotation = 0;
    bool m_3d = false;
    wxColour m_highlight{255, 255, 255};
    bool m_sunken = false;
    bool m_border = false;
    FlashMode m_flash = FLASH_NONE;
    bool m_flashOn = true;
    LinkMode m_link = LINK_NONE;
    wxString m_linkTarget;
    wxTimer m_flashTimer;

    wxDECLARE_EVENT_TABLE();
};
