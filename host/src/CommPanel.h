// What both communication panels are built on.
#pragma once

#include <cstdio>
#include <string>

#include <wx/control.h>

#include "common/PluginApi.h"
#include "common/ScaleList.h"

class CMainFrame;
class CPelmoraCtrl;

// Common to the panels: the window handle that plug-ins send their events to.
// Panels are controls so that the tool bar can hold them in a slot.
class CCommPanelBase : public wxControl {
public:
    CCommPanelBase(wxWindow* parent, int templateId, const wxSize& size);
    ~CCommPanelBase() override;
    HWND GetSafeHwnd() { return &m_hwnd; }
    CMainFrame* Frame() const;
    // The view that hands results on to the plug-in, or null.
    CPelmoraCtrl* ActiveView() const;

protected:
    // What the reply parser credits goes on to the plug-in through the view.
    void ResultToView(int scale, char letter, int code, int status) const;
    void DataToView(int scale, char letter, int value, int tag, const void* data, int length) const;
    // The capture file that [CAPTURE] CAPTURE_FILE of the settings names; a bare name lies in
    // the program directory. Opened afresh ("wb"); null when it cannot be made.
    std::FILE* OpenCapture(const std::string& settingsTail, const char* suffix = "") const;

protected:
    // Messages from the plug-in and the sockets layer; 0 when not handled.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) { return 0; }

private:
    static LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND__ m_hwnd;
};

