#include "Panels.h"

#include <cstdio>
#include <cstring>

#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "HostSettings.h"
#include "MainFrame.h"
#include "PelmoraCtrl.h"
#include "Pictures.h"
#include "common/IpHelpers.h"
#include "platform/paths.h"
#include "platform/profile.h"

CCommPanelBase::CCommPanelBase(wxWindow* parent, int templateId, const wxSize& size)
    : wxControl(parent, templateId, wxDefaultPosition, size, wxBORDER_NONE | wxTAB_TRAVERSAL)
{
    m_hwnd.proc = &CCommPanelBase::StaticProc;
    m_hwnd.owner = this;
    m_hwnd.window = this;
}

CCommPanelBase::~CCommPanelBase()
{
    // A plug-in may still hold the handle: make it inert.
    m_hwnd.proc = nullptr;
    m_hwnd.owner = nullptr;
    m_hwnd.window = nullptr;
}

LRESULT CCommPanelBase::StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = static_cast<CCommPanelBase*>(hwnd->owner);
    return self != nullptr ? self->WindowProc(msg, wParam, lParam) : 0;
}

CMainFrame* CCommPanelBase::Frame() const
{
    return dynamic_cast<CMainFrame*>(wxGetTopLevelParent(const_cast<CCommPanelBase*>(this)));
}

CPelmoraCtrl* CCommPanelBase::ActiveView() const
{
    CMainFrame* frame = Frame();
    return frame != nullptr ? frame->GetActiveView() : nullptr;
}

void CCommPanelBase::ResultToView(int scale, char letter, int code, int status) const
{
    if (CPelmoraCtrl* view = ActiveView())
        view->ForwardCodeSetResult(scale, letter, code, status);
}

void CCommPanelBase::DataToView(int scale, char letter, int value, int tag, const void* data, int length) const
{
    if (CPelmoraCtrl* view = ActiveView())
        view->ForwardCodeWrite(scale, letter, value, tag, data, length);
}

std::FILE* CCommPanelBase::OpenCapture(const std::string& settingsTail, const char* suffix) const
{
    char name[512];
    GetPrivateProfileString("CAPTURE", "CAPTURE_FILE", "capture.cap", name, sizeof name,
                            (std::string(ProgramDirectory()) + settingsTail).c_str());
    std::string path = name;
    if (path.find('\\') == std::string::npos && path.find('/') == std::string::npos)
        path = std::string(ProgramDirectory()) + "\\" + path;
    return std::fopen(ResolvePath(path + suffix).c_str(), "wb");
}

CLogoPanel::CLogoPanel(wxWindow* parent)
    : wxControl(parent, 138, wxDefaultPosition, wxSize(120, 30), wxBORDER_NONE)
{
    // Picture control 1012 with the logo.
    new wxStaticBitmap(this, 1012, MakeLogoBitmap(), wxPoint(0, 0), wxSize(107, 30));
}
