/*
 * Implements several owner-drawn controls and a font type that keeps a LOGFONT record. CLogFont
 * turns every change to that record into a fresh wxFont through Rebuild, writes the record and a
 * text colour as comma-separated text, reads it back, and can take a choice from the font dialog.
 * CImageButton cuts a picture strip into four state bitmaps stretched to its client size, paints
 * them with a CLogFont caption, and turns mouse and key presses into wxEVT_BUTTON. CColorStatic
 * and CColorEdit keep a background colour with a matching brush. CLinkLabel paints a solid,
 * gradient or parent-coloured background, a frame and centred text, blinks on a timer, and reacts
 * to a left click. Painting and Render share one Draw per control, so a rendered bitmap matches
 * the screen.
 */
#include "Controls.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/fontdlg.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "Pictures.h"

// ---------------------------------------------------------------- CLogFont

CLogFont::CLogFont(const char* faceName)
{
    // Fields not set here stay zero from the member initialiser. Rebuild reads a negative height
    // as its absolute value, so -12 gives a 12-pixel font.
    m_lf.lfHeight = -12;
    m_lf.lfWeight = FW_NORMAL;
    m_lf.lfCharSet = DEFAULT_CHARSET;
    m_lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    m_lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    m_lf.lfQuality = PROOF_QUALITY;
    m_lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    // "%s" with the buffer size cuts the name to 31 bytes and always terminates it; a null name
    // gives an empty face.
    std::snprintf(m_lf.lfFaceName, sizeof m_lf.lfFaceName, "%s", faceName != nullptr ? faceName : "");
    Rebuild();
}

CLogFont::CLogFont(const LOGFONT& lf) : m_lf(lf)
{
    // The copied name may lack a terminator, so the last byte is forced to zero to keep every
    // later read inside the 32 bytes.
    m_lf.lfFaceName[sizeof m_lf.lfFaceName - 1] = '\0';
    Rebuild();
}

CLogFont::CLogFont(const wxFont& font)
{
    // Stores the negated pixel height; an invalid font, or one reporting height 0, falls back to
    // -12.
    m_lf.lfHeight = font.IsOk() ? -font.GetPixelSize().y : -12;
    if (m_lf.lfHeight == 0)
        m_lf.lfHeight = -12;
    m_lf.lfWeight = font.IsOk() ? font.GetNumericWeight() : FW_NORMAL;
    // Any style other than normal counts as italic, slanted included.
    m_lf.lfItalic = font.IsOk() && font.GetStyle() != wxFONTSTYLE_NORMAL;
    m_lf.lfUnderline = font.IsOk() && font.GetUnderlined();
    m_lf.lfStrikeOut = font.IsOk() && font.GetStrikethrough();
    m_lf.lfCharSet = DEFAULT_CHARSET;
    m_lf.lfQuality = PROOF_QUALITY;
    m_lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    // With an invalid font the face name stays all zero bytes; a name longer than 31 bytes is cut.
    if (font.IsOk())
        std::snprintf(m_lf.lfFaceName, sizeof m_lf.lfFaceName, "%s", font.GetFaceName().utf8_str().data());
    Rebuild();
}

void CLogFont::Rebuild()
{
    // Height 0 means the default 12 pixels, and the size is capped at 1000, so lfHeight -2000
    // builds a 1000-pixel font. Only height, face, italic, underline, strikeout and weight reach
    // the wxFont; the other fields live in m_lf and ToText alone.
    const int pixels = m_lf.lfHeight != 0 ? std::abs(m_lf.lfHeight) : 12;
    wxFontInfo info(wxSize(0, std::min(pixels, 1000)));
    info.FaceName(wxString::FromUTF8(m_lf.lfFaceName))
        .Italic(m_lf.lfItalic != 0)
        .Underlined(m_lf.lfUnderline != 0)
        .Strikethrough(m_lf.lfStrikeOut != 0);
    wxFont font(info);
    // Weight 0 means 400; any other value is clamped to 1..1000, so 1200 becomes 1000.
    font.SetNumericWeight(std::clamp(m_lf.lfWeight != 0 ? static_cast<int>(m_lf.lfWeight) : FW_NORMAL, 1, 1000));
    // Only the wxFont base is replaced, so the object can be used wherever a wxFont is, while
    // m_lf, the text colour and the DC pointer stay as they were.
    wxFont::operator=(font);
}

