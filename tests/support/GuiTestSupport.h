// Helpers for tests that run real windows in-process under Xvfb.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/window.h>

#include "DialogScript.h"
#include "platform/ui.h"

// Runs the event loop for the given time, dispatching everything pending.
void PumpEvents(int milliseconds);
// Runs the event loop until pred() holds or the time is up; returns pred().
template <class Pred>
bool PumpUntil(Pred pred, int milliseconds);
bool PumpUntilImpl(bool (*pred)(void*), void* ctx, int milliseconds);
template <class Pred>
bool PumpUntil(Pred pred, int milliseconds)
{
    return PumpUntilImpl([](void* c) { return (*static_cast<Pred*>(c))(); }, &pred, milliseconds);
}

// Saves what the window shows as a PNG in the artifact folder; returns the path or "".
std::string SaveScreenshot(wxWindow* window, const std::string& name);
std::string ArtifactDir();
// Saves a box the seam recorded as the dialog the user would have seen over parent; returns
// the path or "".
std::string SaveMessageBoxScreenshot(wxWindow* parent, const MessageBoxCall& call, const std::string& name);

// Records every message box while alive and answers each with the next scripted answer (IDOK by default).
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    void Answer(int button) { m_answers.push_back(button); }
    const std::vector<MessageBoxCall>& Shown() const { return m_shown; }
    std::vector<std::string> Texts() const;
    void Clear() { m_shown.clear(); }

private:
    std::vector<MessageBoxCall> m_shown;
    std::vector<int> m_answers;
};

// Texts of a dialog's edits, and pressing its buttons and keys as the user would.
void SetEdit(wxDialog* dialog, int id, const std::string& utf8);
std::string EditText(wxDialog* dialog, int id);
void PressButton(wxWindow* window);
void PressKey(wxDialog* dialog, int keyCode, wxWindow* focus);

// True where a test may type through the display's keyboard: it has the display to itself
// (morvane_keyboard_tests in CMake).
bool KeyboardIsOurs();

// Keys and clicks through the X server (XTest), the way a keyboard and a mouse send them, so
// that they take the toolkit's whole path. The server sends keys to whichever window has the
// focus: tests that use these run under a display of their own (OWN_DISPLAY in CMake). Each
// returns once the toolkit has dispatched what the server sent (false when it never came).
namespace XInput {
// Gives the window's top level the server's focus and the window the toolkit's.
bool Focus(wxWindow* window);
bool KeyDown(int keyCode);
bool KeyUp(int keyCode);
// Down and up.
bool Key(int keyCode);
// A left click at the window's centre (or at a point of it).
bool Click(wxWindow* window);
bool Click(wxWindow* window, const wxPoint& at);
// Two left clicks at a point of the window, as a double-click.
bool DoubleClick(wxWindow* window, const wxPoint& at);
}  // namespace XInput

// UTF-8 text as code page 949 bytes, the way the editors keep it.
std::string Cp949(const char* utf8);
// A whole file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
