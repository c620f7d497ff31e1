// Padrix's entry points: plain C functions that the host binds by name, each forwarding to
// the one key editor dialog that CodeInit creates and CodeExit destroys.
#include "KeyTransfer.h"
#include "PresetKeyDlg.h"
#include "common/PluginEntry.h"

namespace {

// A changed icon redraws its own row (the usual ShowNetStatus); the whole list need not follow.
struct Padrix : PluginEntry<Padrix, CPresetKeyDlg> {
    static void Exit() { DestroyProgressDlg(); }
};

}  // namespace

MORVANE_PLUGIN_LINK_ENTRY_POINTS(Padrix)
MORVANE_PLUGIN_ENTRY_POINTS(Padrix)

// A key table is never new: the editor starts with one.
MORVANE_PLUGIN_EXPORT void DataNew() {}

MORVANE_PLUGIN_EXPORT void DataOpen() { Padrix::Forward(&CPresetKeyDlg::OpenKeyFile); }
MORVANE_PLUGIN_EXPORT void PLUImport() { Padrix::Forward(&CPresetKeyDlg::ImportKeypadExcel); }
MORVANE_PLUGIN_EXPORT void PLUExport() { Padrix::Forward(&CPresetKeyDlg::ExportKeypadExcel); }
MORVANE_PLUGIN_EXPORT void DataSave() { Padrix::Forward(&CPresetKeyDlg::SaveKeyFile); }
MORVANE_PLUGIN_EXPORT void DataSaveAs() { Padrix::Forward(&CPresetKeyDlg::SaveKeyFileAs); }

// Changed keys are not dropped without a word.
MORVANE_PLUGIN_EXPORT int DataCheckSave() { return Padrix::Editor() != nullptr ? Padrix::Editor()->CheckSave() : 0; }

MORVANE_PLUGIN_EXPORT int DataConfirmSave() { return 1; }

MORVANE_PLUGIN_EXPORT void CodeWrite(int scale, int letter, int value, int tag, const void* data, int length)
{
    Padrix::Forward(&CPresetKeyDlg::OnScaleData, scale, letter, value, tag, data, length);
}
