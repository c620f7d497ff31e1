/*
 * Draws every tool bar, button and logo picture in code into 24-bit memory bitmaps. Pictures that
 * need transparency start with BeginKeyedPicture, which fills them with the magenta PictureMask
 * colour and turns smoothing off so that no edge blends into that colour. MakeToolbarStrip puts
 * the eleven buttons side by side, each kToolButtonWidth wide and tinted from kButtons for the
 * chosen form and edition. MakeButtonStrip draws five state images for the image buttons.
 * MakeLogoBitmap paints an opaque logo with no mask colour. Each maker selects wxNullBitmap before
 * it returns, so the bitmap is released by its DC.
 */
#include "Pictures.h"

#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/graphics.h>

void BeginKeyedPicture(wxMemoryDC& dc)
{
    // Only a DC backed by a graphics context lets antialiasing be changed; without one this step
    // is skipped.
    if (wxGraphicsContext* gc = dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
    dc.SetBackground(wxBrush(PictureMask()));
    dc.Clear();
}

namespace {

// One picture per button, in tool bar order.
struct ButtonLook {
    const char* word;
    unsigned char r, g, b;
    int arrow;  // 0 none, 1 up, -1 down
};

// The entries follow tool bar order. UP and DN share a colour and differ only in the direction of
// the arrow.
const ButtonLook kButtons[kToolButtonCount] = {
    {"OPEN", 210, 160, 40, 0},  {"SAVE", 40, 90, 170, 0},  {"PLU", 40, 140, 60, 0},
    {"KEY", 150, 70, 160, 0},   {"LBL", 200, 80, 40, 0},   {"ING", 60, 130, 130, 0},
    {"ORG", 120, 110, 40, 0},   {"PRM", 90, 90, 90, 0},    {"UP", 30, 110, 190, 1},
    {"DN", 30, 110, 190, -1},   {"CFG", 120, 60, 60, 0},
};

wxColour Tint(const ButtonLook& look, ToolPictureForm form, bool korean)
{
    int r = look.r, g = look.g, b = look.b;
    // The Korean edition swaps red and blue, so OPEN's 210,160,40 becomes 40,160,210.
    if (korean)
        std::swap(r, b);  // the Korean edition has pictures of its own
    if (form == ToolPictureForm::Hot) {
        // Hot moves each channel a third of the way to white: 210 becomes 210 + 45/3 = 225.
        r = r + (255 - r) / 3;
        g = g + (255 - g) / 3;
        b = b + (255 - b) / 3;
    } else if (form == ToolPictureForm::Disabled) {
        // Disabled turns the tint grey from its brightness: OPEN gives 140 + 410/12 = 174, and the
        // result always lies between 140 and 203.
        int grey = 140 + (r + g + b) / 12;
        r = g = b = grey;
    }
    return wxColour(static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b));
}

void DrawArrow(wxDC& dc, int x, int dir)
{
    // The arrow is centred on the button and spans rows 4 to 11, the band that the white bar fills
    // on the other buttons.
    const int cx = x + kToolButtonWidth / 2;
    wxPoint pts[3];
    if (dir > 0) {
        pts[0] = wxPoint(cx, 4);
        pts[1] = wxPoint(cx - 6, 11);
        pts[2] = wxPoint(cx + 6, 11);
    } else {
        pts[0] = wxPoint(cx, 11);
        pts[1] = wxPoint(cx - 6, 4);
        pts[2] = wxPoint(cx + 6, 4);
    }
    dc.DrawPolygon(3, pts);
}

}  // namespace

