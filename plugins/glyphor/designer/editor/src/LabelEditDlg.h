// CLabelEditDlg: Glyphor's one editor window, filling the host's view. The
// tool strip on the left, the design canvas with its scroll bars on the
// right, the info panel floating at the host window's top right corner, and
// every dialog the editor opens, kept as members. Its member functions live
// by concern: LabelEditWindow.cpp (making, starting and ending the editor),
// LabelEditLayout.cpp (layout, scroll bars, info panel), LabelEditFile.cpp,
// LabelEditTransfer.cpp (scale list and label transfer), LabelEditTools.cpp
// (tool strip and mouse) and LabelEditKeys.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <set>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/timer.h>

#include "EditorSettings.h"
#include "GlyphorIds.h"
#include "LabelCanvas.h"
#include "TransferDlg.h"
#include "common/PluginApi.h"
#include "common/progress/StallCauses.h"
#include "common/scaleview/FailedScales.h"
#include "glyphor/dialogs/ItemDialogs.h"
#include "glyphor/dialogs/LabelDialogs.h"
#include "glyphor/dialogs/PictureDialogs.h"
#include "glyphor/transfer/LabelTransfer.h"
#include "platform/keyevents.h"

class wxNotebook;
class wxStaticText;
class CLabelEditDlg;

// Called as the dialog goes, whoever destroys it (CodeExit, or the host's view closing).
void OnEditorDestroyed(CLabelEditDlg* dlg);

// The floating info panel: the label's or the selected item's name, position
// and size, and the pointer's position.
class CToolPanelDlg : public wxDialog {
public:
    explicit CToolPanelDlg(wxWindow* parent);
    void SetCaption(int index, const wxString& text);
    void SetReadout(int index, const wxString& text);
    wxString Caption(int index) const;
    wxString Readout(int index) const;
    wxNotebook* Tabs() const { return m_tabs; }
    // Makes the captions and the readouts as wide as the widest of these texts and the panel
    // as large as they need.
    void FitTexts(const std::vector<wxString>& captions, const std::vector<wxString>& readouts);
    wxStaticText* CaptionText(int index) const { return m_captions[static_cast<std::size_t>(index)]; }
    wxStaticText* ReadoutText(int index) const { return m_readouts[static_cast<std::size_t>(index)]; }

private:
    wxNotebook* m_tabs = nullptr;
    std::array<wxStaticText*, 4> m_captions{};
    std::array<wxStaticText*, 4> m_readouts{};
};

class CLabelEditDlg : public wxPanel {
public:
    explicit CLabelEditDlg(wxWindow* parent);
    ~CLabelEditDlg() override;

    // Copied from the plug-in's globals before InitEditor.
    HWND m_hostWindow = nullptr;
    HWND m_panel = nullptr;
    UINT m_commandMessage = 0;
    UINT m_localMessage = 0;
    std::string m_programDir;

    // ---- start ----
    void InitEditor();
    void ReturnToSelectTool();
    // Tells the keyboard service to send us its events; 0 registered, else 1.
    int StartKeyEvents();
    // Tab and Enter on a tool button are the editor's (OnKeyEvent), not the toolkit's.
    static void KeepEditorKeys(wxWindow* button);
    void ShowKeyServiceError(int code);
    // Everything that could still run after the host unloads us, stopped now.
    void Shutdown();

    // ---- layout ----
    void LayoutEditor(int width, int height);
    void LayoutToParent();
    void ShowEditorControls(bool show);
    void EnableToolButtons(bool enable);
    void LoadToolBitmaps();
    wxRect GetViewRect() const;
    // The dialog's x where the floating panels begin (its width when none is shown).
    int SidePanelsLeft() const;
    void UpdateCanvasScroll();
    // A scroll bar's notification: code 0/2 toward the start, 1/3 toward the
    // end (10 pixels each), 4 the thumb released at `position`.
    void OnScrollCode(bool horizontal, int code, int position);

    // ---- info panel ----
    void BuildInfoPanel(int which);
    void LayoutSidePanels();
    void MoveEditorPanels(int dx, int dy);
    void RefreshInfoPanel();
    void ShowObjectGeometry(int x, int y, int w, int h);
    // The info panel and the scale list panel back over the host's window, which a dialog
    // ending or the window brought to the front raises above them where no window manager
    // keeps them there.
    void KeepPanelsOnTop();
    CToolPanelDlg* InfoPanel() const { return m_infoPanel; }

    // ---- scale list panel ----
    void BuildNetList(int mode, int count, const ScaleEntry* entries);
    void ShowNetStatus(int scale, int state);
    int GetCheckedScaleIPs(std::uint32_t* out, int capacity) const;
    // The rows a download writes: checked, and not a scale that takes no transfers.
    int GetCheckedScaleIndices(int* out, int capacity) const;
    // The rows whose last transfer failed; rows another editor marked so (the host's switch).
    int GetFailedScaleIndices(int* out, int capacity) const;
    void MarkFailedScales(const std::vector<int>& rows);
    // The scales a download that was given up failed on: the one that refused, else those the
    // watchdog gave up on.
    std::vector<int> FailedTransferScales() const;
    CLabelListDlg* ScaleListPanel() const { return m_scaleListPanel; }
    // The rows whose last transfer failed; they keep the failure mark until the next one starts.
    std::vector<int> FailedScaleRows() const { return m_failedScales.Marked(); }
    // 1 serial, 2 network, as the host last listed its scales; 0 before it has.
    int NetMode() const { return m_netMode; }

