#include "common/progress/TransferProgressDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/checkbox.h>
#include <wx/font.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textwrapper.h>

#include "platform/ui.h"

namespace {

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

// The timer calls straight back into the dialog object, never through the event queue,
// so nothing is left queued for a window that is gone.
class CWatchdogTimer : public wxTimer {
public:
    explicit CWatchdogTimer(CTransferProgressDlg* dlg) : m_dlg(dlg) {}
    void Notify() override { m_dlg->OnWatchdog(); }

private:
    CTransferProgressDlg* m_dlg;
};

// The status text's place in the template; the controls below it move down as it grows.
constexpr int kStatusTop = 34;
constexpr int kStatusHeight = 20;
// Room under the buttons, as the template leaves under its 30-pixel ones.
constexpr int kButtonMargin = 14;

// The lines a text takes at a width, broken where the toolkit's label breaks them (between
// words, and inside a word wider than the whole width).
class CLineCounter : public wxTextWrapper {
public:
    CLineCounter(wxWindow* window, const wxString& text, int width) : m_window(window), m_width(width)
    {
        Wrap(window, text, width);
        EndLine();
    }
    int Lines() const { return m_lines; }
    // One line of the text as tall as the toolkit draws it.
    static int LineHeight(wxWindow* window)
    {
        int w = 0, h = 0;
        window->GetTextExtent(U("Ag가"), &w, &h);
        return h;
    }

protected:
    void OnOutputLine(const wxString& line) override { m_line += line; }
    void OnNewLine() override { EndLine(); }

private:
    void EndLine()
    {
        int w = 0, h = 0;
        if (!m_line.empty())
            m_window->GetTextExtent(m_line, &w, &h);
        m_lines += m_width > 0 && w > m_width ? (w + m_width - 1) / m_width : 1;
        m_line.clear();
    }

    wxWindow* m_window;
    int m_width;
    wxString m_line;
    int m_lines = 0;
};

}  // namespace

CTransferProgressDlg::CTransferProgressDlg(int* showingFlag) : CTransferProgressDlg(showingFlag, Look()) {}

CTransferProgressDlg::CTransferProgressDlg(int* showingFlag, const Look& look)
    : m_showingFlag(showingFlag), m_look(look), m_alive(std::make_shared<bool>(true))
{
}

CTransferProgressDlg::~CTransferProgressDlg()
{
    *m_alive = false;
    DestroyWindow();
}

int CTransferProgressDlg::BoundTick(int tick)
{
    // Without TIME_RETRY the tick is 0, and a watchdog of the shortest interval would give
    // up on a transfer before the first scale could answer.
    return tick <= 0 || tick > TICK_MAX ? TICK_DEFAULT : tick;
}

void CTransferProgressDlg::DestroyWindow()
{
    StopWatchdog();
    m_timer.reset();
    if (m_open)
        SetShowing(0);
    m_open = false;
    // Deleted now, not at idle time: the library may be unloaded right after. The weak
    // reference is already empty when the toolkit took the window down itself at exit.
    m_cancelButton = m_doneButton = nullptr;
    if (wxDialog* window = m_window.get()) {
        if (window->IsModal()) {
            // Its modal loop is still on the stack: end it and let the toolkit delete the
            // window once the loop has returned.
            window->EndModal(END_STOPPED);
            window->Destroy();
        } else {
            delete window;
        }
    }
}

