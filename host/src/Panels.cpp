#include "Panels.h"

#include <wx/statbmp.h>

#include "Pictures.h"

CLogoPanel::CLogoPanel(wxWindow* parent)
    : wxControl(parent, 138, wxDefaultPosition, wxSize(120, 30), wxBORDER_NONE)
{
    // Picture control 1012 with the logo.
    new wxStaticBitmap(this, 1012, MakeLogoBitmap(), wxPoint(0, 0), wxSize(107, 30));
}
