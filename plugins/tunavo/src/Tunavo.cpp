// Tunavo's entry points: plain C functions that the host binds by name, each forwarding to
// the one editor dialog that CodeInit creates and CodeExit destroys.
#include "ParameterDlg.h"
#include "TunavoProgress.h"
#include "common/PluginEntry.h"

namespace {

// The list redraws a scale's row itself, a moment later (the usual ShowNetStatus).
struct Tunavo : PluginEntry<Tunavo, CParameterDlg> {
    // The values are read before the dialog is wired and shown.
    static void Open(CParameterDlg& dlg)
    {
        dlg.InitEditor(Link().root);
        Wire(dlg);
        dlg.Show();
    }
    static void Exit() { DestroyProgressDlg(); }
};

}  // namespace

MORVANE_PLUGIN_LINK_ENTRY_POINTS(Tunavo)
MORVANE_PLUGIN_ENTRY_POINTS(Tunavo)

// The parameters have no file of their own: only Save keeps them, in the settings file.
MORVANE_PLUGIN_EXPORT void DataNew() {}
MORVANE_PLUGIN_EXPORT void DataOpen() {}

MORVANE_PLUGIN_EXPORT int DataSave()
{
    Tunavo::Forward(&CParameterDlg::SaveToIni);
    return 1;
}

MORVANE_PLUGIN_EXPORT int DataSaveAs() { return 1; }

// Values that differ from the settings file are not dropped without a word.
MORVANE_PLUGIN_EXPORT int DataCheckSave() { return Tunavo::Editor() != nullptr ? Tunavo::Editor()->CheckSave() : 0; }
MORVANE_PLUGIN_EXPORT int DataConfirmSave() { return 1; }

MORVANE_PLUGIN_EXPORT void CodeWrite(int scale, int letter, int value, int tag, const void* data, int length)
{
    Tunavo::Forward(&CParameterDlg::OnScaleData, scale, letter, value, tag, data, length);
}
