// Tunavo's one window: the scale list on the left ("IP Info"), the shop lines, the PCS
// symbols and the month and weekday words on the right. It fills the host's view and is a
// thin view over the model's settings; the transfer is in ParameterDlgTransfer.cpp.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/panel.h>

#include "common/PluginApi.h"
#include "common/progress/StallCauses.h"
#include "tunavo/model/ParameterTransfer.h"
#include "tunavo/model/Parameters.h"

class wxCheckBox;
class wxListCtrl;
class wxStaticBox;
class wxTextCtrl;
class CScaleListCtrl;
class CParameterDlg;

// Called as the dialog goes, whoever destroys it (CodeExit, or the host's view closing).
void OnEditorDestroyed(CParameterDlg* dlg);

// The Input dialog: one edit, a character limit, OK and Cancel.
class CInputDlg : public wxDialog {
public:
    CInputDlg(wxWindow* parent, const wxString& text, int limit);
    wxString Text() const;

private:
    wxTextCtrl* m_edit = nullptr;
};

// "Select download item": one check box for each block; all checked when it opens. The head
// lines' box is hidden, so that block always goes.
class CDownloadItemDlg : public wxDialog {
public:
    explicit CDownloadItemDlg(wxWindow* parent);
    unsigned GetMask() const;

private:
    std::array<wxCheckBox*, tunavo::kBlockCount> m_boxes{};
};

class CParameterDlg : public wxPanel {
public:
    explicit CParameterDlg(wxWindow* parent);
    ~CParameterDlg() override;

    void InitEditor(const char* root);
    void SetupLists();
    void LoadFromIni();
    // The four lines fit their fields; a box and false when one does not.
    bool LinesFit();
    bool SaveToIni();
    // Before the editor is left: unsaved values ask Yes (save), No (drop) or Cancel (stay).
    // 0 to go on, IDCANCEL (2) to stay.
    int CheckSave();
    bool IsChanged() const { return !(CollectSettings() == m_saved); }
    void LayoutToParent();
    void EditListRow(wxListCtrl* list);

    // The settings as the controls show them, and shown anew.
    tunavo::ParameterSettings CollectSettings() const;
    void ShowSettings(const tunavo::ParameterSettings& settings);

    // Host side
    void NotifyHost(int scale);
    void FillScaleList(int mode, int count, const ScaleEntry* entries);
    bool ShowScaleState(int index, int state);
    int CountCheckedScales() const;
    int GetCheckedScaleAddresses(std::uint32_t* out, int capacity) const;
    int GetCheckedScaleIndices(int* out, int capacity) const;
    // The rows whose last transfer failed; rows another editor marked so (the host's switch).
    int GetFailedScaleIndices(int* out, int capacity) const;
    void MarkFailedScales(const std::vector<int>& rows);
    // The serial host's end of a transfer (SetNetStatus with index 255).
    void OnSerialTransferEnd();

    // Transfer (ParameterDlgTransfer.cpp)
    void StartDownload();
    void StartUpload();
    void OnScaleAck(int scale, int letter, int code, int status);
    void OnScaleData(int scale, int letter, int value, int tag, const void* data, int length);
    void SendBlock(int scale, int block);
    void RequestBlock(int scale, int block);
    const tunavo::ParameterTransfer& Transfer() const { return m_transfer; }
    int RetryTick() const { return m_retryTick; }

    HWND m_parentHwnd = nullptr;
    HWND m_panel = nullptr;
    UINT m_commandMessage = 0;
    UINT m_localMessage = 0;

private:
    void CreateControls();
    std::string SettingsPath() const;
    bool ScaleListShown() const;
    // Each scale the transfer still waits on, by what it last did.
    std::string StallText() const;
    int RunProgress();
    void ShowProgress(unsigned text, int block);
    void EndTransfer(unsigned text);

    std::string m_root;
    int m_retryTick = 0;
    tunavo::ParameterTransfer m_transfer;
    CStallCauses m_causes;
    // The image a download sends, built as it starts.
    tunavo::ParameterImage m_image{};
    // The settings as last read from or written to the settings file.
    tunavo::ParameterSettings m_saved;
    // The upload writes into these, then the controls show them.
    tunavo::ParameterSettings m_uploaded;
    // What the progress dialog shows now.
    unsigned m_shownText = 0;
    int m_shownBlock = -1;

    wxStaticBox* m_ipGroup = nullptr;
    CScaleListCtrl* m_scaleList = nullptr;
    wxTextCtrl* m_head1 = nullptr;
    wxTextCtrl* m_head2 = nullptr;
    wxTextCtrl* m_shop1 = nullptr;
    wxTextCtrl* m_shop2 = nullptr;
    wxListCtrl* m_symbols = nullptr;
    wxListCtrl* m_months = nullptr;
    wxListCtrl* m_weekdays = nullptr;
};
