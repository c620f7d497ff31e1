#include "ToolPictures.h"

#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/graphics.h>

namespace {

constexpr int S = kToolPictureSize;

wxColour Ink(ToolPictureForm form)
{
    return form == ToolPictureForm::Disabled ? wxColour(160, 160, 160) : wxColour(20, 20, 20);
}

wxColour Accent(ToolPictureForm form, unsigned char r, unsigned char g, unsigned char b)
{
    if (form == ToolPictureForm::Disabled)
        return wxColour(190, 190, 190);
    if (form == ToolPictureForm::Focused)
        return wxColour(r, g, b).ChangeLightness(130);
    return wxColour(r, g, b);
}

void Letter(wxDC& dc, const wxString& text, ToolPictureForm form, wxFontInfo info)
{
    dc.SetFont(wxFont(info.Family(wxFONTFAMILY_SWISS)));
    dc.SetTextForeground(Ink(form));
    const wxSize ext = dc.GetTextExtent(text);
    dc.DrawText(text, (S - ext.x) / 2, (S - ext.y) / 2);
}

void Lines(wxDC& dc, const int (*rows)[2], int count, ToolPictureForm form)
{
    dc.SetPen(wxPen(Ink(form), 2));
    for (int i = 0; i < count; ++i)
        dc.DrawLine(rows[i][0], 5 + 4 * i, rows[i][1], 5 + 4 * i);
}

// Two overlapping sheets; `frontFirst` puts the selected (blue) one on top.
void Sheets(wxDC& dc, bool blueOnTop, ToolPictureForm form)
{
    const wxColour blue = Accent(form, 40, 90, 200);
    const wxColour grey = Accent(form, 200, 200, 200);
    auto sheet = [&](int x, int y, const wxColour& c) {
        dc.SetPen(wxPen(Ink(form)));
        dc.SetBrush(wxBrush(c));
        dc.DrawRectangle(x, y, 11, 11);
    };
    if (blueOnTop) {
        sheet(8, 3, grey);
        sheet(2, 7, blue);
    } else {
        sheet(2, 7, blue);
        sheet(8, 3, grey);
    }
}

void Draw(wxDC& dc, int id, ToolPictureForm form)
{
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    switch (id) {
    case 2003: Sheets(dc, false, form); break;  // send to back
    case 2004: Sheets(dc, true, form); break;   // bring to front
    case 2005:                                  // group: two items in one dashed frame
    case 2006: {                                // ungroup: the same, frame broken
        dc.SetPen(wxPen(Accent(form, 40, 90, 200), 1, id == 2005 ? wxPENSTYLE_SOLID : wxPENSTYLE_DOT));
        dc.DrawRectangle(1, 1, S - 2, S - 2);
        dc.SetPen(wxPen(Ink(form)));
        dc.SetBrush(wxBrush(Accent(form, 120, 160, 230)));
        dc.DrawRectangle(4, 4, 6, 6);
        dc.DrawRectangle(10, 10, 6, 6);
        break;
    }
    case 2007: Letter(dc, "Aa", form, wxFontInfo(9)); break;
    case 2008: Letter(dc, "B", form, wxFontInfo(11).Bold()); break;
    case 2009: Letter(dc, "I", form, wxFontInfo(11).Italic()); break;
    case 2010: Letter(dc, "U", form, wxFontInfo(11).Underlined()); break;
    case 2011: Letter(dc, "S", form, wxFontInfo(11).Strikethrough()); break;
    case 2012: { static const int r[][2] = {{3, 17}, {3, 12}, {3, 17}, {3, 10}}; Lines(dc, r, 4, form); break; }
    case 2013: { static const int r[][2] = {{3, 17}, {6, 14}, {3, 17}, {7, 13}}; Lines(dc, r, 4, form); break; }
    case 2014: { static const int r[][2] = {{3, 17}, {8, 17}, {3, 17}, {10, 17}}; Lines(dc, r, 4, form); break; }
    case 2015:                                  // text at the top of its box
    case 2016: {                                // text centred in its box
        dc.SetPen(wxPen(Accent(form, 120, 120, 120)));
        dc.DrawRectangle(2, 2, S - 4, S - 4);
        dc.SetPen(wxPen(Ink(form), 2));
        const int y = id == 2015 ? 5 : 9;
        dc.DrawLine(5, y, 15, y);
        dc.DrawLine(5, y + 3, 12, y + 3);
        break;
    }
    case 2017: {  // delete: a red cross
        dc.SetPen(wxPen(Accent(form, 200, 20, 20), 3));
        dc.DrawLine(4, 4, 16, 16);
        dc.DrawLine(16, 4, 4, 16);
        break;
    }
    case 2022: {  // select: an arrow
        dc.SetPen(wxPen(Ink(form)));
        dc.SetBrush(wxBrush(form == ToolPictureForm::Disabled ? wxColour(230, 230, 230) : *wxWHITE));
        const wxPoint arrow[] = {{5, 2}, {5, 16}, {8, 13}, {11, 18}, {13, 17}, {10, 12}, {15, 12}};
        dc.DrawPolygon(7, arrow);
        break;
    }
    case 2023: {  // barcode
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(Ink(form)));
        static const int bars[][2] = {{3, 1}, {5, 2}, {8, 1}, {10, 3}, {14, 1}, {16, 2}};
        for (const auto& b : bars)
            dc.DrawRectangle(b[0], 3, b[1], 14);
        break;
    }
    case 2024: {  // picture: a hill under the sun
        dc.SetPen(wxPen(Ink(form)));
        dc.DrawRectangle(2, 3, S - 4, S - 6);
        dc.SetBrush(wxBrush(Accent(form, 40, 140, 60)));
        const wxPoint hill[] = {{3, 16}, {8, 9}, {12, 13}, {14, 11}, {17, 16}};
        dc.DrawPolygon(5, hill);
        dc.SetBrush(wxBrush(Accent(form, 230, 180, 0)));
        dc.DrawCircle(14, 7, 2);
        break;
    }
    case 2025: Letter(dc, "F", form, wxFontInfo(10).Bold()); break;   // data field
    case 2026: Letter(dc, "$", form, wxFontInfo(10).Bold()); break;   // price field
    case 2031: Letter(dc, "kg", form, wxFontInfo(8).Bold()); break;   // weight field
    case 2032: Letter(dc, "D", form, wxFontInfo(10).Bold()); break;   // date field
    case 2034: {  // box
        dc.SetPen(wxPen(Ink(form), 2));
        dc.DrawRectangle(3, 4, S - 6, S - 8);
        break;
    }
    case 2035: {  // line
        dc.SetPen(wxPen(Ink(form), 2));
        dc.DrawLine(3, 16, 17, 4);
        break;
    }
    default: break;
    }
}

}  // namespace

wxBitmap MakeToolPicture(int id, ToolPictureForm form)
{
    wxBitmap bitmap(S, S, 24);
    wxMemoryDC dc(bitmap);
    if (wxGraphicsContext* gc = dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
    // Pressed buttons sit in a darker well; the others on the button face.
    dc.SetBackground(wxBrush(form == ToolPictureForm::Pressed ? wxColour(200, 210, 225) : wxColour(240, 240, 240)));
    dc.Clear();
    Draw(dc, id, form);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
