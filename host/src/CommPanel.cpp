/*
 * Base of the communication panels: a borderless control that owns a handle record to which
 * plug-ins send messages. A static procedure routes those messages to the virtual WindowProc.
 * Results are passed on only when the top-level frame implements CommPanelHost's hooks. The base
 * also opens the capture file named in the panel's settings file.
 */
#include "CommPanel.h"

#include <wx/toplevel.h>

#include "HostSettings.h"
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
    // Once the destructor has cleared owner, a message through this handle returns 0 instead of
    // reaching a destroyed panel.
    auto* self = static_cast<CCommPanelBase*>(hwnd->owner);
    return self != nullptr ? self->WindowProc(msg, wParam, lParam) : 0;
}

CommPanelHost* CCommPanelBase::Host() const
{
    // Null when the top-level window does not derive from CommPanelHost; ResultToView and
    // DataToView then drop their data.
    return dynamic_cast<CommPanelHost*>(wxGetTopLevelParent(const_cast<CCommPanelBase*>(this)));
}

void CCommPanelBase::ResultToView(int scale, char letter, int code, int status) const
{
    if (CommPanelHost* host = Host())
        host->forwardCodeSetResult(scale, letter, code, status);
}

void CCommPanelBase::DataToView(int scale, char letter, int value, int tag, const void* data, int length) const
{
    if (CommPanelHost* host = Host())
        host->forwardCodeWrite(scale, letter, value, tag, data, length);
}

std::FILE* CCommPanelBase::OpenCapture(const std::string& settingsTail, const char* suffix) const
{
    char name[512];
    // The settings file is the program directory plus settingsTail; a missing key yields
    // "capture.cap", and the name is limited to the 512-byte buffer.
    GetPrivateProfileString("CAPTURE", "CAPTURE_FILE", "capture.cap", name, sizeof name,
                            (std::string(ProgramDirectory()) + settingsTail).c_str());
    std::string path = name;
    // A name with no slash or backslash is placed in the program directory, so the default becomes
    // the directory, a backslash and capture.cap, before the suffix is appended.
    if (path.find('\\') == std::string::npos && path.find('/') == std::string::npos)
        path = std::string(ProgramDirectory()) + "\\" + path;
    return std::fopen(ResolvePath(path + suffix).c_str(), "wb");
}
