/*
 * Finds the GTK file chooser among the visible toplevel windows, reads its state through the
 * GtkFileChooser calls and the model of its file list, and drives it with synthetic X key and
 * pointer events sent through XTest. Each action is followed by a PumpUntil on the effect it
 * should have, so a slow machine lengthens the wait rather than failing the step.
 * SaveThroughChooser chains these steps: wait for the dialog, record where it opened, take the
 * keyboard, type a wildcard and press Return, then type a name and press Return until the dialog
 * closes. What it saw goes into SaveSeen, and ExpectSaveRoad judges it afterwards. WorkingFolder
 * changes the process's current folder for its lifetime and restores it on destruction.
 */
#include "ChooserSupport.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include <wx/filedlg.h>

#include "DialogScript.h"
#include "GuiTestSupport.h"
#include "TimeFactor.h"
#include "platform/ui.h"

// Last: Xlib's macros (None, Status, ...) must not meet the headers above.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace Chooser {
namespace {

// ReturnUntil also scales this through test_time::Scaled for its overall deadline.
constexpr int kWaitMs = 20000;  // a bound for a failure, not a pause

// Takes ownership of a g_malloc'd string and frees it; a null pointer gives "".
std::string Take(gchar* text)
{
    const std::string out = text != nullptr ? text : "";
    g_free(text);
    return out;
}

// The first widget under root, internal children included, that the test accepts.
GtkWidget* FindWidget(GtkWidget* root, const std::function<bool(GtkWidget*)>& accept)
{
    // Depth first, testing a widget before its children, so the outermost match wins.
    if (accept(root))
        return root;
    if (!GTK_IS_CONTAINER(root))
        return nullptr;
    // forall, unlike foreach, also visits internal children. They are collected first and then
    // searched, and g_list_free frees only the list's nodes, not the widgets.
    GList* children = nullptr;
    gtk_container_forall(
        GTK_CONTAINER(root), [](GtkWidget* w, gpointer list) { *static_cast<GList**>(list) = g_list_append(*static_cast<GList**>(list), w); },
        &children);
    GtkWidget* found = nullptr;
    for (GList* c = children; c != nullptr && found == nullptr; c = c->next)
        found = FindWidget(GTK_WIDGET(c->data), accept);
    g_list_free(children);
    return found;
}

// The list of the folder's files: a tree view whose rows begin with the name shown and hold
// the file.
GtkTreeView* FileList(GtkWidget* dialog)
{
    // The file list is the mapped tree view whose model has a string in column 0 and a GFile in
    // some later column; any other tree view is passed over.
    GtkWidget* view = FindWidget(dialog, [](GtkWidget* w) {
        if (!GTK_IS_TREE_VIEW(w) || !gtk_widget_get_mapped(w))
            return false;
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(w));
        if (model == nullptr || gtk_tree_model_get_column_type(model, 0) != G_TYPE_STRING)
            return false;
        for (int c = 1; c < gtk_tree_model_get_n_columns(model); ++c)
            if (gtk_tree_model_get_column_type(model, c) == G_TYPE_FILE)
                return true;
        return false;
    });
    return view != nullptr ? GTK_TREE_VIEW(view) : nullptr;
}

