/*
 * Composes the label into an RGB picture, one dot per pixel, and keeps it as a bitmap that the
 * canvas window copies from at the model's scroll offset. Redraw builds the picture in layers:
 * background with margins, grid and frame, then each item's dot bitmap in paint order, then the
 * selection handles. OnPaint copies the visible part of that bitmap and draws the drag feedback
 * (dotted outlines and the rubber band) over it, so each new paint replaces the old feedback.
 * CInplaceEdit is a hidden one-line text control that acts on Enter release and hides on Escape or
 * lost focus.
 */
#include "LabelCanvas.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace {

struct Rgb {
    unsigned char r, g, b;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kMargin{230, 250, 250};
constexpr Rgb kGrid{230, 230, 230};
constexpr Rgb kFrame{100, 100, 100};
// Past this column lies what the printer cannot reach (448 dots from the margin).
constexpr int kPrintableRight = 466;

// Writes straight into the wxImage's RGB bytes, three per pixel, row after row, through the data
// pointer taken at construction.
class Picture {
public:
    Picture(int w, int h) : m_image(w, h, false), m_w(w), m_h(h), m_data(m_image.GetData()) {}
    void Set(int x, int y, Rgb c)
    {
        // Points outside the picture are dropped, so items lying partly off the label can still be
        // drawn dot by dot.
        if (x < 0 || y < 0 || x >= m_w || y >= m_h)
            return;
        // Pixel (x, y) starts at byte (y * width + x) * 3; in a picture 100 wide, (2, 1) starts at
        // byte 306.
        unsigned char* p = m_data + (static_cast<std::size_t>(y) * m_w + x) * 3;
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    void Fill(int x0, int y0, int x1, int y1, Rgb c)  // x1, y1 outside
    {
        // The rectangle is clipped to the picture first; an empty or fully outside rectangle
        // leaves the loops nothing to do.
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, m_w), y1 = std::min(y1, m_h);
        for (int y = y0; y < y1; ++y) {
            unsigned char* p = m_data + (static_cast<std::size_t>(y) * m_w + x0) * 3;
            for (int x = x0; x < x1; ++x, p += 3)
                p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    }
    // Four one-pixel fills: the top row, the bottom row at y1 - 1, the left column and the right
    // column at x1 - 1.
    void Frame(int x0, int y0, int x1, int y1, Rgb c)  // one pixel on each edge, x1, y1 outside
    {
        Fill(x0, y0, x1, y0 + 1, c);
        Fill(x0, y1 - 1, x1, y1, c);
        Fill(x0, y0, x0 + 1, y1, c);
        Fill(x1 - 1, y0, x1, y1, c);
    }
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    wxImage& Image() { return m_image; }

private:
    wxImage m_image;
    int m_w, m_h;
    unsigned char* m_data;
};

// Each layer paints over the last: white, the 18-pixel left margin, the band past column 466, the
// grid lines, then the frame.
void Background(Picture& pic)
{
    const int w = pic.Width(), h = pic.Height();
    pic.Fill(0, 0, w, h, kWhite);
    pic.Fill(0, 0, 18, h, kMargin);
    if (w > kPrintableRight)
        pic.Fill(kPrintableRight, 0, w, h, kMargin);
    // Grid lines fall every 8 pixels from pixel 9 (9, 17, 25 and on) in both directions.
    for (int y = 9; y < h; y += 8)
        pic.Fill(0, y, w, y + 1, kGrid);
    for (int x = 9; x < w; x += 8)
        pic.Fill(x, 0, x + 1, h, kGrid);
    // A frame two pixels wide around the whole label.
    pic.Fill(0, 0, w, 2, kFrame);
    pic.Fill(0, h - 2, w, h, kFrame);
    pic.Fill(0, 0, 2, h, kFrame);
    pic.Fill(w - 2, 0, w, h, kFrame);
}

}  // namespace

CLabelCanvas::CLabelCanvas(wxWindow* parent, int id)
    : wxWindow(parent, id, wxPoint(63, 3), wxSize(10, 10), wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE)
{
    // With this paint style there is no erase before painting; OnPaint clears whatever part the
    // bitmap does not cover.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CLabelCanvas::OnPaint, this);
    // The view around a label smaller than it is the designer's background: a colour of its
    // own is what makes the toolkit paint it there.
    parent->SetBackgroundColour(parent->GetBackgroundColour());
}

void CLabelCanvas::Redraw(int listOrder)
{
    const CanvasRect label = m_model.GetLabelRectDots();
    // The picture is 4 pixels wider and taller than the label's right and bottom in dots; a label
    // ending at (480, 320) gives 484 by 324.
    Picture pic(label.right + 4, label.bottom + 4);
    Background(pic);
    const int ox = CLabelCanvasModel::kOriginX, oy = CLabelCanvasModel::kOriginY;
    for (int index : m_model.PaintOrder(listOrder)) {
        const ItemDots* dots = m_model.GetItemDots(index);
        if (dots == nullptr)
            continue;
        const CanvasRect r = m_model.GetItemRect(0, index);
        // The item's bitmap is white where no dot is set; only its rectangle is copied.
        const int w = std::min(r.right - r.left, dots->width), h = std::min(r.bottom - r.top, dots->height);
        // White goes down first, so an item over another hides whatever lies under its rectangle.
        pic.Fill(r.left + ox, r.top + oy, r.left + ox + w, r.top + oy + h, kWhite);
        const int rows = std::min(h, dots->Rows()), columns = std::min(w, dots->Columns());
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                if (dots->Dot(x, y))
                    pic.Set(r.left + ox + x, r.top + oy + y, kBlack);
    }
    // Selected ids become indices; an id with no item is skipped, and each of the 8 handles is
    // drawn only where HandleShown allows it.
    for (std::uint16_t id : m_model.ExpandSelection()) {
        const int index = m_model.IndexOfItem(id);
        const CLabelItem* item = m_model.GetItem(index);
        if (item == nullptr)
            continue;
        const auto handles = m_model.HandleRects(index);
        for (int i = 0; i < 8; ++i) {
            if (!CLabelCanvasModel::HandleShown(*item, i))
                continue;
            const CanvasRect& h = handles[static_cast<std::size_t>(i)];
            pic.Fill(h.left + ox, h.top + oy, h.right + ox, h.bottom + oy, kWhite);
            pic.Frame(h.left + ox, h.top + oy, h.right + ox, h.bottom + oy, kBlack);
        }
    }
    // The new picture replaces the bitmap that OnPaint copies from.
    m_composed = wxBitmap(pic.Image());
    // A full redraw paints over whatever feedback was shown.
    m_outlines.clear();
    m_band = CanvasRect{};
    // Refresh(false) followed by Update paints at once instead of at idle time.
    Refresh(false);
    Update();
}

void CLabelCanvas::SetScroll(int x, int y)
{
    m_model.SetScroll(x, y);
}

void CLabelCanvas::Place(int x, int y, int width, int height)
{
    SetSize(x, y, width, height);
    m_model.SetClientSize(width, height);
}

void CLabelCanvas::ShowCanvas(bool show)
{
    Show(show);
    m_model.SetShown(show);
}

void CLabelCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    ++m_paints;
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    if (!m_composed.IsOk()) {
        dc.Clear();
        return;
    }
    const int sx = m_model.ScrollX(), sy = m_model.ScrollY();
    // Visible size is the client size or what is left of the bitmap past the scroll, whichever is
    // smaller: a 300-wide client, a 484-wide bitmap and scroll 200 give w 284, and the remaining
    // strip is cleared to the parent's colour.
    const int w = std::min(client.x, m_composed.GetWidth() - sx), h = std::min(client.y, m_composed.GetHeight() - sy);
    if (w < client.x || h < client.y)
        dc.Clear();
    if (w > 0 && h > 0) {
        wxMemoryDC source(m_composed);
        dc.Blit(0, 0, w, h, &source, sx, sy);
    }
    // A default CanvasRect stands for no band.
    if (m_outlines.empty() && m_band == CanvasRect{})
        return;
    dc.SetPen(wxPen(*wxRED, 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    auto frame = [&](const CanvasRect& r) {
        // Corners are clamped so the dotted frame stays inside the window even when the drag
        // leaves it.
        const CanvasRect c = Clamped(r);
        const wxPoint pts[] = {{c.left, c.top}, {c.right, c.top}, {c.right, c.bottom}, {c.left, c.bottom},
                               {c.left, c.top}};
        dc.DrawLines(5, pts);
    };
    for (const CanvasRect& r : m_outlines)
        frame(r);
    if (!(m_band == CanvasRect{}))
        frame(m_band);
}

CanvasRect CLabelCanvas::Clamped(const CanvasRect& r) const
{
    const wxSize client = GetClientSize();
    // With a client 200 wide, x is held to 2 through 197; the std::max keeps the upper bound at 2
    // or more so a tiny client cannot invert the range.
    auto cx = [&](int x) { return std::clamp(x, 2, std::max(2, client.x - 3)); };
    auto cy = [&](int y) { return std::clamp(y, 2, std::max(2, client.y - 3)); };
    return CanvasRect{cx(r.left), cy(r.top), cx(r.right), cy(r.bottom)};
}

void CLabelCanvas::ShowFeedback()
{
    Refresh(false);
    Update();
}

void CLabelCanvas::DrawRubberBand(int x0, int y0, int x1, int y1)
{
    // Corners are ordered so the band comes out right whichever way the mouse moved.
    m_band = CanvasRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    ShowFeedback();
}

void CLabelCanvas::DrawMoveOutline(int x0, int y0, int x1, int y1)
{
    // The model works out one outline per dragged item from the press point and the current point.
    m_outlines = m_model.DragOutlines(x0, y0, x1, y1, HIT_MOVE);
    ShowFeedback();
}

void CLabelCanvas::DrawResizeOutline(int x0, int y0, int x1, int y1, int code)
{
    m_outlines = m_model.DragOutlines(x0, y0, x1, y1, code);
    ShowFeedback();
}

// Nothing is repainted here; the next Redraw or feedback paint shows the change, and the result is
// always true.
bool CLabelCanvas::ClearOutlines()
{
    m_outlines.clear();
    return true;
}

// ---------------------------------------------------------------------------

CInplaceEdit::CInplaceEdit(wxWindow* parent, int id)
    : wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(120, -1), wxTE_PROCESS_ENTER)
{
    // Starts hidden; the editor shows it over a fixed text when needed.
    Hide();
    Bind(wxEVT_KEY_UP, &CInplaceEdit::OnKeyUp, this);
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        Hide();
        event.Skip();
    });
    // Enter is taken on its release; its press must not ring or end a dialog.
    Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {});
}

void CInplaceEdit::OnKeyUp(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // Enter is acted on at its release: m_onDone runs first, then the editor hides.
    if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
        if (m_onDone)
            m_onDone();
        Hide();
        return;
    }
    if (code == WXK_ESCAPE) {
        Hide();
        return;
    }
    // Any other key goes on to the text control.
    event.Skip();
}