void CLogFont::SetTextColor(COLORREF color)
{
    m_textColor = color;
    // The colour reaches a DC only after SetDC, and that DC must still exist when a colour is set.
    if (m_dc != nullptr)
        m_dc->SetTextForeground(ColourOf(color));
}

void CLogFont::SetLogFont(const LOGFONT& lf)
{
    m_lf = lf;
    m_lf.lfFaceName[sizeof m_lf.lfFaceName - 1] = '\0';
    Rebuild();
}

namespace {
// What an owner-drawn control shows, as a picture (for tests and screenshots).
template <class Draw>
wxBitmap RenderClient(const wxWindow& window, Draw draw)
{
    const wxSize size = window.GetClientSize();
    // A zero client size still gives a 1-by-1 bitmap, so drawing always has a target.
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    wxMemoryDC dc(bitmap);
    draw(dc);
    // Detaching the bitmap from the memory DC finishes the drawing into it before it is returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

template <class T>
T Swap(T& field, T value)
{
    T old = field;
    field = value;
    return old;
}
}  // namespace

// Each generated setter stores the value, rebuilds and returns the old raw field. Fields that
// Rebuild ignores still cause a rebuild.
#define LOGFONT_SETTER(Type, Name, field)             \
    Type CLogFont::Name(Type v)                       \
    {                                                 \
        const Type old = Swap(m_lf.field, v);         \
        Rebuild();                                    \
        return old;                                   \
    }
LOGFONT_SETTER(std::int32_t, SetHeight, lfHeight)
LOGFONT_SETTER(std::int32_t, SetWidth, lfWidth)
LOGFONT_SETTER(std::int32_t, SetEscapement, lfEscapement)
LOGFONT_SETTER(std::int32_t, SetOrientation, lfOrientation)
LOGFONT_SETTER(std::int32_t, SetFontWeight, lfWeight)
LOGFONT_SETTER(std::uint8_t, SetItalic, lfItalic)
LOGFONT_SETTER(std::uint8_t, SetUnderline, lfUnderline)
LOGFONT_SETTER(std::uint8_t, SetStrikeOut, lfStrikeOut)
LOGFONT_SETTER(std::uint8_t, SetCharSet, lfCharSet)
LOGFONT_SETTER(std::uint8_t, SetOutPrecision, lfOutPrecision)
LOGFONT_SETTER(std::uint8_t, SetClipPrecision, lfClipPrecision)
LOGFONT_SETTER(std::uint8_t, SetQuality, lfQuality)
LOGFONT_SETTER(std::uint8_t, SetPitchAndFamily, lfPitchAndFamily)
#undef LOGFONT_SETTER

std::int32_t CLogFont::SetCharHeight(std::int32_t v)
{
    // A character height is asked for by a negative cell height.
    return SetHeight(v > 0 ? -v : v);
}

std::string CLogFont::SetFontName(const char* name)
{
    // The old name is copied before it is overwritten so that it can be returned.
    std::string old = m_lf.lfFaceName;
    std::snprintf(m_lf.lfFaceName, sizeof m_lf.lfFaceName, "%s", name != nullptr ? name : "");
    Rebuild();
    return old;
}

bool CLogFont::SetBold(bool bold)
{
    // "Was bold" means weight 500 or more, so a previous 600 returns true; the new weight is only
    // ever 700 or 400.
    const bool was = m_lf.lfWeight >= 500;
    SetFontWeight(bold ? FW_BOLD : FW_NORMAL);
    return was;
}

std::string CLogFont::ToText() const
{
    char buf[256];
    // CLogFont("Arial") gives "-12,0,0,0,400,0,0,0,1,0,0,2,18,Arial,0", where 18 is VARIABLE_PITCH
    // | FF_ROMAN. The longest form, with 31 name bytes, stays far below the 256-byte buffer.
    std::snprintf(buf, sizeof buf, "%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%s,%u", m_lf.lfHeight, m_lf.lfWidth,
                  m_lf.lfEscapement, m_lf.lfOrientation, m_lf.lfWeight, m_lf.lfItalic, m_lf.lfUnderline,
                  m_lf.lfStrikeOut, m_lf.lfCharSet, m_lf.lfOutPrecision, m_lf.lfClipPrecision, m_lf.lfQuality,
                  m_lf.lfPitchAndFamily, m_lf.lfFaceName, static_cast<unsigned>(m_textColor));
    return buf;
}

bool CLogFont::FromText(const std::string& text)
{
    // Thirteen numbers, the face name up to the next ",", then the colour.
    long numbers[13];
    const char* p = text.c_str();
    for (long& n : numbers) {
        char* end = nullptr;
        // Base 0 also accepts hexadecimal "0x" and octal leading-zero forms. Each number must be
        // followed directly by a comma, and an empty field fails because end equals p.
        n = std::strtol(p, &end, 0);
        if (end == p || *end != ',')
            return false;
        p = end + 1;
    }
    const char* comma = std::strchr(p, ',');
    // The face name runs to the next comma and may hold at most 31 bytes, which leaves room for
    // its terminator. An empty name, as in "...,18,,0", is accepted.
    if (comma == nullptr || comma - p >= static_cast<long>(sizeof m_lf.lfFaceName))
        return false;
    char* end = nullptr;
    const unsigned long color = std::strtoul(comma + 1, &end, 0);
    // The colour must run to the end of the text; any trailing character rejects the whole text.
    if (end == comma + 1 || *end != '\0')
        return false;
    // Zeroing lf gives the copied face name its terminator, since memcpy copies no terminator.
    LOGFONT lf{};
    lf.lfHeight = static_cast<std::int32_t>(numbers[0]);
    lf.lfWidth = static_cast<std::int32_t>(numbers[1]);
    lf.lfEscapement = static_cast<std::int32_t>(numbers[2]);
    lf.lfOrientation = static_cast<std::int32_t>(numbers[3]);
    lf.lfWeight = static_cast<std::int32_t>(numbers[4]);
    std::uint8_t* bytes[] = {&lf.lfItalic,        &lf.lfUnderline,     &lf.lfStrikeOut, &lf.lfCharSet,
                             &lf.lfOutPrecision,  &lf.lfClipPrecision, &lf.lfQuality,   &lf.lfPitchAndFamily};
    // Numbers 5 to 12 fill the byte fields in printed order. The cast keeps the low byte, so 300
    // becomes 44.
    for (int i = 0; i < 8; ++i)
        *bytes[i] = static_cast<std::uint8_t>(numbers[5 + i]);
    std::memcpy(lf.lfFaceName, p, static_cast<size_t>(comma - p));
    // Nothing changes before this point, so a rejected text leaves the font untouched. The colour
    // is assigned directly, not through SetTextColor, so no DC is updated.
    SetLogFont(lf);
    m_textColor = static_cast<COLORREF>(color);
    return true;
}

bool CLogFont::PickFont(wxWindow* parent)
{
    wxFontData data;
    data.SetInitialFont(*this);
    data.SetColour(ColourOf(m_textColor));
    // Lets the dialog offer colour, underline and strikeout as well.
    data.EnableEffects(true);
    wxFontDialog dlg(parent, data);
    if (dlg.ShowModal() != wxID_OK)
        return false;
    const wxFontData& chosen = dlg.GetFontData();
    // The assignment below replaces every member, text colour included, so the chosen colour is
    // read first and set again afterwards.
    const COLORREF color = ColorRefOf(chosen.GetColour());
    *this = CLogFont(chosen.GetChosenFont());
    SetTextColor(color);
    return true;
}

// ------------------------------------------------------------ CImageButton

namespace {

// Copies the src rectangle of the image, scaled to the dst rectangle; empty parts are skipped.
void Blit(wxImage& target, const wxImage& image, const wxRect& src, const wxRect& dst)
{
    // The source is clipped to the image. An empty source or a target with no width or height
    // draws nothing, which is how collapsed centres are skipped.
    const wxRect srcClip = src.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    if (srcClip.IsEmpty() || dst.width <= 0 || dst.height <= 0)
        return;
    wxImage part = image.GetSubImage(srcClip);
    if (part.GetWidth() != dst.width || part.GetHeight() != dst.height)
        part.Rescale(dst.width, dst.height, wxIMAGE_QUALITY_NEAREST);
    target.Paste(part, dst.x, dst.y);
}

}  // namespace

// The empty erase handler, together with wxBG_STYLE_PAINT, leaves all background drawing to Draw.
wxBEGIN_EVENT_TABLE(CImageButton, wxControl)
    EVT_PAINT(CImageButton::OnPaint)
    EVT_ERASE_BACKGROUND(CImageButton::OnEraseBackground)
    EVT_LEFT_DOWN(CImageButton::OnLeftDown)
    EVT_LEFT_UP(CImageButton::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(CImageButton::OnCaptureLost)
    EVT_SET_FOCUS(CImageButton::OnFocus)
    EVT_KILL_FOCUS(CImageButton::OnFocus)
    EVT_KEY_DOWN(CImageButton::OnKeyDown)
    EVT_KEY_UP(CImageButton::OnKeyUp)
wxEND_EVENT_TABLE()

CImageButton::CImageButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS)
{
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetLabel(label);
}

bool CImageButton::SetBitmaps(int stripId, int imageCount, int top, int bottom, int left, int right)
{
    m_stripId = stripId;
    m_imageCount = imageCount;
    m_top = top;
    m_bottom = bottom;
    m_left = left;
    m_right = right;
    // The pictures are cleared and m_sliced is reset first, so on any failure Draw shows only the
    // label on the button face.
    m_sliced = 0;
    for (wxBitmap& b : m_pictures)
        b = wxBitmap();
    const wxBitmap strip = MakeButtonStrip(stripId);
    if (!strip.IsOk() || imageCount <= 0)
        return false;
    const wxImage stripImage = strip.ConvertToImage();
    // Integer division: a 403-pixel strip with 4 images gives W = 100, and the last 3 columns are
    // never used.
    const int W = stripImage.GetWidth() / imageCount;
    const int H = stripImage.GetHeight();
    m_imageWidth = W;
    // The pictures are built at the client size the control has at the time of this call.
    const wxSize client = GetClientSize();
    const int w = client.x, h = client.y;
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return false;
    // Borders beyond the image are cut to it, as a copy of a larger rectangle would be.
    const int l = std::clamp(left, 0, W), r = std::clamp(right, 0, W - l);
    const int t = std::clamp(top, 0, H), b = std::clamp(bottom, 0, H - t);
    for (int i = 0; i < PICTURE_COUNT; ++i) {
        // Four images are needed; with fewer, the earlier pictures are built but false is returned
        // with m_sliced still 0.
        if (i >= imageCount)
            return false;
        const wxImage image = stripImage.GetSubImage(wxRect(i * W, 0, W, H));
        wxImage target(w, h);
        // The key colour becomes the mask, so every uncovered pixel, and every key-coloured strip
        // pixel, is transparent when drawn.
        target.SetRGB(wxRect(0, 0, w, h), m_keyColor.Red(), m_keyColor.Green(), m_keyColor.Blue());
        // Centre of the source. Borders that take the whole image leave it empty; the
        // column (row) at their seam is stretched instead, so the frame still runs across.
        const int cx = l < W - r ? l : std::max(l - 1, 0), cw = std::max(W - l - r, 1);
        const int cy = t < H - b ? t : std::max(t - 1, 0), ch = std::max(H - t - b, 1);
        // These can be zero or negative when the client is smaller than the borders; w = 20 with l
        // = 8, r = 17 gives tw = -5, so edges and centre are skipped.
        const int tw = w - l - r, th = h - t - b;     // centre of the picture
        // Corners unchanged.
        Blit(target, image, wxRect(0, 0, l, t), wxRect(0, 0, l, t));
        Blit(target, image, wxRect(0, H - b, l, b), wxRect(0, h - b, l, b));
        Blit(target, image, wxRect(W - r, 0, r, t), wxRect(w - r, 0, r, t));
        Blit(target, image, wxRect(W - r, H - b, r, b), wxRect(w - r, h - b, r, b));
        // Edges and centre stretched.
        Blit(target, image, wxRect(cx, 0, cw, t), wxRect(l, 0, tw, t));
        Blit(target, image, wxRect(cx, H - b, cw, b), wxRect(l, h - b, tw, b));
        Blit(target, image, wxRect(0, cy, l, ch), wxRect(0, t, l, th));
        Blit(target, image, wxRect(W - r, cy, r, ch), wxRect(w - r, t, r, th));
        Blit(target, image, wxRect(cx, cy, cw, ch), wxRect(l, t, tw, th));
        target.SetMaskColour(m_keyColor.Red(), m_keyColor.Green(), m_keyColor.Blue());
        m_pictures[static_cast<size_t>(i)] = wxBitmap(target);
        if (!m_pictures[static_cast<size_t>(i)].IsOk())
            return false;
    }
    // Set only after all four pictures were built.
    m_sliced = 1;
    Refresh();
    return true;
}

bool CImageButton::SetFont(const wxFont& font)
{
    // Overrides the window font setter but only replaces the caption font; it always reports
    // success.
    m_captionFont = CLogFont(font);
    Refresh();
    return true;
}

void CImageButton::SetFont(const CLogFont& font)
{
    // Rebuilt from the LOGFONT alone, so the argument's text colour and DC are not taken.
    m_captionFont = CLogFont(font.GetLogFont());
    Refresh();
}

void CImageButton::SetTextColor(const wxColour& color)
{
    m_textColor = color;
    m_captionFont.SetTextColor(ColorRefOf(color));
    Refresh();
    // Update paints at once instead of waiting for the next idle paint.
    Update();
}

void CImageButton::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    wxRect caption(0, 0, size.x, size.y);
    if (m_sliced) {
        // The pressed picture is drawn only over the focused one, which is why OnLeftDown takes
        // the focus. While pressed, the caption area starts 5 pixels further right.
        if (HasFocus()) {
            dc.DrawBitmap(m_pictures[PICTURE_FOCUSED], 0, 0, true);
            if (m_pressed) {
                dc.DrawBitmap(m_pictures[PICTURE_PRESSED], 0, 0, true);
                caption.x += 5;
                caption.width -= 5;
            }
        } else {
            // An unfocused button never shows the pressed picture.
            dc.DrawBitmap(m_pictures[IsEnabled() ? PICTURE_NORMAL : PICTURE_DISABLED], 0, 0, true);
        }
    }
    dc.SetFont(m_captionFont);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // A disabled button uses the system grey-text colour in place of its own.
    dc.SetTextForeground(IsEnabled() ? m_textColor : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    // For a 100-pixel-wide button pressed, the caption area runs from x = 5 to 100, so the centred
    // text shifts 2.5 pixels right.
    dc.DrawLabel(GetLabel(), caption, wxALIGN_CENTER);
}

wxBitmap CImageButton::Render()
{
    return RenderClient(*this, [this](wxDC& dc) { Draw(dc); });
}

void CImageButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void CImageButton::OnLeftDown(wxMouseEvent& event)
{
    if (!IsEnabled())
        return;
    // Capturing the mouse lets OnLeftUp run even when the button is released outside the control.
    SetFocus();
    m_pressed = true;
    if (!HasCapture())
        CaptureMouse();
    Refresh();
    // Marks the event handled so that default left-down processing does not run.
    event.Skip(false);
}

void CImageButton::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    // A click needs a press that began here and a release inside the client area; dragging off and
    // releasing cancels it.
    const bool click = m_pressed && wxRect(GetClientSize()).Contains(event.GetPosition());
    m_pressed = false;
    Refresh();
    if (click)
        Click();
}

