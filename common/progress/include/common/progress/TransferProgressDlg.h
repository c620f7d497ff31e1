// The modal dialog that every transfer of the editor runs in: progress bar, current record,
// the button that stops the transfer, and the watchdog that stops it when no progress has
// been reported for 16 ticks.
//
// One object lives as long as the library; its window is made when a transfer first opens
// it and kept for the next one. Run() opens it modally; Start() opens it without a modal
// loop, for callers (and tests) that run the event loop themselves.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class wxButton;

class CTransferProgressDlg {
public:
    // Template, controls and timer.
    static constexpr int IDD = 17009;
    static constexpr int IDC_WATCH_LINE = 17020;
    static constexpr int IDC_STATUS_TEXT = 17019;
    static constexpr int IDC_PROGRESS_BAR = 17017;
    static constexpr int IDC_RESET_PLU_ACCOUNT = 6038;
    static constexpr int IDC_SECOND_CANCEL = 17027;
    static constexpr int IDC_END_BUTTON = 17004;
    static constexpr int TIMER_WATCHDOG = 1025;
    // Strings of the dialog.
    static constexpr unsigned IDS_DONE = 38;
    static constexpr unsigned IDS_CANCEL = 43;
    static constexpr unsigned IDS_COMM_ERROR = 45;
    static constexpr unsigned IDS_WAIT = 206;
    // End codes.
    static constexpr int END_STOPPED = 2;      // stopped before the end: button, Enter or watchdog
    static constexpr int END_DONE = 99;        // closed by the user after the end
    static constexpr int END_SECOND_CANCEL = 2457;
    static constexpr int RANGE_MAX = 1000;
    static constexpr int STALL_TICKS = 16;
    // The host's bounds for TIME_RETRY, and what it uses outside them.
    static constexpr int TICK_MAX = 60000;
    static constexpr int TICK_DEFAULT = 5000;

    // What differs between the editors' dialogs: template, bar range and wording (UTF-8).
    // The default is Itemora's.
    struct Look {
        int dialogId = IDD;
        int rangeMax = RANGE_MAX;
        const char* fontFace = "굴림";
        const char* statusLabel = "상태";
        const char* doneButton = "완료";
        const char* cancelButton = "취소";
        const char* commError = "Communication Error Occured.\n\rCheck Scale and Communication Line";
        const char* waitFormat = "Wait ... %d";  // the watchdog line; "" leaves it empty
        // Without a watchdog the transfer ends only by its caller or by the button, and the
        // line above the bar is the caller's (SetLine).
        bool watchdog = true;
        // The line above the bar is the caller's (SetLine) while the watchdog runs too.
        bool callersLine = false;
        // Escape closes the dialog at once as stopped, without the button's hook.
        bool escapeEnds = false;
    };

    // showingFlag: the library's flag that tells whether the dialog is showing; set when it
    // opens, cleared when a button (or the watchdog) closes it. May be null.
    explicit CTransferProgressDlg(int* showingFlag = nullptr);
    CTransferProgressDlg(int* showingFlag, const Look& look);
    ~CTransferProgressDlg();
    CTransferProgressDlg(const CTransferProgressDlg&) = delete;
    CTransferProgressDlg& operator=(const CTransferProgressDlg&) = delete;

    // Opens the dialog modally and returns END_STOPPED or END_DONE. text is UTF-8, mode 0 for
    // a download and 1 for an upload, tick the [TIME] TIME_RETRY value in milliseconds.
    // While a modal run is already on, a second one returns END_STOPPED at once.
    int Run(const std::string& text, int mode, int tick);
    // Opens the dialog as Run does, but shown without a modal loop; the end code is EndCode()
    // once IsOpen() turns false.
    void Start(const std::string& text, int mode, int tick);
    // Start, then runs the event loop here until the dialog closes; once the transfer has
    // finished it closes the dialog as the user would. For tests, which cannot answer a modal
    // loop; returns the end code.
    int RunModeless(const std::string& text, int mode, int tick);
    // Progress report: restarts the watchdog's count. Nothing while the dialog is closed.
    void SetProgress(const std::string& text, int position);
    // Ends the transfer in the dialog: full bar (half when full is 0), button "완료", watchdog
    // stopped; the user closes it. Nothing while the dialog is closed, nor once the transfer
    // was declared failed.
    void Finish(const std::string& text, int index, int full);
    // The text of the line above the bar, for a dialog without a watchdog. Nothing while the
    // dialog is closed.
    void SetLine(const std::string& text);
    // Called by the end button (and Enter) before the dialog closes, finished or not.
    void SetEndHook(std::function<void()> hook) { m_endHook = std::move(hook); }
    // Called when the watchdog gives up, before its box: what it gives (the scales that did
    // not answer) follows the box's text on a line of its own; nothing when it is empty.
    void SetStallHook(std::function<std::string()> hook) { m_stallHook = std::move(hook); }
    // Called the moment the transfer is declared failed, before any box: the watchdog gives
    // up, or the user stops it before the end. The caller stops the host there, so that no
    // scale is written to while a box is still open.
    void SetFailHook(std::function<void()> hook) { m_failHook = std::move(hook); }
    // A progress that the caller shows later, or not at all: restarts the watchdog's count.
    void NoteProgress() { m_tickCount = 0; }
    // Destroys the window and stops the watchdog at once; the library is about to go.
    void DestroyWindow();

