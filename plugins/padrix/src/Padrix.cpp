// Padrix's entry points: plain C functions that the host binds by name, each forwarding to
// the one key editor dialog that CodeInit creates and CodeExit destroys.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <wx/window.h>

#include "KeyTransfer.h"
#include "PresetKeyDlg.h"
#include "common/PluginLink.h"
#include "platform/ui.h"

#define PADRIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

PluginLink g_link;
CPresetKeyDlg* g_dlg = nullptr;

void DestroyDialog()
{
    // Deleted at once, not left for idle time: the host may unload us right after.
    delete g_dlg;
    g_dlg = nullptr;
}

}  // namespace

void OnEditorDestroyed(CPresetKeyDlg* dlg)
{
    // The host's view may take the dialog with it when the program closes.
    if (g_dlg == dlg)
        g_dlg = nullptr;
}

PADRIX_EXPORT void SetRoot(const char* root)
{
    g_link.SetRoot(root);
}

PADRIX_EXPORT void SetWindow(HWND window) { g_link.parent = window; }

PADRIX_EXPORT void SetCommandEvent(HWND panel, UINT message)
{
    g_link.panel = panel;
    g_link.commandMessage = message;
}

PADRIX_EXPORT void SetLocalEvent(UINT message) { g_link.localMessage = message; }

PADRIX_EXPORT void CodeInit()
{
    DestroyDialog();
    wxWindow* parent = g_link.parent != nullptr ? static_cast<wxWindow*>(g_link.parent->window) : nullptr;
    if (parent == nullptr)
        return;
    g_dlg = new CPresetKeyDlg(parent);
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

PADRIX_EXPORT void CodeSize()
{
    if (g_dlg != nullptr)
        g_dlg->LayoutToParent();
}

PADRIX_EXPORT void CodeExit()
{
    DestroyProgressDlg();
    DestroyDialog();
    g_link.Forget();
}

PADRIX_EXPORT void CodeShow()
{
    if (g_dlg != nullptr) {
        g_dlg->Enable();
        g_dlg->Show();
    }
}

PADRIX_EXPORT void CodeHide()
{
    if (g_dlg != nullptr) {
        g_dlg->Disable();
        g_dlg->Hide();
    }
}

PADRIX_EXPORT void CodeSetStart() {}
PADRIX_EXPORT void CodeSetData() {}
PADRIX_EXPORT int CodeGetData() { return 0; }

// Nothing ever queues a command here, so the text is always empty.
PADRIX_EXPORT void CodeGetCommand(char* buffer)
{
    if (buffer != nullptr)
        buffer[0] = '\0';
}

// A key table is never new: the editor starts with one.
PADRIX_EXPORT void DataNew() {}

PADRIX_EXPORT void DataOpen()
{
    if (g_dlg != nullptr)
        g_dlg->OpenKeyFile();
}

PADRIX_EXPORT void PLUImport()
{
    if (g_dlg != nullptr)
        g_dlg->ImportKeypadExcel();
}

PADRIX_EXPORT void PLUExport()
{
    if (g_dlg != nullptr)
        g_dlg->ExportKeypadExcel();
}

PADRIX_EXPORT void DataSave()
{
    if (g_dlg != nullptr)
        g_dlg->SaveKeyFile();
}

PADRIX_EXPORT void DataSaveAs()
{
    if (g_dlg != nullptr)
        g_dlg->SaveKeyFileAs();
}

// Changed keys are not dropped without a word.
PADRIX_EXPORT int DataCheckSave() { return g_dlg != nullptr ? g_dlg->CheckSave() : 0; }

PADRIX_EXPORT int DataConfirmSave() { return 1; }

PADRIX_EXPORT void Download()
{
    if (g_dlg != nullptr)
        g_dlg->StartDownload();
}

PADRIX_EXPORT void Upload()
{
    if (g_dlg != nullptr)
        g_dlg->StartUpload();
}

PADRIX_EXPORT void CodeSetResult(int scale, int letter, int code, int status)
{
    if (g_dlg != nullptr)
        g_dlg->OnScaleAck(scale, letter, code, status);
}

PADRIX_EXPORT void CodeWrite(int scale, int letter, int value, int tag, const void* data, int length)
{
    if (g_dlg != nullptr)
        g_dlg->OnScaleData(scale, letter, value, tag, data, length);
}

PADRIX_EXPORT int GetLocalIP(std::uint32_t* addresses)
{
    if (addresses == nullptr || g_dlg == nullptr)
        return 0;
    return g_dlg->GetCheckedScaleAddresses(addresses, PluginLink::kHostAddressCapacity);
}

PADRIX_EXPORT int GetCheckedScales(int* indices)
{
    if (indices == nullptr || g_dlg == nullptr)
        return 0;
    return g_dlg->GetCheckedScaleIndices(indices, MAX_CHECKED_SCALES);
}

PADRIX_EXPORT void SetNetList(int mode, int count, int index, ScaleEntry entry)
{
    if (g_link.StoreScale(mode, count, index, entry) && g_dlg != nullptr)
        g_dlg->FillScaleList(mode, g_link.StoredScales(), g_link.scales);
}

PADRIX_EXPORT void SetNetStatus(int index, ScaleEntry entry, int state)
{
    if (g_dlg == nullptr)
        return;
    // Index 255 is the serial host's end of a transfer: a beep while the dialog shows.
    // A changed icon redraws its own row; the whole list need not follow.
    if (index != SCALE_ALL) {
        g_dlg->ShowScaleState(index, state);
        return;
    }
    g_dlg->OnSerialTransferEnd();
}
