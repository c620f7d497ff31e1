// Message boxes, beeps and file dialogs, each through one function so that
// tests can script the answer and read back what was shown.
#pragma once

#include <functional>
#include <string>

#include "platform/winmsg.h"

enum : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONASTERISK = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageBoxCall {
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    UINT type = MB_OK;
};

// Shows a modal box (or hands it to the installed hook) and returns the button pressed.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
// The framework's box: the caption is the application title.
int AfxMessageBox(const std::string& text, UINT type = MB_OK);
// The toolkit's message dialog style for a box's MB_ buttons and icon.
long MessageBoxStyle(UINT type);
class wxMessageDialogBase;
// The texts of a box's buttons, from the toolkit's catalog of the program's language.
void SetMessageBoxLabels(wxMessageDialogBase& dlg, UINT type);
void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();

using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
// Installs a hook that answers every box instead of a window; an empty hook restores the window.
void SetMessageBoxHook(MessageBoxHook hook);

// A sound of the given pitch and length (the toolkit can only ring its bell).
void Beep(unsigned frequency, unsigned milliseconds);
// The system sound of a message-box type.
void MessageBeep(UINT type);
struct BeepCall {
    bool system = false;  // MessageBeep rather than Beep
    unsigned frequency = 0;
    unsigned milliseconds = 0;
    UINT type = 0;
};
using BeepHook = std::function<void(const BeepCall&)>;
void SetBeepHook(BeepHook hook);

// Called by the workbook layer as a workbook is opened and as each range of one is read, so
// that a test sees what the window shows meanwhile (the busy cursor). Null: nothing is called.
using WorkbookReadHook = std::function<void()>;
void SetWorkbookReadHook(WorkbookReadHook hook);
void NoteWorkbookRead();

struct FileDialogRequest {
    bool open = true;          // open or save
    std::string title;         // UTF-8; empty: "Open" or "Save As" in the program's language
    std::string defaultExt;    // without the dot
    bool forceExt = false;     // a save gets defaultExt unless the name ends in it already
    // Initial name or path. A name holding "*" or "?" is the dialog's filter, as the system's
    // dialogs took it, and offers no name.
    std::string fileName;
    // The folder the dialog opens in, made when missing; empty: the folder of fileName, or
    // the current one.
    std::string folder;
    std::string filter;        // "Text (*.txt)|*.txt|All (*.*)|*.*||"
    HWND owner = nullptr;
};
// The filter as the toolkit's dialog takes it: the closing bars gone, and each pattern
// matching its extension in any case ("*.BMP" becomes "*.[bB][mM][pP]"), as the system's
// file dialogs did.
std::string ToolkitFileFilter(const std::string& filter);
// Runs the dialog; true and the chosen path when the user confirmed. A save dialog adds the
// default extension to a name without one (with forceExt, to every name that does not end
// in it) and then, when a file of that name exists, asks before it may be replaced (No:
// false, as if cancelled). A file of that name is also one named with the code page 949
// bytes of the readable name given (by the older program), or, when the dialog added the
// extension, one with that extension in another case: that file is the path given back, so
// one name never gets a second file. A name typed with "*" or "?" filters the dialog's list
// instead of naming a file; no path holding one in its name is ever given back. A save dialog
// offers its name with the stem selected: a name typed over it with an extension the dialog
// offers keeps that extension alone ("x.xls", not "x.xls.xlsx").
bool RunFileDialog(const FileDialogRequest& request, std::string& path);
// Whether a file name holds a wildcard ("*" or "?").
bool IsFileNamePattern(const std::string& name);
// Answers in place of the dialog window, with the path as the user typed it.
using FileDialogHook = std::function<bool(const FileDialogRequest&, std::string&)>;
void SetFileDialogHook(FileDialogHook hook);

class wxWindow;
// Puts a floating panel (a top-level window of its own that floats over its owner's window)
// directly above its owner's top-level window, below whatever lies above that (a dialog the
// owner runs), without taking the keyboard. Where no window manager keeps such a panel over
// its owner, the owner raised (a dialog ending, the owner brought to the front) would
// otherwise cover it.
void KeepAboveOwner(wxWindow* panel);
