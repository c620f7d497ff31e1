// The PLU editor's one window: the PLU list on the right, a narrow panel with the counts,
// Add, range selection, the deletions and the scale list on the left. It fills the host's
// view and is a thin view over the model's rows.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <wx/panel.h>
#include <wx/timer.h>

#include "common/PluginApi.h"
#include "common/progress/StallCauses.h"
#include "itemora/model/PluExcel.h"
#include "itemora/model/PluFile.h"
#include "itemora/model/PluRecord.h"
#include "itemora/maskededit/MaskedEdit.h"
#include "itemora/textimport/TextImport.h"
#include "platform/timer.h"

class wxButton;
class wxComboBox;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

class CPluListCtrl;
class CScaleListCtrl;
class CPluListDlg;
// Called as the dialog goes, whoever destroys it (CodeExit, or the host's view closing).
void OnEditorDestroyed(CPluListDlg* dlg);

class CPluListDlg : public wxPanel {
public:
    explicit CPluListDlg(wxWindow* parent);
    ~CPluListDlg() override;

    void InitEditor(const char* root);
    void LoadSettings();
    void BuildFieldTable();
    void LayoutToParent();

    // Host side
    void NotifyHost(int scale);
    void ShowCount();
    int CountCheckedScales() const;
    int GetCheckedScaleAddresses(std::uint32_t* out, int capacity) const;
    // The rows of the checked scales, which are the host's list indices.
    int GetCheckedScaleIndices(int* out, int capacity) const;
    // The rows whose last transfer failed; rows another editor marked so (the host's switch).
    int GetFailedScaleIndices(int* out, int capacity) const;
    void MarkFailedScales(const std::vector<int>& rows);
    void FillScaleList(int mode, int count, const ScaleEntry* entries);
    // False when the row already showed that state.
    bool ShowScaleState(int index, int state);
    // The scale owes the running transfer a reply.
    bool AwaitsReply(int scale) const;
    void RedrawScaleList();

    // Rows
    void SortRowsByPluNumber();
    void FillDepartmentCombo();
    void StoreDataFilePath(const std::string& path);
    void OnAdd();
    void SelectRange();
    void DeleteChecked();
    void DeleteByDepartment();
    void EditRow(long row);
    std::vector<int> BuildPluNumberList() const;

    // File commands
    int ConfirmSave();  // 1 when the user cancelled (or the save failed)
    // Before rows the user has not saved are replaced: asks as a road out does. False when
    // they are to stay (Cancel, or a save that failed).
    bool MayReplaceRows();
    // The same for rows an import brings; one that brought none says so and leaves the list
    // (an empty list saved over the file would cost the user every row).
    bool MayImportRows(const itemora::PluRows& rows);
    int NewFile();
    void OpenFile();
    bool SaveFile();
    bool SaveFileAs();
    bool ReadPluFile(const std::string& path);
    bool WritePluFile(const std::string& path);

    bool IsChanged() const { return m_changed; }
    // The file that Save writes (unless it asks for a name).
    const std::string& FilePath() const { return m_path; }

    // Workbooks and the VK1000 text file (PluExchange.cpp)
    void ImportExcel();
    void ExportExcel();
    // 1 with the sheets and their headers, -1 (after a message) when the workbook cannot be read.
    int ReadWorkbookSheets(const std::string& path, itemora::ExcelSheetInfo& info);
    // Replaces the rows with those of the chosen sheet, sorted, once all of them are read; a
    // workbook that fails, or a sheet that is gone, leaves the rows as they were.
    void ImportSheet(const std::string& path, const itemora::ColumnChoices& choices);
    // The older front end of the same import, a workbook picked in a folder tree; nothing in
    // the program opens it.
    void ImportExcelFromFolder();
    void ReadVk1000TextFile();
    bool IsExcelImported() const { return m_excel; }

    // Text imports (PluTextImport.cpp); nothing in the program opens them, nor the folder
    // import, whose command is bound with theirs. A file that
    // cannot be read as text leaves the rows as they were.
    void ImportDelimitedText();
    int ImportFixedWidthText();
    // The imports' second halves, once the dialogs have said how to read the file.
    bool ImportDelimitedFile(const std::string& path, int delimiter, const std::array<int, 9>& positions);
    bool ImportFixedWidthFile(const std::string& path, const std::vector<textimport::FieldDefinition>& definitions);
    const itemora::PluRows& Rows() const { return m_rows; }
    void BindTextImports();

    // PLU transfer (PluTransfer.cpp)
    void StartDownload();
    void StartUpload();
    void OnScaleAck(int scale, int letter, int code, int status);
    void OnScaleData(int scale, int letter, int value, int tag, const void* data, int length);
    int SendNextRecord(int scale, int high, int low);
    // progress: the record moves the download on (not a resend after a refusal).
    void SendRecord(int row, int scale, int low, int high, bool progress);
    int RequestNextRecord(int scale, int letter);
    void RequestRecord(int index, int scale, int letter);
    // The serial host's end of a transfer (SetNetStatus with index 255).
    void OnSerialTransferEnd();
    int TransferState() const { return m_transferState; }
    int TransferDone() const { return m_done; }
    int TransferTotal() const { return m_total; }

    HWND m_parentHwnd = nullptr;
    HWND m_panel = nullptr;
    UINT m_commandMessage = 0;
    UINT m_localMessage = 0;

private:
    void CreateControls();
    void FitPluColumn(int column, const itemora::PluFieldDef* def);
    void WidenLeftPanel(int extra);
    std::string SettingsPath() const;
    std::string ReadSetting(const char* section, const char* key) const;
    int ReadIntSetting(const char* section, const char* key) const;

