// Helpers for tests that run real windows in-process under Xvfb.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/window.h>

#include "DialogScript.h"
#include "platform/ui.h"

// The Korean edition as its program starts, while alive: our texts and the toolkit's own
// labels in Korean; the English edition's again after.
class KoreanEdition {
public:
    KoreanEdition();
    ~KoreanEdition();
    KoreanEdition(const KoreanEdition&) = delete;
    KoreanEdition& operator=(const KoreanEdition&) = delete;
};

// Runs the event loop for the given time, dispatching everything pending.
void PumpEvents(int milliseconds);
// Runs the event loop until pred() holds or the time is up (a quiet machine's limit, times
// test_time::Factor()); returns pred().
template <class Pred>
bool PumpUntil(Pred pred, int milliseconds);
bool PumpUntilImpl(bool (*pred)(void*), void* ctx, int milliseconds);
template <class Pred>
bool PumpUntil(Pred pred, int milliseconds)
{
    return PumpUntilImpl([](void* c) { return (*static_cast<Pred*>(c))(); }, &pred, milliseconds);
}

// Runs the event loop until the window's top level has the size the toolkit gave it on the
// screen too (the server confirms a new size later); returns whether it came.
bool WaitForWindowSize(wxWindow* window, int milliseconds);

// Saves what the window shows as a PNG in the artifact folder; returns the path or "".
std::string SaveScreenshot(wxWindow* window, const std::string& name);
// The same, with windows that float over it (panels of their own) drawn where they lie on the screen.
std::string SaveScreenshot(wxWindow* window, const std::string& name, const std::vector<wxWindow*>& floating);
std::string ArtifactDir();
// Saves a box the seam recorded as the dialog the user would have seen over parent; returns
// the path or "".
std::string SaveMessageBoxScreenshot(wxWindow* parent, const MessageBoxCall& call, const std::string& name);
// The texts of the buttons of that box, as the toolkit labels them, in order.
std::vector<std::string> MessageBoxButtonTexts(wxWindow* parent, const MessageBoxCall& call);

// What of a static text its size cuts, measured as the toolkit lays the text out in it once the
// window has its size: "" when the whole text shows, else the size the text needs.
std::string CutLabelText(wxWindow* label);

class wxListCtrl;
// The cells and captions of a report list that its columns cut, measured in the fonts that draw
// them, as "row,column: text" (row -1 for a caption); rows first..last (all when last < 0).
// Column 0 of a list with check boxes leaves room for the box; `iconColumns` draw an icon
// before their text.
std::vector<std::string> CutListTexts(wxListCtrl* list, const std::vector<int>& iconColumns = {}, long first = 0,
                                      long last = -1);
// The icon a report list's cell shows, -1 for none.
int ShownIcon(wxListCtrl* list, long row, int column);
// Where the check box of a row of a list with check boxes ends: column 1 must begin after it.
int ListCheckBoxRight(wxListCtrl* list);

// Calls fn from the event loop's next turn (the modal loop the test opens next), unless the scope
// ends first: a failed assertion that returns before that loop ran leaves no call behind, to
// run on the body's locals during a later test.
class CallLater {
public:
    explicit CallLater(std::function<void()> fn);
    ~CallLater() { m_fn.reset(); }
    CallLater(const CallLater&) = delete;
    CallLater& operator=(const CallLater&) = delete;

private:
    std::shared_ptr<std::function<void()>> m_fn;
};

// Records every message box while alive and answers each with the next scripted answer (IDOK by default).
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    void Answer(int button) { m_answers.push_back(button); }
    const std::vector<MessageBoxCall>& Shown() const { return m_shown; }
    std::vector<std::string> Texts() const;
    void Clear() { m_shown.clear(); }
    // Runs while each box is up, before it is answered: a box the user leaves open a while.
    void WhileShown(std::function<void(const MessageBoxCall&)> action) { m_whileShown = std::move(action); }

private:
    std::vector<MessageBoxCall> m_shown;
    std::function<void(const MessageBoxCall&)> m_whileShown;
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
// Gives the window's top level the server's focus as a window manager does for a window
// brought to the front, leaving the choice of the focused control to the window itself.
bool Activate(wxWindow* window);
bool KeyDown(int keyCode);
bool KeyUp(int keyCode);
// Down and up.
bool Key(int keyCode);
// A left click at the window's centre (or at a point of it).
bool Click(wxWindow* window);
bool Click(wxWindow* window, const wxPoint& at);
// Two left clicks at a point of the window, as a double-click.
bool DoubleClick(wxWindow* window, const wxPoint& at);
// For what never reaches our windows as a key or a click (a menu's mnemonic, an accelerator,
// a tool bar's button): a key pressed with modifiers held (wxMOD_CONTROL, wxMOD_ALT), or a
// left click at a point of the screen, each returning once the toolkit has dispatched an
// event of the awaited type (wxEVT_MENU_OPEN, wxEVT_MENU, ...).
bool KeyFor(int keyCode, int modifiers, wxEventType awaited);
bool ClickFor(const wxPoint& screen, wxEventType awaited);
// For a window the toolkit does not know (GTK's own message box): the pointer moved to a point
// of the screen, and a left click where it is. Each returns once the server has it; the
// caller waits for what it should do.
bool MoveScreen(const wxPoint& screen);
bool ClickScreen();
// The request a window manager sends when its close button is pressed (WM_DELETE_WINDOW),
// sent through the server; returns once the toolkit has dispatched the close event.
bool CloseWindow(wxWindow* topLevel);
}  // namespace XInput

// UTF-8 text as code page 949 bytes, the way the editors keep it.
std::string Cp949(const char* utf8);
// A whole file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
