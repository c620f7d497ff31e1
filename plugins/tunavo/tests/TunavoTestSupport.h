// Tunavo loaded into the real host in-process: the fixture installs the built library in the
// host's program directory and reaches the editor through its windows and entry points.
#pragma once

#include <chrono>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "DialogScript.h"
#include "HostFixture.h"
#include "ParameterDlg.h"
#include "Resources.h"
#include "TunavoIds.h"
#include "tunavo/model/Parameters.h"

class TunavoFixture : public EditorFixture {
protected:
    TunavoFixture() : EditorFixture("Tunavo.so", 9, IDD_PARAMETER) {}
    void SetUp() override;
    void TearDown() override;

    // Starts the host with Tunavo as the last editor, these extra settings lines and a scale
    // list of three scales, the second a counter.
    void StartTunavo(const std::string& extraSettings = "") { StartEditor(extraSettings); }

    CParameterDlg* Dlg() const { return static_cast<CParameterDlg*>(EditorWindow()); }
    wxTextCtrl* Edit(int id) const { return dynamic_cast<wxTextCtrl*>(Control(id)); }
    wxListCtrl* List(int id) const { return dynamic_cast<wxListCtrl*>(Control(id)); }
    wxListCtrl* ScaleList() const { return List(IDC_SCALE_LIST); }
    // Column texts of a list, UTF-8.
    std::vector<std::string> Column(int id, int column) const;
    // The settings as the editor shows them, code page 949 bytes, read from its controls.
    tunavo::ParameterSettings Shown() const;
    // Types the settings into the editor's controls.
    void Show(const tunavo::ParameterSettings& settings);
    // Lets the dialogs run for real from here on, for tests that answer them themselves.
    void LetDialogsRun() { m_script.reset(); }
    // A double-click in a value list, where the row (or no row, for -1) is selected.
    void DoubleClick(int listId, long row);

    // The download-item dialog is answered with OK and these boxes unchecked (by control id);
    // the Input dialog with m_inputAnswer, or Cancel when it is empty. Each dialog that came
    // is recorded.
    std::vector<int> m_uncheck;
    std::string m_inputAnswer;
    struct Seen {
        int id;
        std::string title;
        std::string text;  // the Input edit's text as the dialog opened
        int taken;         // characters of the answer that the edit took
        std::vector<std::pair<int, bool>> boxes;  // the download dialog's boxes: id, shown
        std::chrono::steady_clock::time_point answered;  // when the dialog was answered
        int width = 0;       // the dialog's width
        int titleWidth = 0;  // its title in the default font, bold
    };
    std::vector<Seen> m_dialogs;
    // Answers the editor's modal dialogs as above; a test may put its own in its place.
    std::unique_ptr<DialogScript> m_script;
};