    // ---- label transfer ----
    // Writes the label and its pictures into every checked scale inside the transfer dialog;
    // its end code, or 0 when no scale is checked or the label cannot be sent.
    int DownloadLabels();
    void OnScaleReply(int scale, int letter, int code, int status);
    // LOCAL_DONE for a scale, or for every scale with SCALE_ALL.
    void NotifyHost(int scale);
    // Scales as the list names them ("2 (127.0.0.2), 3 (127.0.0.3)"), by index.
    std::string ScaleNames(const std::vector<int>& scales) const;
    const CLabelTransfer& Transfer() const { return *m_transfer; }
    CTransferDlg& TransferDialog() { return *m_transferDlg; }
    // 0 before the first download, 1 while one runs, 9 once its dialog has closed.
    int TransferState() const { return m_transferState; }

    // ---- file commands ----
    void NewLabelFormat();
    void OpenLabelFormat();
    void SaveLabelFormat(int ask);
    void SaveLabelFormatAs(int ask);
    int DataCheckSave();
    void StoreLastLabel(const std::string& path);
    void OpenLastLabel();
    void UploadLabels();

    // ---- tools, mouse and keys ----
    void OnToolCommand(int id);
    void OnCanvasLButtonDown(int x, int y);
    void OnCanvasMouseMove(int x, int y);
    void OnCanvasLButtonUp(int x, int y);
    // The cursor's hit-test code at a dialog point, and the cursor it gives.
    int CursorCode(int x, int y) const;
    void OnLButtonDblClk(int x, int y);
    int EditSelectedObject(int index);
    void OnKeyEvent(WPARAM wParam, LPARAM lParam);
    static std::string KeyEventTypeText(int bits);
    void OnInplaceEditDone();

    // ---- what tests and the entry points read ----
    CLabelCanvas* Canvas() const { return m_canvas; }
    CLabelCanvasModel& Model() { return m_canvas->Model(); }
    CInplaceEdit* InplaceEdit() const { return m_inplace; }
    bool IsModified() const { return m_modified != 0; }
    bool IsReady() const { return m_ready != 0; }
    const std::string& CurrentFile() const { return m_currentFile; }
    const EditorSettings& Settings() const { return m_settings; }
    int InplaceItem() const { return m_inplaceItem; }
    void SetInplaceItem(int index) { m_inplaceItem = index; }
    bool Dragging() const { return m_dragging != 0; }

private:
    void CreateControls();
    void OnScroll(wxScrollEvent& event);
    // The host window moved: the floating panels go with it.
    void OnHostMove(wxMoveEvent& event);
    void OnHostActivate(wxActivateEvent& event);
    void BindHostFrame();
    void UnbindHostFrame();
    // Mouse events of the dialog and of the canvas, in dialog coordinates.
    void OnMouse(wxMouseEvent& event, wxPoint offset);
    void EndMouseAction(int x, int y);
    void MarkModified() { m_modified = 1; }
    wxRect CanvasRectInDialog() const;
    void SetCanvasCursor(int code);
    void ShowTransferProgress();
    // Draws the scale states kept during a transfer.
    void ShowKeptStates();
    bool LoadIntoCanvas(const std::string& path, bool startup);
    // Writes the label to path and keeps it as the last label; false, with the reason
    // shown, when it could not be written.
    bool WriteLabelTo(const std::string& path);
    // The editor's dialogs are made at their first use and live as long as the editor.
    template <class Dialog>
    Dialog& Made(Dialog*& slot)
    {
        if (slot == nullptr)
            slot = new Dialog(this);
        return *slot;
    }

    CToolPanelDlg* m_infoPanel = nullptr;
    CLabelListDlg* m_scaleListPanel = nullptr;
    int m_modified = 0;
    CInfoDlg* m_infoDlg = nullptr;
    KeyEventService::Registration m_keyRecord;
    HWND__ m_selfHwnd{};
    bool m_keysStarted = false;
    int m_inplaceItem = -1;
    CLabelNameDlg* m_nameDlg = nullptr;
    CInplaceEdit* m_inplace = nullptr;
    CLabelCanvas* m_canvas = nullptr;
    std::array<wxBitmapButton*, kToolButtonCount> m_buttons{};
    wxScrollBar* m_vscroll = nullptr;
    wxScrollBar* m_hscroll = nullptr;
    wxWindow* m_strip = nullptr;
    wxWindow* m_separator = nullptr;
    std::string m_currentFile;
    std::string m_labelName;
    EditorSettings m_settings;
    int m_ready = 0;
    CPrinterFontDlg* m_fontDlg = nullptr;
    CGraphicItemDlg* m_graphicDlg = nullptr;
    CBarcodeItemDlg* m_barcodeDlg = nullptr;
    CLineItemDlg* m_lineDlg = nullptr;
    CBoxItemDlg* m_boxDlg = nullptr;
    CTextItemDlg* m_textDlg = nullptr;
    int m_dragging = 0;
    wxPoint m_press;
    bool m_pressOnCanvas = false;
    int m_lastCursorCode = 0;
    wxWindow* m_hostFrame = nullptr;
    // Told of every modal window's end, while the editor lives.
    std::unique_ptr<wxModalDialogHook> m_modalEnds;
    int m_netMode = 0;
    std::unique_ptr<CLabelTransfer> m_transfer;
    std::unique_ptr<CTransferDlg> m_transferDlg;
    int m_transferState = 0;
    // During a transfer the scales' states are kept and shown together every so often.
    std::map<int, int> m_keptStates;  // row -> image
    wxTimer m_stateTimer;
    CFailedScales m_failedScales;
    // Scales of the running transfer whose last connect failed.
    // Why each scale of the download may give nothing, as the box names it.
    CStallCauses m_causes;
};
