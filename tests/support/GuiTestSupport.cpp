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
#include <wx/textctrl.h>
#include <wx/evtloop.h>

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

std::string Cp949(const char* utf8) { return ToCp949(wxString::FromUTF8(utf8)); }

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
