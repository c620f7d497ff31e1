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
