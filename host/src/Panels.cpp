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

bool MakeScaleEntry(const char* value, ScaleEntry& entry)
{
    std::uint32_t address = 0;
    std::uint8_t kind = 0;
    int port = ParseScaleEntry(value, &address, &kind);
    if (address == 0 || (port & 0xFFFF) == 0)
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

CNetPanel::CNetPanel(wxWindow* parent)
    : CCommPanelBase(parent, 134, wxSize(120, 26))
{
    SetBackgroundColour(wxColour(200, 200, 200));
    LoadScaleList();
}

void CNetPanel::LoadScaleList()
{
    const std::string path = std::string(ProgramDirectory()) + kScaleListTail;
    m_scales.clear();
    for (int i = 0; i < 200; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "IP%03d", i);
        char value[128];
        GetPrivateProfileString("IPLIST", key, "", value, sizeof value, path.c_str());
        ScaleEntry entry;
        if (MakeScaleEntry(value, entry))
            m_scales.push_back(entry);
    }
}

void CNetPanel::ClearCommandTags()
{
    for (ScaleEntry& e : m_scales)
        e.commandTag = 0;
}

void CNetPanel::MarkSelectedScales(const std::uint32_t addresses[], int count)
{
    for (ScaleEntry& e : m_scales) {
        e.state = SCALE_NOT_SELECTED;
        for (int k = 0; k < count; ++k)
            if (addresses[k] == e.address)
                e.state = SCALE_CLOSED;
    }
    CMainFrame* frame = Frame();
    CPelmoraCtrl* view = frame != nullptr ? frame->GetActiveView() : nullptr;
    for (int i = 0; i < ScaleCount(); ++i)
        if (view != nullptr)
            view->ForwardNetStatus(i, m_scales[static_cast<size_t>(i)]);
}

CSerialPanel::CSerialPanel(wxWindow* parent)
    : CCommPanelBase(parent, 130, wxSize(120, 26))
{
}

CLogoPanel::CLogoPanel(wxWindow* parent)
    : wxControl(parent, 138, wxDefaultPosition, wxSize(120, 30), wxBORDER_NONE)
{
    // Picture control 1012 with the logo.
    new wxStaticBitmap(this, 1012, MakeLogoBitmap(), wxPoint(0, 0), wxSize(107, 30));
}
