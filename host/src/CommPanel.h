// What both communication panels are built on.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <wx/control.h>

#include "common/PluginApi.h"
#include "common/ScaleList.h"

// What the panels ask of the frame whose tool bar holds them, and through it of the view that
// hands results on to the plug-in. The frame derives from it and fills the hooks in, so a panel
// needs neither the frame's header nor the view's.
struct CommPanelHost {
    // Reads "Network Type" anew: 0 none, 1 serial, 2 network.
    std::function<int()> readCommType;
    // "These changes applied after restart Program".
    std::function<void()> showRestartNotice;
    // To the loaded plug-in through the view; nothing while there is no view.
    std::function<void(int index, ScaleEntry entry)> forwardNetStatus;
    std::function<void(int scale, char letter, int code, int status)> forwardCodeSetResult;
    std::function<void(int scale, char letter, int value, int tag, const void* data, int length)> forwardCodeWrite;
    std::function<void()> deleteOnScales;
};

// Common to the panels: the window handle that plug-ins send their events to.
// Panels are controls so that the tool bar can hold them in a slot.
class CCommPanelBase : public wxControl {
public:
    CCommPanelBase(wxWindow* parent, int templateId, const wxSize& size);
    ~CCommPanelBase() override;
    HWND GetSafeHwnd() { return &m_hwnd; }
    // The frame that holds the panel, or null.
    CommPanelHost* Host() const;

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

