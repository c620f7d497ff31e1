#include "common/ColumnFit.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>

namespace colfit {

namespace {

// The generic list draws a cell's text 8 pixels short of the column's end, a caption 6 pixels
// in from each side, a check box 5 pixels from each side and an icon 5 pixels before its text.
constexpr int kCellMargin = 8;
constexpr int kHeaderMargin = 2 * 6;
constexpr int kCheckMargin = 2 * 5;
constexpr int kIconMargin = 5;
// A pixel or two to spare, so that a font's rounding never cuts the last letter.
constexpr int kSpare = 4;

int TextWidth(const wxWindow* window, const wxString& text)
{
    return text.empty() ? 0 : window->GetTextExtent(text).x;
}

}  // namespace

wxString WidestDigits(const wxWindow* window, int digits)
{
    wxChar widest = '0';
    int most = -1;
    for (wxChar c = '0'; c <= '9'; ++c) {
        const int w = window->GetTextExtent(wxString(c)).x;
        if (w > most) {
            most = w;
            widest = c;
        }
    }
    return wxString(widest, static_cast<std::size_t>(std::max(digits, 0)));
}

wxWindow* ListHeader(wxListCtrl* list)
{
    for (wxWindow* child : list->GetChildren())
        if (std::string(typeid(*child).name()).find("wxListHeaderWindow") != std::string::npos)
            return child;
    return list;
}

int CellWidth(const wxListCtrl* list, const wxString& text) { return TextWidth(list, text) + kCellMargin + kSpare; }

int HeaderWidth(wxListCtrl* list, const wxString& text)
{
    return TextWidth(ListHeader(list), text) + kHeaderMargin + kSpare;
}

int CheckBoxWidth(wxListCtrl* list)
{
    return wxRendererNative::Get().GetCheckBoxSize(list).x + kCheckMargin;
}

int IconWidth(const wxListCtrl* list)
{
    int w = 0;
    int h = 0;
    const wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL);
    if (images == nullptr || !images->GetSize(0, w, h))
        return 0;
    return w + kIconMargin;
}

int TextRoom(wxListCtrl* list, int column, int width, bool icon)
{
    int room = width - kCellMargin;
    if (column == 0 && list->HasCheckBoxes())
        room -= CheckBoxWidth(list);
    if (icon)
        room -= IconWidth(list);
    return room;
}

int FitColumn(wxListCtrl* list, int column, const std::vector<wxString>& samples, bool icon, int least)
{
    int cell = 0;
    for (const wxString& s : samples)
        if (!s.empty())
            cell = std::max(cell, CellWidth(list, s));
    // An icon stands in a cell of its own (a row shows either its icon or its text).
    if (icon)
        cell = std::max(cell, IconWidth(list) - kIconMargin + kCellMargin + kSpare);
    if (column == 0 && list->HasCheckBoxes())
        cell += CheckBoxWidth(list);
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    const wxString caption = list->GetColumn(column, item) ? item.GetText() : wxString();
    const int width = std::max({cell, HeaderWidth(list, caption), least});
    list->SetColumnWidth(column, width);
    return width;
}

}  // namespace colfit
