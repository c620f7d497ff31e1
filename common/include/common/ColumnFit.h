// Widths taken from the toolkit's font, so that lists, grids and panels show their texts whole
// whatever font the desktop gives them.
#pragma once

#include <vector>

#include <wx/string.h>

class wxListCtrl;
class wxWindow;

namespace colfit {

// The text of the widest number of that many digits in the window's font.
wxString WidestDigits(const wxWindow* window, int digits);

// The list's header window (the generic list's own child), or the list itself when it has none.
wxWindow* ListHeader(wxListCtrl* list);

// What a list column must be wide to draw the text whole in a cell: the list keeps a few
// pixels of the column free beside the text.
int CellWidth(const wxListCtrl* list, const wxString& text);
// The same for the column's caption in the header.
int HeaderWidth(wxListCtrl* list, const wxString& text);
// What column 0 gives its check box in a list with check boxes, and what a column gives an
// icon drawn before its text.
int CheckBoxWidth(wxListCtrl* list);
int IconWidth(const wxListCtrl* list);
// The width left for the text of column `column` when it is `width` wide.
int TextRoom(wxListCtrl* list, int column, int width, bool icon);

// Sets the column as wide as its caption and the widest of the samples need (with room for
// the check box in column 0 and for an icon when `icon`), never narrower than `least`.
int FitColumn(wxListCtrl* list, int column, const std::vector<wxString>& samples, bool icon = false, int least = 0);

}  // namespace colfit
