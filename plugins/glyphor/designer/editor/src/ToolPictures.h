// The tool buttons' pictures, drawn here as the host draws its tool bar.
#pragma once

#include <wx/bitmap.h>

enum class ToolPictureForm { Normal, Pressed, Focused, Disabled };

constexpr int kToolPictureSize = 20;

// The picture of tool button `id` (2003 to 2035) in the given form.
wxBitmap MakeToolPicture(int id, ToolPictureForm form);