void CImageButton::Click()
{
    wxCommandEvent cmd(wxEVT_BUTTON, GetId());
    cmd.SetEventObject(this);
    // ProcessWindowEvent lets the command event travel up to the parent as button clicks do.
    ProcessWindowEvent(cmd);
}

// As a push button: Space shows the button pressed and clicks it when let go, Enter clicks at once.
void CImageButton::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (!IsEnabled() || (key != WXK_SPACE && key != WXK_RETURN && key != WXK_NUMPAD_ENTER)) {
        event.Skip();
        return;
    }
    // Enter clicks on every key-down, auto-repeats included; repeated Space key-downs are absorbed
    // while m_pressed is already set.
    if (key != WXK_SPACE) {
        Click();
    } else if (!m_pressed) {
        m_pressed = true;
        Refresh();
    }
}

void CImageButton::OnKeyUp(wxKeyEvent& event)
{
    // While the mouse holds capture, a Space release leaves the mouse press alone.
    if (event.GetKeyCode() != WXK_SPACE || !m_pressed || HasCapture()) {
        event.Skip();
        return;
    }
    m_pressed = false;
    Refresh();
    // No click if the button was disabled while Space was held.
    if (IsEnabled())
        Click();
}

void CImageButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // A lost capture cancels the press without a click.
    m_pressed = false;
    Refresh();
}

