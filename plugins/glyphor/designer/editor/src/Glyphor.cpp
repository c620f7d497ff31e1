// Glyphor's entry points: plain C functions that the host binds by name, each forwarding to
// the one label editor that CodeInit creates and CodeExit destroys.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <wx/window.h>

#include "LabelEditDlg.h"
#include "common/PluginLink.h"

#define GLYPHOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

PluginLink g_link;
CLabelEditDlg* g_dlg = nullptr;

void DestroyDialog()
{
    if (g_dlg == nullptr)
        return;
    g_dlg->Shutdown();
    // Deleted at once, not left for idle time: the host may unload us right after. Each
    // window takes the events queued for it along.
    CLabelEditDlg* dlg = g_dlg;
    g_dlg = nullptr;
    delete dlg;
}

}  // namespace

void OnEditorDestroyed(CLabelEditDlg* dlg)
{
    // The host's view may take the dialog with it when the program closes.
    if (g_dlg == dlg)
        g_dlg = nullptr;
}

GLYPHOR_EXPORT int SetRoot(const char* root)
{
    g_link.SetRoot(root);
    return static_cast<int>(std::strlen(g_link.root)) + 1;
}

GLYPHOR_EXPORT HWND SetWindow(HWND window)
{
    g_link.parent = window;
    return window;
}

GLYPHOR_EXPORT UINT SetCommandEvent(HWND panel, UINT message)
{
    g_link.panel = panel;
    g_link.commandMessage = message;
    return message;
}

GLYPHOR_EXPORT int SetLocalEvent(UINT message)
{
    g_link.localMessage = message;
    return 0;
}

GLYPHOR_EXPORT void CodeInit()
{
    DestroyDialog();
    wxWindow* parent = g_link.parent != nullptr ? static_cast<wxWindow*>(g_link.parent->window) : nullptr;
    if (parent == nullptr)
        return;
    g_dlg = new CLabelEditDlg(parent);
    g_dlg->m_hostWindow = g_link.parent;
    g_dlg->m_panel = g_link.panel;
    g_dlg->m_commandMessage = g_link.commandMessage;
    g_dlg->m_localMessage = g_link.localMessage;
    g_dlg->m_programDir = g_link.root;
    g_dlg->Show();
    g_dlg->InitEditor();
    // A scale list that came before the dialog is shown now.
    if (g_link.netCount > 0)
        g_dlg->BuildNetList(g_link.netMode, g_link.StoredScales(), g_link.scales);
}

GLYPHOR_EXPORT void CodeSize()
{
    if (g_dlg != nullptr)
        g_dlg->LayoutToParent();
}

GLYPHOR_EXPORT void CodeExit()
{
    DestroyDialog();
    g_link.Forget();
}

GLYPHOR_EXPORT int CodeMove(int dx, int dy)
{
    if (g_dlg != nullptr)
        g_dlg->MoveEditorPanels(dx, dy);
    return 0;
}

GLYPHOR_EXPORT void CodeShow()
{
    if (g_dlg != nullptr) {
        g_dlg->Enable();
        g_dlg->Show();
    }
}

GLYPHOR_EXPORT void CodeHide()
{
    if (g_dlg != nullptr) {
        g_dlg->Disable();
        g_dlg->Hide();
    }
}

GLYPHOR_EXPORT void CodeSetStart() {}
GLYPHOR_EXPORT void CodeSetData() {}
GLYPHOR_EXPORT void GetLabelFormat() {}
GLYPHOR_EXPORT void SetLabelFormat() {}
GLYPHOR_EXPORT int CodeGetData() { return 0; }

GLYPHOR_EXPORT int CodeGetCommand(char* buffer)
{
    if (buffer != nullptr)
        buffer[0] = '\0';
    return 0;
}

GLYPHOR_EXPORT int DataNew()
{
    if (g_dlg != nullptr)
        g_dlg->NewLabelFormat();
    return 0;
}

GLYPHOR_EXPORT int DataOpen()
{
    if (g_dlg != nullptr)
        g_dlg->OpenLabelFormat();
    return 0;
}

GLYPHOR_EXPORT int DataSave()
{
    if (g_dlg != nullptr)
        g_dlg->SaveLabelFormat(0);
    return 1;
}

GLYPHOR_EXPORT int DataSaveAs()
{
    if (g_dlg != nullptr)
        g_dlg->SaveLabelFormatAs(0);
    return 1;
}

// IDYES, IDNO or IDCANCEL; the host keeps the editor on IDCANCEL.
GLYPHOR_EXPORT int DataCheckSave()
{
    return g_dlg != nullptr ? g_dlg->DataCheckSave() : 6;
}

GLYPHOR_EXPORT int DataConfirmSave()
{
    if (g_dlg != nullptr)
        g_dlg->SaveLabelFormat(1);
    return 1;
}

GLYPHOR_EXPORT void Download()
{
    if (g_dlg != nullptr)
        g_dlg->DownloadLabels();
}

GLYPHOR_EXPORT void Upload()
{
    if (g_dlg != nullptr)
        g_dlg->UploadLabels();
}

GLYPHOR_EXPORT void CodeSetResult(int scale, int letter, int code, int status)
{
    if (g_dlg != nullptr)
        g_dlg->OnScaleReply(scale, letter, code, status);
}

GLYPHOR_EXPORT int GetLocalIP(std::uint32_t* addresses)
{
    if (addresses == nullptr || g_dlg == nullptr)
        return 0;
    return g_dlg->GetCheckedScaleIPs(addresses, PluginLink::kHostAddressCapacity);
}

// The checked rows by their index in the host's list, so that the host writes exactly those
// scales, also where several share one address.
GLYPHOR_EXPORT int GetCheckedScales(int* indices)
{
    if (indices == nullptr || g_dlg == nullptr)
        return 0;
    return g_dlg->GetCheckedScaleIndices(indices, MAX_CHECKED_SCALES);
}

GLYPHOR_EXPORT void SetNetList(int mode, int count, int index, ScaleEntry entry)
{
    if (g_link.StoreScale(mode, count, index, entry) && g_dlg != nullptr)
        g_dlg->BuildNetList(mode, g_link.StoredScales(), g_link.scales);
}

GLYPHOR_EXPORT void SetNetStatus(int index, ScaleEntry, int state)
{
    // The panel's rows are the scales stored, never more than the host listed.
    if (g_dlg != nullptr && (index == SCALE_ALL || (index >= 0 && index < g_link.StoredScales())))
        g_dlg->ShowNetStatus(index, state);
}
