/*
 * Makes plain Enter, main or keypad, press a dialog's OK button by sending that button its click
 * event. A multi-line text field or another focused button keeps the key, as does an OK button
 * that is missing, hidden or disabled.
 */
#include "platform/dialogkeys.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

void EnterActsAsOk(wxDialog* dialog, int okId)
{
    if (dialog == nullptr)
        return;
    // The char hook sees keys before the focused control does.
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog, okId](wxKeyEvent& event) {
        const int code = event.GetKeyCode();
        if ((code != WXK_RETURN && code != WXK_NUMPAD_ENTER) || event.HasAnyModifiers()) {
            event.Skip();
            return;
        }
        wxWindow* focus = wxWindow::FindFocus();
        auto* text = dynamic_cast<wxTextCtrl*>(focus);
        auto* button = dynamic_cast<wxButton*>(focus);
        wxWindow* ok = dialog->FindWindow(okId);
        if ((text != nullptr && text->IsMultiLine()) || (button != nullptr && button->GetId() != okId) ||
            ok == nullptr || !ok->IsShown() || !ok->IsEnabled()) {
            event.Skip();
            return;
        }
        wxCommandEvent press(wxEVT_BUTTON, okId);
        press.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(press);
    });
}
