// The four views of Pelmora's main window: the filter panel and the link panel on the left,
// the grid editor and the sale report on the right.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <memory>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "pelmora/model/CommSettings.h"
#include "pelmora/model/ExcelExchange.h"
#include "pelmora/model/PluRecords.h"
#include "pelmora/model/SaleRecords.h"
#include "pelmora/model/ScaleLink.h"
#include "platform/timer.h"
#include "platform/winmsg.h"

class Cserial;
class wxMenu;
class wxStatusBar;

namespace pelmora {

class CDownloadProgressDlg;
class CHoverColorButton;
class Cplu_edit;
class Cplu_report;
class CPluGridTable;

// The upper left pane: the group IDs and item codes found in the PLU file.
class Cplu_edit_left : public wxPanel {
public:
    explicit Cplu_edit_left(wxWindow* parent);
    // Adds "%4d" of the value unless an entry beginning with that text is there.
    void AddGroupId(int value);
    void AddItemCode(int value);
    wxComboBox* GroupList() const { return m_groups; }
    wxComboBox* ItemCodeList() const { return m_itemCodes; }
    CHoverColorButton* FindButton() const { return m_find; }

private:
    // The lists' texts, kept beside them: asking the toolkit's list entry by entry for every
    // value of a large file is slow.
    static void AddUnlessThere(wxComboBox* list, std::set<std::string>& texts, int value);

    wxComboBox* m_groups = nullptr;
    wxComboBox* m_itemCodes = nullptr;
    std::set<std::string> m_groupTexts;
    std::set<std::string> m_itemCodeTexts;
    CHoverColorButton* m_find = nullptr;
};

// The lower left pane: the link to the scale. Shows the port and speed of Pelmora.cfg; owns
// the port while it is open and runs the scale's protocol on it. Pacing and time-outs run on
// a timer: nothing here waits on the user-interface thread.
class Cscale_edit_left : public wxPanel, private LinkEvents {
public:
    Cscale_edit_left(wxWindow* parent, const CommSettings& settings);
    ~Cscale_edit_left() override;
    // The views it works with; the main window sets them once they exist.
    void Attach(Cplu_edit* grid, Cplu_report* report, wxStatusBar* status);

    wxChoice* PortList() const { return m_ports; }
    wxChoice* SpeedList() const { return m_speeds; }
    wxButton* UploadButton() const { return m_upload; }
    wxButton* DownloadButton() const { return m_download; }
    wxStaticBitmap* Lamp() const { return m_lamp; }
    bool IsConnected() const { return m_port != nullptr; }
    const ScaleLink& Link() const { return m_link; }
    const CommSettings& Settings() const { return m_settings; }
    // The dialog of the download that runs, or null.
    CDownloadProgressDlg* Progress() const { return m_progress; }

    void Connect();
    // During a download the row on the line is finished first; the port closes after it.
    void Disconnect();
    void Upload();
    // Reconnects the port, then writes the rows of the grid shown.
    void Download();
    // A download is being prepared or runs.
    bool Downloading() const { return m_reconnecting || m_link.Downloading(); }
    // Asked before the window closes: true when it may close now. Otherwise the download
    // stops after the row on the line and the window is closed again then. With canWait
    // false the row is finished here, before returning true.
    bool ReadyToClose(bool canWait);

private:
    class PortWriter : public LinkPort {
    public:
        explicit PortWriter(Cscale_edit_left& panel) : m_panel(panel) {}
        bool WriteByte(std::uint8_t byte) override;

    private:
        Cscale_edit_left& m_panel;
    };

    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnSerialData();
    void DisconnectNow();
    void OnReconnectTimer(wxTimerEvent&);
    void ShowLamp();
    void SchedulePoll();
    void OnPollTimer();
    void ShowStatus(const wxString& text);

    void Status(const std::string& text) override;
    void Problem(LinkProblem problem, int number) override;
    void UploadedPlu(const std::uint8_t* record, std::size_t length) override;
    void UploadEnded(bool ok) override;
    void SaleFrame(const std::uint8_t* frame, std::size_t length) override;
    void SaleFramesDropped(std::size_t total) override;
    void DownloadStep(int row) override;
    void DownloadEnded(bool ok) override;

