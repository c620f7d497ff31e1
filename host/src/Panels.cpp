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

namespace {

// Every field of the dotted quad before the ":" fits its byte.
bool OctetsFit(const char* value)
{
    long field = 0;
    for (const char* p = value; *p != '\0' && *p != ':'; ++p) {
        if (*p == '.') {
            field = 0;
        } else if (*p >= '0' && *p <= '9') {
            field = field * 10 + (*p - '0');
            if (field > 255)
                return false;
        }
    }
    return true;
}

}  // namespace

bool MakeScaleEntry(const char* value, ScaleEntry& entry)
{
    std::uint32_t address = 0;
    std::uint8_t kind = 0;
    int port = ParseScaleEntry(value, &address, &kind);
    // A port or an octet beyond its field would wrap into another scale's address: refused.
    if (address == 0 || port <= 0 || port > 0xFFFF || !OctetsFit(value))
        return false;
    std::memset(&entry, 0, sizeof entry);
    entry.address = address;
    entry.port = static_cast<std::uint16_t>(port);
    entry.kindFlag = kind;
    entry.state = SCALE_CLOSED;
    std::snprintf(entry.addressText, sizeof entry.addressText, "%u.%u.%u.%u", address & 0xFF,
                  (address >> 8) & 0xFF, (address >> 16) & 0xFF, (address >> 24) & 0xFF);
    return true;
}

CLogoPanel::CLogoPanel(wxWindow* parent)
    : wxControl(parent, 138, wxDefaultPosition, wxSize(120, 30), wxBORDER_NONE)
{
    // Picture control 1012 with the logo.
    new wxStaticBitmap(this, 1012, MakeLogoBitmap(), wxPoint(0, 0), wxSize(107, 30));
}
