#include "PelmoraApp.h"

#include <wx/socket.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "HostSettings.h"
#include "MainFrame.h"
#include "PelmoraCtrl.h"
#include "PelmoraDoc.h"
#include "Resources.h"
#include "common/ResString.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/toolkitlabels.h"
#include "platform/ui.h"

CMainFrame* CreateMainWindow(wxDocManager* manager)
{
    new wxDocTemplate(manager, "Pelmo Document", "*.*", "", "", "Pelmora.Document", "Pelmo Document",
                      wxCLASSINFO(CPelmoraDoc), wxCLASSINFO(CPelmoraCtrl));
    auto* frame = new CMainFrame(manager, "Pelmora");
    wxTheApp->SetTopWindow(frame);
    if (!frame->Init()) {
        frame->Destroy();
        return nullptr;
    }
    if (manager->CreateNewDocument() == nullptr) {
        frame->Destroy();
        return nullptr;
    }
    frame->Show(true);
    frame->Update();

    CPelmoraCtrl* view = frame->GetActiveView();
    const int lastId = view->ReadIniInt("STARTUP", "LASTID", -1);
    view->SelectEditor(lastId & 0xFFFF);
    frame->SetTitle("Morvane");
    return frame;
}

// Made before the toolkit starts, which is when the file choosers' name rules are read.
CPelmoraApp::CPelmoraApp() { UseCp949FileNames(); }

bool CPelmoraApp::OnInit()
{
    return InitInstance();
}

bool CPelmoraApp::InitInstance()
{
    SetUiLanguage(Edition().korean ? UiLanguage::Korean : UiLanguage::English);
    UseToolkitLabels(Edition().korean ? UiLanguage::Korean : UiLanguage::English);
    std::string title;
    LoadResString(&title, IDS_APP_TITLE);
    SetApplicationTitle(title);
    SetAppName("Morvane");

    // The named lock stands in for the system-wide mutex "Morvane".
    m_instance = std::make_unique<wxSingleInstanceChecker>();
    if (m_instance->Create(".Morvane-" + wxGetUserId() + ".lock") && m_instance->IsAnotherRunning()) {
        std::string text;
        LoadResString(&text, IDS_ALREADY_RUNNING);
        AfxMessageBox(text, MB_OK);
        return false;
    }
    if (!wxSocketBase::Initialize()) {
        std::string text;
        LoadResString(&text, IDS_SOCKETS_INIT_FAILED);
        AfxMessageBox(text, MB_OK);
        return false;
    }
    SetProgramDirectory(ExecutableDirectory());

    m_docManager = new wxDocManager;
    return CreateMainWindow(m_docManager) != nullptr;
}

int CPelmoraApp::OnExit()
{
    delete m_docManager;
    m_docManager = nullptr;
    if (wxSocketBase::IsInitialized())
        wxSocketBase::Shutdown();
    return wxApp::OnExit();
}
