/*
 * Carries out the editor's file commands: making a new label through the name dialog, opening and
 * saving label files through the platform file dialog, and reopening the last label at startup.
 * Every load goes through LoadIntoCanvas and every write through WriteLabelTo; apart from a
 * startup load, both record the path under LABELEDITOR/LAST_LABEL, where OpenLastLabel looks for
 * it later. m_currentFile and m_modified are the state the commands share: the save commands clear
 * m_modified only after a write succeeds, and DataCheckSave reads it to decide whether closing
 * needs a question. New and Open do nothing until m_ready is set.
 */
#include "LabelEditDlg.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "LabelEditShared.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/textconv.h"
#include "platform/ui.h"

using namespace labeledit;

namespace fs = std::filesystem;

namespace {

// True only for a non-empty path naming an existing regular file; the error_code overload makes a
// path that cannot be inspected count as absent instead of throwing.
bool IsFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string Trimmed(std::string s)
{
    // Bytes are passed through unsigned char because isspace is undefined for negative char
    // values; an all-blank string comes back empty.
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    while (!s.empty() && blank(static_cast<unsigned char>(s.back())))
        s.pop_back();
    return s;
}

constexpr const char* kLabelFilter = "LabelFormat (*.lfm)|*.lfm||";
// Label files are named in one case, as the filter has them; the filter lists ".LFM" ones too.
constexpr const char* kLabelExt = "lfm";
// Offered as the file name so the Open dialog starts out listing only label files.
constexpr const char* kLabelPattern = "*.lfm";

}  // namespace

// ---- file commands ----

void CLabelEditDlg::NewLabelFormat()
{
    if (!m_ready)
        return;
    CLabelNameDlg& nameDlg = Made(m_nameDlg);
    nameDlg.SetNewLabel(true);
    // The dialog holds the name as the label keeps it, in code page 949; our text is UTF-8.
    nameDlg.SetValues(ToCp949(FromUtf8(GlyphorText(IDS_DEFAULT_LABEL_NAME))), "1", "60", "40");
    // The name is checked where the label will be saved.
    nameDlg.SetLabelFolder(m_settings.labelFolder);
    // On cancel the label is left as it was, but the select tool is still armed below.
    if (nameDlg.ShowModal() == wxID_OK) {
        m_labelName = nameDlg.Name();
        // Named in the file system's encoding, so that the Open dialog lists it as named.
        m_currentFile = ResolvePath(m_settings.labelFolder + "\\" + LabelFileName(m_labelName));
        // Number, width and height come back from the dialog as text; atoi turns any non-numeric
        // text into 0.
        Model().NewLabel(m_labelName, std::atoi(nameDlg.Number().c_str()), std::atoi(nameDlg.Width().c_str()),
                         std::atoi(nameDlg.Height().c_str()));
        UpdateCanvasScroll();
        m_canvas->ShowCanvas(true);
        m_canvas->Redraw(0);
        RefreshInfoPanel();
    }
    // Reached on cancel as well, so the select tool is armed whatever the dialog's answer.
    ReturnToSelectTool();
}

bool CLabelEditDlg::LoadIntoCanvas(const std::string& path, bool startup)
{
    const CLabelFiles::Result read = Model().LoadLabelFile(path);
    // On failure the message gets the file problem's reason on a second line when there is one,
    // and m_currentFile keeps its old value.
    if (!read.ok) {
        std::string text = GlyphorText(IDS_READ_FAILED);
        const std::string reason = LabelFileProblemText(read);
        if (!reason.empty())
            text += "\n" + reason;
        // At startup the message box has no owner and carries the last-label caption; otherwise it
        // goes through AfxMessageBox.
        if (startup)
            MessageBox(nullptr, text, GlyphorText(IDS_LAST_LABEL_CAPTION), MB_OK);
        else
            AfxMessageBox(text, MB_OK);
        return false;
    }
    m_currentFile = path;
    // A startup load comes from LAST_LABEL already, so it is not written back.
    if (!startup)
        StoreLastLabel(path);
    UpdateCanvasScroll();
    m_canvas->ShowCanvas(true);
    m_canvas->Redraw(1);
    RefreshInfoPanel();
    return true;
}

void CLabelEditDlg::OpenLabelFormat()
{
    if (!m_ready)
        return;
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = kLabelExt;
    request.folder = ResolvePath(m_settings.labelFolder);
    request.fileName = kLabelPattern;
    request.filter = kLabelFilter;
    request.owner = &m_selfHwnd;
    std::string path;
    // Only a chosen path is loaded; a failed load has already shown its own message.
    if (RunFileDialog(request, path))
        LoadIntoCanvas(path, false);
    ReturnToSelectTool();
}

