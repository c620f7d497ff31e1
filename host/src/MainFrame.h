// Morvane's main frame: menus, tool bar with the communication panel in its
// last slot, status bar.
#pragma once

#include <string>

#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/imaglist.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include "CommPanel.h"
#include "PelmoraCtrl.h"
#include "common/PluginApi.h"

class CLogoPanel;

// The tool bar: it owns the three picture lists; exactly one panel becomes a window.
class CMainToolBar : public wxToolBar {
public:
    CMainToolBar(wxWindow* parent, wxWindowID id, long style);
    ~CMainToolBar() override;
    wxImageList* Images(int form) const { return m_images[form]; }

private:
    wxImageList* m_images[3] = {};  // normal, hot, disabled
};

// The panels and the view reach the frame only through what they own: the panels' hooks and
// the view's fields, which the frame fills in.
class CMainFrame : public wxDocParentFrame, public CommPanelHost, public EditorHost {
public:
    CMainFrame(wxDocManager* manager, const wxString& title);
    // Menus, tool bar with the panel, status bar; false when one of them fails.
    bool Init();

    // Reads "Network Type" anew: 0 none, 1 serial, 2 network.
    int GetCommType();
    int CommType() const { return commType; }
    // The window plug-ins send their events to: the serial panel for type 1,
    // the network panel otherwise, none when the frame created neither.
    HWND CommPanelHwnd() const { return commPanel; }
    CNetPanel* NetPanel() const { return netPanel; }
    CSerialPanel* SerialPanel() const { return serialPanel; }
    CLogoPanel* LogoPanel() const { return m_logoPanel; }
    wxWindow* CommPanelWindow() const;
    CPelmoraCtrl* GetActiveView() const;
    int* LocalParameterSlot() { return &localParameter; }
    CMainToolBar* ToolBar() const { return m_toolBar; }

    // "These changes applied after restart Program".
    void ShowRestartNotice();

    int ReadIniInt(const char* section, const char* key, int defaultValue);
    bool WriteIniInt(const char* section, const char* key, int value);

private:
    // A hook that hands its arguments on to the active view's member; nothing without a view.
    template <class... Args>
    std::function<void(Args...)> ToView(void (CPelmoraCtrl::*member)(Args...));

    bool CreateBars();
    void CreateMenus();
    void CreateCommPanel();
    void UpdateIndicators();

    void OnToolCommand(wxCommandEvent& event);
    void OnUpdateToolCommand(wxUpdateUIEvent& event);
    void OnViewToolBar(wxCommandEvent&);
    void OnViewStatusBar(wxCommandEvent&);
    void OnUpdateViewToolBar(wxUpdateUIEvent& event);
    void OnUpdateViewStatusBar(wxUpdateUIEvent& event);
    void OnAbout(wxCommandEvent&);
    void OnExit(wxCommandEvent&);
    void OnClose(wxCloseEvent& event);
    void OnIndicatorTimer(wxTimerEvent&);

    std::string m_settingsTail = "\\Config\\Morvane.ini";
    CLogoPanel* m_logoPanel = nullptr;
    CMainToolBar* m_toolBar = nullptr;
    // Asks the display for the lock keys now and then: each question is a round trip to it.
    wxTimer m_indicatorTimer;

    wxDECLARE_EVENT_TABLE();
};

// The editor index behind a Tool command, or -1.
int EditorIndexOfCommand(int commandId);

class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);
};