// Assumes GDK runs on X11, since every key and click here goes through XTest on this display.
Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// Presses a key, with shift or control held where asked.
bool SendKey(KeySym sym, KeySym modifier = NoSymbol)
{
    Display* display = XDisplay();
    // A keysym with no key in the current keyboard map gives code 0; then nothing is pressed and
    // false is returned.
    const KeyCode code = XKeysymToKeycode(display, sym);
    const KeyCode mod = modifier != NoSymbol ? XKeysymToKeycode(display, modifier) : 0;
    if (code == 0 || (modifier != NoSymbol && mod == 0))
        return false;
    // The modifier goes down before the key and up after it, so the key is seen while the modifier
    // is held.
    if (mod != 0)
        XTestFakeKeyEvent(display, mod, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (mod != 0)
        XTestFakeKeyEvent(display, mod, False, CurrentTime);
    // XFlush sends the queued events without waiting for the server to handle them.
    XFlush(display);
    return true;
}

bool SendChar(char c)
{
    if (c >= 'a' && c <= 'z')
        return SendKey(XK_a + (c - 'a'));
    // An upper-case letter is its lower-case keysym with Shift, for example 'C' gives XK_a+2,
    // which is XK_c, with Shift.
    if (c >= 'A' && c <= 'Z')
        return SendKey(XK_a + (c - 'A'), XK_Shift_L);
    if (c >= '0' && c <= '9')
        return SendKey(XK_0 + (c - '0'));
    switch (c) {
    case '.': return SendKey(XK_period);
    case '-': return SendKey(XK_minus);
    // '_' and '?' come from Shift with minus and slash, as on a US layout.
    case '_': return SendKey(XK_minus, XK_Shift_L);
    // '*' comes from the keypad key, which needs no Shift.
    case '*': return SendKey(XK_KP_Multiply);
    case '?': return SendKey(XK_slash, XK_Shift_L);
    // Any other character gives false, which makes TypeName and TypeOver stop.
    default: return false;
    }
}

GtkEntry* FocusedEntry(GtkWidget* dialog)
{
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
    return focus != nullptr && GTK_IS_ENTRY(focus) ? GTK_ENTRY(focus) : nullptr;
}

}  // namespace

GtkWidget* Shown()
{
    GtkWidget* found = nullptr;
    // The list is new, but the windows in it are not referenced, so only the list is freed.
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr && found == nullptr; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            found = GTK_WIDGET(w->data);
    g_list_free(windows);
    return found;
}

GtkWidget* WaitShown(int milliseconds)
{
    GtkWidget* dialog = nullptr;
    // The predicate stores each Shown() result, so the dialog is returned when it appears, and
    // null is returned on timeout.
    PumpUntil([&] { return (dialog = Shown()) != nullptr; }, milliseconds);
    return dialog;
}

void Cancel(GtkWidget* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL); }

bool WaitHidden(GtkWidget* dialog, int milliseconds)
{
    return PumpUntil([&] { return !gtk_widget_get_visible(dialog); }, milliseconds);
}

// The file list's view exists and is mapped only once the dialog has listed its folder.
bool Loaded(GtkWidget* dialog) { return FileList(dialog) != nullptr; }

// The folder name is in the file system's encoding and newly allocated; Take frees it.
std::string Folder(GtkWidget* dialog) { return Take(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog))); }

std::string OfferedName(GtkWidget* dialog)
{
    // Only a save dialog has a name entry, so every other action gives "".
    if (gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)) != GTK_FILE_CHOOSER_ACTION_SAVE)
        return "";
    return Take(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog)));
}

std::string FilterName(GtkWidget* dialog)
{
    GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
    // The filter owns its name, so unlike the strings above it is not freed.
    const char* name = filter != nullptr ? gtk_file_filter_get_name(filter) : nullptr;
    return name != nullptr ? name : "";
}

bool FilterShows(GtkWidget* dialog, const std::string& name)
{
    GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
    // With no filter every file shows.
    if (filter == nullptr)
        return true;
    // Only a display name is given, so the filter judges the name alone and no such file need
    // exist.
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name.c_str();
    return gtk_file_filter_filter(filter, &info) != FALSE;
}

FilterSeen SeeFilter(wxFileDialog* dialog, const std::vector<std::string>& names)
{
    FilterSeen seen;
    // The wx dialog's handle is the GTK chooser widget itself.
    auto* chooser = static_cast<GtkWidget*>(dialog->GetHandle());
    seen.filter = FilterName(chooser);
    for (const std::string& name : names)
        seen.shows.push_back(FilterShows(chooser, name));
    wxArrayString descriptions, patterns;
    // The entries come from the wxWidgets wildcard string, split into descriptions in their order,
    // not from GTK's filter list.
    wxParseCommonDialogsFilter(dialog->GetWildcard(), descriptions, patterns);
    for (const wxString& description : descriptions)
        seen.entries.push_back(description.utf8_string());
    return seen;
}

