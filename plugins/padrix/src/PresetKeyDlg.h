// The speed-key editor's one window: a keypad of 54 keys (one page of the 108-key table)
// with the column titles of the caption file, and a narrow panel on the left with Default,
// Clear and the scale list. It fills the host's view and is a thin view over the key table.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "common/KeyTextFile.h"
#include "common/PluginApi.h"
#include "common/progress/StallCauses.h"
#include "padrix/model/KeyTable.h"
#include "platform/workbook.h"

class CScaleListCtrl;
class CPresetKeyDlg;
// Called as the dialog goes, whoever destroys it (CodeExit, or the host's view closing).
void OnEditorDestroyed(CPresetKeyDlg* dlg);

class CPresetKeyDlg : public wxPanel {
public:
    explicit CPresetKeyDlg(wxWindow* parent);
    ~CPresetKeyDlg() override;

    void InitEditor(const char* root);
    void LayoutToParent();
    // Places the keys in the room right of the left panel, sized from the toolkit's font.
    void LayoutKeypad();

    // Host side
    void NotifyHost(int scale);
    int CountCheckedScales() const;
    int GetCheckedScaleAddresses(std::uint32_t* out, int capacity) const;
    int GetCheckedScaleIndices(int* out, int capacity) const;
    // The rows whose last transfer failed; rows another editor marked so (the host's switch).
    int GetFailedScaleIndices(int* out, int capacity) const;
    void MarkFailedScales(const std::vector<int>& rows);
    void FillScaleList(int mode, int count, const ScaleEntry* entries);
    bool ShowScaleState(int index, int state);
    void RedrawScaleList();

    // Keys
    void EditKey(int position);
    void SetDefaultKeys();
    void ClearKeys();
    // Every label shows its key of the current page: the PLU number, or "[no]".
    void ShowKeys();

    // File commands
    void OpenKeyFile();
    bool SaveKeyFile();
    bool SaveKeyFileAs();

    // The keypad's first page as a workbook (KeypadExcel.cpp)
    void ImportKeypadExcel();
    void ImportKeypadCells(const workbook::CellGrid& cells);
    void ExportKeypadExcel();

    // Key table transfer (KeyTransfer.cpp)
    void StartDownload();
    void StartUpload();
    void OnScaleAck(int scale, int letter, int code, int status);
    void OnScaleData(int scale, int letter, int value, int tag, const void* data, int length);
    int SendKeyTable(int scale, int high);
    int RequestKeyTable();
    // The serial host's end of a transfer (SetNetStatus with index 255).
    void OnSerialTransferEnd();

    const padrix::KeyTable& Keys() const { return m_keys; }
    bool IsChanged() const { return m_changed; }
    // Before the editor is left: changed keys ask Yes (save), No (drop) or Cancel (stay).
    // 0 to go on, IDCANCEL (2) to stay.
    int CheckSave();
    const std::string& KeyPath() const { return m_keyPath; }
    int TransferMode() const { return m_transferMode; }
    bool IsDownloading() const { return m_downloading; }
    int TargetCount() const { return m_targetCount; }
    // Frames handed to the host since the editor opened, writes and reads.
    int SentFrames() const { return m_sentFrames; }
    int PendingCount() const { return static_cast<int>(std::count(m_pending.begin(), m_pending.end(), true)); }

    HWND m_parentHwnd = nullptr;
    HWND m_panel = nullptr;
    UINT m_commandMessage = 0;
    UINT m_localMessage = 0;

private:
    void CreateControls();
    std::string SettingsPath() const;
    void StorePresetKeyPath(const std::string& path);
    bool WriteKeys(const std::string& path);
    std::string PresetFolder() const;
    // Runs the progress dialog until the user (or its watchdog) closes it.
    int RunProgress();
    // The scales the transfer had not finished with: those a download still owed records or
    // acknowledgements, or the one an upload read.
    std::vector<int> UnfinishedScales() const;
    // Each scale the transfer still waits on, by what it last did.
    std::string StallText() const;
    bool Awaits(int scale) const;

    std::string m_root;
    int m_retryTick = 0;
    padrix::KeyTable m_keys{};
    int m_page = 0;
    // The current .key file, a real path as chosen; empty until one is opened or saved.
    std::string m_keyPath;
    bool m_changed = false;
    CKeyTextFile m_captions;

    // Transfer
    static constexpr int kScaleSlots = 100;
    int m_transferMode = 0;
    // Between the table going out and the download's dialog closing.
    bool m_downloading = false;
    std::array<bool, kScaleSlots> m_pending{};
    int m_targetCount = 0;
    int m_uploadScale = -1;
    // The read request is out and its data reply has not been taken yet.
    bool m_uploadAwaiting = false;
    CStallCauses m_causes;
    int m_sentFrames = 0;

    wxPanel* m_leftPanel = nullptr;
    wxScrolledWindow* m_pad = nullptr;
    CScaleListCtrl* m_scaleList = nullptr;
};