void CTransferProgressDlg::MakeWindow()
{
    // No caption; the button and the watchdog are the only ways out. Its border is ours, not the
    // window manager's: the toolkit guesses a managed border wrong until it has been shown, and
    // the window then shows shorter than its controls (the end button's bottom cut off). A child
    // of the main window: it goes with it, and a hidden box without a parent would keep the
    // program alive once the main window has closed.
    wxWindow* parent = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    auto* dlg = new wxDialog(parent, m_look.dialogId, wxString(), wxDefaultPosition, wxSize(370, 150), wxBORDER_SIMPLE);
    dlg->SetFont(wxFont(wxFontInfo(10).FaceName(U(m_look.fontFace))));
    new wxStaticText(dlg, IDC_WATCH_LINE, wxString(), wxPoint(190, 6), wxSize(170, 20),
                     wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    new wxStaticText(dlg, wxID_ANY, U(m_look.statusLabel), wxPoint(10, 34));
    new wxStaticText(dlg, IDC_STATUS_TEXT, wxString(), wxPoint(60, 34), wxSize(300, 20),
                     wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    new wxGauge(dlg, IDC_PROGRESS_BAR, m_look.rangeMax, wxPoint(10, 62), wxSize(350, 20), wxGA_HORIZONTAL);
    new wxCheckBox(dlg, IDC_RESET_PLU_ACCOUNT, "Reset PLU account", wxPoint(10, 100));
    new wxButton(dlg, IDC_SECOND_CANCEL, U("취소"), wxPoint(150, 96), wxSize(100, 30));
    m_spareId = wxWindow::NewControlId();
    m_cancelButton = new wxButton(dlg, IDC_END_BUTTON, U(m_look.cancelButton), wxPoint(260, 96), wxSize(100, 30));
    m_doneButton = new wxButton(dlg, m_spareId, U(m_look.doneButton), wxPoint(260, 96), wxSize(100, 30));
    m_doneButton->Hide();
    // The buttons take the size their text needs in the dialog's font (a Korean font is taller
    // than the template's 30 pixels allow), and the dialog grows to hold them.
    int bottom = 0;
    for (wxWindow* child : dlg->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child)) {
            const wxSize best = button->GetBestSize();
            button->SetSize(std::max(best.x, button->GetSize().x), std::max(best.y, button->GetSize().y));
            bottom = std::max(bottom, button->GetPosition().y + button->GetSize().y);
        }
    if (dlg->GetClientSize().y < bottom + kButtonMargin)
        dlg->SetClientSize(dlg->GetClientSize().x, bottom + kButtonMargin);

    dlg->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEndButton(); }, IDC_END_BUTTON);
    // Whichever wording it shows, the end button does the same.
    dlg->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEndButton(); }, m_spareId);
    dlg->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSecondCancel(); }, IDC_SECOND_CANCEL);
    dlg->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        const int key = e.GetKeyCode();
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
            OnEndButton();
        } else if (key == WXK_ESCAPE) {
            if (m_look.escapeEnds && m_open) {
                if (m_finished == 0)
                    DeclareFailed();
                SetShowing(0);
                CloseWith(END_STOPPED);
            } else if (m_open && m_finished != 0) {
                // Once the transfer has ended Esc closes the box as its button does; before
                // that it stops nothing.
                OnEndButton();
            }
        } else {
            e.Skip();
        }
    });
    dlg->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& e) {
        if (e.CanVeto())
            e.Veto();
        else
            e.Skip();
    });
    m_window = dlg;
}

void CTransferProgressDlg::Open(const std::string& text, int mode, int tick)
{
    m_statusText = text;
    m_mode = mode;
    m_tick = BoundTick(tick);
    m_finished = 0;
    if (m_window.get() == nullptr)
        MakeWindow();
    wxDialog* dlg = m_window.get();

    m_endCode = END_DONE;
    m_result = END_DONE;
    m_timedOut = false;
    m_failDeclared = false;
    ShowEndButton(false);
    m_rangeMax = m_look.rangeMax;
    m_tickCount = 0;
    if (auto* bar = dynamic_cast<wxGauge*>(dlg->FindWindow(IDC_PROGRESS_BAR)))
        bar->SetRange(m_rangeMax);
    MoveBar(m_mode);
    SetControlText(IDC_STATUS_TEXT, U(m_statusText.c_str()));
    SetControlText(IDC_WATCH_LINE, wxString());
    SetShowing(1);
    m_open = true;

    if (wxWindow* w = dlg->FindWindow(IDC_RESET_PLU_ACCOUNT))
        w->Hide();
    if (wxWindow* w = dlg->FindWindow(IDC_SECOND_CANCEL))
        w->Hide();
    if (!m_look.watchdog)
        return;
    if (!m_timer)
        m_timer = std::make_unique<CWatchdogTimer>(this);
    m_timer->Start(m_tick);
}

int CTransferProgressDlg::Run(const std::string& text, int mode, int tick)
{
    // One transfer at a time: a second modal loop on the same window cannot be run.
    if (m_window.get() != nullptr && m_window->IsModal())
        return END_STOPPED;
    Open(text, mode, tick);
    const std::shared_ptr<bool> alive = m_alive;
    m_window->ShowModal();
    return *alive ? m_result : END_STOPPED;
}

void CTransferProgressDlg::Start(const std::string& text, int mode, int tick)
{
    if (m_window.get() != nullptr && m_window->IsModal())
        return;
    Open(text, mode, tick);
    m_window->Show();
}

