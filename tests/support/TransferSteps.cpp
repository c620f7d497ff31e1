/*
 * Runs a test's steps from a 5 ms timer inside the transfer's event loop: each tick moves past
 * every step that reports done, until all are done or the scaled deadline passes and the dialog's
 * end button is pressed.
 */
#include "TransferSteps.h"

#include <wx/toplevel.h>

#include "GuiTestSupport.h"
#include "TimeFactor.h"
#include "common/progress/TransferProgressDlg.h"

TransferSteps::TransferSteps(std::function<wxWindow*()> progress, std::vector<Step> steps,
                             std::chrono::milliseconds limit)
    : m_progress(std::move(progress)), m_steps(std::move(steps)), m_end(std::chrono::steady_clock::now() + test_time::Scaled(limit))
{
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
    m_timer.Start(5);
}

void TransferSteps::Tick()
{
    if (Done())
        return m_timer.Stop();
    // The deadline is set when the object is built, so time spent before the transfer's loop runs
    // counts against it.
    if (std::chrono::steady_clock::now() > m_end) {
        m_timedOut = true;
        m_timer.Stop();
        if (wxWindow* dlg = m_progress())
            PressButton(dlg->FindWindow(CTransferProgressDlg::IDC_END_BUTTON));
        return;
    }
    // Steps that are done at once run in the same tick.
    while (!Done() && m_steps[m_next]())
        ++m_next;
}

wxWindow* TopLevelWithId(int id)
{
    for (wxWindow* w : wxTopLevelWindows)
        if (w->GetId() == id)
            return w;
    return nullptr;
}