    // One watchdog tick, as the timer gives it.
    void OnWatchdog();
    // Button 17004, and the Enter key.
    void OnEndButton();

    static int BoundTick(int tick);

    bool IsOpen() const { return m_open; }
    bool IsFinished() const { return m_finished != 0; }
    // The last transfer was ended by the watchdog.
    bool TimedOut() const { return m_timedOut; }
    // The running (or last) transfer was declared failed: the watchdog, or a stop before the end.
    bool FailDeclared() const { return m_failDeclared; }
    int EndCode() const { return m_result; }
    int Tick() const { return m_tick; }
    int TickCount() const { return m_tickCount; }
    int RangeMax() const { return m_rangeMax; }
    bool IsWatchdogRunning() const;
    wxDialog* Window() const { return m_window.get(); }

private:
    void Open(const std::string& text, int mode, int tick);
    void MakeWindow();
    void MoveBar(int position);
    void SetControlText(int id, const wxString& text);
    // Shows the end button with the done wording, or with the cancel wording.
    void ShowEndButton(bool done);
    void SetShowing(int value);
    void StopWatchdog();
    void CloseWith(int code);
    void OnSecondCancel();
    // The transfer is over before its end: the fail hook, once a run.
    void DeclareFailed();
    // The status text shows whole: wrapped at the control's width, the control as high as its
    // lines, the controls below moved down and the dialog grown with them.
    void FitStatusText();

    int* m_showingFlag;
    Look m_look;
    wxWeakRef<wxDialog> m_window;
    // The end button is two buttons in one place, one for each wording, made once: relabelling
    // a button makes its label anew, at a cost each transfer would pay twice. The one showing
    // holds IDC_END_BUTTON, the other m_spareId. Both belong to m_window.
    wxButton* m_cancelButton = nullptr;
    wxButton* m_doneButton = nullptr;
    int m_spareId = 0;
    std::unique_ptr<wxTimer> m_timer;
    // Tells a watchdog tick that is still inside its message box whether we are still here.
    std::shared_ptr<bool> m_alive;
    std::function<void()> m_endHook;
    std::function<std::string()> m_stallHook;
    std::function<void()> m_failHook;
    bool m_failDeclared = false;

    std::string m_statusText;
    int m_mode = 0;
    int m_finished = 0;
    int m_tick = TICK_DEFAULT;
    int m_endCode = END_DONE;
    int m_rangeMax = RANGE_MAX;
    int m_tickCount = 0;
    bool m_open = false;
    bool m_timedOut = false;
    int m_result = END_DONE;
    // How far the status text has moved the controls below it down, and where they lie in the
    // template (id, top) in the window m_fitWindow, its height m_baseHeight.
    int m_grown = 0;
    wxWeakRef<wxDialog> m_fitWindow;
    int m_baseHeight = 0;
    std::vector<std::pair<int, int>> m_below;
};

// An editor plug-in's one progress dialog: made at first use with the look the plug-in gives,
// kept for the next transfer, and gone with the editor (CodeExit), its showing flag cleared.
class CProgressDlgHolder {
public:
    constexpr explicit CProgressDlgHolder(int* showingFlag) : m_showingFlag(showingFlag) {}
    CTransferProgressDlg& Get(const std::function<CTransferProgressDlg::Look()>& makeLook = {})
    {
        if (m_dlg == nullptr)
            m_dlg = makeLook ? new CTransferProgressDlg(m_showingFlag, makeLook())
                             : new CTransferProgressDlg(m_showingFlag);
        return *m_dlg;
    }
    void Destroy()
    {
        delete m_dlg;
        m_dlg = nullptr;
        if (m_showingFlag != nullptr)
            *m_showingFlag = 0;
    }

private:
    int* m_showingFlag;
    // Not owned by a destructor: a dialog still here at exit must not be deleted after the
    // toolkit has gone.
    CTransferProgressDlg* m_dlg = nullptr;
};

// Tests run an editor's transfers without a modal loop when its variable is "1".
bool ModelessProgressWanted(const char* variable);