    CommSettings m_settings;
    wxChoice* m_ports = nullptr;
    wxChoice* m_speeds = nullptr;
    wxButton* m_connect = nullptr;
    wxButton* m_disconnect = nullptr;
    wxButton* m_upload = nullptr;
    wxButton* m_download = nullptr;
    wxStaticBitmap* m_lamp = nullptr;
    Cplu_edit* m_grid = nullptr;
    Cplu_report* m_report = nullptr;
    wxStatusBar* m_status = nullptr;
    CDownloadProgressDlg* m_progress = nullptr;

    HWND__ m_hwnd{};
    PortWriter m_writer{*this};
    ScaleLink m_link;
    // The pauses are kept to the instant, not to the toolkit timer's rounded milliseconds.
    CPreciseTimer m_pollTimer;
    wxTimer m_reconnectTimer;
    bool m_reconnecting = false;          // a download waits for the port to be opened again
    std::vector<DownloadRow> m_pendingRows;
    int m_pendingLastRow = 0;
    bool m_disconnectAfterRow = false;
    bool m_closeAfterRow = false;
    bool m_quiet = false;                 // the window goes: no box at the download's end
    std::vector<std::vector<std::string>> m_gridBeforeUpload;
    bool m_modifiedBeforeUpload = false;
    int m_uploadedCount = 0;  // records the upload running has put into the grid
    std::unique_ptr<Cserial> m_port;  // after the link: it goes first
};

// The upper right pane: the PLU grid and the ingredient grid, one shown at a time.
class Cplu_edit : public wxPanel {
public:
    Cplu_edit(wxWindow* parent, wxStatusBar* status, Cplu_edit_left* filter);

    void ShowEditMode(int mode);
    int GetEditMode() const { return m_mode; }
    wxGrid* GetActiveGrid() const { return m_mode == 0 ? m_plu : m_ingredient; }
    wxGrid* PluGrid() const { return m_plu; }
    wxGrid* IngredientGrid() const { return m_ingredient; }
    const FieldTable& PluTable() const { return m_table; }

    int AppendPluRow();
    void ClearPluGrid();
    int AppendIngredientRow();
    void ClearIngredientGrid();
    // The texts of a grid's slots (columns 2 on), row by row, as code page 949.
    std::vector<std::vector<std::string>> SlotTexts(ExchangeGrid grid) const;
    // The grid's rows replaced by imported ones; imported ingredient cells cannot be edited.
    void ReplacePluRows(const std::vector<std::vector<std::string>>& rows);
    void ReplaceIngredientRows(const std::vector<std::vector<std::string>>& rows);
    // The PLU grid's cells as they stand (labels and check marks too), and the grid given
    // back from them.
    std::vector<std::vector<std::string>> PluGridCells() const;
    void RestorePluGrid(std::vector<std::vector<std::string>> cells);
    // Fills the PLU grid from the PLU file. A container code the scale cannot hold is kept,
    // so that nothing of the file is lost, and said at once; a download refuses it.
    void LoadPluFile();
    // Writes the PLU grid to the PLU file; false when the file could not be written. Names
    // the file cannot keep whole are said in a box (how many, the first row).
    // listStays: false when the list is saved because something is about to replace it.
    bool SavePluFile(bool listStays = true);
    // Asked before the PLU rows are replaced or dropped (Upload, an import, the window's
    // close): an edit still open is taken in, and rows the file does not hold are asked about.
    // Yes saves them (a failed save says so), No lets them go; false when they are to stay.
    bool MayReplacePluRows();
    // Whether the PLU grid holds what the PLU file does not: edits, pastes, row commands, an
    // import or an upload since it was last loaded or saved.
    bool IsModified() const;
    void SetModified(bool modified);
    // Whether the ingredient grid holds any text: no file keeps it, so it is lost with the
    // window.
    bool IngredientsHoldText() const;
    // The first grid row (from 0) whose container code the scale cannot hold, or -1; only
    // rows a download would send when sentOnly is set.
    int FirstOversizeContainerRow(bool sentOnly) const;
    // An edit still open in either grid goes into its cell before the cells are read; false
    // when the cell refused it (a box said why, and the cell keeps what it held).
    bool CommitOpenEdits();
    // Sets every row's check box (the header's too), and nothing else.
    void CheckAll(bool checked);
    // The header check box of the PLU grid; a click on "ALL" turns every row to its opposite.
    bool AllChecked() const { return m_allChecked; }
    void ToggleAll() { CheckAll(!m_allChecked); }
    // The PLU grid's right-click menu.
    static wxMenu* MakePluPopupMenu();
    // The rows of the PLU grid as the records see them.
    std::vector<PluRow> PluRows() const;

