// The communication panels that the frame places in its tool bar's last slot.
#pragma once

#include <vector>

#include <wx/control.h>

#include "common/PluginApi.h"

class CMainFrame;

// Common to the panels: the window handle that plug-ins send their events to.
// Panels are controls so that the tool bar can hold them in a slot.
class CCommPanelBase : public wxControl {
public:
    CCommPanelBase(wxWindow* parent, int templateId, const wxSize& size);
    ~CCommPanelBase() override;
    HWND GetSafeHwnd() { return &m_hwnd; }
    CMainFrame* Frame() const;

protected:
    // Messages from the plug-in and the sockets layer; 0 when not handled.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) { return 0; }

private:
    static LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND__ m_hwnd;
};

// The network panel: owns the scale list of the scale list file.
class CNetPanel : public CCommPanelBase {
public:
    explicit CNetPanel(wxWindow* parent);

    void LoadScaleList();
    int ScaleCount() const { return static_cast<int>(m_scales.size()); }
    const ScaleEntry& Scale(int i) const { return m_scales[static_cast<size_t>(i)]; }
    ScaleEntry& Scale(int i) { return m_scales[static_cast<size_t>(i)]; }
    // The frame's Download command starts with fresh tags.
    void ClearCommandTags();
    // State 0 for the scales whose address is listed, 10 for all others; each reported.
    void MarkSelectedScales(const std::uint32_t addresses[], int count);

private:
    std::vector<ScaleEntry> m_scales;
};

// The serial panel: one port.
class CSerialPanel : public CCommPanelBase {
public:
    explicit CSerialPanel(wxWindow* parent);
    // The COM port number of the last opening, 0 before the first.
    int PortNumber() const { return m_portNumber; }

private:
    int m_portNumber = 0;
};

// Shown when no communication is configured.
class CLogoPanel : public wxControl {
public:
    explicit CLogoPanel(wxWindow* parent);
};

// Builds a ScaleEntry from a scale list value, or returns false when it is not usable.
bool MakeScaleEntry(const char* value, ScaleEntry& entry);
