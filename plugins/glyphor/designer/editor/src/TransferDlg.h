// CTransferDlg: the label download's progress, in the progress dialog every editor shares,
// with Glyphor's wording. It hands the frames to the host's panel and shows how far the
// transfer is. A label transfer ends by its last frame, by a scale's code 6, by the button, or
// by the dialog's watchdog when no scale has taken a frame for its ticks, as the other
// editors' transfers do.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/PluginApi.h"
#include "common/progress/TransferProgressDlg.h"
#include "platform/timer.h"

class CTransferDlg {
public:
    static constexpr int IDD = 15002;

    CTransferDlg();
    ~CTransferDlg();
    CTransferDlg(const CTransferDlg&) = delete;
    CTransferDlg& operator=(const CTransferDlg&) = delete;

    // Where the frames go: the host's panel and its command message; network frames carry
    // the scale index and the tag, serial frames neither.
    void SetHost(HWND panel, UINT commandMessage, bool network);
    // The status text shown first.
    void SetText(const std::string& text) { m_text = text; }

    // Shows the dialog (modally, or without a modal loop for tests: see ModelessTransfer)
    // until the user closes it. `start` runs once it is open and sends the first frame.
    // The result is CTransferProgressDlg's end code.
    int RunModal(int retryTick, std::function<void()> start);

    // Hands a frame to the host (its buffer holds room for the tag); 0, or the host's
    // non-zero result when it refused it.
    int SendBlock(int scale, std::uint8_t* frame, std::size_t bufferSize, int length);
    // done of total bytes: the bar and the percent line, never past the end.
    void ShowProgress(std::uint64_t done, std::uint64_t total);
    // The transfer has ended: "100%" above the bar, the button closes.
    void Finish(const std::string& text);
    // The transfer has failed: `text` ("Error#6") above the bar, `why` as the status, the bar
    // where the transfer stopped, the button closes.
    void Fail(const std::string& text, const std::string& why);
    // The button: tells the host to cancel its pending I/O.
    void OnStopButton();
    // The library is about to go.
    void DestroyWindow() { m_dlg->DestroyWindow(); }
    // What the watchdog's box says after its own text: the scales that did not answer.
    void SetStallHook(std::function<std::string()> hook) { m_dlg->SetStallHook(std::move(hook)); }
    // Called the moment the transfer is declared failed (the watchdog, the button before the end).
    void SetFailHook(std::function<void()> hook) { m_dlg->SetFailHook(std::move(hook)); }
    // The last transfer was ended by the watchdog.
    bool TimedOut() const { return m_dlg->TimedOut(); }

    // What tests read.
    CTransferProgressDlg& Progress() { return *m_dlg; }
    const std::string& FinishText() const { return m_finishText; }
    // The status text and the bar (thousandths) as the transfer ended.
    const std::string& FinishStatus() const { return m_finishStatus; }
    int FinishPermille() const { return m_finishPermille; }
    std::chrono::steady_clock::time_point FinishedAt() const { return m_finishedAt; }
    bool StoppedByButton() const { return m_stopped; }
    int Percent() const { return m_percent; }

private:
    void ShowStatus(const std::string& text);
    void DrawProgress();

    std::unique_ptr<CTransferProgressDlg> m_dlg;
    std::string m_finishStatus;
    int m_finishPermille = 0;
    HWND m_panel = nullptr;
    UINT m_commandMessage = 0;
    bool m_network = true;
    std::string m_text;
    std::string m_finishText;
    std::chrono::steady_clock::time_point m_finishedAt{};
    bool m_stopped = false;
    int m_percent = 0;
    // The bytes done as last reported: a change is progress for the watchdog.
    std::uint64_t m_done = 0;
    // What the dialog shows now.
    int m_permille = 0;
    // What the dialog shows, and when it last showed progress.
    int m_shownPercent = 0;
    int m_shownPermille = 0;
    bool m_lineShown = false;
    std::chrono::steady_clock::time_point m_progressShown{};
    CPreciseTimer m_progressTimer{[this] { DrawProgress(); }};
    std::string m_status;
    // The dialog keeps pointers to these texts.
    std::string m_doneButton, m_stopButton;
    // Tells a start queued for the dialog's loop whether we are still here.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Test hook: with GLYPHOR_MODELESS_PROGRESS=1 in the environment, the transfer dialog runs
// without a modal loop and closes itself once the transfer has finished.
bool ModelessTransfer();
