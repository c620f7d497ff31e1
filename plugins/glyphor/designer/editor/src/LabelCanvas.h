// CLabelCanvas: the design canvas's window over CLabelCanvasModel. It shows
// the label as the model draws it (one dot, one pixel), the selection handles,
// and while the mouse drags, dotted outlines or a rubber band over the picture.
// The toolkit has no XOR drawing, so the outlines are painted over a kept copy
// of the composed label instead of being drawn twice to erase them.
#pragma once

#include <functional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "glyphor/model/LabelCanvasModel.h"

class CLabelCanvas : public wxWindow {
public:
    CLabelCanvas(wxWindow* parent, int id);

    CLabelCanvasModel& Model() { return m_model; }
    const CLabelCanvasModel& Model() const { return m_model; }

    // Composes the label (items in z-order, or in list order when listOrder
    // is not 0) and shows it.
    void Redraw(int listOrder);
    // Where the window starts in the composed label.
    void SetScroll(int x, int y);
    // Places and sizes the window and tells the model what it shows.
    void Place(int x, int y, int width, int height);
    void ShowCanvas(bool show);

    // The drag's feedback, in window pixels.
    void DrawRubberBand(int x0, int y0, int x1, int y1);
    void DrawMoveOutline(int x0, int y0, int x1, int y1);
    void DrawResizeOutline(int x0, int y0, int x1, int y1, int code);
    // Forgets the outlines and the band without painting; true when none is left.
    bool ClearOutlines();
    void ClearRubberBand() { m_band = CanvasRect{}; }

    const std::vector<CanvasRect>& Outlines() const { return m_outlines; }
    const CanvasRect& RubberBand() const { return m_band; }
    // The composed label as last drawn.
    const wxBitmap& Composed() const { return m_composed; }
    // How often the window has been painted.
    int PaintCount() const { return m_paints; }

private:
    void OnPaint(wxPaintEvent& event);
    // A rectangle's corners kept 2 pixels inside the client area.
    CanvasRect Clamped(const CanvasRect& r) const;
    void ShowFeedback();

    CLabelCanvasModel m_model;
    wxBitmap m_composed;
    std::vector<CanvasRect> m_outlines;
    CanvasRect m_band;
    int m_paints = 0;
};

// The one-line editor that changes a fixed text where it stands. Enter tells
// the notify window (and hides the editor), Escape and losing the focus hide it.
class CInplaceEdit : public wxTextCtrl {
public:
    CInplaceEdit(wxWindow* parent, int id);
    // What Enter tells the notify window.
    std::function<void()> m_onDone;

private:
    void OnKeyUp(wxKeyEvent& event);
};