wxBitmap MakeToolbarStrip(ToolPictureForm form, bool korean)
{
    // 36 × 11 = 396 pixels wide and 31 high.
    wxBitmap strip(kToolButtonWidth * kToolButtonCount, kToolButtonHeight, 24);
    wxMemoryDC dc(strip);
    BeginKeyedPicture(dc);
    wxFont font(wxFontInfo(7).Bold().Family(wxFONTFAMILY_SWISS));
    dc.SetFont(font);
    for (int i = 0; i < kToolButtonCount; ++i) {
        const ButtonLook& look = kButtons[i];
        const int x = i * kToolButtonWidth;
        wxColour c = Tint(look, form, korean);
        dc.SetPen(wxPen(c.ChangeLightness(60)));
        dc.SetBrush(wxBrush(c));
        // The 2-pixel inset leaves mask colour around each button, so the buttons stay apart.
        dc.DrawRoundedRectangle(x + 2, 2, kToolButtonWidth - 4, kToolButtonHeight - 4, 4);
        dc.SetBrush(wxBrush(form == ToolPictureForm::Disabled ? wxColour(225, 225, 225) : *wxWHITE));
        dc.SetPen(*wxTRANSPARENT_PEN);
        if (look.arrow != 0)
            DrawArrow(dc, x, look.arrow);
        else
            dc.DrawRectangle(x + 8, 5, kToolButtonWidth - 16, 6);
        dc.SetTextForeground(form == ToolPictureForm::Disabled ? wxColour(235, 235, 235) : *wxWHITE);
        wxSize ext = dc.GetTextExtent(look.word);
        // The word lies on the button's face, clear of the transparent colour: it may be smooth.
        wxGraphicsContext* gc = dc.GetGraphicsContext();
        if (gc != nullptr)
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        dc.DrawText(look.word, x + (kToolButtonWidth - ext.x) / 2, 13 + (14 - ext.y) / 2);
        // Smoothing is turned off again before the next button's shapes, so their edges stay hard
        // against the mask.
        if (gc != nullptr)
            gc->SetAntialiasMode(wxANTIALIAS_NONE);
    }
    dc.SelectObject(wxNullBitmap);
    return strip;
}

wxBitmap MakeLogoBitmap()
{
    // The logo has an opaque background and no mask colour, so it does not go through
    // BeginKeyedPicture.
    wxBitmap logo(107, 30, 24);
    wxMemoryDC dc(logo);
    dc.SetBackground(wxBrush(wxColour(20, 60, 120)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(230, 180, 40), 2));
    dc.DrawLine(4, 25, 103, 25);
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxFont(wxFontInfo(11).Bold().Family(wxFONTFAMILY_SWISS)));
    wxSize ext = dc.GetTextExtent("Morvane");
    // The text is centred above the rule at row 25, within the upper 24 rows.
    dc.DrawText("Morvane", (107 - ext.x) / 2, (24 - ext.y) / 2);
    dc.SelectObject(wxNullBitmap);
    return logo;
}

namespace {

// Body colours of the five images of a button strip: normal, pressed, disabled, focused, spare.
const unsigned char kStateBodies[5][3] = {
    {214, 222, 236}, {150, 166, 196}, {200, 200, 200}, {236, 240, 250}, {240, 226, 160}};

wxBitmap DrawButtonStrip(int imageWidth, int imageHeight)
{
    // Five images side by side: 40 × 22 gives the 200 × 22 strip, and 52 × 26 gives 260 × 26.
    wxBitmap strip(imageWidth * 5, imageHeight, 24);
    wxMemoryDC dc(strip);
    BeginKeyedPicture(dc);
    for (int i = 0; i < 5; ++i) {
        const int x = i * imageWidth;
        const wxColour body(kStateBodies[i][0], kStateBodies[i][1], kStateBodies[i][2]);
        // Only the disabled image, index 2, gets a grey outline.
        dc.SetPen(wxPen(i == 2 ? wxColour(150, 150, 150) : wxColour(60, 70, 110)));
        dc.SetBrush(wxBrush(body));
        dc.DrawRoundedRectangle(x, 0, imageWidth, imageHeight, 4);
        // A lit upper edge, or a shaded one when pressed.
        dc.SetPen(wxPen(i == 1 ? body.ChangeLightness(80) : body.ChangeLightness(125)));
        dc.DrawLine(x + 3, 2, x + imageWidth - 3, 2);
        // The focused image, index 3, gets an extra blue inner ring.
        if (i == 3) {
            dc.SetPen(wxPen(wxColour(40, 90, 200)));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRoundedRectangle(x + 2, 2, imageWidth - 4, imageHeight - 4, 3);
        }
    }
    dc.SelectObject(wxNullBitmap);
    return strip;
}

}  // namespace

wxBitmap MakeButtonStrip(int id)
{
    switch (id) {
    // Any id other than these two falls to the default and yields an invalid bitmap.
    case kNetButtonStrip: return DrawButtonStrip(52, 26);
    case kConnectButtonStrip: return DrawButtonStrip(40, 22);
    default: return wxBitmap();
    }
}
