#include "platform/ui.h"

#include <sys/stat.h>
#include <cctype>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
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
void SetFileDialogHook(FileDialogHook hook) { g_fileHook = std::move(hook); }

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    MessageBoxCall call{text, caption, type};
    if (g_boxHook)
        return g_boxHook(call);
    if (LogBoxToFile(call))
        return DefaultAnswer(type);
    wxMessageDialog dlg(ParentOf(owner), FromUtf8(text), FromUtf8(caption), MessageBoxStyle(type));
    switch (dlg.ShowModal()) {
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    case wxID_CANCEL: return IDCANCEL;
    default: return IDOK;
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

std::string ToolkitFileFilter(const std::string& request)
{
    // "Name (*.x)|*.x|...||" is the toolkit's own filter form once the closing bars go.
    // The list ends at "||": whatever follows (a stray blank) would be one more filter.
    std::string filter = request.substr(0, request.find("||"));
    while (!filter.empty() && filter.back() == '|')
        filter.pop_back();
    if (filter.empty())
        filter = "*.*|*.*";
    // The toolkit matches patterns by case; the system's dialogs did not.
    std::string out;
    int field = 0;
    for (char c : filter) {
        if (c == '|')
            ++field;
        const bool pattern = field % 2 == 1;
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (pattern && lower != upper && static_cast<unsigned char>(c) < 0x80)
            out += std::string("[") + lower + upper + "]";
        else
            out += c;
    }
    return out;
}

namespace {

// The toolkit's GetPath() turns a name that is not UTF-8 (a label named in code page 949
// bytes by the older program) into an empty string, so the chooser is asked for the bytes.
std::string ChosenPath(wxFileDialog& dlg)
{
#ifdef __WXGTK__
    if (GtkWidget* widget = dlg.GetHandle(); widget != nullptr && GTK_IS_FILE_CHOOSER(widget)) {
        gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(widget));
        const std::string bytes = name != nullptr ? name : "";
        g_free(name);
        if (!bytes.empty())
            return bytes;
    }
#endif
    return FileSystemPath(dlg.GetPath());
}

bool RunToolkitFileDialog(const FileDialogRequest& request, std::string& path)
{
    const std::string filter = ToolkitFileFilter(request.filter);
    std::string name = request.fileName;
    if (name.empty() && !request.defaultExt.empty())
        name = "*." + request.defaultExt;
    // The toolkit's own question would come before the extension goes on, about another
    // name than the one written: the question is asked below, of the final name.
    long style = request.open ? (wxFD_OPEN | wxFD_FILE_MUST_EXIST) : wxFD_SAVE;
    // An open dialog selects the file by its bytes. A save dialog puts the name into a text
    // entry, which holds only UTF-8: a code page 949 name goes in readable, so Save As writes
    // a new file under the UTF-8 name and the older file stays as it was.
    const wxString initial = request.open ? ToolkitPath(name) : FromUtf8(PathForDisplay(name));
    wxFileDialog dlg(ParentOf(request.owner), FromUtf8(request.title), wxString(), initial, FromUtf8(filter),
                     style);
    if (dlg.ShowModal() != wxID_OK)
        return false;
    path = ChosenPath(dlg);
    return !path.empty();
}

}  // namespace

bool RunFileDialog(const FileDialogRequest& request, std::string& path)
{
    std::string chosen;
    if (!(g_fileHook ? g_fileHook(request, chosen) : RunToolkitFileDialog(request, chosen)))
        return false;
    if (request.open) {
        path = chosen;
        return true;
    }
    const std::string name = PathFileName(chosen);
    const std::string ext = "." + request.defaultExt;
    const bool endsInExt = name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
    if (!request.defaultExt.empty() && !name.empty() &&
        (request.forceExt ? !endsInExt : name.find('.') == std::string::npos))
        chosen += ext;
    struct stat st;
    if (::lstat(chosen.c_str(), &st) == 0) {
        const std::string caption = request.title.empty() ? PlatformString(PlatformText::SaveAsCaption) : request.title;
        const std::string text = PlatformString(PlatformText::AlreadyExists, PathForDisplay(PathFileName(chosen)));
        if (MessageBox(request.owner, text, caption, MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }
    path = chosen;
    return true;
}