FilterSeen SeeFilterOfTheDialogThatOpens(const std::function<void()>& open, const std::vector<std::string>& names,
                                         int& dialogs)
{
    SetFileDialogHook(nullptr);
    FilterSeen seen;
    // Each dialog the script enters is read if it is a file dialog and answered with Cancel; a
    // dialog of any other kind fails the EXPECT.
    DialogScript script([&](wxDialog* dlg) {
        auto* files = dynamic_cast<wxFileDialog*>(dlg);
        EXPECT_NE(files, nullptr);
        if (files != nullptr)
            seen = SeeFilter(files, names);
        return wxID_CANCEL;
    });
    open();
    // Read after open() returns, by which time every dialog it showed has been answered.
    dialogs = script.Entered();
    return seen;
}

std::string Selected(GtkWidget* dialog) { return Take(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))); }

std::vector<std::string> Listed(GtkWidget* dialog)
{
    std::vector<std::string> names;
    GtkTreeView* view = FileList(dialog);
    GtkTreeModel* model = view != nullptr ? gtk_tree_view_get_model(view) : nullptr;
    GtkTreeIter iter;
    if (model == nullptr || !gtk_tree_model_get_iter_first(model, &iter))
        return names;
    do {
        gchar* name = nullptr;
        // Column 0 is copied out as a new string, which Take frees.
        gtk_tree_model_get(model, &iter, 0, &name, -1);
        names.push_back(Take(name));
    } while (gtk_tree_model_iter_next(model, &iter));
    return names;
}

bool TakeKeyboard(GtkWidget* dialog)
{
    GtkWindow* window = GTK_WINDOW(dialog);
    gtk_window_present(window);
    GdkWindow* gdk = gtk_widget_get_window(dialog);
    // A dialog that is not yet realized has no GdkWindow to focus.
    if (gdk == nullptr)
        return false;
    // Without a window manager the keyboard may follow the pointer.
    int x = 0, y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    Display* display = XDisplay();
    // The pointer goes 5 pixels below the top edge, at the middle: an origin of (100,200) and a
    // width of 600 put it at (400,205).
    XTestFakeMotionEvent(display, -1, x + gtk_widget_get_allocated_width(dialog) / 2, y + 5, CurrentTime);
    XFlush(display);
    gdk_window_focus(gdk, GDK_CURRENT_TIME);
    // Succeeds only once GTK reports the window active, not merely once focus was asked for.
    return PumpUntil([&] { return gtk_window_is_active(window) != 0; }, kWaitMs);
}

bool TypeName(GtkWidget* dialog, const std::string& name)
{
    // An open dialog takes a typed name in its location entry, which Ctrl+L brings up.
    if (gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)) == GTK_FILE_CHOOSER_ACTION_OPEN &&
        FocusedEntry(dialog) == nullptr &&
        (!SendKey(XK_l, XK_Control_L) || !PumpUntil([&] { return FocusedEntry(dialog) != nullptr; }, kWaitMs)))
        return false;
    // For a save dialog this waits for its name entry to hold the focus.
    if (!PumpUntil([&] { return FocusedEntry(dialog) != nullptr; }, kWaitMs))
        return false;
    // Ctrl+A selects what the entry holds, so the typed name replaces it.
    if (!SendKey(XK_a, XK_Control_L))
        return false;
    for (char c : name)
        if (!SendChar(c))
            return false;
    // Only an exact match counts; any extra or missing character keeps the wait going until
    // kWaitMs runs out.
    return PumpUntil(
        [&] {
            GtkEntry* entry = FocusedEntry(dialog);
            return entry != nullptr && name == gtk_entry_get_text(entry);
        },
        kWaitMs);
}

std::string TypeOver(GtkWidget* dialog, const std::string& text)
{
    if (!PumpUntil([&] { return FocusedEntry(dialog) != nullptr; }, kWaitMs))
        return "";
    // No Ctrl+A here: the text replaces the dialog's own selection, so a save dialog offering
    // "report.txt" with its stem selected and given "new" ends with "new.txt".
    for (char c : text)
        if (!SendChar(c))
            return "";
    std::string shown;
    PumpUntil(
        [&] {
            GtkEntry* entry = FocusedEntry(dialog);
            shown = entry != nullptr ? gtk_entry_get_text(entry) : "";
            return shown.find(text) != std::string::npos;
        },
        kWaitMs);
    // The whole entry is returned, not just the typed part, and "" when the text never showed in
    // it.
    return shown.find(text) != std::string::npos ? shown : "";
}

