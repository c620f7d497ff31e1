// Pelmora's own pictures, drawn at start: the toolbar buttons and the program icon.
#pragma once

#include <wx/bitmap.h>

namespace pelmora {

inline constexpr int kToolPictureSize = 16;

// The picture of a toolbar command (an empty bitmap for an id without one).
wxBitmap MakeToolPicture(int id);
// The program icon of the About box, 32 x 32.
wxBitmap MakeProgramIcon();
// The link lamp: grey while no port is open, green while one is.
wxBitmap MakeLinkLamp(bool open);

}  // namespace pelmora