    // The record conversions for the link, on grid rows numbered from 1: a row below 1 gives
    // 0, a row past the last -1.
    int GetRowPluNumber(int row) const;
    int PackPluRecord(int row, std::uint8_t* buffer, std::size_t size) const;
    int GetIngredientLines(int row, IngredientLines& lines) const;
    // Appends a row for a PLU read from the scale and keeps its raw values for the log.
    void StoreUploadedPlu(const std::uint8_t* record, std::size_t length);
    // Appends the log record of the PLU stored last; a failed write is said in the status bar.
    bool AppendUploadedPlu();

    // Row commands on the cursor row of the PLU grid, whichever grid is shown; with no
    // cursor, an insert appends.
    void InsertRow();
    void DeleteRow();
    void ClearRow();

    // The clipboard commands on the grid that is shown: the selected rows (or the cursor's
    // cell) as text, cells split by tabs and rows by line ends; a paste fills from the
    // cursor's cell and never past the grid's end. Read-only cells keep their text; on the PLU
    // grid a paste takes what typing would: names cut to their field's bytes, and a container
    // code the scale cannot hold refused with typing's message.
    bool HasSelection() const;
    wxString SelectionText() const;
    void PasteText(const wxString& text);
    void Copy();
    void Cut();
    void Paste();

    // A header click on a column sorts the rows of that grid by the column's texts,
    // ascending first and then the other way, as the grid kit did.
    static void SortRows(wxGrid* grid, int column, bool ascending);
    // The title tip of the cell under a point of the grid's cell window: its whole text when
    // the column is too narrow to show it, else nothing.
    static wxString TitleTip(wxGrid* grid, const wxPoint& point);
    // Text dragged onto a grid: pasted from the cell it was dropped on, as Paste does.
    bool DropText(wxGrid* grid, const wxPoint& point, const wxString& text);

private:
    void SetupPluColumns();
    void OnEditorShown(wxGridEvent& event);
    void OnEditorCreated(wxGridEditorCreatedEvent& event);
    void OnCellChanging(wxGridEvent& event);
    void OnLabelClick(wxGridEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    void OnColumnSort(wxGridEvent& event);
    void SetupDragAndTips(wxGrid* grid);
    void OnRightClick(wxGridEvent& event);
    void SetupIngredientGrid();
    void OnSize(wxSizeEvent&);

    // -1 or 0 for a row out of range, else 1.
    int RowInRange(const wxGrid* grid, int row) const;
    PluRow RowOf(int gridRow) const;

    FieldTable m_table;
    FieldTable m_uploadTable;
    UploadedPlu m_lastUpload;
    wxGrid* m_plu = nullptr;
    CPluGridTable* m_pluTable = nullptr;  // owned by the grid
    wxGrid* m_ingredient = nullptr;
    int m_mode = 0;
    bool m_allChecked = false;
    bool m_editRefused = false;
    wxStatusBar* m_status = nullptr;
    Cplu_edit_left* m_filter = nullptr;
};

// The lower right pane: one row per sale the scale reported.
class Cplu_report : public wxPanel {
public:
    Cplu_report(wxWindow* parent, wxStatusBar* status);
    wxGrid* Grid() const { return m_grid; }

    // Decodes a sale frame into a new row above the empty last one and appends its record to
    // the sale record file; a record that cannot be written is said in the status bar.
    void AddSaleRecord(int scaleId, const std::uint8_t* frame, std::size_t length);
    // Where the records' time comes from (the local time unless set).
    void SetClock(std::function<SaleTime()> clock) { m_clock = std::move(clock); }
    // The line under the grid that counts the sale frames the link dropped.
    void ShowDroppedSales(std::size_t total);
    wxStaticText* DroppedLine() const { return m_dropped; }

private:
    void OnSize(wxSizeEvent&);
    FieldTable m_table;
    wxGrid* m_grid = nullptr;
    wxStaticText* m_dropped = nullptr;
    wxStatusBar* m_status = nullptr;
    std::function<SaleTime()> m_clock = LocalSaleTime;
};

}  // namespace pelmora
