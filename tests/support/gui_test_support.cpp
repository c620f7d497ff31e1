/*
 * Helpers for wxWidgets GUI tests on GTK. PumpEvents and PumpUntilImpl serve the active event loop
 * and the app's pending and idle events until a predicate holds or time runs out. SaveScreenshot
 * writes a window's GDK surface as a PNG under ArtifactDir. MessageBoxRecorder hooks message boxes
 * while it lives, logging each call and answering from a queue.
 */
#include "gui_test_support.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>

void PumpEvents(int milliseconds)
{
    // A predicate that never holds turns this into a wait of the full duration while events keep
    // being served.
    PumpUntilImpl([](void*) { return false; }, nullptr, milliseconds);
}

bool PumpUntilImpl(bool (*pred)(void*), void* ctx, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    for (;;) {
        // The predicate is checked before the deadline, so a condition already true returns true
        // even with zero milliseconds.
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
    // An unset or empty ARTIFACT_DIR falls back to the build-time directory.
    std::string dir = env != nullptr && *env != '\0' ? env : ARTIFACT_DIR_BUILD;
    std::filesystem::create_directories(dir);
    return dir;
}

std::string SaveScreenshot(wxWindow* window, const std::string& name)
{
    GtkWidget* widget = window != nullptr ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
    GdkWindow* gdk = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    // An empty path means no capture: no window, no native widget, or no GDK window yet.
    if (gdk == nullptr)
        return std::string();
    const int w = gdk_window_get_width(gdk);
    const int h = gdk_window_get_height(gdk);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk, 0, 0, w, h);
    if (pixbuf == nullptr)
        return std::string();
    const std::string path = ArtifactDir() + "/" + name + ".png";
    const gboolean ok = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return ok ? path : std::string();
}

MessageBoxRecorder::MessageBoxRecorder()
{
    SetMessageBoxHook([this](const MessageBoxCall& call) -> int {
        m_shown.push_back(call);
        // Queued answers are used in order; once they run out, every further box gets IDOK.
        if (m_answers.empty())
            return IDOK;
        int answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    });
}

// Clearing the hook keeps later boxes from reaching a destroyed recorder.
MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHook(nullptr); }

std::vector<std::string> MessageBoxRecorder::Texts() const
{
    std::vector<std::string> texts;
    for (const MessageBoxCall& c : m_shown)
        texts.push_back(c.text);
    return texts;
}