bool ClickAccept(GtkWidget* dialog)
{
    // The button is found by its response, so its label does not matter.
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GdkWindow* window = button != nullptr ? gtk_widget_get_window(button) : nullptr;
    if (window == nullptr)
        return false;
    GtkAllocation at;
    gtk_widget_get_allocation(button, &at);
    int x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    // The allocation of a widget without its own window is relative to the parent's GdkWindow, so
    // the offset is added; a windowed button's origin is already its corner.
    if (!gtk_widget_get_has_window(button)) {
        x += at.x;
        y += at.y;
    }
    Display* display = XDisplay();
    XTestFakeMotionEvent(display, -1, x + at.width / 2, y + at.height / 2, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // XSync waits until the server has processed the click, not just until it was sent.
    XSync(display, False);
    return true;
}

bool PressReturn(GtkWidget*)
{
    // The dialog is not used: the key goes wherever the keyboard is, which is why ReturnUntil
    // checks the dialog is active first.
    if (!SendKey(XK_Return))
        return false;
    XSync(XDisplay(), False);
    return true;
}

namespace {

gboolean CountReturn(GtkWidget*, GdkEventKey* event, gpointer count)
{
    // Counts both Return keys and returns FALSE, so the dialog's own handlers still get the key.
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter)
        ++*static_cast<int*>(count);
    return FALSE;
}

}  // namespace

bool ReturnUntil(GtkWidget* dialog, const std::function<bool()>& done)
{
    // Each Return is judged once the dialog has had it: a key that passed unanswered is pressed
    // again then, not after a wait that a busy machine stretches.
    int arrived = 0;
    // The reference keeps the widget valid through pumping even if the dialog is destroyed, so the
    // visibility checks and the disconnect below stay safe.
    g_object_ref(dialog);
    const gulong watch = g_signal_connect(dialog, "key-press-event", G_CALLBACK(CountReturn), &arrived);
    const auto until = std::chrono::steady_clock::now() + test_time::Scaled(std::chrono::milliseconds(kWaitMs));
    bool driven = true;
    while (!done() && std::chrono::steady_clock::now() < until) {
        // Only a dialog that is up and holds the keyboard is given the key.
        if (!PumpUntil([&] { return done() || (gtk_widget_get_visible(dialog) &&
                                               gtk_window_is_active(GTK_WINDOW(dialog))); }, kWaitMs)) {
            driven = false;
            break;
        }
        if (done())
            break;
        const int before = arrived;
        if (!PressReturn(dialog)) {
            driven = false;
            break;
        }
        // A key that has not arrived within 3000 ms is pressed again on the next turn; one that
        // has arrived gets up to 300 ms more for done().
        if (PumpUntil([&] { return done() || arrived > before; }, 3000))
            PumpUntil(done, 300);  // what the key set off, after its own turn of the loop
    }
    // The handler may already be gone if the dialog was destroyed meanwhile.
    if (g_signal_handler_is_connected(dialog, watch))
        g_signal_handler_disconnect(dialog, watch);
    g_object_unref(dialog);
    // False when a step could not be driven, even if done() later became true.
    return driven && done();
}

bool ReturnUntilHidden(GtkWidget* dialog)
{
    return ReturnUntil(dialog, [dialog] { return !gtk_widget_get_visible(dialog); });
}

