#include "common/progress/WorkbookRead.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "platform/strings.h"
#include "platform/workbook.h"

namespace workbookread {

namespace {

struct Texts {
    const char* english;
    const char* korean;
};
const Texts kTitle = {"Reading the workbook", "통합 문서 읽는 중"};
const Texts kRows = {"%s rows read", "%s행 읽음"};
const Texts kBytes = {"%s MB read", "%s MB 읽음"};

wxString Text(const Texts& texts, const wxString& what = wxString())
{
    wxString text = wxString::FromUTF8(CurrentUiLanguage() == UiLanguage::Korean ? texts.korean : texts.english);
    text.Replace("%s", what);
    return text;
}

// How far the read has come: rows once a sheet's rows are read, else the bytes taken.
wxString Progress(const workbook::ReadWatch& watch)
{
    if (watch.Row() > 0)
        return Text(kRows, wxString::Format("%d", watch.Row()));
    return Text(kBytes, wxString::Format("%.1f", static_cast<double>(watch.Bytes()) / (1024.0 * 1024.0)));
}

class CReadBox : public wxDialog {
public:
    CReadBox(wxWindow* parent, workbook::ReadWatch& watch)
        : wxDialog(parent, wxID_ANY, Text(kTitle), wxDefaultPosition, wxDefaultSize, wxCAPTION, kBoxName),
          m_watch(watch)
    {
        auto* top = new wxBoxSizer(wxVERTICAL);
        m_progress = new wxStaticText(this, wxID_ANY, Progress(watch));
        // Room for the longest count, so that the box does not jump as the count grows.
        m_progress->SetMinSize(wxSize(GetTextExtent(Text(kRows, "1048576")).x + 40, -1));
        top->Add(m_progress, 0, wxALL | wxEXPAND, 12);
        m_cancel = new wxButton(this, wxID_CANCEL);
        top->Add(m_cancel, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, 12);
        SetSizerAndFit(top);
        CentreOnParent();
        m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Stop(); });
        // Escape and the window manager's close stop the read as Cancel does.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Stop(); });
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_ESCAPE)
                Stop();
            else
                event.Skip();
        });
    }
    void Update() { m_progress->SetLabel(Progress(m_watch)); }

private:
    void Stop()
    {
        m_watch.Cancel();
        m_cancel->Disable();
    }
    workbook::ReadWatch& m_watch;
    wxStaticText* m_progress;
    wxButton* m_cancel;
};

}  // namespace

bool Run(wxWindow* parent, const std::function<void()>& work)
{
    workbook::ReadWatch watch;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    wxBusyCursor busy;
    std::thread worker([&] {
        {
            workbook::WatchedReads watched(watch);
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        done.store(true);
        wxWakeUpIdle();
    });
    {
        CReadBox box(parent, watch);
        // The rest of the program takes no input while the read runs: nothing it reads into
        // may change under it.
        wxWindowDisabler others(&box);
        wxGUIEventLoop loop;
        const auto started = std::chrono::steady_clock::now();
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (done.load()) {
                loop.Exit();
                return;
            }
            if (!box.IsShown() && std::chrono::steady_clock::now() - started >=
                                      std::chrono::milliseconds(kShowAfterMs)) {
                box.Show();
                box.Raise();
            }
            if (box.IsShown())
                box.Update();
        });
        // The read's end wakes the loop (wxWakeUpIdle), so that the road goes on at once.
        box.Bind(wxEVT_IDLE, [&](wxIdleEvent& event) {
            if (done.load())
                loop.Exit();
            event.Skip();
        });
        timer.Start(50);
        // A short read ends before the loop would be worth running.
        if (!done.load())
            loop.Run();
        timer.Stop();
        box.Hide();
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return !watch.Cancelled();
}

}  // namespace workbookread
