// Small controls of the communication panels: a button painted from a strip
// of state pictures, a static text with its own colours, and a font that
// keeps its LOGFONT and a text colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/control.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

// A colour as the system stores it: red in the lowest byte.
typedef std::uint32_t COLORREF;
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) { return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16; }
inline wxColour ColourOf(COLORREF c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline COLORREF ColorRefOf(const wxColour& c) { return RGB(c.Red(), c.Green(), c.Blue()); }

// The font description the system keeps with a font (60 bytes).
struct LOGFONT {
    std::int32_t lfHeight;
    std::int32_t lfWidth;
    std::int32_t lfEscapement;
    std::int32_t lfOrientation;
    std::int32_t lfWeight;
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};
static_assert(sizeof(LOGFONT) == 60, "LOGFONT is 60 bytes");

enum : int { FW_NORMAL = 400, FW_BOLD = 700 };
enum : std::uint8_t {
    DEFAULT_CHARSET = 1,
    OUT_DEFAULT_PRECIS = 0,
    CLIP_DEFAULT_PRECIS = 0,
    PROOF_QUALITY = 2,
    VARIABLE_PITCH = 2,
    FF_ROMAN = 0x10,
};

// A font that keeps its LOGFONT; every change builds the font again from it.
class CLogFont : public wxFont {
public:
    // Height -12, normal weight, roman family, variable pitch.
    explicit CLogFont(const char* faceName);
    explicit CLogFont(const LOGFONT& lf);
    // Adopts an existing font and reads its description.
    explicit CLogFont(const wxFont& font);

    // Applied at once to the device context when one is set.
    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    void SetDC(wxDC* dc) { m_dc = dc; }

    // Each setter returns the previous value.
    std::int32_t SetHeight(std::int32_t v);
    std::int32_t SetCharHeight(std::int32_t v);  // a character height: stored negative
    std::int32_t SetWidth(std::int32_t v);
    std::int32_t SetEscapement(std::int32_t v);
    std::int32_t SetOrientation(std::int32_t v);
    std::int32_t SetFontWeight(std::int32_t v);
    std::uint8_t SetItalic(std::uint8_t v);
    std::uint8_t SetUnderline(std::uint8_t v);
    std::uint8_t SetStrikeOut(std::uint8_t v);
    std::uint8_t SetCharSet(std::uint8_t v);
    std::uint8_t SetOutPrecision(std::uint8_t v);
    std::uint8_t SetClipPrecision(std::uint8_t v);
    std::uint8_t SetQuality(std::uint8_t v);
    std::uint8_t SetPitchAndFamily(std::uint8_t v);
    std::string SetFontName(const char* name);
    // Weight 700 or 400; returns whether the previous weight was 500 or more.
    bool SetBold(bool bold);

    std::int32_t GetHeight() const { return m_lf.lfHeight; }
    std::int32_t GetWidth() const { return m_lf.lfWidth; }
    std::int32_t GetEscapement() const { return m_lf.lfEscapement; }
    std::int32_t GetOrientation() const { return m_lf.lfOrientation; }
    std::int32_t GetFontWeight() const { return m_lf.lfWeight; }
    std::uint8_t GetItalic() const { return m_lf.lfItalic; }
    std::uint8_t GetUnderline() const { return m_lf.lfUnderline; }
    std::uint8_t GetStrikeOut() const { return m_lf.lfStrikeOut; }
    std::uint8_t GetCharSet() const { return m_lf.lfCharSet; }
    std::uint8_t GetOutPrecision() const { return m_lf.lfOutPrecision; }
    std::uint8_t GetClipPrecision() const { return m_lf.lfClipPrecision; }
    std::uint8_t GetQuality() const { return m_lf.lfQuality; }
    std::uint8_t GetPitchAndFamily() const { return m_lf.lfPitchAndFamily; }
    std::string GetFontName() const { return m_lf.lfFaceName; }
    const LOGFONT& GetLogFont() const { return m_lf; }
    void SetLogFont(const LOGFONT& lf);

    // "%i,...,%s,%u": the thirteen numbers, the face name and the text colour.
    std::string ToText() const;
    // Takes a text of that form; false (and nothing changed) when it is not one.
    bool FromText(const std::string& text);
    // The system's font dialog, starting from this font; true when a choice was adopted.
    bool PickFont(wxWindow* parent);

private:
    void Rebuild();

    LOGFONT m_lf{};
    COLORREF m_textColor = 0;
    wxDC* m_dc = nullptr;
};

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

    wxBrush m_brush;
    wxColour m_bkColor;
    wxColour m_textColor{0, 0, 0};
    bool m_readOnly = false;
};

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