int CTransferProgressDlg::RunModeless(const std::string& text, int mode, int tick)
{
    Start(text, mode, tick);
    const std::shared_ptr<bool> alive = m_alive;
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    // The library may take the dialog down meanwhile (CodeExit): then it was stopped.
    while (*alive && IsOpen()) {
        if (IsFinished()) {
            OnEndButton();
            break;
        }
        loop.DispatchTimeout(5);
        if (wxTheApp != nullptr)
            wxTheApp->ProcessPendingEvents();
    }
    return *alive ? EndCode() : END_STOPPED;
}

void CTransferProgressDlg::MoveBar(int position)
{
    wxDialog* dlg = m_window.get();
    auto* bar = dlg != nullptr ? dynamic_cast<wxGauge*>(dlg->FindWindow(IDC_PROGRESS_BAR)) : nullptr;
    if (bar != nullptr)
        bar->SetValue(std::clamp(position, 0, bar->GetRange()));
}

void CTransferProgressDlg::SetControlText(int id, const wxString& text)
{
    wxDialog* dlg = m_window.get();
    // The same text again would still cost the dialog a layout and a repaint.
    wxWindow* w = dlg != nullptr ? dlg->FindWindow(id) : nullptr;
    if (w == nullptr || w->GetLabel() == text)
        return;
    w->SetLabel(text);
    if (id == IDC_STATUS_TEXT)
        FitStatusText();
}

void CTransferProgressDlg::FitStatusText()
{
    wxDialog* dlg = m_window.get();
    wxWindow* status = dlg != nullptr ? dlg->FindWindow(IDC_STATUS_TEXT) : nullptr;
    if (status == nullptr)
        return;
    const int width = status->GetSize().x;
    const wxString text = status->GetLabel();
    int lines = 1;
    // Most texts are one short line: one measure tells.
    int w = 0, h = 0;
    status->GetTextExtent(text, &w, &h);
    if (w > width || text.find('\n') != wxString::npos)
        lines = CLineCounter(status, text, width).Lines();
    // A pixel above and below, as the label keeps.
    const int height = std::max(kStatusHeight, lines * CLineCounter::LineHeight(status) + 2);
    // Where the dialog and the controls below the text lie in the template, taken once for each
    // window: a window's size read back may still be the one before the last change.
    if (m_fitWindow.get() != dlg) {
        m_fitWindow = dlg;
        m_grown = 0;
        m_baseHeight = dlg->GetSize().y;
        m_below.clear();
        for (wxWindow* child : dlg->GetChildren())
            if (child != status && child->GetPosition().y > kStatusTop)
                m_below.emplace_back(child->GetId(), child->GetPosition().y);
        // A window being shown may be handed the size it had before the last change: it is
        // given the one its text needs again.
        dlg->Bind(wxEVT_SIZE, [this, dlg](wxSizeEvent& e) {
            e.Skip();
            if (m_fitWindow.get() == dlg && e.GetSize().y != m_baseHeight + m_grown)
                dlg->SetSize(dlg->GetSize().x, m_baseHeight + m_grown);
        });
    }
    const int grow = height - kStatusHeight;
    if (grow == m_grown)
        return;
    m_grown = grow;
    status->SetSize(width, height);
    for (const auto& [id, y] : m_below)
        if (wxWindow* child = dlg->FindWindow(id))
            child->Move(child->GetPosition().x, y + grow);
    dlg->SetSize(dlg->GetSize().x, m_baseHeight + grow);
}

void CTransferProgressDlg::ShowEndButton(bool done)
{
    if (m_window.get() == nullptr || m_cancelButton == nullptr || m_doneButton == nullptr)
        return;
    wxButton* shown = done ? m_doneButton : m_cancelButton;
    wxButton* hidden = done ? m_cancelButton : m_doneButton;
    if (shown->GetId() == IDC_END_BUTTON)
        return;
    const bool focused = wxWindow::FindFocus() == hidden;
    hidden->SetId(m_spareId);
    shown->SetId(IDC_END_BUTTON);
    shown->Show();
    hidden->Hide();
    // The end button is the one control of the dialog that the keyboard reaches: it takes the
    // focus the hidden one leaves, also where the toolkit has not yet told us that the dialog
    // has it (a transfer that ends before its window is activated); else Return reaches nothing.
    if (focused || m_window->IsShown())
        shown->SetFocus();
}

void CTransferProgressDlg::SetShowing(int value)
{
    if (m_showingFlag != nullptr)
        *m_showingFlag = value;
}