bool ClickListed(GtkWidget* dialog, const std::string& shown)
{
    GtkTreeView* view = nullptr;
    GtkTreePath* path = nullptr;
    // The folder is listed a while after the dialog shows.
    PumpUntil(
        [&] {
            view = FileList(dialog);
            GtkTreeModel* model = view != nullptr ? gtk_tree_view_get_model(view) : nullptr;
            GtkTreeIter iter;
            if (model == nullptr || !gtk_tree_model_get_iter_first(model, &iter))
                return false;
            do {
                gchar* name = nullptr;
                gtk_tree_model_get(model, &iter, 0, &name, -1);
                if (Take(name) == shown) {
                    path = gtk_tree_model_get_path(model, &iter);
                    return true;
                }
            } while (gtk_tree_model_iter_next(model, &iter));
            return false;
        },
        kWaitMs);
    if (path == nullptr)
        return false;
    // Scrolled first, so the row is on screen when its cell area is read.
    gtk_tree_view_scroll_to_cell(view, path, nullptr, FALSE, 0, 0);
    // Success needs the selection to change to a non-empty path, so clicking a row that is already
    // chosen returns false after kWaitMs.
    const std::string before = Selected(dialog);
    GdkRectangle cell{};
    bool clicked = false;
    // The row's place on the screen once the list has laid it out there.
    if (PumpUntil(
            [&] {
                gtk_tree_view_get_cell_area(view, path, gtk_tree_view_get_column(view, 0), &cell);
                // The cell has height 0 until the list has laid it out.
                return cell.height > 0 && gtk_tree_view_get_bin_window(view) != nullptr;
            },
            kWaitMs)) {
        int x = 0, y = 0;
        // Cell areas are relative to the bin window, so its origin is added.
        gdk_window_get_origin(gtk_tree_view_get_bin_window(view), &x, &y);
        Display* display = XDisplay();
        XTestFakeMotionEvent(display, -1, x + cell.x + cell.width / 2, y + cell.y + cell.height / 2, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        clicked = PumpUntil([&] { return !Selected(dialog).empty() && Selected(dialog) != before; }, kWaitMs);
    }
    gtk_tree_path_free(path);
    return clicked;
}

void SaveThroughChooser(const std::string& pattern, const std::string& name, SaveSeen& seen)
{
    GtkWidget* dialog = WaitShown(kWaitMs);
    if (dialog == nullptr) {
        seen.failure = "no file dialog came up";
        return;
    }
    // Every failure also cancels the dialog, so its modal loop ends.
    const auto fail = [&](const std::string& why) {
        seen.failure = why;
        Cancel(dialog);
    };
    // The folder reads empty until the dialog has set one.
    if (!PumpUntil([&] { return !Folder(dialog).empty(); }, kWaitMs))
        return fail("the dialog showed no folder");
    seen.folder = Folder(dialog);
    seen.offered = OfferedName(dialog);
    seen.filter = FilterName(dialog);
    seen.pattern = pattern;
    if (!TakeKeyboard(dialog))
        return fail("the file dialog never got the keyboard");
    if (!TypeName(dialog, pattern))
        return fail("the wildcard could not be typed");
    // Taken either as the list's filter, the dialog staying, or as an answer that closes it.
    // A dialog just shown may let the first Return pass unanswered, as a user sees when he
    // presses it again; a second one on a list already filtered by the name does nothing.
    ReturnUntil(dialog, [&] { return FilterName(dialog) == pattern || !gtk_widget_get_visible(dialog); });
    seen.openAfterPattern = gtk_widget_get_visible(dialog);
    seen.filterAfterPattern = FilterName(dialog);
    seen.offeredAfterPattern = OfferedName(dialog);
    // A dialog the wildcard closed goes no further; ExpectSaveRoad then reports openAfterPattern
    // as false.
    if (!seen.openAfterPattern)
        return;
    if (!TypeName(dialog, name))
        return fail("the name could not be typed");
    if (!ReturnUntilHidden(dialog))
        fail("Return did not close the file dialog");
}

void ExpectSaveRoad(const SaveSeen& seen, const std::string& folder)
{
    EXPECT_EQ(seen.failure, "");
    EXPECT_EQ(seen.folder, folder);
    // The offered name must hold no '*' or '?'.
    EXPECT_EQ(seen.offered.find_first_of("*?"), std::string::npos) << seen.offered;
    EXPECT_TRUE(seen.openAfterPattern) << "a typed wildcard answered the dialog";
    EXPECT_EQ(seen.filterAfterPattern, seen.pattern);
    EXPECT_EQ(seen.offeredAfterPattern, "");
    // Errors while opening the folder fill ec instead of throwing, and the EXPECT_FALSE below then
    // reports them.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        EXPECT_EQ(entry.path().filename().string().find_first_of("*?"), std::string::npos) << entry.path();
    EXPECT_FALSE(ec) << folder;
}

// The previous folder is saved before the change; a folder that cannot be entered makes
// current_path throw.
WorkingFolder::WorkingFolder(const std::string& folder) : m_before(std::filesystem::current_path())
{
    std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder()
{
    std::error_code ec;
    // Restored through error_code, so the destructor never throws, and a failed restore passes
    // silently.
    std::filesystem::current_path(m_before, ec);
}

}  // namespace Chooser
