// What an owner-drawn control shows, as a picture (for tests and screenshots).
#pragma once

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

template <class Draw>
wxBitmap RenderClient(const wxWindow& window, Draw draw)
{
    const wxSize size = window.GetClientSize();
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    wxMemoryDC dc(bitmap);
    draw(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
