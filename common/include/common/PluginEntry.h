// What every editor plug-in's entry points share: the link to the host, the one editor dialog
// that CodeInit creates and CodeExit destroys, and the calls that only pass on to that dialog.
//
// A plug-in derives a struct of its own from PluginEntry<ItsStruct, ItsDialog>, hides the hooks
// where its dialog differs from the usual shape, and exports the entry points with
// MORVANE_PLUGIN_ENTRY_POINTS (and MORVANE_PLUGIN_LINK_ENTRY_POINTS where its setters return
// nothing). The exported names stay what the plug-in's version script lets out; what is the
// plug-in's own (files, imports, its answers to the host) it exports itself, over Editor() and
// Forward().
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <wx/window.h>

#include "common/PluginLink.h"

#define MORVANE_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

template <class Self, class Dlg>
class PluginEntry {
public:
    using Dialog = Dlg;

    // The editor, or nullptr while there is none.
    static Dlg* Editor() { return s_dlg; }
    static const PluginLink& Link() { return s_link; }

    // Hooks: the usual shape of an editor dialog. A plug-in whose dialog differs hides a hook
    // with a static function of the same name in its own struct.

    // The host's windows and messages, handed to a new dialog.
    static void Wire(Dlg& dlg)
    {
        dlg.m_parentHwnd = s_link.parent;
        dlg.m_panel = s_link.panel;
        dlg.m_commandMessage = s_link.commandMessage;
        dlg.m_localMessage = s_link.localMessage;
    }
    // A new dialog is wired, shown and set up.
    static void Open(Dlg& dlg)
    {
        Self::Wire(dlg);
        dlg.Show();
        dlg.InitEditor(s_link.root);
    }
    // The dialog is about to be destroyed.
    static void Shutdown(Dlg&) {}
    // The host lets the editor go (before its dialog is destroyed).
    static void Exit() {}
    // The host's list of scales, whole.
    static void ShowScales(Dlg& dlg)
    {
        dlg.FillScaleList(s_link.netMode, s_link.StoredScales(), s_link.scales);
    }
    // A scale's state; index SCALE_ALL is the serial host's end of a transfer.
    static void ShowNetStatus(Dlg& dlg, int index, int state)
    {
        if (index != SCALE_ALL)
            dlg.ShowScaleState(index, state);
        else
            dlg.OnSerialTransferEnd();
    }
    // The dialog's calls for a download, an upload, a scale's reply and the checked scales'
    // addresses.
    static constexpr auto DownloadCall() { return &Dlg::StartDownload; }
    static constexpr auto UploadCall() { return &Dlg::StartUpload; }
    static constexpr auto ReplyCall() { return &Dlg::OnScaleAck; }
    static constexpr auto CheckedAddressesCall() { return &Dlg::GetCheckedScaleAddresses; }

    // What the entry points do.

    static void SetRoot(const char* root) { s_link.SetRoot(root); }
    static void SetWindow(HWND window) { s_link.parent = window; }
    static void SetCommandEvent(HWND panel, UINT message)
    {
        s_link.panel = panel;
        s_link.commandMessage = message;
    }
    static void SetLocalEvent(UINT message) { s_link.localMessage = message; }

    static void Init()
    {
        DestroyDialog();
        wxWindow* parent = s_link.parent != nullptr ? static_cast<wxWindow*>(s_link.parent->window) : nullptr;
        if (parent == nullptr)
            return;
        s_dlg = new Dlg(parent);
        Self::Open(*s_dlg);
        // A scale list that came before the dialog is shown now.
        if (s_dlg != nullptr && s_link.netCount > 0)
            Self::ShowScales(*s_dlg);
    }
    static void Size()
    {
        if (s_dlg != nullptr)
            s_dlg->LayoutToParent();
    }
    static void Close()
    {
        Self::Exit();
        DestroyDialog();
        s_link.Forget();
    }
    static void Show(bool show)
    {
        if (s_dlg == nullptr)
            return;
        s_dlg->Enable(show);
        s_dlg->Show(show);
    }
    static void SetNetList(int mode, int count, int index, const ScaleEntry& entry)
    {
        if (s_link.StoreScale(mode, count, index, entry) && s_dlg != nullptr)
            Self::ShowScales(*s_dlg);
    }
    static void SetNetStatus(int index, int state)
    {
        if (s_dlg != nullptr)
            Self::ShowNetStatus(*s_dlg, index, state);
    }
    static int GetLocalIP(std::uint32_t* addresses)
    {
        if (addresses == nullptr || s_dlg == nullptr)
            return 0;
        return (s_dlg->*Self::CheckedAddressesCall())(addresses, PluginLink::kHostAddressCapacity);
    }
    // The checked rows by their index in the host's list, so that the host writes exactly
    // those scales, also where several share one address.
    static int GetCheckedScales(int* indices)
    {
        if (indices == nullptr || s_dlg == nullptr)
            return 0;
        return s_dlg->GetCheckedScaleIndices(indices, MAX_CHECKED_SCALES);
    }
    // The rows whose last transfer failed, and those of the editor before this one.
    static int GetFailedScales(int* indices)
    {
        if (indices == nullptr || s_dlg == nullptr)
            return 0;
        return s_dlg->GetFailedScaleIndices(indices, MAX_CHECKED_SCALES);
    }
    static void SetFailedScales(const int* indices, int count)
    {
        if (indices == nullptr || s_dlg == nullptr || count <= 0)
            return;
        s_dlg->MarkFailedScales(std::vector<int>(indices, indices + std::min(count, MAX_CHECKED_SCALES)));
    }
    // Calls method on the editor, if there is one.
    template <class Method, class... Args>
    static void Forward(Method method, Args... args)
    {
        if (s_dlg != nullptr)
            (s_dlg->*method)(args...);
    }

