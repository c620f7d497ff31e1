#include "PelmoraApp.h"

#include <wx/socket.h>
#include <wx/utils.h>

#include "MainFrame.h"
#include "Resources.h"
#include "common/ResString.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/toolkitlabels.h"
#include "platform/ui.h"

namespace pelmora {

namespace {
std::string& Folder()
{
    static std::string folder;
    return folder;
}
}  // namespace

const std::string& ProgramFolder() { return Folder(); }
void SetProgramFolder(const std::string& folder) { Folder() = folder; }

std::string InstanceLockName() { return ".PreventSecondInstanceRunning-" + wxGetUserId().ToStdString() + ".lock"; }

CMainFrame* CreateMainWindow()
{
    auto* frame = new CMainFrame;
    wxTheApp->SetTopWindow(frame);
    if (!frame->Init()) {
        frame->Destroy();
        return nullptr;
    }
    frame->Show(true);
    return frame;
}

// Made before the toolkit starts, which is when the file choosers' name rules are read.
CPelmoraApp::CPelmoraApp() { UseCp949FileNames(); }

bool CPelmoraApp::OnInit()
{
    SetUiLanguage(UiLanguage::Korean);
    UseToolkitLabels(UiLanguage::Korean);
    std::string title;
    LoadResString(&title, IDS_APP_TITLE);
    SetApplicationTitle(title);
    SetAppName("Pelmora");

    // The lock stands in for the system-wide mutex: a second start ends without a word.
    m_instance = std::make_unique<wxSingleInstanceChecker>();
    if (m_instance->Create(InstanceLockName()) && m_instance->IsAnotherRunning())
        return false;
    if (!wxSocketBase::Initialize()) {
        std::string text;
        LoadResString(&text, IDS_SOCKETS_INIT_FAILED);
        AfxMessageBox(text, MB_OK);
        return false;
    }
    SetProgramFolder(ExecutableDirectory());
    return CreateMainWindow() != nullptr;
}

int CPelmoraApp::OnExit()
{
    if (wxSocketBase::IsInitialized())
        wxSocketBase::Shutdown();
    return wxApp::OnExit();
}

}  // namespace pelmora