void CImageButton::OnFocus(wxFocusEvent& event)
{
    // A press by the keyboard ends with the focus; one by the mouse ends with the capture.
    if (event.GetEventType() == wxEVT_KILL_FOCUS && !HasCapture())
        m_pressed = false;
    // Repaints to swap between the focused and the normal pictures.
    Refresh();
    event.Skip();
}

// ------------------------------------------------------------ CColorStatic

wxBEGIN_EVENT_TABLE(CColorStatic, wxControl)
    EVT_PAINT(CColorStatic::OnPaint)
    EVT_ERASE_BACKGROUND(CColorStatic::OnEraseBackground)
wxEND_EVENT_TABLE()

CColorStatic::CColorStatic(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE),
      m_bkColor(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The brush always follows m_bkColor; SetBkColor replaces both together.
    m_brush = wxBrush(m_bkColor);
    wxControl::SetLabel(label);
}

void CColorStatic::SetBkColor(const wxColour& color)
{
    m_bkColor = color;
    m_brush = wxBrush(color);  // the old brush goes with its last reference
    Refresh();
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
    // The returned reference lives in the control and stays valid until the next SetBkColor.
    return m_brush;
}

void CColorStatic::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxBrush& brush = CtlColor(dc);
    dc.SetBackground(brush);
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Text is centred in the whole client area, in the window's own font, over the brush.
    dc.DrawLabel(GetLabel(), wxRect(GetClientSize()), wxALIGN_CENTER);
}

