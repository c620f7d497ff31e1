// Glyphor's entry points: plain C functions that the host binds by name, each forwarding to
// the one label editor that CodeInit creates and CodeExit destroys.
#include <cstring>

#include "LabelEditDlg.h"
#include "common/PluginEntry.h"

namespace {

struct Glyphor : PluginEntry<Glyphor, CLabelEditDlg> {
    static void Wire(CLabelEditDlg& dlg)
    {
        dlg.m_hostWindow = Link().parent;
        dlg.m_panel = Link().panel;
        dlg.m_commandMessage = Link().commandMessage;
        dlg.m_localMessage = Link().localMessage;
        dlg.m_programDir = Link().root;
    }
    static void Open(CLabelEditDlg& dlg)
    {
        Wire(dlg);
        dlg.Show();
        dlg.InitEditor();
    }
    // Each window takes the events queued for it along when the dialog goes.
    static void Shutdown(CLabelEditDlg& dlg) { dlg.Shutdown(); }
    static void ShowScales(CLabelEditDlg& dlg)
    {
        dlg.BuildNetList(Link().netMode, Link().StoredScales(), Link().scales);
    }
    // The panel's rows are the scales stored, never more than the host listed.
    static void ShowNetStatus(CLabelEditDlg& dlg, int index, int state)
    {
        if (index == SCALE_ALL || (index >= 0 && index < Link().StoredScales()))
            dlg.ShowNetStatus(index, state);
    }
    static constexpr auto DownloadCall() { return &CLabelEditDlg::DownloadLabels; }
    static constexpr auto UploadCall() { return &CLabelEditDlg::UploadLabels; }
    static constexpr auto ReplyCall() { return &CLabelEditDlg::OnScaleReply; }
    static constexpr auto CheckedAddressesCall() { return &CLabelEditDlg::GetCheckedScaleIPs; }
};

}  // namespace

MORVANE_PLUGIN_ENTRY_POINTS(Glyphor)

// Glyphor's setters answer with what they were given.
MORVANE_PLUGIN_EXPORT int SetRoot(const char* root)
{
    Glyphor::SetRoot(root);
    return static_cast<int>(std::strlen(Glyphor::Link().root)) + 1;
}

MORVANE_PLUGIN_EXPORT HWND SetWindow(HWND window)
{
    Glyphor::SetWindow(window);
    return window;
}

MORVANE_PLUGIN_EXPORT UINT SetCommandEvent(HWND panel, UINT message)
{
    Glyphor::SetCommandEvent(panel, message);
    return message;
}

MORVANE_PLUGIN_EXPORT int SetLocalEvent(UINT message)
{
    Glyphor::SetLocalEvent(message);
    return 0;
}

MORVANE_PLUGIN_EXPORT int CodeMove(int dx, int dy)
{
    Glyphor::Forward(&CLabelEditDlg::MoveEditorPanels, dx, dy);
    return 0;
}

MORVANE_PLUGIN_EXPORT void GetLabelFormat() {}
MORVANE_PLUGIN_EXPORT void SetLabelFormat() {}

MORVANE_PLUGIN_EXPORT int CodeGetCommand(char* buffer)
{
    if (buffer != nullptr)
        buffer[0] = '\0';
    return 0;
}

MORVANE_PLUGIN_EXPORT int DataNew()
{
    Glyphor::Forward(&CLabelEditDlg::NewLabelFormat);
    return 0;
}

MORVANE_PLUGIN_EXPORT int DataOpen()
{
    Glyphor::Forward(&CLabelEditDlg::OpenLabelFormat);
    return 0;
}

MORVANE_PLUGIN_EXPORT int DataSave()
{
    Glyphor::Forward(&CLabelEditDlg::SaveLabelFormat, 0);
    return 1;
}

MORVANE_PLUGIN_EXPORT int DataSaveAs()
{
    Glyphor::Forward(&CLabelEditDlg::SaveLabelFormatAs, 0);
    return 1;
}

// IDYES, IDNO or IDCANCEL; the host keeps the editor on IDCANCEL.
MORVANE_PLUGIN_EXPORT int DataCheckSave()
{
    return Glyphor::Editor() != nullptr ? Glyphor::Editor()->DataCheckSave() : 6;
}

MORVANE_PLUGIN_EXPORT int DataConfirmSave()
{
    Glyphor::Forward(&CLabelEditDlg::SaveLabelFormat, 1);
    return 1;
}
