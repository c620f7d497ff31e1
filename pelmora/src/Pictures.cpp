#include "Pictures.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "Resources.h"

namespace pelmora {

namespace {

const wxColour kMask(255, 0, 255);

// Draws on magenta, which becomes transparent; no smoothing, whose blended edges would not.
template <class Draw>
wxBitmap Picture(int size, Draw draw)
{
    wxBitmap bitmap(size, size, 24);
    {
        wxMemoryDC dc(bitmap);
        if (wxGraphicsContext* gc = dc.GetGraphicsContext())
            gc->SetAntialiasMode(wxANTIALIAS_NONE);
        dc.SetBackground(wxBrush(kMask));
        dc.Clear();
        draw(dc);
    }
    bitmap.SetMask(new wxMask(bitmap, kMask));
    return bitmap;
}

void Sheet(wxDC& dc, int x, int y, int w, int h)
{
    dc.SetPen(wxPen(wxColour(60, 60, 60)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(x, y, w, h);
    dc.SetPen(wxPen(wxColour(150, 150, 150)));
    for (int ly = y + 3; ly < y + h - 2; ly += 2)
        dc.DrawLine(x + 2, ly, x + w - 2, ly);
}

void Arrow(wxDC& dc, bool up, const wxColour& colour)
{
    dc.SetPen(wxPen(colour.ChangeLightness(60)));
    dc.SetBrush(wxBrush(colour));
    wxPoint pts[7];
    if (up) {
        pts[0] = wxPoint(8, 1), pts[1] = wxPoint(15, 8), pts[2] = wxPoint(11, 8), pts[3] = wxPoint(11, 14);
        pts[4] = wxPoint(5, 14), pts[5] = wxPoint(5, 8), pts[6] = wxPoint(1, 8);
    } else {
        pts[0] = wxPoint(8, 14), pts[1] = wxPoint(15, 7), pts[2] = wxPoint(11, 7), pts[3] = wxPoint(11, 1);
        pts[4] = wxPoint(5, 1), pts[5] = wxPoint(5, 7), pts[6] = wxPoint(1, 7);
    }
    dc.DrawPolygon(7, pts);
}

}  // namespace

wxBitmap MakeToolPicture(int id)
{
    switch (id) {
    case ID_EDIT_UNCHECK_ALL:
        return Picture(kToolPictureSize, [](wxDC& dc) {
            // Two empty check boxes.
            dc.SetPen(wxPen(wxColour(40, 40, 40)));
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawRectangle(1, 1, 9, 9);
            dc.DrawRectangle(6, 6, 9, 9);
        });
    case ID_FILE_PLU_SAVE:
        return Picture(kToolPictureSize, [](wxDC& dc) {
            dc.SetPen(wxPen(wxColour(20, 40, 90)));
            dc.SetBrush(wxBrush(wxColour(50, 90, 170)));
            dc.DrawRectangle(1, 1, 14, 14);
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawRectangle(4, 1, 8, 6);
            dc.SetBrush(wxBrush(wxColour(200, 200, 200)));
            dc.DrawRectangle(4, 9, 8, 6);
        });
    case ID_FILE_PLU_UPLOAD:
        return Picture(kToolPictureSize, [](wxDC& dc) { Arrow(dc, true, wxColour(40, 150, 60)); });
    case ID_FILE_PLU_DOWNLOAD:
        return Picture(kToolPictureSize, [](wxDC& dc) { Arrow(dc, false, wxColour(200, 90, 30)); });
    case ID_EDIT_CUT:
        return Picture(kToolPictureSize, [](wxDC& dc) {
            dc.SetPen(wxPen(wxColour(40, 40, 40), 1));
            dc.DrawLine(4, 1, 11, 10);
            dc.DrawLine(11, 1, 4, 10);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawCircle(4, 12, 3);
            dc.DrawCircle(11, 12, 3);
        });
    case ID_EDIT_COPY:
        return Picture(kToolPictureSize, [](wxDC& dc) {
            Sheet(dc, 1, 1, 9, 11);
            Sheet(dc, 6, 4, 9, 11);
        });
    case ID_EDIT_PASTE:
        return Picture(kToolPictureSize, [](wxDC& dc) {
            dc.SetPen(wxPen(wxColour(90, 60, 20)));
            dc.SetBrush(wxBrush(wxColour(180, 130, 60)));
            dc.DrawRectangle(1, 2, 11, 13);
            dc.SetBrush(wxBrush(wxColour(160, 160, 160)));
            dc.DrawRectangle(4, 0, 5, 3);
            Sheet(dc, 7, 6, 8, 9);
        });
    case ID_TOOL_UNUSED:
        return Picture(kToolPictureSize, [](wxDC& dc) {
            dc.SetPen(wxPen(wxColour(90, 90, 90)));
            dc.SetBrush(wxBrush(wxColour(190, 190, 190)));
            dc.DrawRectangle(2, 4, 12, 8);
        });
    case ID_APP_ABOUT:
        return Picture(kToolPictureSize, [](wxDC& dc) {
            dc.SetPen(wxPen(wxColour(20, 60, 140)));
            dc.SetBrush(wxBrush(wxColour(60, 120, 220)));
            dc.DrawCircle(8, 8, 7);
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.SetPen(*wxWHITE_PEN);
            dc.DrawRectangle(7, 7, 2, 5);
            dc.DrawRectangle(7, 4, 2, 2);
        });
    default:
        return wxBitmap();
    }
}

wxBitmap MakeLinkLamp(bool open)
{
    return Picture(kToolPictureSize, [open](wxDC& dc) {
        dc.SetPen(wxPen(wxColour(60, 60, 60)));
        dc.SetBrush(wxBrush(open ? wxColour(40, 200, 60) : wxColour(150, 150, 150)));
        dc.DrawCircle(8, 8, 6);
    });
}

wxBitmap MakeProgramIcon()
{
    return Picture(32, [](wxDC& dc) {
        // A scale: the platter, the body and its display.
        dc.SetPen(wxPen(wxColour(40, 40, 40)));
        dc.SetBrush(wxBrush(wxColour(190, 190, 200)));
        dc.DrawRectangle(3, 6, 26, 4);
        dc.DrawRectangle(13, 10, 6, 6);
        dc.SetBrush(wxBrush(wxColour(60, 90, 160)));
        dc.DrawRectangle(2, 16, 28, 14);
        dc.SetBrush(wxBrush(wxColour(150, 230, 150)));
        dc.DrawRectangle(6, 19, 20, 7);
    });
}

}  // namespace pelmora
