// Itemora's entry points: plain C functions that the host binds by name, each forwarding to
// the one editor dialog that CodeInit creates and CodeExit destroys.
#include <cstdint>
#include <algorithm>
#include <cstring>

#include <wx/window.h>

#include "PluListDlg.h"
#include "PluTransfer.h"
#include "common/PluginLink.h"

#define ITEMORA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

PluginLink g_link;
CPluListDlg* g_dlg = nullptr;

void DestroyDialog()
{
    // Deleted at once, not left for idle time: the host may unload us right after.
    delete g_dlg;
    g_dlg = nullptr;
}

}  // namespace

void OnEditorDestroyed(CPluListDlg* dlg)
{
    // The host's view may take the dialog with it when the program closes.
    if (g_dlg == dlg)
        g_dlg = nullptr;
}

ITEMORA_EXPORT void SetRoot(const char* root)
{
    g_link.SetRoot(root);
}

ITEMORA_EXPORT void SetWindow(HWND window) { g_link.parent = window; }

ITEMORA_EXPORT void SetCommandEvent(HWND panel, UINT message)
{
    g_link.panel = panel;
    g_link.commandMessage = message;
}

ITEMORA_EXPORT void SetLocalEvent(UINT message) { g_link.localMessage = message; }

ITEMORA_EXPORT void CodeInit()
{
    DestroyDialog();
    wxWindow* parent = g_link.parent != nullptr ? static_cast<wxWindow*>(g_link.parent->window) : nullptr;
    if (parent == nullptr)
        return;
    g_dlg = new CPluListDlg(parent);
    g_dlg->m_parentHwnd = g_link.parent;
    g_dlg->m_panel = g_link.panel;
    g_dlg->m_commandMessage = g_link.commandMessage;
    g_dlg->m_localMessage = g_link.localMessage;
    g_dlg->Show();
    g_dlg->InitEditor(g_link.root);
    // A scale list that came before the dialog is shown now.
    if (g_link.netCount > 0)
        g_dlg->FillScaleList(g_link.netMode, g_link.StoredScales(), g_link.scales);
}

ITEMORA_EXPORT void CodeSize()
{
    if (g_dlg != nullptr)
        g_dlg->LayoutToParent();
}

ITEMORA_EXPORT void CodeExit()
{
    DestroyProgressDlg();
    DestroyDialog();
    g_link.Forget();
}

ITEMORA_EXPORT void CodeShow()
{
    if (g_dlg != nullptr) {
        g_dlg->Enable();
        g_dlg->Show();
    }
}

ITEMORA_EXPORT void CodeHide()
{
    if (g_dlg != nullptr) {
        g_dlg->Disable();
        g_dlg->Hide();
    }
}

ITEMORA_EXPORT void CodeSetStart() {}
ITEMORA_EXPORT void CodeSetData() {}
ITEMORA_EXPORT int CodeGetData() { return 0; }

// Nothing ever queues a command here, so the text is always empty.
ITEMORA_EXPORT void CodeGetCommand(char* buffer)
{
    if (buffer != nullptr)
        buffer[0] = '\0';
}

ITEMORA_EXPORT void DataNew()
{
    if (g_dlg != nullptr)
        g_dlg->NewFile();
}

ITEMORA_EXPORT void DataOpen()
{
    if (g_dlg != nullptr)
        g_dlg->OpenFile();
}

ITEMORA_EXPORT void DataSave()
{
    if (g_dlg != nullptr)
        g_dlg->SaveFile();
}

ITEMORA_EXPORT void DataSaveAs()
{
    if (g_dlg != nullptr)
        g_dlg->SaveFileAs();
}

// Unsaved rows are offered for saving before the host switches editors; Cancel (or a save
// that failed) keeps this editor.
ITEMORA_EXPORT int DataCheckSave()
{
    if (g_dlg == nullptr)
        return 0;
    return g_dlg->ConfirmSave() == 1 ? 2 : 0;
}

ITEMORA_EXPORT int DataConfirmSave() { return 1; }

ITEMORA_EXPORT void PLUImport()
{
    if (g_dlg != nullptr)
        g_dlg->ImportExcel();
}

ITEMORA_EXPORT void PLUExport()
{
    if (g_dlg != nullptr)
        g_dlg->ExportExcel();
}

ITEMORA_EXPORT void PLUImport_Vk1000()
{
    if (g_dlg != nullptr)
        g_dlg->ReadVk1000TextFile();
}

ITEMORA_EXPORT void Download()
{
    if (g_dlg != nullptr)
        g_dlg->StartDownload();
}

ITEMORA_EXPORT void Upload()
{
    if (g_dlg != nullptr)
        g_dlg->StartUpload();
}

ITEMORA_EXPORT void CodeSetResult(int scale, int letter, int code, int status)
{
    if (g_dlg != nullptr)
        g_dlg->OnScaleAck(scale, letter, code, status);
}

ITEMORA_EXPORT void CodeWrite(int scale, int letter, int value, int tag, const void* data, int length)
{
    if (g_dlg != nullptr)
        g_dlg->OnScaleData(scale, letter, value, tag, data, length);
}

ITEMORA_EXPORT void Delete()
{
    if (g_dlg != nullptr)
        g_dlg->DeleteChecked();
}

ITEMORA_EXPORT int GetLocalIP(std::uint32_t* addresses)
{
    if (addresses == nullptr || g_dlg == nullptr)
        return 0;
    return g_dlg->GetCheckedScaleAddresses(addresses, PluginLink::kHostAddressCapacity);
}

ITEMORA_EXPORT int GetCheckedScales(int* indices)
{
    if (indices == nullptr || g_dlg == nullptr)
        return 0;
    return g_dlg->GetCheckedScaleIndices(indices, MAX_CHECKED_SCALES);
}

ITEMORA_EXPORT void SetNetList(int mode, int count, int index, ScaleEntry entry)
{
    if (g_link.StoreScale(mode, count, index, entry) && g_dlg != nullptr)
        g_dlg->FillScaleList(mode, g_link.StoredScales(), g_link.scales);
}

ITEMORA_EXPORT void SetNetStatus(int index, ScaleEntry entry, int state)
{
    if (g_dlg == nullptr)
        return;
    // Index 255 is the serial host's end of a transfer.
    if (index != SCALE_ALL) {
        if (g_dlg->ShowScaleState(index, state))
            g_dlg->RedrawScaleList();
        return;
    }
    g_dlg->OnSerialTransferEnd();
    g_dlg->RedrawScaleList();
}
