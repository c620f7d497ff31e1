// Answers the modal dialogs that an editor runs, for tests that drive it in-process.
#pragma once

#include <functional>
#include <utility>

#include <wx/dialog.h>
#include <wx/modalhook.h>

// Answers the modal dialogs that the editor runs: the script gets the dialog before it is
// shown and returns its result, so no modal window ever appears.
class DialogScript : public wxModalDialogHook {
public:
    using Script = std::function<int(wxDialog*)>;
    explicit DialogScript(Script script) : m_script(std::move(script)) { Register(); }
    int Entered() const { return m_entered; }

protected:
    int Enter(wxDialog* dialog) override
    {
        ++m_entered;
        const int rc = m_script ? m_script(dialog) : wxID_CANCEL;
        return rc == 0 ? wxID_CANCEL : rc;
    }
    void Exit(wxDialog*) override {}

private:
    Script m_script;
    int m_entered = 0;
};

// Lets the modal dialogs that come while it lives run for real: `act` runs inside each one's
// modal loop once it is shown, to end it as the user would (keys and clicks through the X
// server). A dialog that act leaves open is cancelled, so that a test never hangs.
class LiveDialogs : public wxModalDialogHook {
public:
    using Act = std::function<void(wxDialog*)>;
    explicit LiveDialogs(Act act) : m_act(std::move(act)) { Register(); }
    int Entered() const { return m_entered; }
    int LeftOpen() const { return m_leftOpen; }

protected:
    int Enter(wxDialog* dialog) override
    {
        ++m_entered;
        dialog->CallAfter([this, dialog] {
            m_act(dialog);
            if (dialog->IsModal()) {
                ++m_leftOpen;
                dialog->EndModal(wxID_CANCEL);
            }
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    Act m_act;
    int m_entered = 0;
    int m_leftOpen = 0;
};
