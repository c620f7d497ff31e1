#include "common/scaleview/StateIcons.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/imaglist.h>

#include "common/PluginApi.h"

namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 16;

wxColour Magenta() { return wxColour(255, 0, 255); }

void DrawState(wxDC& dc, int state)
{
    wxRect box(5, 1, 14, 14);
    switch (state) {
    case SCALE_CLOSED:  // a hollow grey ring
        dc.SetPen(wxPen(wxColour(96, 96, 96), 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawEllipse(wxRect(box).Deflate(1));
        break;
    case SCALE_CONNECTED:  // green lamp
        dc.SetPen(wxPen(wxColour(0, 100, 0)));
        dc.SetBrush(wxBrush(wxColour(0, 190, 0)));
        dc.DrawEllipse(box);
        break;
    case SCALE_COMMAND_SENT: {  // blue arrow to the right
        dc.SetPen(wxPen(wxColour(0, 0, 140)));
        dc.SetBrush(wxBrush(wxColour(40, 80, 220)));
        const wxPoint arrow[] = {{4, 5}, {12, 5}, {12, 1}, {20, 8}, {12, 15}, {12, 11}, {4, 11}};
        dc.DrawPolygon(7, arrow);
        break;
    }
    case SCALE_REPLY_ARRIVING: {  // yellow arrow to the left
        dc.SetPen(wxPen(wxColour(120, 100, 0)));
        dc.SetBrush(wxBrush(wxColour(240, 200, 0)));
        const wxPoint arrow[] = {{20, 5}, {12, 5}, {12, 1}, {4, 8}, {12, 15}, {12, 11}, {20, 11}};
        dc.DrawPolygon(7, arrow);
        break;
    }
    case SCALE_CONNECT_ERROR:  // red cross
        dc.SetPen(wxPen(wxColour(210, 0, 0), 3));
        dc.DrawLine(6, 2, 18, 14);
        dc.DrawLine(18, 2, 6, 14);
        break;
    case SCALE_STOPPED:  // dark square
        dc.SetPen(wxPen(wxColour(40, 40, 40)));
        dc.SetBrush(wxBrush(wxColour(70, 70, 70)));
        dc.DrawRectangle(wxRect(box).Deflate(2));
        break;
    case SCALE_NOT_SELECTED:  // a short grey dash
        dc.SetPen(wxPen(wxColour(150, 150, 150), 2));
        dc.DrawLine(7, 8, 17, 8);
        break;
    default:  // values the scale never reports: a small grey dot
        dc.SetPen(wxPen(wxColour(170, 170, 170)));
        dc.SetBrush(wxBrush(wxColour(170, 170, 170)));
        dc.DrawCircle(12, 8, 2);
        break;
    }
}

}  // namespace

wxImageList* CreateStateIcons()
{
    auto* images = new wxImageList(kWidth, kHeight, true, kStateIconCount);
    for (int state = 0; state < kStateIconCount; ++state) {
        wxBitmap bitmap(kWidth, kHeight, 24);
        {
            wxMemoryDC dc(bitmap);
            // Smoothed edges would blend into the magenta and show as a pink fringe.
            if (wxGraphicsContext* gc = dc.GetGraphicsContext())
                gc->SetAntialiasMode(wxANTIALIAS_NONE);
            dc.SetBackground(wxBrush(Magenta()));
            dc.Clear();
            DrawState(dc, state);
        }
        images->Add(bitmap, Magenta());
    }
    return images;
}
