#include "platform/ui.h"

#include <sys/stat.h>
#include <cctype>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/stockitem.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/window.h>
#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "platform/paths.h"
#include "platform/textconv.h"
#include "platformtexts.h"

namespace {

std::string g_title = "Morvane";
MessageBoxHook g_boxHook;
BeepHook g_beepHook;
WorkbookReadHook g_workbookReadHook;
FileDialogHook g_fileHook;

int DefaultAnswer(UINT type)
{
    switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

// A box logged to a file instead of shown: lets a test follow a whole process.
bool LogBoxToFile(const MessageBoxCall& call)
{
    const char* log = std::getenv("PLATFORM_MSGBOX_LOG");
    if (log == nullptr || *log == '\0')
        return false;
    if (FILE* f = std::fopen(log, "ab")) {
        std::fprintf(f, "%s\t%s\t%u\n", call.caption.c_str(), call.text.c_str(), call.type);
        std::fclose(f);
    }
    return true;
}

wxWindow* ParentOf(HWND owner)
{
    return owner != nullptr ? static_cast<wxWindow*>(owner->window) : nullptr;
}

}  // namespace

void SetApplicationTitle(const std::string& title) { g_title = title; }
const std::string& ApplicationTitle() { return g_title; }

void SetMessageBoxHook(MessageBoxHook hook) { g_boxHook = std::move(hook); }
void SetBeepHook(BeepHook hook) { g_beepHook = std::move(hook); }

void SetWorkbookReadHook(WorkbookReadHook hook) { g_workbookReadHook = std::move(hook); }

void NoteWorkbookRead()
{
    if (g_workbookReadHook)
        g_workbookReadHook();
}

void SetFileDialogHook(FileDialogHook hook) { g_fileHook = std::move(hook); }

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    MessageBoxCall call{text, caption, type};
    if (g_boxHook)
        return g_boxHook(call);
    if (LogBoxToFile(call))
        return DefaultAnswer(type);
    wxMessageDialog dlg(ParentOf(owner), FromUtf8(text), FromUtf8(caption), MessageBoxStyle(type));
    SetMessageBoxLabels(dlg, type);
    switch (dlg.ShowModal()) {
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    case wxID_CANCEL: return IDCANCEL;
    default: return IDOK;
    }
}

void SetMessageBoxLabels(wxMessageDialogBase& dlg, UINT type)
{
    // Where the toolkit's labels have a translation, the buttons take them as texts: GTK's own
    // buttons would take theirs from the process's locale.
    if (wxTranslations::Get() == nullptr)
        return;
    switch (type & 0xF) {
    case MB_OKCANCEL:
        dlg.SetOKCancelLabels(wxGetStockLabel(wxID_OK), wxGetStockLabel(wxID_CANCEL));
        break;
    case MB_YESNO:
        dlg.SetYesNoLabels(wxGetStockLabel(wxID_YES), wxGetStockLabel(wxID_NO));
        break;
    case MB_YESNOCANCEL:
        dlg.SetYesNoCancelLabels(wxGetStockLabel(wxID_YES), wxGetStockLabel(wxID_NO), wxGetStockLabel(wxID_CANCEL));
        break;
    default:
        dlg.SetOKLabel(wxGetStockLabel(wxID_OK));
        break;
    }
}

long MessageBoxStyle(UINT type)
{
    long style = 0;
    switch (type & 0xF) {
    case MB_OKCANCEL: style = wxOK | wxCANCEL; break;
    case MB_YESNO: style = wxYES_NO; break;
    case MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
    default: style = wxOK; break;
    }
    switch (type & 0xF0) {
    case MB_ICONERROR: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONWARNING: style |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: break;
    }
    return style;
}

int AfxMessageBox(const std::string& text, UINT type)
{
    return MessageBox(nullptr, text, g_title, type);
}

void Beep(unsigned frequency, unsigned milliseconds)
{
    if (g_beepHook) {
        g_beepHook(BeepCall{false, frequency, milliseconds, 0});
        return;
    }
    wxBell();
}

void MessageBeep(UINT type)
{
    if (g_beepHook) {
        g_beepHook(BeepCall{true, 0, 0, type});
        return;
    }
    wxBell();
}

