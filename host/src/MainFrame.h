// Morvane's main frame: menus, tool bar with the communication panel in its
// last slot, status bar.
#pragma once

#include <string>

#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/imaglist.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include "common/PluginApi.h"

class CPelmoraCtrl;
class CNetPanel;
class CSerialPanel;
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

class CMainFrame : public wxDocParentFrame {
public:
    CMainFrame(wxDocManager* manager, const wxString& title);
    // Menus, tool bar with the panel, status bar; false when one of them fails.
    bool Init();

    // Reads "Network Type" anew: 0 none, 1 serial, 2 network.
    int GetCommType();
    int CommType() const { return m_commType; }
    // The window plug-ins send their events to: the serial panel for type 1,
    // the network panel otherwise, none when the frame created neither.
    HWND CommPanelHwnd();
    CNetPanel* NetPanel() const { return m_netPanel; }
    CSerialPanel* SerialPanel() const { return m_serialPanel; }
    CLogoPanel* LogoPanel() const { return m_logoPanel; }
    wxWindow* CommPanelWindow() const;
    CPelmoraCtrl* GetActiveView() const;
    int* LocalParameterSlot() { return &m_localParameter; }
    CMainToolBar* ToolBar() const { return m_toolBar; }

    // "These changes applied after restart Program".
    void ShowRestartNotice();

    int ReadIniInt(const char* section, const char* key, int defaultValue);
    bool WriteIniInt(const char* section, const char* key, int value);

private:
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
    CSerialPanel* m_serialPanel = nullptr;
    CNetPanel* m_netPanel = nullptr;
    CLogoPanel* m_logoPanel = nullptr;
    int m_commType = 0;
    int m_localParameter = 0;  // reserved for the plug-in's LocalParameter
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