    // The rows and their checks change only here, so that the list always shows m_rows.
    void AppendRow(itemora::PluRow row);
    // The list takes the rows appended since it last counted them.
    void ShowAppendedRows();
    // The count beside the list says how many rows it shows; called wherever that changes.
    void ShowRowCount();
    // The list shows m_rows afresh: no row checked, none selected.
    void ShowRows();
    void ClearRows();
    bool IsRowChecked(int row) const;
    // Checks the rows that pass the test and unchecks the others.
    template <class Test>
    void CheckRowsWhere(Test test);
    // Deletes every row that passes the test; the others keep their checks and selection.
    // Returns how many went.
    template <class Test>
    std::size_t DeleteRowsWhere(Test test);

    void OnPluChecked(wxListEvent& event);
    void OnPluColumnClick(wxListEvent& event);
    void OnPluActivated(wxListEvent& event);
    void OnPluListClick(wxMouseEvent& event);
    void OnPluListDoubleClick(wxMouseEvent& event);

    // Runs the progress dialog until the user (or its watchdog) closes it.
    int RunProgress(const std::string& text, int mode);
    // The scales the transfer had not finished with: those a download still owed records or
    // acknowledgements, or the one an upload read.
    std::vector<int> UnfinishedScales() const;
    void EndSteps(unsigned finishText);
    // Ten scales store records faster than anyone can read them, and each new text costs the
    // dialog a layout and a repaint: the download shows its progress at most every interval,
    // and the newest when it is over.
    // scale is -1 when the list is out of sight.
    void ShowDownloadProgress(int scale, int pluNo, int position);
    std::string DownloadText(int scale, int pluNo) const;
    void ShowPendingProgress();
    void ShowWaitedOn();
    void DropPendingProgress();
    std::string ScaleAddressText(int scale) const;
    // The upload asks for its record again after a reply that did not bring it; that is no
    // progress, so the dialog's watchdog goes on counting.
    void AskAgain(int scale, int letter);
    // What an upload replaces, given back when it brings no record.
    struct ListKept {
        itemora::PluRows rows;
        std::vector<bool> checked;
        std::string path;
        bool changed = false;
        bool newFile = false;
        bool excel = false;
    };
    void GiveBack(ListKept& kept);
    // After the upload: why it ended short, or nothing when it ended as the user wanted.
    std::string UploadEndText(bool stalled) const;
    // The scale as the list names it: its number and address, or the port's name.
    std::string ScaleName(int scale) const;
    std::string ScaleNames(const std::vector<int>& scales) const;
    // What the watchdog's box adds when it ends a download: each scale it waited on, by what
    // that scale did. Empty for an upload, whose own box says it.
    std::string StallText() const;

    // Where PLU lists live: every file dialog of the list opens there.
    std::string PluFolder() const;

    std::string m_root;
    std::array<itemora::PluFieldDef, itemora::kPluFieldCount> m_fields{};
    int m_fieldCount = 0;
    itemora::DecimalSettings m_decimals;
    int m_retryTick = 0;

    // The current .plu file, a real path, used as it is.
    std::string m_path;
    bool m_changed = false;
    bool m_newFile = false;
    bool m_excel = false;
    itemora::PluFileHeader m_header{};
    int m_pluHeaderToggle = 0;

    // The rows as the list shows them, code page 949 bytes; row i is list item i, and
    // m_checked[i] its check mark.
    itemora::PluRows m_rows;
    std::vector<bool> m_checked;
    // Rows that come one at a time (an upload takes one with each reply) reach the list when
    // they stop coming, or when something asks for the count: each new count redraws the
    // whole list, which costs more than taking the row.
    wxTimer m_appendTimer;
    std::chrono::steady_clock::time_point m_lastAppend;

    // Transfer: one queue of row indices per scale row, and what each scale is doing.
    static constexpr int kScaleSlots = 100;
    int m_transferState = 0;
    std::array<std::deque<int>, kScaleSlots> m_queues;
    std::array<int, kScaleSlots> m_currentRows{};
    std::array<int, kScaleSlots> m_errorCounts{};
    // Why each scale of the transfer may give nothing, as the box names it.
    CStallCauses m_causes;
    // A scale of the running download that has not been sent LOCAL_DONE yet.
    std::array<bool, kScaleSlots> m_scaleRunning{};
    // A record went to the scale and its reply has not been taken yet.
    std::array<bool, kScaleSlots> m_awaitingReply{};
    int m_lowestScale = 0;
    // Each row's frame (no tag) once a download has built it; empty until then.
    struct RowFrame {
        std::vector<std::uint8_t> bytes;
        std::int32_t pluNo = 0;
    };
    std::vector<RowFrame> m_rowFrames;
    int m_done = 0;
    int m_total = 0;
    int m_requestCount = 0;
    int m_nextIndex = 0;
    int m_uploadScale = -1;
    // A record was asked for and its reply has not been taken yet.
    bool m_uploadAwaiting = false;
    // The code of the scale's last refusal since the upload last moved on; 0 for none.
    // Why the upload's scale has not moved it on since it last did: an upload that ends
    // short says so, with its cause.
    std::chrono::steady_clock::time_point m_progressShown{};
    bool m_progressPending = false;
    int m_pendingScale = -1;
    int m_pendingPluNo = 0;
    int m_pendingPosition = 0;
    CPreciseTimer m_progressTimer{[this] { ShowPendingProgress(); }};

    wxPanel* m_leftPanel = nullptr;
    wxStaticText* m_rowCount = nullptr;
    wxTextCtrl* m_rangeFrom = nullptr;
    wxTextCtrl* m_rangeTo = nullptr;
    wxComboBox* m_departments = nullptr;
    CScaleListCtrl* m_scaleList = nullptr;
    CPluListCtrl* m_pluList = nullptr;
    CMaskedEdit m_maskedEdit;
};