namespace {

// One pattern ("*.BMP") matching its extension in any case ("*.[bB][mM][pP]").
std::string CaseFreePattern(const std::string& pattern)
{
    std::string out;
    for (char c : pattern) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (lower != upper && static_cast<unsigned char>(c) < 0x80)
            out += std::string("[") + lower + upper + "]";
        else
            out += c;
    }
    return out;
}

// The filter's fields up to its closing bars: name, pattern, name, pattern...
std::vector<std::string> FilterFields(const std::string& request)
{
    // The list ends at "||": whatever follows (a stray blank) would be one more filter.
    std::string filter = request.substr(0, request.find("||"));
    while (!filter.empty() && filter.back() == '|')
        filter.pop_back();
    std::vector<std::string> fields;
    if (filter.empty())
        return fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = filter.find('|', start);
        fields.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return fields;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string ToolkitFileFilter(const std::string& request)
{
    // "Name (*.x)|*.x|..." is the toolkit's own filter form once the closing bars go.
    std::vector<std::string> fields = FilterFields(request);
    if (fields.empty())
        fields = {"*.*", "*.*"};
    // The toolkit matches patterns by case; the system's dialogs did not.
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += '|';
        out += i % 2 == 1 ? CaseFreePattern(fields[i]) : fields[i];
    }
    return out;
}

bool IsFileNamePattern(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

namespace {

// The name after the last "/": a code page 949 name may hold a "\\" as its second byte.
std::string NameInFolder(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The extension (with its dot) of a name, "" when it has none; a leading dot names no extension.
std::string ExtensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// Whether the dialog offers files of this extension: its default one, or a "*.ext" of its filter.
bool OffersExtension(const FileDialogRequest& request, const std::string& ext)
{
    if (ext.size() < 2)
        return false;
    if (SameIgnoringAsciiCase(ext, "." + request.defaultExt))
        return true;
    const std::string& filter = request.filter;
    for (std::size_t at = filter.find("*."); at != std::string::npos; at = filter.find("*.", at + 1)) {
        const std::size_t end = filter.find_first_of(";|", at);
        if (SameIgnoringAsciiCase(filter.substr(at + 1, end == std::string::npos ? end : end - at - 1), ext))
            return true;
    }
    return false;
}

// The name a save dialog gives back without the offered name's extension behind an extension
// the user typed: the toolkit offers the name with only its stem selected, and a name typed over
// it ("x.xls") keeps the offered extension behind it ("x.xls.xlsx").
std::string WithoutDoubledExtension(const FileDialogRequest& request, const std::string& chosen)
{
    const std::string offered = IsFileNamePattern(request.fileName) ? std::string() : ExtensionOf(request.fileName);
    const std::string name = NameInFolder(chosen);
    if (offered.empty() || name.size() <= offered.size() ||
        name.compare(name.size() - offered.size(), offered.size(), offered) != 0)
        return chosen;
    const std::string typed = ExtensionOf(name.substr(0, name.size() - offered.size()));
    return OffersExtension(request, typed) ? chosen.substr(0, chosen.size() - offered.size()) : chosen;
}

// The file that already stands, under other bytes, for a name a save dialog gives back: the
// file the older program named with the code page 949 bytes of that readable name, or, when the
// dialog added the extension (`addedExt` bytes), the same name with the extension in another
// case. Saving over it keeps one file for one name where a second would be written beside it.
// Empty when there is none.
std::string SameNamedFile(const std::string& chosen, std::size_t addedExt)
{
    const std::size_t slash = chosen.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : chosen.substr(0, slash == 0 ? 1 : slash);
    const std::string name = NameInFolder(chosen);
    const std::string stem = name.substr(0, name.size() - addedExt);
    const std::string ext = name.substr(stem.size());
    std::vector<std::string> stems{stem};
    std::string cp949;
    const wxString readable = FromUtf8(stem);
    if (!readable.empty() && TryToCp949(readable, cp949) && cp949 != stem)
        stems.push_back(cp949);
    std::vector<std::string> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry == name || entry.size() < ext.size() || !it->is_regular_file(ec))
            continue;
        const std::string entryStem = entry.substr(0, entry.size() - ext.size());
        const std::string entryExt = entry.substr(entryStem.size());
        const bool sameExt = entryExt == ext || (addedExt > 0 && SameIgnoringAsciiCase(entryExt, ext));
        if (sameExt && std::find(stems.begin(), stems.end(), entryStem) != stems.end())
            found.push_back(entry);
    }
    if (found.empty())
        return std::string();
    std::sort(found.begin(), found.end());
    return (slash == std::string::npos ? std::string() : chosen.substr(0, slash + 1)) + found.front();
}

#ifdef __WXGTK__
// Lists only what the pattern matches, as the system's dialogs did with a wildcard for a name:
// the request's own filter entry when it is that pattern, else an entry named by the pattern.
void FilterChooserBy(wxFileDialog& dlg, const std::string& request, const std::string& pattern)
{
    const std::vector<std::string> fields = FilterFields(request);
    for (std::size_t i = 1; i < fields.size(); i += 2)
        if (SameIgnoringCase(fields[i], pattern)) {
            dlg.SetFilterIndex(static_cast<int>(i / 2));
            return;
        }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dlg.GetHandle());
    GtkFileFilter* found = nullptr;
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* f = filters; f != nullptr && found == nullptr; f = f->next) {
        const char* name = gtk_file_filter_get_name(GTK_FILE_FILTER(f->data));
        if (name != nullptr && pattern == name)
            found = GTK_FILE_FILTER(f->data);
    }
    g_slist_free(filters);
    if (found == nullptr) {
        found = gtk_file_filter_new();
        gtk_file_filter_set_name(found, pattern.c_str());
        std::size_t start = 0;
        while (start <= pattern.size()) {
            const std::size_t semi = std::min(pattern.find(';', start), pattern.size());
            if (semi > start)
                gtk_file_filter_add_pattern(found, CaseFreePattern(pattern.substr(start, semi - start)).c_str());
            start = semi + 1;
        }
        gtk_file_chooser_add_filter(chooser, found);
    }
    gtk_file_chooser_set_filter(chooser, found);
}