bool CTransferProgressDlg::IsWatchdogRunning() const { return m_timer && m_timer->IsRunning(); }

void CTransferProgressDlg::StopWatchdog()
{
    if (m_timer)
        m_timer->Stop();
}

void CTransferProgressDlg::SetProgress(const std::string& text, int position)
{
    if (!m_open || m_window.get() == nullptr)
        return;
    if (position > m_rangeMax) {
        m_rangeMax = position + 50;
        if (auto* bar = dynamic_cast<wxGauge*>(m_window->FindWindow(IDC_PROGRESS_BAR)))
            bar->SetRange(m_rangeMax);
    }
    m_tickCount = 0;
    MoveBar(position);
    SetControlText(IDC_STATUS_TEXT, text.empty() ? wxString::Format("%d", position) : U(text.c_str()));
}

void CTransferProgressDlg::SetLine(const std::string& text)
{
    if (!m_open || m_window.get() == nullptr)
        return;
    SetControlText(IDC_WATCH_LINE, U(text.c_str()));
}

void CTransferProgressDlg::Finish(const std::string& text, int index, int full)
{
    // A transfer declared failed stays failed: the host's end of it (the serial panel reports
    // one when it is stopped) is no success.
    if (!m_open || m_failDeclared || m_window.get() == nullptr)
        return;
    MoveBar(m_rangeMax);
    SetControlText(IDC_WATCH_LINE, wxString());
    ShowEndButton(true);
    SetControlText(IDC_STATUS_TEXT, U(text.c_str()));
    StopWatchdog();
    m_finished = 1;
    MoveBar(full != 0 ? m_rangeMax : m_rangeMax / 2);
}

void CTransferProgressDlg::OnWatchdog()
{
    if (!m_open)
        return;
    if (m_tickCount < 2) {
        ++m_tickCount;
        if (!m_look.callersLine)
            SetControlText(IDC_WATCH_LINE, wxString());
        return;
    }
    if (m_tickCount < STALL_TICKS) {
        char line[64] = {};
        if (m_look.waitFormat[0] != '\0')
            std::snprintf(line, sizeof line, m_look.waitFormat, m_tickCount);
        if (!m_look.callersLine)
            SetControlText(IDC_WATCH_LINE, U(line));
        ++m_tickCount;
        return;
    }
    StopWatchdog();
    m_timedOut = true;
    const std::shared_ptr<bool> alive = m_alive;
    // Over from this moment: the box below runs the message loop, where the scales' answers
    // would otherwise go on being answered.
    DeclareFailed();
    if (!*alive || !m_open)
        return;
    std::string box = m_look.commError;
    if (m_stallHook) {
        const std::string who = m_stallHook();
        if (!*alive || !m_open)
            return;
        if (!who.empty())
            box += "\n\n" + who;
    }
    AfxMessageBox(box, MB_OK | MB_ICONERROR);
    // The box runs the message loop: the library may have closed us meanwhile.
    if (!*alive || !m_open)
        return;
    OnEndButton();
}

void CTransferProgressDlg::DeclareFailed()
{
    if (m_failDeclared || !m_failHook)
        return;
    m_failDeclared = true;
    m_failHook();
}

void CTransferProgressDlg::OnEndButton()
{
    if (!m_open)
        return;
    if (m_finished == 0) {
        const std::shared_ptr<bool> alive = m_alive;
        DeclareFailed();
        if (!*alive || !m_open)
            return;
    }
    if (m_endHook) {
        const std::shared_ptr<bool> alive = m_alive;
        m_endHook();
        // The hook talks to the host, which may have closed us meanwhile.
        if (!*alive || !m_open)
            return;
    }
    SetShowing(0);
    if (m_finished != 0) {
        CloseWith(m_endCode);
        return;
    }
    m_finished = 0;
    CloseWith(END_STOPPED);
}

void CTransferProgressDlg::OnSecondCancel()
{
    if (!m_open)
        return;
    if (m_finished == 0)
        DeclareFailed();
    SetShowing(0);
    CloseWith(m_finished != 0 ? END_STOPPED : END_SECOND_CANCEL);
}

void CTransferProgressDlg::CloseWith(int code)
{
    StopWatchdog();
    m_open = false;
    m_result = code;
    wxDialog* dlg = m_window.get();
    if (dlg == nullptr)
        return;
    if (dlg->IsModal())
        dlg->EndModal(code);
    else
        dlg->Hide();
}

bool ModelessProgressWanted(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && std::strcmp(value, "1") == 0;
}
