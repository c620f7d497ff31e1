// Padrix loaded into the real host in-process: the fixture installs the built library in the
// host's program directory and reaches the editor through its windows and entry points.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "HostFixture.h"
#include "PadrixIds.h"
#include "PresetKeyDlg.h"
#include "Resources.h"
#include "padrix/model/KeyTable.h"

class PadrixFixture : public EditorFixture {
protected:
    PadrixFixture() : EditorFixture("Padrix.so", 2, IDD_PRESET_KEY) {}

    // Starts the host with Padrix as the last editor, these extra settings lines and a list
    // of three scales (the second one a counter that cannot be checked).
    void StartPadrix(const std::string& extraSettings = "") { StartEditor(extraSettings); }

    wxWindow* Dlg() const { return EditorWindow(); }
    // The editor dialog; only its inline members are used from here.
    CPresetKeyDlg* Editor() const { return static_cast<CPresetKeyDlg*>(Dlg()); }
    wxListCtrl* ScaleList() const;
    std::string Label(int id) const;
    // The 54 key labels, position 1 first.
    std::vector<std::string> KeyLabels() const;
};

// The labels a table shows on page 0: the number, or "[no]" for 0.
std::vector<std::string> ExpectedLabels(const padrix::KeyTable& keys);
// Key n calls PLU base + 3 n, negative ones and 0 included.
padrix::KeyTable SampleKeys(int base);
