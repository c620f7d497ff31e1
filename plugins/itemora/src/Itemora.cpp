// Itemora's entry points: plain C functions that the host binds by name, each forwarding to
// the one editor dialog that CodeInit creates and CodeExit destroys.
#include "PluListDlg.h"
#include "PluTransfer.h"
#include "common/PluginEntry.h"

namespace {

struct Itemora : PluginEntry<Itemora, CPluListDlg> {
    static void Exit() { DestroyProgressDlg(); }
    static void ShowNetStatus(CPluListDlg& dlg, int index, int state)
    {
        // Index 255 is the serial host's end of a transfer.
        if (index != SCALE_ALL) {
            if (dlg.ShowScaleState(index, state))
                dlg.RedrawScaleList();
            return;
        }
        dlg.OnSerialTransferEnd();
        dlg.RedrawScaleList();
    }
};

}  // namespace

MORVANE_PLUGIN_LINK_ENTRY_POINTS(Itemora)
MORVANE_PLUGIN_ENTRY_POINTS(Itemora)

MORVANE_PLUGIN_EXPORT void DataNew() { Itemora::Forward(&CPluListDlg::NewFile); }
MORVANE_PLUGIN_EXPORT void DataOpen() { Itemora::Forward(&CPluListDlg::OpenFile); }
MORVANE_PLUGIN_EXPORT void DataSave() { Itemora::Forward(&CPluListDlg::SaveFile); }
MORVANE_PLUGIN_EXPORT void DataSaveAs() { Itemora::Forward(&CPluListDlg::SaveFileAs); }

// Unsaved rows are offered for saving before the host switches editors; Cancel (or a save
// that failed) keeps this editor.
MORVANE_PLUGIN_EXPORT int DataCheckSave()
{
    if (Itemora::Editor() == nullptr)
        return 0;
    return Itemora::Editor()->ConfirmSave() == 1 ? 2 : 0;
}

MORVANE_PLUGIN_EXPORT int DataConfirmSave() { return 1; }

MORVANE_PLUGIN_EXPORT void PLUImport() { Itemora::Forward(&CPluListDlg::ImportExcel); }
MORVANE_PLUGIN_EXPORT void PLUExport() { Itemora::Forward(&CPluListDlg::ExportExcel); }
MORVANE_PLUGIN_EXPORT void PLUImport_Vk1000() { Itemora::Forward(&CPluListDlg::ReadVk1000TextFile); }
MORVANE_PLUGIN_EXPORT void Delete() { Itemora::Forward(&CPluListDlg::DeleteChecked); }

MORVANE_PLUGIN_EXPORT void CodeWrite(int scale, int letter, int value, int tag, const void* data, int length)
{
    Itemora::Forward(&CPluListDlg::OnScaleData, scale, letter, value, tag, data, length);
}