// -------------------------------------------------------------- CColorEdit

CColorEdit::CColorEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTextCtrl(parent, id, wxString(), pos, size), m_bkColor(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))
{
    m_brush = wxBrush(m_bkColor);
    // Applies the colours at once, so a new edit starts white with black text.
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

void CColorEdit::SetColors(const wxColour& background, const wxColour& text)
{
    // The text colour is set first, so the single Apply inside SetBkColor applies both.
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
    // m_bkColor shows only while read-only; editable text always sits on white.
    SetForegroundColour(m_textColor);
    Refresh();
}

// -------------------------------------------------------------- CLinkLabel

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
    // Required by the buffered paint DC used in OnPaint.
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
    // Each new mode starts in the visible phase. With a 500 ms period, one on-and-off cycle lasts
    // a second.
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
    // In the off phase of background flashing, the background is drawn as if the label were
    // transparent.
    const bool showBackground = !(m_flash == FLASH_BACKGROUND && !m_flashOn);
    if (m_transparent || !showBackground) {
        // Transparency is imitated by clearing to the parent's background colour, not by showing
        // the parent's pixels.
        dc.SetBackground(wxBrush(GetParent() != nullptr ? GetParent()->GetBackgroundColour() : m_bkColor));
        dc.Clear();
    } else if (m_gradient) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        for (int band = 0; band < GRADIENT_BANDS; ++band) {
            // A linear blend with integer division; top red 0 and bottom red 255 give 0 at band 0,
            // 128 at band 50 and 255 at band 99.
            const auto mix = [&](int a, int b) { return a + (b - a) * band / (GRADIENT_BANDS - 1); };
            dc.SetBrush(wxBrush(wxColour(mix(m_gradientTop.Red(), m_gradientBottom.Red()),
                                         mix(m_gradientTop.Green(), m_gradientBottom.Green()),
                                         mix(m_gradientTop.Blue(), m_gradientBottom.Blue()))));
            // Band edges are rounded down, so a 30-pixel label leaves bands of zero height. Band 0
            // (0..0) is skipped, and band 3 (0..1) is drawn, so only 30 bands appear.
            const int y0 = size.y * band / GRADIENT_BANDS;
            const int y1 = size.y * (band + 1) / GRADIENT_BANDS;
            if (y1 > y0)
                dc.DrawRectangle(0, y0, size.x, y1 - y0);
        }
    } else {
        dc.SetBackground(m_bkBrush);
        dc.Clear();
    }
    // Shadow on the top and left, highlight on the bottom and right; sunken wins over a plain
    // border.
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
    if (m_flash == FLASH_TEXT && !m_flashOn)
        return;
    wxFontInfo info(m_fontSize);
    info.FaceName(m_fontName).Bold(m_bold).Italic(m_italic).Underlined(m_underline);
    dc.SetFont(wxFont(info));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString text = GetLabel();
    const wxSize ext = dc.GetTextExtent(text);
    // Centred from the unrotated extent; text wider than the control gets a negative x and is
    // clipped on both sides.
    const int x = (size.x - ext.x) / 2, y = (size.y - ext.y) / 2;
    const auto drawAt = [&](int px, int py) {
        if (m_rotation != 0)
            dc.DrawRotatedText(text, px, py + ext.y, m_rotation);
        else
            dc.DrawText(text, px, py);
    };
    if (m_3d) {
        dc.SetTextForeground(m_highlight);
        // The highlight is drawn first, so the main text covers it and leaves a one-pixel rim
        // above and to the left.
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
    // Flips the phase on each tick; Draw reads it to hide the text or the background.
    m_flashOn = !m_flashOn;
    Refresh();
}

void CLinkLabel::OnLeftUp(wxMouseEvent&)
{
    switch (m_link) {
    case LINK_NOTIFY:
        if (wxWindow* parent = GetParent()) {
            wxCommandEvent event(wxEVT_BUTTON, GetId());
            event.SetEventObject(this);
            // Sent straight to the parent's handler, not through the label's own, with the label's
            // id and the label as its object.
            parent->GetEventHandler()->ProcessEvent(event);
        }
        break;
    case LINK_OPEN:
        // An empty target opens the label's text itself.
        wxLaunchDefaultBrowser(m_linkTarget.empty() ? GetLabel() : m_linkTarget);
        break;
    case LINK_MAIL:
        // The same fallback with "mailto:" in front, so a target "x" opens "mailto:x".
        wxLaunchDefaultBrowser("mailto:" + (m_linkTarget.empty() ? GetLabel() : m_linkTarget));
        break;
    case LINK_NONE:
        break;
    }
}
