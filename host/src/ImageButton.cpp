/*
 * Paints a push button from a horizontal strip of equal-width state pictures. SetBitmaps slices
 * images 0 to 3 of the strip and nine-slices each one to the client size over the key colour,
 * which becomes its mask. Draw then picks a picture by focus, press and enabled state and centres
 * the label over it. The mouse and keyboard handlers share m_pressed and report a click through
 * Click as a wxEVT_BUTTON command. The pictures keep the client size at the time of the SetBitmaps
 * call.
 */
#include "ImageButton.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "Pictures.h"
#include "RenderClient.h"

namespace {

// Copies the src rectangle of the image, scaled to the dst rectangle; empty parts are skipped.
void Blit(wxImage& target, const wxImage& image, const wxRect& src, const wxRect& dst)
{
    // The source is clipped to the image, so GetSubImage always gets a rectangle inside it.
    const wxRect srcClip = src.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    if (srcClip.IsEmpty() || dst.width <= 0 || dst.height <= 0)
        return;
    wxImage part = image.GetSubImage(srcClip);
    // The part is rescaled only when the sizes differ, and nearest-neighbour keeps border pixels
    // hard instead of blending them.
    if (part.GetWidth() != dst.width || part.GetHeight() != dst.height)
        part.Rescale(dst.width, dst.height, wxIMAGE_QUALITY_NEAREST);
    target.Paste(part, dst.x, dst.y);
}

}  // namespace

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
    // wxAutoBufferedPaintDC in OnPaint needs this style, and the empty erase handler leaves every
    // pixel to Draw.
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
    // Cleared first, so any early false return leaves Sliced() false, and Draw then shows only the
    // face colour and the label.
    m_sliced = 0;
    for (wxBitmap& b : m_pictures)
        b = wxBitmap();
    const wxBitmap strip = MakeButtonStrip(stripId);
    if (!strip.IsOk() || imageCount <= 0)
        return false;
    const wxImage stripImage = strip.ConvertToImage();
    // Picture width is the strip width divided by imageCount; for example, a 400-pixel strip with
    // 4 images gives W = 100, and any leftover columns are never used.
    const int W = stripImage.GetWidth() / imageCount;
    const int H = stripImage.GetHeight();
    m_imageWidth = W;
    const wxSize client = GetClientSize();
    const int w = client.x, h = client.y;
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return false;
    // Borders beyond the image are cut to it, as a copy of a larger rectangle would be.
    const int l = std::clamp(left, 0, W), r = std::clamp(right, 0, W - l);
    const int t = std::clamp(top, 0, H), b = std::clamp(bottom, 0, H - t);
    for (int i = 0; i < PICTURE_COUNT; ++i) {
        // A strip with fewer than four images fails at the first missing one; the pictures built
        // so far stay, but m_sliced stays 0.
        if (i >= imageCount)
            return false;
        const wxImage image = stripImage.GetSubImage(wxRect(i * W, 0, W, H));
        wxImage target(w, h);
        // The key-colour fill becomes transparent through the mask wherever no blit lands, for
        // example when the borders exceed the client size and tw or th is 0 or less.
        target.SetRGB(wxRect(0, 0, w, h), m_keyColor.Red(), m_keyColor.Green(), m_keyColor.Blue());
        // Centre of the source. Borders that take the whole image leave it empty; the
        // column (row) at their seam is stretched instead, so the frame still runs across.
        const int cx = l < W - r ? l : std::max(l - 1, 0), cw = std::max(W - l - r, 1);
        const int cy = t < H - b ? t : std::max(t - 1, 0), ch = std::max(H - t - b, 1);
        // A 120-pixel client with l = 8 and r = 17 leaves tw = 95 for the stretched centre.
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
    m_sliced = 1;
    Refresh();
    return true;
}

bool CImageButton::SetFont(const wxFont& font)
{
    m_captionFont = CLogFont(font);
    Refresh();
    return true;
}

void CImageButton::SetFont(const CLogFont& font)
{
    m_captionFont = CLogFont(font.GetLogFont());
    Refresh();
}

void CImageButton::SetTextColor(const wxColour& color)
{
    m_textColor = color;
    m_captionFont.SetTextColor(ColorRefOf(color));
    Refresh();
    Update();
}

void CImageButton::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    wxRect caption(0, 0, size.x, size.y);
    if (m_sliced) {
        // A press is only shown while focused; the pressed picture is drawn over the focused one
        // through its mask, and the caption shifts 5 pixels right.
        if (HasFocus()) {
            dc.DrawBitmap(m_pictures[PICTURE_FOCUSED], 0, 0, true);
            if (m_pressed) {
                dc.DrawBitmap(m_pictures[PICTURE_PRESSED], 0, 0, true);
                caption.x += 5;
                caption.width -= 5;
            }
        } else {
            dc.DrawBitmap(m_pictures[IsEnabled() ? PICTURE_NORMAL : PICTURE_DISABLED], 0, 0, true);
        }
    }
    dc.SetFont(m_captionFont);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // When disabled, the stored colour is replaced by the system grey text colour.
    dc.SetTextForeground(IsEnabled() ? m_textColor : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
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
    // Focus is set first so that Draw shows the focused and pressed pictures. The capture makes
    // sure OnLeftUp still arrives when the button is released outside.
    SetFocus();
    m_pressed = true;
    if (!HasCapture())
        CaptureMouse();
    Refresh();
    event.Skip(false);
}

void CImageButton::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    // Only a release inside the client area after a press counts as a click, so dragging out
    // before letting go cancels it.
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
    // This control's handlers see the command first, and as a command event it then propagates up
    // to the parent.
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
    if (key != WXK_SPACE) {
        Click();
    } else if (!m_pressed) {
        m_pressed = true;
        Refresh();
    }
}

void CImageButton::OnKeyUp(wxKeyEvent& event)
{
    // A Space release while the mouse holds the capture belongs to the mouse press, so the event
    // is passed on and the press stays.
    if (event.GetKeyCode() != WXK_SPACE || !m_pressed || HasCapture()) {
        event.Skip();
        return;
    }
    m_pressed = false;
    Refresh();
    // Enabled is checked again because the control may have been disabled between key down and key
    // up.
    if (IsEnabled())
        Click();
}

void CImageButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Losing the capture cancels the press without a click.
    m_pressed = false;
    Refresh();
}

void CImageButton::OnFocus(wxFocusEvent& event)
{
    // A press by the keyboard ends with the focus; one by the mouse ends with the capture.
    if (event.GetEventType() == wxEVT_KILL_FOCUS && !HasCapture())
        m_pressed = false;
    // Draw depends on HasFocus, so every focus change repaints.
    Refresh();
    event.Skip();
}