// The bytes of the name the chooser would hand over now: the toolkit's GetPath() turns a name
// that is not UTF-8 (a label named in code page 949 bytes by the older program) into "".
std::string ChooserPath(wxFileDialog& dlg)
{
    gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dlg.GetHandle()));
    const std::string bytes = name != nullptr ? name : "";
    g_free(name);
    return bytes;
}
#endif

#ifdef __WXGTK__
bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The chooser's OK, in place of the chooser's own answer to it: the chooser would put whatever
// its entry names on the desktop's recent files (a wildcard, a missing file, a name still without
// its extension). A wildcard filters the list and the dialog stays, as the system's did; an open
// dialog names a missing file and stays too; a file ends the dialog here, with its bytes. Only a
// folder (which the chooser opens) or nothing at all goes on to the chooser.
struct ChooserOk {
    wxFileDialog* dlg;
    const FileDialogRequest* request;
    std::string chosen;
};

void OnChooserOk(GtkButton* button, gpointer data)
{
    ChooserOk& ok = *static_cast<ChooserOk*>(data);
    wxFileDialog& dlg = *ok.dlg;
    const FileDialogRequest& request = *ok.request;
    std::string bytes = ChooserPath(dlg);
    const std::string typed = NameInFolder(bytes);
    const std::string there = bytes.substr(0, bytes.size() - typed.size());
    if (typed.empty() || IsFolder(bytes) || !IsFolder(there.empty() ? "/" : there)) {
        gtk_dialog_response(GTK_DIALOG(dlg.GetHandle()), GTK_RESPONSE_ACCEPT);
        return;
    }
    if (IsFileNamePattern(typed)) {
        FilterChooserBy(dlg, request.filter, typed);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dlg.GetHandle());
        if (request.open)
            gtk_file_chooser_unselect_all(chooser);
        else
            gtk_file_chooser_set_current_name(chooser, "");
        return;
    }
    if (request.open && !FileExists(bytes)) {
        // A name typed readably for a file named in code page 949 bytes.
        std::string cp949;
        if (TryToCp949(FromUtf8(typed), cp949) && FileExists(there + cp949)) {
            bytes = there + cp949;
        } else {
            HWND__ self{nullptr, nullptr, static_cast<wxWindow*>(&dlg)};
            MessageBox(&self, PlatformString(PlatformText::FileNotFound, PathForDisplay(typed)), request.title,
                       MB_OK | MB_ICONWARNING);
            return;
        }
    }
    ok.chosen = bytes;
    dlg.EndModal(wxID_OK);
}