void CLabelEditDlg::SaveLabelFormat(int ask)
{
    // A nonzero ask asks first and skips the closing "saved" notice; ask 0 saves without asking
    // and shows the notice.
    if (ask && AfxMessageBox(GlyphorText(IDS_ASK_SAVE), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // With no label shown or no file yet, nothing is written and m_modified stays set, which
    // DataCheckSave treats as a save that failed.
    if (!m_canvas->IsShown() || m_currentFile.empty())
        return;
    if (!WriteLabelTo(m_currentFile))
        return;
    if (!ask)
        AfxMessageBox(GlyphorText(IDS_SAVED), MB_OK);
    m_modified = 0;
}

void CLabelEditDlg::SaveLabelFormatAs(int ask)
{
    if (ask && AfxMessageBox(GlyphorText(IDS_ASK_SAVE), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!m_canvas->IsShown())
        return;
    // A new name is welcome; the dialog asks before an existing file is replaced. It offers
    // the label's own name where the label lies, else opens in the label folder.
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = kLabelExt;
    // With a current file the folder is left unset and the whole path is offered as the file name.
    if (m_currentFile.empty())
        request.folder = ResolvePath(m_settings.labelFolder);
    request.fileName = m_currentFile.empty() ? kLabelPattern : m_currentFile;
    request.filter = kLabelFilter;
    request.owner = &m_selfHwnd;
    std::string path;
    // A cancelled dialog or a failed write leaves m_currentFile and m_modified as they were.
    if (!RunFileDialog(request, path) || !WriteLabelTo(path))
        return;
    m_currentFile = path;
    AfxMessageBox(GlyphorText(IDS_SAVED), MB_OK);
    m_modified = 0;
}

bool CLabelEditDlg::WriteLabelTo(const std::string& path)
{
    const CLabelFiles::Result written = Model().WriteLabelFileTo(path);
    if (!written.ok) {
        std::string text = GlyphorText(IDS_WRITE_FAILED);
        const std::string reason = LabelFileProblemText(written);
        if (!reason.empty())
            text += "\n" + reason;
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    StoreLastLabel(path);
    return true;
}

int CLabelEditDlg::DataCheckSave()
{
    // IDYES when nothing changed; otherwise the user's answer, except that Yes becomes IDCANCEL
    // when the save left m_modified set, e.g. a label with no file yet or a write that failed.
    if (!m_modified)
        return IDYES;
    const int answer = MessageBox(nullptr, GlyphorText(IDS_SAVE_CHANGES), GlyphorText(IDS_SAVE_CAPTION),
                                  MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) {
        SaveLabelFormat(0);
        Beep(kBeepHz, 10);
        // A save that failed keeps the editor and its label.
        if (m_modified)
            return IDCANCEL;
    }
    return answer;
}

void CLabelEditDlg::StoreLastLabel(const std::string& path)
{
    // Kept in the settings file derived from m_programDir, in section LABELEDITOR, key LAST_LABEL.
    WritePrivateProfileString("LABELEDITOR", "LAST_LABEL", path.c_str(), SettingsFile(m_programDir).c_str());
}

void CLabelEditDlg::OpenLastLabel()
{
    const std::string file = SettingsFile(m_programDir);
    char value[256] = {};
    // The 256-byte buffer limits the stored path; the API cuts longer values to fit.
    GetPrivateProfileString("LABELEDITOR", "LAST_LABEL", "", value, sizeof value, file.c_str());
    if (Trimmed(value).empty())
        return;
    // The untrimmed value is used; trimming only decided whether the key is empty.
    std::string path = value;
    if (!IsFile(ResolvePath(path))) {
        char folder[512] = {};
        GetPrivateProfileString("PATH", "LABEL", "", folder, sizeof folder, file.c_str());
        // A plain concatenation with no separator added, e.g. folder "labels\" and value "a.lfm"
        // give the program directory followed by "labels\a.lfm".
        path = m_programDir + folder + value;
    }
    path = ResolvePath(path);
    if (!IsFile(path)) {
        MessageBox(nullptr, GlyphorText(IDS_LAST_LABEL_MISSING), GlyphorText(IDS_LAST_LABEL_CAPTION), MB_OK);
        return;
    }
    // startup true: any error box has no owner and the path is not written back.
    LoadIntoCanvas(path, true);
}

void CLabelEditDlg::UploadLabels()
{
    AfxMessageBox(GlyphorText(IDS_NO_UPLOAD), MB_OK);
}
