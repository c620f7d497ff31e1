// Morvane's own pictures, drawn once at start: the tool bar buttons and the logo.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>

class wxMemoryDC;

constexpr int kToolButtonWidth = 36;
constexpr int kToolButtonHeight = 31;
constexpr int kToolButtonCount = 11;

enum class ToolPictureForm { Normal, Hot, Disabled };

// The transparent colour of every strip.
inline wxColour PictureMask() { return wxColour(255, 0, 255); }

// Clears a picture to the transparent colour and turns smoothing off: an edge blended into
// that colour is no longer transparent and shows as a pink fringe.
void BeginKeyedPicture(wxMemoryDC& dc);

// A strip of the eleven button pictures side by side on magenta.
wxBitmap MakeToolbarStrip(ToolPictureForm form, bool korean);
// The logo of the panel shown when no communication is configured (107 x 30).
wxBitmap MakeLogoBitmap();

// Strips of the image buttons: five state pictures side by side on magenta.
constexpr int kConnectButtonStrip = 132;  // Connect and Disconnect, 200 x 22
constexpr int kNetButtonStrip = 143;      // the network panel's "NET", 260 x 26
// An invalid bitmap for an id that names no strip.
wxBitmap MakeButtonStrip(int id);