    // The dialog's destructor tells: the host's view may take it along when the program closes.
    static void Destroyed(Dlg* dlg)
    {
        if (s_dlg == dlg)
            s_dlg = nullptr;
    }

private:
    static void DestroyDialog()
    {
        if (s_dlg == nullptr)
            return;
        Self::Shutdown(*s_dlg);
        // Deleted at once, not left for idle time: the host may unload us right after. No
        // entry point reaches the dialog while it goes.
        Dlg* dlg = s_dlg;
        s_dlg = nullptr;
        delete dlg;
    }

    static inline PluginLink s_link;
    static inline Dlg* s_dlg = nullptr;
};

// The entry points that every editor exports alike, over Entry (a PluginEntry), and the
// OnEditorDestroyed its dialog calls.
#define MORVANE_PLUGIN_ENTRY_POINTS(Entry)                                                          \
    void OnEditorDestroyed(Entry::Dialog* dlg) { Entry::Destroyed(dlg); }                            \
    MORVANE_PLUGIN_EXPORT void CodeInit() { Entry::Init(); }                                         \
    MORVANE_PLUGIN_EXPORT void CodeSize() { Entry::Size(); }                                         \
    MORVANE_PLUGIN_EXPORT void CodeExit() { Entry::Close(); }                                        \
    MORVANE_PLUGIN_EXPORT void CodeShow() { Entry::Show(true); }                                     \
    MORVANE_PLUGIN_EXPORT void CodeHide() { Entry::Show(false); }                                    \
    MORVANE_PLUGIN_EXPORT void CodeSetStart() {}                                                     \
    MORVANE_PLUGIN_EXPORT void CodeSetData() {}                                                      \
    MORVANE_PLUGIN_EXPORT int CodeGetData() { return 0; }                                            \
    MORVANE_PLUGIN_EXPORT void Download() { Entry::Forward(Entry::DownloadCall()); }                 \
    MORVANE_PLUGIN_EXPORT void Upload() { Entry::Forward(Entry::UploadCall()); }                     \
    MORVANE_PLUGIN_EXPORT void CodeSetResult(int scale, int letter, int code, int status)            \
    {                                                                                                \
        Entry::Forward(Entry::ReplyCall(), scale, letter, code, status);                              \
    }                                                                                                \
    MORVANE_PLUGIN_EXPORT int GetLocalIP(std::uint32_t* addresses) { return Entry::GetLocalIP(addresses); } \
    MORVANE_PLUGIN_EXPORT int GetCheckedScales(int* indices) { return Entry::GetCheckedScales(indices); } \
    MORVANE_PLUGIN_EXPORT int GetFailedScales(int* indices) { return Entry::GetFailedScales(indices); } \
    MORVANE_PLUGIN_EXPORT void SetFailedScales(const int* indices, int count)                        \
    {                                                                                                \
        Entry::SetFailedScales(indices, count);                                                      \
    }                                                                                                \
    MORVANE_PLUGIN_EXPORT void SetNetList(int mode, int count, int index, ScaleEntry entry)          \
    {                                                                                                \
        Entry::SetNetList(mode, count, index, entry);                                                \
    }                                                                                                \
    MORVANE_PLUGIN_EXPORT void SetNetStatus(int index, ScaleEntry, int state) { Entry::SetNetStatus(index, state); }

// What the host tells the editor before CodeInit, for an editor whose setters return nothing,
// and the command text (nothing ever queues a command, so it is always empty).
#define MORVANE_PLUGIN_LINK_ENTRY_POINTS(Entry)                                                     \
    MORVANE_PLUGIN_EXPORT void SetRoot(const char* root) { Entry::SetRoot(root); }                   \
    MORVANE_PLUGIN_EXPORT void SetWindow(HWND window) { Entry::SetWindow(window); }                  \
    MORVANE_PLUGIN_EXPORT void SetCommandEvent(HWND panel, UINT message)                             \
    {                                                                                                \
        Entry::SetCommandEvent(panel, message);                                                      \
    }                                                                                                \
    MORVANE_PLUGIN_EXPORT void SetLocalEvent(UINT message) { Entry::SetLocalEvent(message); }        \
    MORVANE_PLUGIN_EXPORT void CodeGetCommand(char* buffer)                                          \
    {                                                                                                \
        if (buffer != nullptr)                                                                       \
            buffer[0] = '\0';                                                                        \
    }
