// Steps that run one after another from a timer inside a transfer's own event loop, so that
// a test can act while the transfer runs. A step returns true when it is done; one that waits
// for something returns false until it has come. After the time limit (scaled for a slow
// machine, see TimeFactor.h) the progress dialog is
// closed by its end button, as the user would close it, and TimedOut() tells.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include <wx/timer.h>
#include <wx/window.h>

class TransferSteps {
public:
    using Step = std::function<bool()>;
    // progress finds the dialog's window when the time is up (nullptr: none to close).
    TransferSteps(std::function<wxWindow*()> progress, std::vector<Step> steps, std::chrono::milliseconds limit);
    TransferSteps(const TransferSteps&) = delete;
    TransferSteps& operator=(const TransferSteps&) = delete;

    bool Done() const { return m_next >= m_steps.size(); }
    bool TimedOut() const { return m_timedOut; }
    std::size_t StepsDone() const { return m_next; }

private:
    void Tick();

    std::function<wxWindow*()> m_progress;
    std::vector<Step> m_steps;
    std::chrono::steady_clock::time_point m_end;
    wxTimer m_timer;
    std::size_t m_next = 0;
    bool m_timedOut = false;
};

// The first top-level window with this id (a modeless progress dialog), or nullptr.
wxWindow* TopLevelWithId(int id);
