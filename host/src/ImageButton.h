#pragma once

#include <array>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/control.h>

#include "LogFont.h"

// An owner-drawn push button painted from a strip of state pictures.
class CImageButton : public wxControl {
public:
    enum { PICTURE_NORMAL, PICTURE_PRESSED, PICTURE_DISABLED, PICTURE_FOCUSED, PICTURE_COUNT };

    CImageButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size);

    // Builds the four state pictures from strip images 0 to 3; false when one was not built.
    bool SetBitmaps(int stripId, int imageCount, int top, int bottom, int left, int right);
    // The button keeps a copy of its own.
    bool SetFont(const wxFont& font) override;
    void SetFont(const CLogFont& font);
    void SetTextColor(const wxColour& color);

    const CLogFont& CaptionFont() const { return m_captionFont; }
    wxColour TextColor() const { return m_textColor; }
    bool Sliced() const { return m_sliced != 0; }
    int StripImageWidth() const { return m_imageWidth; }
    const wxBitmap& StatePicture(int which) const { return m_pictures[static_cast<size_t>(which)]; }
    // What the button shows, at its client size.
    wxBitmap Render();

protected:
    wxSize DoGetBestSize() const override { return GetSize(); }
    bool AcceptsFocus() const override { return true; }

private:
    void Draw(wxDC& dc);
    void OnPaint(wxPaintEvent&);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent&);
    void OnFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    // Tells the parent, as a push button's click does.
    void Click();

    int m_sliced = 0;
    int m_stripId = 0;
    int m_imageCount = 0;
    int m_imageWidth = 0;
    std::array<wxBitmap, PICTURE_COUNT> m_pictures;
    int m_top = 8, m_bottom = 8, m_left = 8, m_right = 17;
    wxColour m_keyColor{255, 0, 255};
    CLogFont m_captionFont{"MS Sans Serif"};
    wxColour m_textColor{0, 0, 0};
    bool m_pressed = false;

    wxDECLARE_EVENT_TABLE();
};
