// Tunavo's entry points: plain C functions that the host binds by name, each forwarding to
// the one editor dialog that CodeInit creates and CodeExit destroys.
#include <cstdint>
#include <algorithm>
#include <cstring>

#include <wx/window.h>

#include "ParameterDlg.h"
#include "TunavoProgress.h"
#include "common/PluginLink.h"
#include "platform/ui.h"

#define TUNAVO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

PluginLink g_link;
CParameterDlg* g_dlg = nullptr;

void DestroyDialog()
{
    // Deleted at once, not left for idle time: the host may unload us right after.
    delete g_dlg;
    g_dlg = nullptr;
}

}  // namespace

void OnEditorDestroyed(CParameterDlg* dlg)
{
    // The host's view may take the dialog with it when the program closes.
    if (g_dlg == dlg)
        g_dlg = nullptr;
}

TUNAVO_EXPORT void SetRoot(const char* root)
{
    g_link.SetRoot(root);
}

TUNAVO_EXPORT void SetWindow(HWND window) { g_link.parent = window; }

TUNAVO_EXPORT void SetCommandEvent(HWND panel, UINT message)
{
    g_link.panel = panel;
    g_link.commandMessage = message;
}

TUNAVO_EXPORT void SetLocalEvent(UINT message) { g_link.localMessage = message; }

TUNAVO_EXPORT void CodeInit()
{
    DestroyDialog();
    wxWindow* parent = g_link.parent != nullptr ? static_cast<wxWindow*>(g_link.parent->window) : nullptr;
    if (parent == nullptr)
        return;
    g_dlg = new CParameterDlg(parent);
    g_dlg->InitEditor(g_link.root);
    g_dlg->m_parentHwnd = g_link.parent;
    g_dlg->m_panel = g_link.panel;
    g_dlg->m_commandMessage = g_link.commandMessage;
    g_dlg->m_localMessage = g_link.localMessage;
    g_dlg->Show();
    // A scale list that came before the dialog is shown now.
    if (g_link.netCount > 0)
        g_dlg->FillScaleList(g_link.netMode, g_link.StoredScales(), g_link.scales);
}

TUNAVO_EXPORT void CodeSize()
{
    if (g_dlg != nullptr)
        g_dlg->LayoutToParent();
}

TUNAVO_EXPORT void CodeExit()
{
    DestroyProgressDlg();
    DestroyDialog();
    g_link.Forget();
}

TUNAVO_EXPORT void CodeShow()
{
    if (g_dlg != nullptr) {
        g_dlg->Enable();
        g_dlg->Show();
    }
}

TUNAVO_EXPORT void CodeHide()
{
    if (g_dlg != nullptr) {
        g_dlg->Disable();
        g_dlg->Hide();
    }
}

TUNAVO_EXPORT void CodeSetStart() {}
TUNAVO_EXPORT void CodeSetData() {}
TUNAVO_EXPORT int CodeGetData() { return 0; }

// Nothing ever queues a command here, so the text is always empty.
TUNAVO_EXPORT void CodeGetCommand(char* buffer)
{
    if (buffer != nullptr)
        buffer[0] = '\0';
}

// The parameters have no file of their own: only Save keeps them, in the settings file.
TUNAVO_EXPORT void DataNew() {}
TUNAVO_EXPORT void DataOpen() {}

TUNAVO_EXPORT int DataSave()
{
    if (g_dlg != nullptr)
        g_dlg->SaveToIni();
    return 1;
}

TUNAVO_EXPORT int DataSaveAs() { return 1; }

// Values that differ from the settings file are not dropped without a word.
TUNAVO_EXPORT int DataCheckSave() { return g_dlg != nullptr ? g_dlg->CheckSave() : 0; }
TUNAVO_EXPORT int DataConfirmSave() { return 1; }

TUNAVO_EXPORT void Download()
{
    if (g_dlg != nullptr)
        g_dlg->StartDownload();
}

TUNAVO_EXPORT void Upload()
{
    if (g_dlg != nullptr)
        g_dlg->StartUpload();
}

TUNAVO_EXPORT void CodeSetResult(int scale, int letter, int code, int status)
{
    if (g_dlg != nullptr)
        g_dlg->OnScaleAck(scale, letter, code, status);
}

TUNAVO_EXPORT void CodeWrite(int scale, int letter, int value, int tag, const void* data, int length)
{
    if (g_dlg != nullptr)
        g_dlg->OnScaleData(scale, letter, value, tag, data, length);
}

TUNAVO_EXPORT int GetLocalIP(std::uint32_t* addresses)
{
    if (addresses == nullptr || g_dlg == nullptr)
        return 0;
    return g_dlg->GetCheckedScaleAddresses(addresses, PluginLink::kHostAddressCapacity);
}

TUNAVO_EXPORT int GetCheckedScales(int* indices)
{
    if (indices == nullptr || g_dlg == nullptr)
        return 0;
    return g_dlg->GetCheckedScaleIndices(indices, MAX_CHECKED_SCALES);
}

TUNAVO_EXPORT void SetNetList(int mode, int count, int index, ScaleEntry entry)
{
    if (g_link.StoreScale(mode, count, index, entry) && g_dlg != nullptr)
        g_dlg->FillScaleList(mode, g_link.StoredScales(), g_link.scales);
}

TUNAVO_EXPORT void SetNetStatus(int index, ScaleEntry entry, int state)
{
    if (g_dlg == nullptr)
        return;
    // Index 255 is the serial host's end of a transfer.
    if (index != SCALE_ALL) {
        // The list redraws the row itself, a moment later.
        g_dlg->ShowScaleState(index, state);
        return;
    }
    g_dlg->OnSerialTransferEnd();
}
