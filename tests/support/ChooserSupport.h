// The toolkit's own file dialog (GTK's chooser, which the toolkit keeps off its list of
// windows), read through its widgets and driven through the X server as a user drives it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
class wxFileDialog;

namespace Chooser {

// The file dialog now shown, or null.
GtkWidget* Shown();
// Waits for one to be shown; null when none came.
GtkWidget* WaitShown(int milliseconds);
// Ends it as Cancel does (for a test that cannot go on).
void Cancel(GtkWidget* dialog);
// Waits until it is hidden (answered).
bool WaitHidden(GtkWidget* dialog, int milliseconds);

// Whether it has listed its folder (before that it takes no answer).
bool Loaded(GtkWidget* dialog);
// The folder it shows, as the file system's bytes.
std::string Folder(GtkWidget* dialog);
// The name a save dialog offers in its entry (UTF-8).
std::string OfferedName(GtkWidget* dialog);
// The name of the filter that rules its list.
std::string FilterName(GtkWidget* dialog);
// Whether the filter that rules its list lets a file of this name show.
bool FilterShows(GtkWidget* dialog, const std::string& name);
// The path it would give back now (bytes; "" while nothing is chosen).
std::string Selected(GtkWidget* dialog);
// The names its list shows, as shown (UTF-8).
std::vector<std::string> Listed(GtkWidget* dialog);

// What a file dialog's filter is as it opens: the entry it opens on, whether it lets each of
// the names show, and the descriptions of all its entries in their order.
struct FilterSeen {
    std::string filter;
    std::vector<bool> shows;
    std::vector<std::string> entries;
};
FilterSeen SeeFilter(wxFileDialog* dialog, const std::vector<std::string>& names);
// The toolkit's own file dialog that `open` (a command) shows, seen by SeeFilter and cancelled;
// `dialogs` is how many modal dialogs came meanwhile, a dialog other than a file dialog failing.
FilterSeen SeeFilterOfTheDialogThatOpens(const std::function<void()>& open, const std::vector<std::string>& names,
                                         int& dialogs);

// Gives the dialog the keyboard, as a user does by bringing it to the front.
bool TakeKeyboard(GtkWidget* dialog);
// Types a name where the user types one (a save dialog's name entry, an open dialog's location
// entry after Ctrl+L), over what it held; waits until the entry holds it. Letters, digits,
// ".", "_", "-", "*" and "?".
bool TypeName(GtkWidget* dialog, const std::string& name);
// Types text into the entry that has the keyboard as it stands, over what the dialog selected in
// it (a save dialog selects the offered name's stem); the name it ends with, once the entry holds
// the text typed ("" when it never came).
std::string TypeOver(GtkWidget* dialog, const std::string& text);
// Return, as the user confirms; true once the server has taken it.
bool PressReturn(GtkWidget* dialog);
// Return until done() holds: a chooser on a busy machine may let one pass unanswered, and the
// user presses it again. Pressed only while the dialog is up and has the keyboard, so no key
// reaches the window behind it. False when done() never came.
bool ReturnUntil(GtkWidget* dialog, const std::function<bool()>& done);
// Return until the dialog has closed.
bool ReturnUntilHidden(GtkWidget* dialog);
// A click on the button that confirms (Save, Open).
bool ClickAccept(GtkWidget* dialog);
// A click on the row of the list that shows this name; waits until it is chosen.
bool ClickListed(GtkWidget* dialog, const std::string& shown);

// A dialog answered the way a user answers it: a wildcard typed (`pattern`) and Return, then
// `name` typed and Return. What was seen on the way, for the test to judge.
struct SaveSeen {
    std::string failure;  // why the dialog could not be driven ("" when it could)
    std::string folder;   // where it opened
    std::string offered;  // the name it offered
    std::string filter;   // the filter it opened with
    std::string pattern;  // the wildcard typed
    std::string filterAfterPattern;
    bool openAfterPattern = false;
    std::string offeredAfterPattern;
};
// Runs inside the dialog's modal loop (from a CallAfter before the command that opens it).
void SaveThroughChooser(const std::string& pattern, const std::string& name, SaveSeen& seen);

// What every save road must show: the dialog opened in `folder`, offered no wildcard for a name,
// took a typed wildcard as its filter and stayed open, and no file in the folder has a
// wildcard in its name.
void ExpectSaveRoad(const SaveSeen& seen, const std::string& folder);

// The process's current folder while alive: where a dialog opens that is given no folder.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder);
    ~WorkingFolder();

private:
    std::filesystem::path m_before;
};

}  // namespace Chooser