// The folder the road gives, kept until the user acts: the chooser may move itself elsewhere
// while it comes up (to the home folder, when its own start-up finds the folder it was given
// not looked up yet), and a file would then be saved where the road's Open does not look.
struct ChooserFolder {
    std::string folder;
    bool userActed = false;
    int putBack = 0;
};

gboolean OnChooserInput(GtkWidget*, GdkEvent* event, gpointer data)
{
    switch (event->type) {
    case GDK_KEY_PRESS:
    case GDK_BUTTON_PRESS:
    case GDK_SCROLL:
        static_cast<ChooserFolder*>(data)->userActed = true;
        break;
    default:
        break;
    }
    return FALSE;
}

void OnChooserFolderChanged(GtkFileChooser* chooser, gpointer data)
{
    ChooserFolder& hold = *static_cast<ChooserFolder*>(data);
    if (hold.userActed || hold.putBack >= 3)
        return;
    gchar* now = gtk_file_chooser_get_current_folder(chooser);
    const bool moved = now != nullptr && hold.folder != now;
    g_free(now);
    if (moved) {
        ++hold.putBack;
        gtk_file_chooser_set_current_folder(chooser, hold.folder.c_str());
    }
}

void AddToRecentFiles(const std::string& path)
{
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri != nullptr)
        gtk_recent_manager_add_item(gtk_recent_manager_get_default(), uri);
    g_free(uri);
}

// A file chosen to be saved: it goes on the recent files once it stands written, looked at when
// the program is next idle, after the save that follows the dialog.
struct PendingSave {
    std::string path;
    bool existed = false;
    struct stat before {};
};

gboolean AddSavedFile(gpointer data)
{
    std::unique_ptr<PendingSave> save(static_cast<PendingSave*>(data));
    struct stat now;
    if (::stat(save->path.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
        (!save->existed || now.st_ino != save->before.st_ino || now.st_mtim.tv_sec != save->before.st_mtim.tv_sec ||
         now.st_mtim.tv_nsec != save->before.st_mtim.tv_nsec))
        AddToRecentFiles(save->path);
    return G_SOURCE_REMOVE;
}

void NoteRecentFile(const std::string& path, bool open)
{
    if (open) {
        AddToRecentFiles(path);
        return;
    }
    auto save = std::make_unique<PendingSave>();
    save->path = path;
    save->existed = ::stat(path.c_str(), &save->before) == 0;
    g_idle_add(AddSavedFile, save.release());
}
#endif

bool RunToolkitFileDialog(const FileDialogRequest& request, std::string& path)
{
    std::string folder = request.folder;
    std::string name = request.fileName;
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) {
        if (folder.empty())
            folder = slash == 0 ? "/" : name.substr(0, slash);
        name.erase(0, slash + 1);
    }
    if (!request.folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(request.folder, ec);
    }
    if (folder.empty())
        folder = FileSystemPath(wxGetCwd());
    // A wildcard for a name is the list's filter; the name stays for the user to type.
    std::string pattern;
    if (IsFileNamePattern(name)) {
        pattern = name;
        name.clear();
    }
    // Both questions are ours, asked of the final name: the toolkit's would come before the
    // extension goes on, and its "must exist" before a wildcard could filter.
    const long style = request.open ? wxFD_OPEN : wxFD_SAVE;
    // An open dialog selects the file by its bytes. A save dialog puts the name into a text
    // entry, which holds only UTF-8: a code page 949 name goes in readable, and the name given
    // back is taken for the file it stands for (RunFileDialog).
    const wxString initial = request.open ? ToolkitPath(name) : FromUtf8(PathForDisplay(name));
    wxFileDialog dlg(ParentOf(request.owner), FromUtf8(request.title), ToolkitPath(folder), initial,
                     FromUtf8(ToolkitFileFilter(request.filter)), style);
#ifdef __WXGTK__
    if (!pattern.empty())
        FilterChooserBy(dlg, request.filter, pattern);
    // The button's own answer to the dialog is held back; ours comes in its place.
    ChooserOk ok{&dlg, &request, {}};
    GtkWidget* accept = gtk_dialog_get_widget_for_response(GTK_DIALOG(dlg.GetHandle()), GTK_RESPONSE_ACCEPT);
    if (accept != nullptr && g_signal_handlers_block_matched(accept, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                                             dlg.GetHandle()) > 0)
        g_signal_connect(accept, "clicked", G_CALLBACK(OnChooserOk), &ok);
    else
        accept = nullptr;
    const std::string& chosen = ok.chosen;
    ChooserFolder hold{folder};
    GtkWidget* chooserWidget = static_cast<GtkWidget*>(dlg.GetHandle());
    if (IsFolder(folder)) {
        g_signal_connect(chooserWidget, "captured-event", G_CALLBACK(OnChooserInput), &hold);
        g_signal_connect(chooserWidget, "current-folder-changed", G_CALLBACK(OnChooserFolderChanged), &hold);
    }
#else
    const std::string chosen;
#endif
    const int answer = dlg.ShowModal();
#ifdef __WXGTK__
    g_signal_handlers_disconnect_by_data(chooserWidget, &hold);
    if (accept != nullptr) {
        g_signal_handlers_disconnect_by_data(accept, &ok);
        g_signal_handlers_unblock_matched(accept, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, dlg.GetHandle());
    }
#endif
    if (answer != wxID_OK)
        return false;
    path = !chosen.empty() ? chosen : FileSystemPath(dlg.GetPath());
    return !path.empty();
}

}  // namespace

