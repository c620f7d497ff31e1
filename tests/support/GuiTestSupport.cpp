#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "platform/textconv.h"

void PumpEvents(int milliseconds)
{
    PumpUntilImpl([](void*) { return false; }, nullptr, milliseconds);
}

bool PumpUntilImpl(bool (*pred)(void*), void* ctx, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    for (;;) {
        if (pred(ctx))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (loop != nullptr) {
            while (loop->Pending())
                loop->Dispatch();
        }
        if (wxTheApp != nullptr) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string ArtifactDir()
{
    const char* env = std::getenv("ARTIFACT_DIR");
    std::string dir = env != nullptr && *env != '\0' ? env : ARTIFACT_DIR_BUILD;
    std::filesystem::create_directories(dir);
    return dir;
}

std::string SaveScreenshot(wxWindow* window, const std::string& name)
{
    GtkWidget* widget = window != nullptr ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
    if (widget == nullptr || !gtk_widget_get_realized(widget))
        return std::string();
    // Drawn into a picture of its own rather than read back from the screen:
    // other test programs' windows share the virtual display and may cover it.
    const int w = gtk_widget_get_allocated_width(widget);
    const int h = gtk_widget_get_allocated_height(widget);
    if (w <= 0 || h <= 0)
        return std::string();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    const std::string path = ArtifactDir() + "/" + name + ".png";
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok ? path : std::string();
}

namespace {
// The toolkit's own box, built but shown without a modal loop so that it can be drawn.
class RecordedBox : public wxGenericMessageDialog {
public:
    RecordedBox(wxWindow* parent, const MessageBoxCall& call)
        : wxGenericMessageDialog(parent, FromUtf8(call.text), FromUtf8(call.caption), MessageBoxStyle(call.type))
    {
        DoCreateMsgdialog();
    }
};
}  // namespace

std::string SaveMessageBoxScreenshot(wxWindow* parent, const MessageBoxCall& call, const std::string& name)
{
    auto* box = new RecordedBox(parent, call);
    bool painted = false;
    box->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    });
    box->Show();
    // Drawn only after its first paint with every part mapped: before that it draws as black.
    const auto mapped = [](wxWindow* w) {
        auto* widget = static_cast<GtkWidget*>(w->GetHandle());
        return widget != nullptr && gtk_widget_get_mapped(widget) && w->IsShownOnScreen();
    };
    const bool ready = PumpUntil(
        [&] {
            if (!painted || !mapped(box))
                return false;
            for (wxWindow* child : box->GetChildren())
                if (!mapped(child))
                    return false;
            return true;
        },
        10000);
    const std::string path = ready ? SaveScreenshot(box, name) : std::string();
    box->Destroy();
    return path;
}

MessageBoxRecorder::MessageBoxRecorder()
{
    SetMessageBoxHook([this](const MessageBoxCall& call) -> int {
        m_shown.push_back(call);
        if (m_answers.empty())
            return IDOK;
        int answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHook(nullptr); }

std::vector<std::string> MessageBoxRecorder::Texts() const
{
    std::vector<std::string> texts;
    for (const MessageBoxCall& c : m_shown)
        texts.push_back(c.text);
    return texts;
}

void SetEdit(wxDialog* dialog, int id, const std::string& utf8)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->ChangeValue(wxString::FromUTF8(utf8));
}

bool KeyboardIsOurs() { return std::getenv("MORVANE_KEYBOARD") != nullptr; }

std::string EditText(wxDialog* dialog, int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    return edit != nullptr ? edit->GetValue().utf8_string() : "<none>";
}

void PressButton(wxWindow* window)
{
    ASSERT_NE(window, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, window->GetId());
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void PressKey(wxDialog* dialog, int keyCode, wxWindow* focus)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = keyCode;
    event.SetEventObject(focus);
    dialog->GetEventHandler()->ProcessEvent(event);
}

namespace XInput {
namespace {

// Counts the events of one type that the toolkit dispatches while it is installed. A key
// press shows first as the top level's char hook, which a dialog may take for itself (Enter,
// Esc), and then no key-down follows: for key-down the char hook counts as well.
class Counter : public wxEventFilter {
public:
    explicit Counter(wxEventType type) : m_type(type) { wxEvtHandler::AddFilter(this); }
    ~Counter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == m_type || (m_type == wxEVT_KEY_DOWN && type == wxEVT_CHAR_HOOK))
            ++m_count;
        return Event_Skip;
    }
    int Count() const { return m_count; }

private:
    wxEventType m_type;
    int m_count = 0;
};

constexpr int kWaitMs = 5000;

template <class Send>
bool SendAndWait(wxEventType type, Send send, int waitMs = kWaitMs)
{
    Counter counter(type);
    wxUIActionSimulator sim;
    if (!send(sim))
        return false;
    return PumpUntil([&] { return counter.Count() > 0; }, waitMs);
}

}  // namespace

bool Focus(wxWindow* window)
{
    if (window == nullptr)
        return false;
    wxWindow* top = wxGetTopLevelParent(window);
    top->Show();
    top->Raise();
    // Without a window manager the server may send keys to the window under the pointer.
    wxUIActionSimulator sim;
    sim.MouseMove(top->GetScreenRect().GetPosition() + wxPoint(5, 5));
    window->SetFocus();
    return PumpUntil([&] { return wxWindow::FindFocus() == window; }, kWaitMs);
}

bool KeyDown(int keyCode)
{
    return SendAndWait(wxEVT_KEY_DOWN, [&](wxUIActionSimulator& sim) { return sim.KeyDown(keyCode); });
}

bool KeyUp(int keyCode)
{
    return SendAndWait(wxEVT_KEY_UP, [&](wxUIActionSimulator& sim) { return sim.KeyUp(keyCode); });
}

bool Key(int keyCode)
{
    // Up goes out with down, as a quick press sends them: a key left down while a slow
    // handler runs would make the server repeat it, and each repeat run the handler again.
    Counter down(wxEVT_KEY_DOWN), up(wxEVT_KEY_UP);
    wxUIActionSimulator sim;
    if (!sim.KeyDown(keyCode) || !sim.KeyUp(keyCode))
        return false;
    if (!PumpUntil([&] { return down.Count() > 0; }, kWaitMs))
        return false;
    // A key that closed its window comes up where no window of ours may have the focus.
    PumpUntil([&] { return up.Count() > 0; }, 1000);
    return true;
}

bool Click(wxWindow* window) { return Click(window, wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2)); }

bool Click(wxWindow* window, const wxPoint& at)
{
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(at));
    return SendAndWait(wxEVT_LEFT_UP, [&](wxUIActionSimulator& s) { return s.MouseDown() && s.MouseUp(); });
}

bool DoubleClick(wxWindow* window, const wxPoint& at)
{
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(at));
    return SendAndWait(wxEVT_LEFT_DCLICK, [&](wxUIActionSimulator& s) { return s.MouseDblClick(); });
}

}  // namespace XInput

std::string Cp949(const char* utf8) { return ToCp949(wxString::FromUTF8(utf8)); }

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
