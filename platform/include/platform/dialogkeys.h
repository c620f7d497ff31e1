// Keys that every dialog of the program answers the same way.
#pragma once

#include <wx/defs.h>

class wxDialog;

// Enter presses the dialog's OK button (okId), wherever the focus is in it: on a check box
// Enter would otherwise toggle the box, in a plain edit do nothing. Enter stays with a
// multi-line edit (a line break) and with another button that has the focus (its own press).
void EnterActsAsOk(wxDialog* dialog, int okId = wxID_OK);