void KeepAboveOwner(wxWindow* panel)
{
    wxWindow* owner = panel != nullptr && panel->GetParent() != nullptr ? wxGetTopLevelParent(panel->GetParent())
                                                                         : nullptr;
    if (owner == nullptr || !panel->IsShown() || !owner->IsShown())
        return;
#ifdef __WXGTK__
    // The toolkit's own Raise() presents the window, which gives it the keyboard, and puts it
    // over every window, the owner's dialogs too.
    const auto gdkWindow = [](wxWindow* w) {
        auto* widget = static_cast<GtkWidget*>(w->GetHandle());
        return widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    };
    GdkWindow* floating = gdkWindow(panel);
    GdkWindow* under = gdkWindow(owner);
    if (floating != nullptr && under != nullptr)
        gdk_window_restack(floating, under, TRUE);
#endif
}

bool RunFileDialog(const FileDialogRequest& asked, std::string& path)
{
    // A road that names no title gets the system's own for its kind of dialog.
    FileDialogRequest request = asked;
    if (request.title.empty())
        request.title = PlatformString(request.open ? PlatformText::OpenCaption : PlatformText::SaveAsCaption);
    std::string chosen;
    const bool toolkit = !g_fileHook;
    if (!(toolkit ? RunToolkitFileDialog(request, chosen) : g_fileHook(request, chosen)))
        return false;
    if (request.open) {
        path = chosen;
#ifdef __WXGTK__
        if (toolkit)
            NoteRecentFile(path, true);
#endif
        return true;
    }
    chosen = WithoutDoubledExtension(request, chosen);
    const std::string name = PathFileName(chosen);
    const std::string ext = "." + request.defaultExt;
    const bool endsInExt = name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
    std::size_t addedExt = 0;
    if (!request.defaultExt.empty() && !name.empty() &&
        (request.forceExt ? !endsInExt : name.find('.') == std::string::npos)) {
        chosen += ext;
        addedExt = ext.size();
    }
    // A wildcard names no file: in the dialog it filtered the list; from a script it is a cancel.
    if (IsFileNamePattern(NameInFolder(chosen)))
        return false;
    struct stat st;
    if (::lstat(chosen.c_str(), &st) != 0) {
        const std::string same = SameNamedFile(chosen, addedExt);
        if (!same.empty())
            chosen = same;
    }
    if (::lstat(chosen.c_str(), &st) == 0) {
        const std::string text = PlatformString(PlatformText::AlreadyExists, PathForDisplay(PathFileName(chosen)));
        if (MessageBox(request.owner, text, request.title, MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }
    path = chosen;
#ifdef __WXGTK__
    if (toolkit)
        NoteRecentFile(path, false);
#endif
    return true;
}
